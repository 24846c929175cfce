// What the file layer does with files it cannot read and places it should
// not write: nothing of the user's is lost, nothing waits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "jpeg_fixtures.h"
#include "platform/profile_file.h"
#include "platform/whole_file.h"
#include "temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Reads the whole file back as a string, so contents can be compared byte for byte.
std::string Text(const std::string& path) {
  const auto bytes = testing::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}
void Put(const std::string& path, const std::string& text) {
  testing::WriteFile(path, testing::ByteVector(text.begin(), text.end()));
}

// Marks a file or folder immutable, as the only way to keep root from
// writing it; false where the file system does not allow it.
bool MakeImmutable(const std::string& path, bool on) {
  // Exit status 0 from the shell is the only success signal; stderr is discarded, so an
  // unsupported file system or a missing permission just yields false.
  return std::system(
             ("chattr " + std::string(on ? "+i" : "-i") + " '" + path + "' 2>/dev/null").c_str()) ==
         0;
}

TEST(FileSafety, AFileThatCannotBeReadIsNeverWrittenOver) {
  testing::TempDir dir;
  const std::string big = dir.File("big.ini");
  // "[Player]\n" is 9 bytes and "Frames=250\n" is 11, so the file is 20 bytes over
  // kMaxProfileBytes; the size check below uses that same 20.
  Put(big, "[Player]\nFrames=250\n" + std::string(kMaxProfileBytes, ';'));
  const std::string pipe = dir.File("pipe.ini");
  // A FIFO with no writer would block a plain open for reading; it stands in for anything that is
  // not a regular file.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {big, pipe}) {
    SCOPED_TRACE(path);
    const ProfileText text = ProfileText::Read(path);  // a pipe does not hold it up
    EXPECT_FALSE(text.readable());
    EXPECT_FALSE(text.Get("Player", "Frames"));
    // Both edits must fail, because a file rebuilt from a read that failed would drop whatever
    // could not be read.
    EXPECT_FALSE(WriteProfileString(path, "Player", "Frames", "100"));
    EXPECT_FALSE(DeleteProfileKey(path, "Player", "Frames"));
  }
  // An unchanged size shows the file was neither truncated nor rewritten.
  EXPECT_EQ(fs::file_size(big), 20 + kMaxProfileBytes) << "left as it was";
  EXPECT_TRUE(fs::is_fifo(pipe));
  // Refusal is tied to a failed read, not to absence: a missing file still counts as readable.
  EXPECT_TRUE(ProfileText::Read(dir.File("missing.ini")).readable()) << "a missing file is empty";
}

TEST(FileSafety, ALinkIsFollowedAndStaysALink) {
  testing::TempDir dir;
  fs::create_directories(dir.File("dotfiles"));
  const std::string target = dir.File("dotfiles/settings.ini");
  Put(target, "[Player]\nFrames=250\n");
  ::chmod(target.c_str(), 0640);
  const std::string link = dir.File("settings.ini");
  // The link's target is relative, so it resolves against the link's own folder.
  fs::create_symlink("dotfiles/settings.ini", link);
  // The write has to go through to the target; a file written next to the link path and renamed
  // over it would replace the link with a regular file.
  ASSERT_TRUE(WriteProfileString(link, "Player", "Beep", "1"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Text(target), "[Player]\nFrames=250\nBeep=1\n");
  // The 0640 mode has to survive the rewrite, so anything that replaces the target must take the
  // old file's mode.
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "the mode is kept";

  // A dangling link makes the file it points to.
  const std::string dangling = dir.File("new.ini");
  fs::create_symlink(dir.File("dotfiles/new.ini"), dangling);
  ASSERT_TRUE(WriteProfileString(dangling, "Player", "Frames", "33"));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(Text(dir.File("dotfiles/new.ini")), "[Player]\nFrames=33\n");
}

TEST(FileSafety, AFileTheUserMayNotWriteIsRefused) {
  testing::TempDir dir;
  const std::string path = dir.File("locked.ini");
  Put(path, "[Player]\nFrames=250\n");
  // Root ignores mode bits, so only the immutable flag makes a write fail for every user; where
  // the flag is unsupported the test is skipped rather than passing without testing anything.
  if (!MakeImmutable(path, true)) GTEST_SKIP() << "no immutable files here";
  EXPECT_FALSE(WriteProfileString(path, "Player", "Frames", "100"));
  // The flag is cleared before the check, because an immutable file would stop the temporary
  // folder from being removed.
  MakeImmutable(path, false);
  EXPECT_EQ(Text(path), "[Player]\nFrames=250\n");
}

TEST(FileSafety, AWritableFileInAFolderThatTakesNoNewFilesIsWrittenInPlace) {
  testing::TempDir dir;
  const std::string folder = dir.File("closed");
  fs::create_directories(folder);
  const std::string path = folder + "/settings.ini";
  Put(path, "[Player]\nFrames=250\n");
  // An immutable folder takes no new entries, so no file can be made beside settings.ini and
  // renamed over it, yet the file itself stays writable.
  if (!MakeImmutable(folder, true)) GTEST_SKIP() << "no immutable folders here";
  const bool written = WriteProfileString(path, "Player", "Frames", "100");
  // A file that does not exist yet cannot be made here at all, so this write must fail.
  const bool new_file = WriteProfileString(folder + "/other.ini", "Player", "Frames", "1");
  MakeImmutable(folder, false);
  EXPECT_TRUE(written);
  EXPECT_FALSE(new_file);
  EXPECT_EQ(Text(path), "[Player]\nFrames=100\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "nothing made beside it";
}

// frames is what ReadProfileString should return before the write; nullopt means the key is
// absent.
struct TextCase {
  const char* name;
  std::string before;
  std::string after_write;  // after Frames=100 is written
  std::optional<std::string> frames;
};

TEST(ProfileText, ByteOrderMarksAndLineEnds) {
  const std::string bom = "\xEF\xBB\xBF";
  // Each line keeps its own ending, and a new key appended to a CR file ends in CR as well.
  const std::vector<TextCase> cases = {
      {"a byte-order mark", bom + "[Player]\nFrames=250\n", bom + "[Player]\nFrames=100\n", "250"},
      {"CR line ends", "[Player]\rFrames=250\rBeep=1\r", "[Player]\rFrames=100\rBeep=1\r", "250"},
      {"CR line ends, a new key", "[Player]\rBeep=1\r", "[Player]\rBeep=1\rFrames=100\r",
       std::nullopt},
      {"mixed ends", "[Player]\r\nFrames=250\nBeep=1\r", "[Player]\r\nFrames=100\nBeep=1\r", "250"},
  };
  testing::TempDir dir;
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses one path; each Put overwrites the previous case's file.
    const std::string path = dir.File("case.ini");
    Put(path, c.before);
    EXPECT_EQ(ReadProfileString(path, "Player", "Frames"), c.frames);
    ASSERT_TRUE(WriteProfileString(path, "Player", "Frames", "100"));
    EXPECT_EQ(Text(path), c.after_write);
  }
}

TEST(ProfileText, ADeletedKeyIsGoneEvenWhenItStoodTwice) {
  testing::TempDir dir;
  const std::string path = dir.File("twice.ini");
  // key=3 differs only in case, so every match within [Player] goes, while Key=4 under [Else]
  // stays.
  Put(path, "[Player]\nKey=1\nOther=2\nkey=3\n[Else]\nKey=4\n");
  ASSERT_TRUE(DeleteProfileKey(path, "Player", "Key"));
  EXPECT_FALSE(ReadProfileString(path, "Player", "Key"));
  EXPECT_EQ(Text(path), "[Player]\nOther=2\n[Else]\nKey=4\n");
}

TEST(ProfileText, AHugeFileOfLineEndsIsRefusedNotRead) {
  testing::TempDir dir;
  const std::string path = dir.File("huge.ini");
  {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    // 100 blocks of 1 << 20 newlines make 100 << 20 bytes of empty lines; the final size check
    // uses the same figure.
    const std::string block(1 << 20, '\n');
    for (int i = 0; i < 100; ++i) std::fwrite(block.data(), 1, block.size(), out);
    std::fclose(out);
  }
  const ProfileText text = ProfileText::Read(path);
  EXPECT_FALSE(text.readable());
  // With the file unreadable, the write is refused and the size below stays unchanged.
  EXPECT_FALSE(WriteProfileString(path, "Player", "Frames", "1"));
  EXPECT_EQ(fs::file_size(path), std::uintmax_t{100} << 20);
}

}  // namespace
}  // namespace velmora
