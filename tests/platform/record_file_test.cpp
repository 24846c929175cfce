// A recording's file: records appended whole, one that does not fit taken
// back, and a file it replaces kept until the first record is in.
#include "platform/record_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "jpeg_fixtures.h"
#include "temp_dir.h"

namespace velmora {
namespace {

using testing::ByteVector;

// With replace false, nothing reaches the disk before the first Append, and a path that is already
// taken is refused with EEXIST. With replace true, the existing file stays in place until a first
// record is appended.
TEST(RecordFile, RecordsGoInWholeAndAFileThereIsReplacedOnlyWhenAsked) {
  testing::TempDir dir;
  const std::string path = dir.File("cam.mjpg");
  const ByteVector a(1000, 'a'), b(300, 'b');
  {
    // This file is dropped without any Append, so the check after the block finds no file at the
    // path.
    const auto file = RecordFile::Create(path, false);
    ASSERT_TRUE(file);
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "no frame, no file";
  {
    // A file that came to the place before the first frame is kept.
    const auto file = RecordFile::Create(path, false);
    ASSERT_TRUE(file);
    // The file is written between Create and the first Append, so that Append finds the path
    // taken. It fails with EEXIST and leaves the three bytes as they were.
    testing::WriteFile(path, ByteVector(3, 'l'));
    EXPECT_FALSE(file->Append(a));
    EXPECT_EQ(file->Error(), EEXIST);
    EXPECT_EQ(testing::ReadFile(path), ByteVector(3, 'l'));
    // Cleared so the next block starts with the path free.
    std::filesystem::remove(path);
  }
  {
    const auto file = RecordFile::Create(path, false);
    ASSERT_TRUE(file);
    // Records of 1000 and 300 bytes give 1300 bytes on disk, a then b, readable while the file is
    // still open.
    EXPECT_TRUE(file->Append(a));
    EXPECT_TRUE(file->Append(b));
    EXPECT_EQ(file->Records(), 2);
    EXPECT_EQ(testing::ReadFile(path), testing::Join({a, b})) << "readable as it grows";
  }
  errno = 0;
  // The file from the previous block now holds the path, so a non-replacing Create returns nothing
  // and sets errno.
  EXPECT_FALSE(RecordFile::Create(path, false));
  EXPECT_EQ(errno, EEXIST);
  ::chmod(path.c_str(), 0640);

  // Replaced: the old file stands until the first record is in.
  {
    // A replacing Create succeeds on a taken path. Placed stays false and the old 1300 bytes are
    // untouched until something is appended.
    const auto file = RecordFile::Create(path, true);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->Placed());
    EXPECT_EQ(testing::ReadFile(path), testing::Join({a, b}));
  }
  EXPECT_EQ(testing::ReadFile(path), testing::Join({a, b})) << "no record: kept as it was";
  {
    const auto file = RecordFile::Create(path, true);
    ASSERT_TRUE(file);
    // After one Append of 300 bytes the path holds just b. The file also takes the 0640 mode that
    // chmod gave the file it replaced.
    EXPECT_TRUE(file->Append(b));
    EXPECT_TRUE(file->Placed());
  }
  EXPECT_EQ(testing::ReadFile(path), b);
  struct stat kept {};
  ASSERT_EQ(::stat(path.c_str(), &kept), 0);
  EXPECT_EQ(kept.st_mode & 0777, 0640u) << "the mode of the file it replaced";
  // A single entry in the folder means the working file used while replacing did not stay behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
      << "no .part left";

  std::filesystem::create_directories(dir.path() / "folder");
  errno = 0;
  // A folder at the path is refused with EISDIR, even when replacing.
  EXPECT_FALSE(RecordFile::Create(dir.File("folder"), true));
  EXPECT_EQ(errno, EISDIR);
  // The parent of this path is the regular file cam.mjpg, so nothing can be created there.
  EXPECT_FALSE(RecordFile::Create(dir.File("cam.mjpg/x.mjpg"), false)) << "a file for a folder";
}

// Frames of 20000 bytes on a filesystem of 64 KB: the frame that runs out of space is taken back,
// so the size stays a multiple of 20000.
TEST(RecordFile, ARecordTheDiskCannotTakeWholeIsTakenBack) {
  testing::TempDir dir;
  const std::filesystem::path small = dir.path() / "small";
  std::filesystem::create_directories(small);
  // Mounting needs mount privileges, so without them the test is skipped.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here";
  }
  {
    const auto file = RecordFile::Create((small / "cam.mjpg").string(), false);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file);
    const ByteVector frame(20000, 'f');
    int whole = 0;
    while (file->Append(frame)) ++whole;
    EXPECT_EQ(file->Error(), ENOSPC);
    EXPECT_GT(whole, 0);
    // After a failure, every later Append is refused, even a 10-byte one that might still fit.
    EXPECT_FALSE(file->Append(ByteVector(10, 's'))) << "nothing after a failure";
    // The disk size and Bytes both equal 20000 × whole, so the partial frame left nothing behind.
    EXPECT_EQ(std::filesystem::file_size(small / "cam.mjpg"), 20000u * whole);
    EXPECT_EQ(file->Bytes(), 20000 * whole);
  }
  ::umount(small.c_str());
}

}  // namespace
}  // namespace velmora
