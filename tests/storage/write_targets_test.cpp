// What an atomic write may replace: a regular file or a missing name, a symbolic link's
// final target (the link kept), never a folder, device, FIFO or read-only file. Each case
// runs as the current user and, when the tests run as root, once more as an unprivileged
// user in a child process.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "kelda/platform/failure.h"
#include "kelda/platform/storage/atomic_file.h"
#include "tests/support/paths.h"

namespace kelda::storage {
namespace {

namespace fs = std::filesystem;

// A code of -1 marks a failure of writeAs itself, such as a missing pipe or an unreadable report,
// with the reason in message.
struct Outcome {
  bool written = false;
  int32_t code = 0;
  std::string message;
};

// The AtomicFile lives inside the try block, so it is destroyed before the outcome returns and the
// caller looks for leftover temporaries.
Outcome writeNew(const std::string& target) {
  try {
    AtomicFile file(target);
    file.write("new");
    file.commit();
    return {true, 0, {}};
  } catch (const Error& e) {
    return {false, e.code(), e.what()};
  }
}

// Runs the write as `user` in a child (or in this process when `user` is null) and sends the
// outcome back through a pipe.
Outcome writeAs(const passwd* user, const std::string& target) {
  if (!user) return writeNew(target);
  int fds[2];
  if (pipe(fds) != 0) return {false, -1, "no pipe"};
  // Only the child gives up its rights; the parent keeps them, to set up and check the remaining
  // cases.
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string text = "no rights";
    // The user id goes last, because after setuid the process may no longer change its groups. If
    // a step fails, "no rights" is sent, which has a single space and is therefore reported below
    // with code -1.
    if (setgroups(0, nullptr) == 0 && setgid(user->pw_gid) == 0 && setuid(user->pw_uid) == 0) {
      Outcome o = writeNew(target);
      // A success is sent as "1 0 " and a refusal as "0 <code> <message>". The parent splits at
      // the first two spaces, so the message may contain more.
      text = std::string(o.written ? "1 " : "0 ") + std::to_string(o.code) + " " + o.message;
    }
    (void)!write(fds[1], text.data(), text.size());
    // Leaves without running exit handlers or flushing stdio buffers copied from the parent, which
    // could print test output twice.
    _exit(0);
  }
  // While the parent holds its own copy of the write end, read would not report the end of the
  // data and the loop would hang.
  close(fds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(fds[0]);
  // Waits after the pipe is drained; the other way round, a child blocked on a full pipe would
  // never exit.
  waitpid(child, nullptr, 0);
  Outcome o;
  size_t space = text.find(' '), second = text.find(' ', space + 1);
  if (space == std::string::npos || second == std::string::npos) return {false, -1, text};
  o.written = text[0] == '1';
  o.code = int32_t(std::stol(text.substr(space + 1, second - space - 1)));
  o.message = text.substr(second + 1);
  return o;
}

size_t temporariesIn(const fs::path& dir) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    count += entry.path().filename().string().starts_with(".kelda-");
  return count;
}

struct Place {
  fs::path dir;   // the folder of the case, owned by the writing user
  fs::path side;  // a second folder for links that point elsewhere
  uid_t uid;
  gid_t gid;
  // lchown changes a link itself, where chown would follow it to the target.
  void own(const fs::path& path) const { (void)!lchown(path.c_str(), uid, gid); }
  // The text is written before the mode is set, since an ordinary user could not open a file for
  // writing that is already 0444.
  fs::path file(const std::string& name, const std::string& text, fs::perms mode) const {
    fs::path path = dir / name;
    std::ofstream(path) << text;
    fs::permissions(path, mode);
    own(path);
    return path;
  }
};

// One row of the table: make builds the target and returns the path to write, written is the
// expected result, and check inspects the disk afterwards, for refused writes too.
struct TargetCase {
  const char* name;
  std::function<fs::path(const Place&)> make;  // returns the path to write
  bool written;
  // Checks after the write: an empty string when all is as it should be.
  std::function<std::string(const Place&, const fs::path&)> check;
};

// A mismatch comes back as a sentence, which runTargets compares with "" so that it appears in the
// failure text.
std::string contentIs(const fs::path& path, const std::string& text) {
  std::string got = test::readFile(path);
  return got == text ? "" : path.string() + " holds \"" + got + "\"";
}

// Accepted rows must end with "new", and refused files must still hold "old". The 255-byte name is
// 251 + 4 characters, the usual limit for one name on Linux, so a temporary name made by adding to
// it would not fit.
const TargetCase kTargets[] = {
    {"missing name", [](const Place& p) { return p.dir / "book.xls"; }, true,
     [](const Place&, const fs::path& t) { return contentIs(t, "new"); }},
    {"regular file keeps its mode",
     [](const Place& p) { return p.file("book.xls", "old", fs::perms(0640)); }, true,
     [](const Place&, const fs::path& t) {
       if (fs::status(t).permissions() != fs::perms(0640)) return std::string("mode changed");
       return contentIs(t, "new");
     }},
    {"name of 255 bytes",
     [](const Place& p) { return p.file(std::string(251, 'n') + ".xls", "old", fs::perms(0644)); },
     true, [](const Place&, const fs::path& t) { return contentIs(t, "new"); }},
    {"symbolic link to a file elsewhere",
     [](const Place& p) {
       std::ofstream(p.side / "real.xls") << "old";
       p.own(p.side / "real.xls");
       fs::create_symlink(p.side / "real.xls", p.dir / "link.xls");
       p.own(p.dir / "link.xls");
       return p.dir / "link.xls";
     },
     true,
     [](const Place& p, const fs::path& t) {
       if (!fs::is_symlink(t)) return std::string("the link became a file");
       // Counted here because the real file is in the side folder, while runTargets counts
       // temporaries in dir.
       if (temporariesIn(p.side) != 0) return std::string("a temporary is left");
       return contentIs(p.side / "real.xls", "new");
     }},
    {"chain of relative links",
     [](const Place& p) {
       p.file("real.xls", "old", fs::perms(0644));
       // Relative targets are resolved from the folder of the link, not the current directory, so
       // two.xls leads to one.xls and on to real.xls, all in dir.
       fs::create_symlink("real.xls", p.dir / "one.xls");
       fs::create_symlink("one.xls", p.dir / "two.xls");
       p.own(p.dir / "one.xls");
       p.own(p.dir / "two.xls");
       return p.dir / "two.xls";
     },
     true,
     [](const Place& p, const fs::path& t) {
       if (!fs::is_symlink(t) || !fs::is_symlink(p.dir / "one.xls"))
         return std::string("a link became a file");
       return contentIs(p.dir / "real.xls", "new");
     }},
    {"dangling link creates its target",
     [](const Place& p) {
       // made.xls does not exist yet; the write has to create it and leave the link in place.
       fs::create_symlink("made.xls", p.dir / "link.xls");
       p.own(p.dir / "link.xls");
       return p.dir / "link.xls";
     },
     true,
     [](const Place& p, const fs::path& t) {
       if (!fs::is_symlink(t)) return std::string("the link became a file");
       return contentIs(p.dir / "made.xls", "new");
     }},
    {"read-only file", [](const Place& p) { return p.file("book.xls", "old", fs::perms(0444)); },
     false, [](const Place&, const fs::path& t) { return contentIs(t, "old"); }},
    {"link to a read-only file",
     [](const Place& p) {
       // Root may open a 0444 file for writing regardless, so in a root run this refusal cannot
       // come from the kernel's permission check alone.
       p.file("real.xls", "old", fs::perms(0444));
       fs::create_symlink("real.xls", p.dir / "link.xls");
       return p.dir / "link.xls";
     },
     false, [](const Place& p, const fs::path&) { return contentIs(p.dir / "real.xls", "old"); }},
    {"folder",
     [](const Place& p) {
       fs::create_directory(p.dir / "book.xls");
       return p.dir / "book.xls";
     },
     false,
     [](const Place&, const fs::path& t) {
       return fs::is_directory(t) ? "" : std::string("the folder is gone");
     }},
    {"FIFO",
     [](const Place& p) {
       // Nothing reads this FIFO, so an ordinary blocking open for writing would hang the test
       // instead of failing.
       mkfifo((p.dir / "pipe").c_str(), 0666);
       p.own(p.dir / "pipe");
       return p.dir / "pipe";
     },
     false,
     [](const Place&, const fs::path& t) {
       return fs::is_fifo(t) ? "" : std::string("the FIFO was replaced");
     }},
    {"link to a device",
     [](const Place& p) {
       // Any user may normally write to /dev/null, so the refusal has to rest on the kind of file,
       // not on its permissions.
       fs::create_symlink("/dev/null", p.dir / "null");
       p.own(p.dir / "null");
       return p.dir / "null";
     },
     false,
     [](const Place&, const fs::path& t) {
       if (!fs::is_symlink(t)) return std::string("the link became a file");
       // Looks at the device itself as well, because a write run as root could really replace it.
       return fs::is_character_file("/dev/null") ? "" : std::string("/dev/null was replaced");
     }},
};

void runTargets(const passwd* user, const std::string& who) {
  for (const TargetCase& c : kTargets) {
    SCOPED_TRACE(who + ": " + c.name);
    fs::path root = test::scratchDir("write_targets");
    Place place{root / "dir", root / "side", user ? user->pw_uid : getuid(),
                user ? user->pw_gid : getgid()};
    fs::create_directory(place.dir);
    fs::create_directory(place.side);
    // The writer needs to own both folders to create and rename files in them, also when root made
    // them for another user.
    place.own(place.dir);
    place.own(place.side);
    // An unprivileged user must be able to reach the folders.
    if (user) fs::permissions(root, fs::perms(0755));
    // Runs in this process before any fork, so in a root run the targets are made by root and
    // handed over through own.
    fs::path target = c.make(place);
    Outcome o = writeAs(user, target.string());
    EXPECT_EQ(o.written, c.written) << o.message;
    if (!c.written) {
      // A refusal must name the path the caller gave, even when a link leads somewhere else.
      EXPECT_EQ(o.code, status::kAccessDenied) << o.message;
      EXPECT_NE(o.message.find(target.string()), std::string::npos) << o.message;
    }
    EXPECT_EQ(c.check(place, target), "");
    EXPECT_EQ(temporariesIn(place.dir), 0u);
  }
}

TEST(WriteTargetsTest, AsTheCurrentUser) {
  runTargets(nullptr, "current user");
}

TEST(WriteTargetsTest, AsAnUnprivilegedUser) {
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root to run a case as nobody";
  // The scratch folder must be reachable by nobody.
  fs::path base = test::scratchDir("write_targets");
  // A path can be opened only if each folder above it lets the user pass, so this climbs from the
  // scratch folder to just below the root: /tmp/a checks /tmp/a, then /tmp.
  for (fs::path p = base; p.has_relative_path(); p = p.parent_path()) {
    if (access(p.c_str(), F_OK) == 0 &&
        (fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none)
      GTEST_SKIP() << p << " is not reachable by nobody";
  }
  runTargets(nobody, "nobody");
}

// A privileged write over another user's file keeps that file's owner and group; an
// unprivileged write cannot replace a file it may not write, even in its own folder.
TEST(WriteTargetsTest, OwnershipOfTheReplacedFile) {
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root";
  fs::path dir = test::scratchDir("write_targets_owner");
  // Anyone may create and rename entries here, so the refusal at the end depends on the file's own
  // mode and not on the folder.
  fs::permissions(dir, fs::perms(0777));
  fs::path theirs = dir / "theirs.xls";
  std::ofstream(theirs) << "old";
  ASSERT_EQ(chown(theirs.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  // 0604 is a mode that file creation under a usual umask does not give, so finding it afterwards
  // shows that it was carried over.
  fs::permissions(theirs, fs::perms(0604));
  Outcome o = writeAs(nullptr, theirs.string());
  ASSERT_TRUE(o.written) << o.message;
  struct stat st;
  ASSERT_EQ(stat(theirs.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody->pw_uid);
  EXPECT_EQ(st.st_gid, nobody->pw_gid);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0604u);

  fs::path roots = dir / "roots.xls";
  std::ofstream(roots) << "old";
  fs::permissions(roots, fs::perms(0644));
  // Others may read a 0644 file but not write it. A plain rename over it would succeed in this
  // folder, so the write has to check the old file's permissions first.
  o = writeAs(nobody, roots.string());
  EXPECT_FALSE(o.written);
  EXPECT_EQ(o.code, status::kAccessDenied) << o.message;
  EXPECT_EQ(test::readFile(roots), "old");
  EXPECT_EQ(temporariesIn(dir), 0u);
}

}  // namespace
}  // namespace kelda::storage
