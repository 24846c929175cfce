/*
 * Tests OpenReadOnlyFile streams: reads at any offset, a size that follows the file as another
 * writer appends, 64-bit offsets in a sparse file, and the errno carried by FileOpenError, along
 * with FileExists for folders and missing files. Each test works in a folder named after the
 * process id, made in SetUp and removed in TearDown.
 */
#include "platform/read_only_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "jpeg_fixtures.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class ReadOnlyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at once apart.
    dir_ = fs::temp_directory_path() / ("velmora-file-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ReadOnlyFileTest, ReadsAtAnyOffsetAndSeesTheFileGrow) {
  const std::string path = dir_ / "movie.mjpg";
  testing::WriteFile(path, {1, 2, 3, 4, 5});
  auto stream = OpenReadOnlyFile(path);
  EXPECT_EQ(stream->Size(), 5);

  std::uint8_t buffer[8] = {};
  stream->Seek(3);
  // Seeking to 3 in a 5-byte file leaves 2 bytes, so Read returns 2 even though the buffer holds
  // 8.
  EXPECT_EQ(stream->Read(buffer), 2);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(stream->Position(), 5);

  // Seeking past the end is allowed: Read returns 0 and the position stays at 100.
  stream->Seek(100);
  EXPECT_EQ(stream->Read(buffer), 0);
  EXPECT_EQ(stream->Position(), 100);

  // Another program appends while we hold the file open.
  std::ofstream(path, std::ios::binary | std::ios::app).write("\x06\x07", 2);
  // The size is looked up again on each call, so the two appended bytes show up.
  EXPECT_EQ(stream->Size(), 7);
  stream->Seek(5);
  EXPECT_EQ(stream->Read(buffer), 2);
  EXPECT_EQ(buffer[1], 7);
}

TEST_F(ReadOnlyFileTest, OffsetsPastFourGigabytes) {
  const std::string path = dir_ / "sparse.mjpg";
  // 5 GiB + 3 lies past 4 GiB; seekp leaves a hole, so the sparse file's size is far + 2.
  const std::int64_t far = (std::int64_t{5} << 30) + 3;
  {
    std::ofstream out(path, std::ios::binary);
    out.seekp(far);
    out.write("\xFF\xD9", 2);
  }
  auto stream = OpenReadOnlyFile(path);
  EXPECT_EQ(stream->Size(), far + 2);
  std::uint8_t buffer[2] = {};
  stream->Seek(far);
  ASSERT_EQ(stream->Read(buffer), 2);
  EXPECT_EQ(buffer[1], 0xD9);
  EXPECT_EQ(stream->Position(), far + 2);
}

TEST_F(ReadOnlyFileTest, OpeningFailsWithTheSystemsReason) {
  try {
    OpenReadOnlyFile(dir_ / "missing.mjpg");
    FAIL();
  } catch (const FileOpenError& e) {
    EXPECT_EQ(e.error_number(), ENOENT);
  }
  try {
    OpenReadOnlyFile(dir_);
    FAIL();
  } catch (const FileOpenError& e) {
    EXPECT_EQ(e.error_number(), EISDIR);
  }
  // A folder does not count as an existing file.
  EXPECT_FALSE(FileExists(dir_));
  EXPECT_FALSE(FileExists(dir_ / "missing.mjpg"));
  testing::WriteFile(dir_ / "here.mjpg", {});
  EXPECT_TRUE(FileExists(dir_ / "here.mjpg"));
}

}  // namespace
}  // namespace velmora
