/*
 * Has Python's olefile read compound files and brings the streams back to C++ as strings. Both
 * extracting functions turn their arguments into jobs for run, which writes the script to the
 * scratch folder, starts one Python process for the whole list and then collects numbered files:
 * job i leaves i.bin and i.name, or i.err. An empty stream name is passed as "-", which makes the
 * script look for Workbook and then Book. Results match the jobs by position.
 */
#include "tests/storage/olefile_oracle.h"

#include <cstdlib>
#include <fstream>

#include "tests/support/paths.h"

namespace kelda::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Arguments: output folder, then pairs of (input file, stream name or "-" for Workbook/Book,
// in any letter case).
// Writes <i>.bin with the stream and <i>.name with its name, or <i>.err with the exception.
constexpr const char* kScript = R"PY(
import os, sys, olefile
out = sys.argv[1]
args = sys.argv[2:]
for i in range(0, len(args), 2):
    path, wanted = args[i], args[i + 1]
    base = os.path.join(out, str(i // 2))
    try:
        ole = olefile.OleFileIO(path)
        names = [e[0] for e in ole.listdir(streams=True, storages=False) if len(e) == 1]
        choices = ['Workbook', 'Book'] if wanted == '-' else [wanted]
        # Names compare without regard to case, as the format compares them.
        name = next((n for c in choices for n in names if n.upper() == c.upper()), '')
        data = ole.openstream(name).read() if name else b''
        with open(base + '.bin', 'wb') as f:
            f.write(data)
        with open(base + '.name', 'w') as f:
            f.write(name)
    except Exception as e:
        with open(base + '.err', 'w') as f:
            f.write(type(e).__name__ + ': ' + str(e)[:200])
)PY";

// A POSIX shell takes everything between single quotes literally, so a quote inside the text has
// to close the string, add an escaped quote and open it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<OlefileResult> run(
    const std::vector<std::pair<std::filesystem::path, std::string>>& jobs,
    const std::filesystem::path& scratch) {
  std::filesystem::path script = scratch / "olefile_extract.py";
  // The temporary stream is closed at the end of the statement, so the script is complete on disk
  // before Python starts.
  std::ofstream(script) << kScript;
  std::filesystem::path out = scratch / "olefile_out";
  std::filesystem::create_directories(out);
  std::string command =
      std::string(kPython) + " " + quoted(script.string()) + " " + quoted(out.string());
  for (const auto& [file, name] : jobs) {
    command += " " + quoted(file.string()) + " " + quoted(name.empty() ? "-" : name);
  }
  std::vector<OlefileResult> results(jobs.size());
  // The script catches exceptions per file, so a bad file does not end up here. When the process
  // itself fails, every result stays at its defaults: not opened, with an empty message.
  if (std::system(command.c_str()) != 0) return results;
  for (size_t i = 0; i < jobs.size(); ++i) {
    std::filesystem::path base = out / std::to_string(i);
    OlefileResult& result = results[i];
    if (std::filesystem::exists(base.string() + ".err")) {
      result.message = readFile(base.string() + ".err");
      continue;
    }
    result.opened = std::filesystem::exists(base.string() + ".bin");
    result.stream = readFile(base.string() + ".bin");
    result.streamName = readFile(base.string() + ".name");
  }
  return results;
}

}  // namespace

bool olefileAvailable() {
  std::string command = std::string(kPython) + " -c 'import olefile' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::vector<OlefileResult> extractWithOlefile(const std::vector<std::filesystem::path>& files,
                                              const std::filesystem::path& scratch) {
  std::vector<std::pair<std::filesystem::path, std::string>> jobs;
  for (const auto& file : files) jobs.emplace_back(file, "");
  return run(jobs, scratch);
}

std::optional<std::string> olefileStream(const std::filesystem::path& file,
                                         const std::string& streamName,
                                         const std::filesystem::path& scratch) {
  auto results = run({{file, streamName}}, scratch);
  // The script ignores letter case and reports the name as stored, so a request for "workbook"
  // that finds "Workbook" gives nullopt. A missing stream comes back opened with an empty name,
  // which the comparison also turns away.
  if (!results[0].opened || results[0].streamName != streamName) return std::nullopt;
  return results[0].stream;
}

}  // namespace kelda::test
