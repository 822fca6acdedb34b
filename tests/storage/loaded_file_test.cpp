// A file held whole in memory, small, large (huge-page memory) and read in parts on several
// threads: the bytes are the file's, may be changed in place and lengthened, and the file
// stays as it was.
#include "kelda/platform/storage/loaded_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/support/paths.h"

namespace kelda::storage {
namespace {

std::string patterned(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 13 + i / 4093) & 0xFF);
  return data;
}

std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LoadedFileTest, BytesChangedInPlaceLeaveTheFileAsItWas) {
  auto dir = test::scratchDir("loaded_file");
  // Below and above a huge page, one not a whole page long, and one large enough to be read
  // in parts whose ends fall inside pages.
  for (size_t size :
       {size_t(1000), size_t(3) << 20, (size_t(2) << 20) + 123, (size_t(17) << 20) + 4097}) {
    SCOPED_TRACE(size);
    const std::string data = patterned(size);
    const auto path = dir / "file.bin";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;

    LoadedFile file;
    ASSERT_EQ(file.open(path.string()), 0);
    ASSERT_EQ(file.bytes(), data);
    // What a compound file does when it gathers a stream: bytes moved down over others.
    std::memmove(file.data(), file.data() + size / 2, size / 2);
    file.data()[size - 1] = '\x5A';
    EXPECT_EQ(file.bytes().substr(0, size / 2), data.substr(size / 2, size / 2));
    EXPECT_EQ(file.bytes()[size - 1], '\x5A');

    ASSERT_TRUE(file.growWithZeros(size + 5000));
    EXPECT_EQ(file.bytes().size(), size + 5000);
    EXPECT_EQ(file.bytes().substr(0, size / 2), data.substr(size / 2, size / 2));
    EXPECT_EQ(file.bytes().substr(size), std::string(5000, '\0'));

    LoadedFile moved(std::move(file));
    EXPECT_EQ(moved.bytes().size(), size + 5000);
    moved.close();
    EXPECT_EQ(contentsOf(path), data);
  }
}

TEST(LoadedFileTest, FoldersAndMissingFilesHoldNothing) {
  auto dir = test::scratchDir("loaded_file_refused");
  LoadedFile file;
  EXPECT_EQ(file.open(dir.string()), EISDIR);
  EXPECT_TRUE(file.bytes().empty());
  EXPECT_EQ(file.open((dir / "missing.bin").string()), ENOENT);
  EXPECT_TRUE(file.bytes().empty());
}

}  // namespace
}  // namespace kelda::storage
