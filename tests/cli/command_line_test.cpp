// The program run from a terminal, as a process with no display and a home
// of its own: what each command line gives, on stdout, stderr, in its exit
// status and on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <QFile>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>

#include "app/cli/command_line.h"
#include "app/cli/options.h"
#include "command_line_fixture.h"
#include "ffprobe.h"
#include "fuzz_cli_targets.h"
#include "jpeg_fixtures.h"
#include "qt_printers.h"
#include "temp_dir.h"

namespace velmora {
namespace {

using testing::ByteVector;

// One command line and what it must give. In the cases below, status 2 goes with a wrong option or
// value and status 1 with a failure on a file or display.
struct LineCase {
  const char* what;
  QStringList arguments;  // "MOVIE" and "OUT" stand for the files of the test
  int status;
  const char* err;  // the start of the first stderr line, "" for none
  // -1 is also what FramesIn returns when OUT can't be probed, so a case that must write nothing
  // compares directly.
  int frames;       // in OUT; -1: no OUT
};

// The movie is 8 frames of 20000 bytes each, so each frame is 12.5% of the file. 25% and 75% fall
// on frame boundaries 2 and 6 and keep 4 frames. --from 2 --to 5 keeps 3, and --from 6 alone keeps
// the last 2. Every case must leave stdout empty.
TEST_F(CommandLineTest, EachCommandLineGivesItsStatusItsWordsAndItsFile) {
  const std::vector<LineCase> cases = {
      {"the whole movie", {"--export", "OUT", "MOVIE"}, 0, "velmorascope: MOVIE: 8 frames", 8},
      {"frame numbers", {"--export", "OUT", "--from", "2", "--to", "5", "MOVIE"}, 0, "", 3},
      {"percentages", {"--export", "OUT", "--from", "25%", "--to", "75%", "MOVIE"}, 0, "", 4},
      {"a percentage, then a frame",
       {"--export", "OUT", "--from", "25%", "--to", "5", "MOVIE"},
       0,
       "",
       3},
      {"from only", {"--export", "OUT", "--from", "6", "MOVIE"}, 0, "", 2},
      {"options after the movie",
       {"--export", "OUT", "MOVIE", "--scan-window", "200000"},
       0,
       "",
       8},
      {"from past the end",
       {"--export", "OUT", "--from", "9", "MOVIE"},
       1,
       "velmorascope: MOVIE: no frame in the range",
       -1},
      {"to frame 0",
       {"--export", "OUT", "--to", "0", "MOVIE"},
       1,
       "velmorascope: MOVIE: no frame in the range",
       -1},
      {"to 0%",
       {"--export", "OUT", "--to", "0%", "MOVIE"},
       1,
       "velmorascope: MOVIE: no frame in the range",
       -1},
      {"a frame past a percentage",
       {"--export", "OUT", "--from", "6", "--to", "10%", "MOVIE"},
       1,
       "velmorascope: MOVIE: no frame in the range",
       -1},
      {"from after to",
       {"--export", "OUT", "--from", "5", "--to", "3", "MOVIE"},
       2,
       "velmorascope: --from must come before --to",
       -1},
      {"not a number",
       {"--export", "OUT", "--from", "nan%", "MOVIE"},
       2,
       "velmorascope: --from takes",
       -1},
      {"not finite",
       {"--export", "OUT", "--to", "inf%", "MOVIE"},
       2,
       "velmorascope: --to takes",
       -1},
      {"fps 0", {"--export", "OUT", "--fps", "0", "MOVIE"}, 2, "velmorascope: --fps takes", -1},
      {"fps 241", {"--export", "OUT", "--fps", "241", "MOVIE"}, 2, "velmorascope: --fps takes", -1},
      {"fps nan", {"--export", "OUT", "--fps", "nan", "MOVIE"}, 2, "velmorascope: --fps takes", -1},
      {"an unknown codec",
       {"--export", "OUT", "--codec", "xvid", "MOVIE"},
       2,
       "velmorascope: unknown codec 'xvid'",
       -1},
      {"a codec of another container",
       {"--export", "x.mp4", "--codec", "vp9", "MOVIE"},
       2,
       "velmorascope: --codec vp9 does not go in .mp4 files; they take h264 or av1",
       -1},
      {"an AVI codec for WebM",
       {"--export", "x.webm", "--codec", "cinepak", "MOVIE"},
       2,
       "velmorascope: --codec cinepak does not go in .webm files; they take vp9 or av1",
       -1},
      {"an unknown codec for a folder",
       {"--export-dir", ".", "--codec", "h265", "MOVIE"},
       2,
       "velmorascope: unknown codec 'h265'",
       -1},
      {"two movies to one file",
       {"--export", "OUT", "MOVIE", "MOVIE"},
       2,
       "velmorascope: --export takes exactly one MOVIE",
       -1},
      {"an empty OUT", {"--export", "", "MOVIE"}, 2, "velmorascope: --export needs a name", -1},
      {"an OUT naming a folder",
       {"--export", "out/", "MOVIE"},
       2,
       "velmorascope: --export needs a file name",
       -1},
      {"an empty DIR",
       {"--export-dir", "", "MOVIE"},
       2,
       "velmorascope: --export-dir needs a name",
       -1},
      {"a mistyped option",
       {"--exprot", "OUT", "MOVIE"},
       2,
       "velmorascope: unknown option '--exprot'\nTry 'velmorascope --help'",
       -1},
      {"an unknown option",
       {"--export", "OUT", "--bogus=1", "MOVIE"},
       2,
       "velmorascope: unknown option '--bogus'",
       -1},
      {"an unknown short option", {"-V"}, 2, "velmorascope: unknown option '-V'", -1},
      {"a long option with one dash",
       {"-export", "OUT", "MOVIE"},
       2,
       "velmorascope: unknown option '-export'",
       -1},
      {"an export option without an export",
       {"--codec", "raw", "MOVIE"},
       2,
       "velmorascope: --codec goes with --export or --export-dir",
       -1},
      {"the window without a display",
       {"MOVIE"},
       1,
       "velmorascope: no display; use --export to export without one",
       -1},
      {"the window's scan window without a display",
       {"--scan-window", "200000", "MOVIE"},
       1,
       "velmorascope: no display",
       -1},
      {"a missing movie",
       {"--export", "OUT", "missing.mjpg"},
       1,
       "velmorascope: missing.mjpg: Cannot open file",
       -1},
      {"a missing folder",
       {"--export", "nowhere/x.avi", "MOVIE"},
       1,
       "velmorascope: nowhere: no such folder",
       -1},
      {"a file for a folder",
       {"--export", "movie.mjpg/x.avi", "MOVIE"},
       1,
       "velmorascope: movie.mjpg: not a folder",
       -1},
      {"a folder for OUT", {"--export", "home", "MOVIE"}, 1, "velmorascope: home: is a folder", -1},
      {"a link in a circle",
       {"--export", "loop.avi", "MOVIE"},
       1,
       "velmorascope: loop.avi: Too many levels of symbolic links",
       -1},
      {"a name too long",
       {"--export", QString(300, 'n') + ".avi", "MOVIE"},
       1,
       "File name too long",
       -1},
  };
  // A link pointing to itself, for the "link in a circle" case: opening it makes the system report
  // too many levels of symbolic links.
  std::filesystem::create_symlink("loop.avi", dir_.File("loop.avi"));
  const QString movie = Movie("movie.mjpg", 8);
  const QString out = Path("out.avi");
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no OUT, so an earlier case's file can't pass for this one's frames.
    std::filesystem::remove(out.toStdString());
    QStringList arguments = c.arguments;
    // The anchored patterns replace only arguments that are exactly MOVIE or OUT, leaving names
    // such as missing.mjpg as they are.
    arguments.replaceInStrings(QRegularExpression("^MOVIE$"), movie);
    arguments.replaceInStrings(QRegularExpression("^OUT$"), out);
    const Ran ran = Run(arguments);
    EXPECT_EQ(ran.status, c.status) << ran.err.toStdString();
    EXPECT_TRUE(ran.out.isEmpty());
    // Only the MOVIE placeholder inside the expected message becomes the movie's full path; the
    // rest is compared as written.
    QString expected = c.err;
    expected.replace("velmorascope: MOVIE:", "velmorascope: " + movie + ":");
    // The too-long name is printed before its error, so that case, the only one starting with
    // "File", is checked by the message's end.
    EXPECT_TRUE(ran.err.startsWith(expected) ||
                (expected.startsWith("File") && ran.err.endsWith(expected + "\n")))
        << ran.err.toStdString();
    EXPECT_EQ(FramesIn(out), c.frames);
  }
  // None of these runs may write settings or anything else into the fixture's own home.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "home")) << "no settings, no hive";
}

// The fixture removes DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM, yet both answers must exit 0
// with their text on stdout.
TEST_F(CommandLineTest, HelpAndVersionNeedNoDisplay) {
  const Ran help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: velmorascope [options] [MOVIE...]"));
  EXPECT_TRUE(help.out.contains("--export-dir <DIR>"));
  EXPECT_TRUE(help.out.contains("starts after the frame on screen")) << "the window's rule told";
  EXPECT_TRUE(help.err.isEmpty());
  const Ran version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "velmorascope " VELMORA_VERSION
                         "\nCopyright (c) the Velmorascope developers\nLicense MIT\n");
}

// FFmpeg and libcanberra cost every start their loading: they come with the
// media module, opened by the first AVI file, never by an answer.
TEST_F(CommandLineTest, OnlyAnExportOpensTheMediaModule) {
  const QString movie = Movie("movie.mjpg", 2);
  // LD_DEBUG=files makes the dynamic loader print each library it opens to stderr, so a library's
  // name there means it was loaded.
  environment_.insert("LD_DEBUG", "files");
  // Every run must still succeed; the answer is whether the library's name appears among the
  // loader's lines.
  const auto opened = [&](const QStringList& arguments, const char* library) {
    const Ran ran = Run(arguments);
    EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
    return ran.err.contains(library);
  };
  for (const QStringList& answer : {QStringList{"--help"}, QStringList{"--version"}}) {
    SCOPED_TRACE(answer.join(' ').toStdString());
    EXPECT_FALSE(opened(answer, "libQt6Network")) << "the recorder's, a program of its own";
    EXPECT_FALSE(opened(answer, "libvelmora_media.so"));
    EXPECT_FALSE(opened(answer, "libavformat"));
    EXPECT_FALSE(opened(answer, "libcanberra"));
  }
  const QStringList export_two{"--export", Path("two.avi"), movie};
  EXPECT_TRUE(opened(export_two, "libvelmora_media.so")) << "found beside the program";
  // two.avi exists after the first export, so the second needs --overwrite to get as far as
  // loading libavformat.
  EXPECT_TRUE(opened(export_two + QStringList{"--overwrite"}, "libavformat"));
  EXPECT_EQ(FramesIn(Path("two.avi")), 2);
}

// A module beside the program from a build of other sources, even with the
// same table, is refused: a bug fixed since would otherwise be live again.
TEST_F(CommandLineTest, AMediaModuleOfAnotherBuildIsRefused) {
  const QString movie = Movie("movie.mjpg", 2);
  // An install tree of bin/ and lib/velmorascope/ holding a copy of the program and a module built
  // from other sources.
  const std::filesystem::path installed = dir_.path() / "installed";
  std::filesystem::create_directories(installed / "bin");
  std::filesystem::create_directories(installed / "lib/velmorascope");
  std::filesystem::copy_file(VELMORA_PROGRAM, installed / "bin/velmorascope");
  std::filesystem::copy_file(VELMORA_STALE_MODULE,
                             installed / "lib/velmorascope/libvelmora_media.so");
  QProcess process;
  process.setProcessEnvironment(environment_);
  // Started from the copy, so the module beside it is the stale one and not the build's own.
  process.start(QString::fromStdString((installed / "bin/velmorascope").string()),
                {"--export", Path("out.avi"), movie});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 1);
  const QString err = QString::fromLocal8Bit(process.readAllStandardError());
  EXPECT_TRUE(err.contains("libvelmora_media.so: a module of another build\n"))
      << err.toStdString();
  // The refusal comes before any output file is made.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out.avi")));
}

// Each codec word and the tag ffprobe reports for it. For raw, ffprobe prints the tag as four [0].
TEST_F(CommandLineTest, EveryCodecWritesAFileFfprobeReads) {
  const QString movie = Movie("movie.mjpg", 4);
  for (const auto& [word, tag] :
       std::vector<std::pair<QString, std::string>>{{"raw", "[0][0][0][0]"},
                                                    {"msvideo1", "msvc"},
                                                    {"cinepak", "cvid"},
                                                    {"msmpeg4v2", "mp42"}}) {
    SCOPED_TRACE(word.toStdString());
    const QString out = Path("codec.avi");
    const Ran ran = Run({"--export", out, "--codec", word, "--fps", "12", "--overwrite", movie});
    ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
    // Exactly one newline: the program's summary line, and nothing printed by the encoding
    // libraries.
    EXPECT_EQ(ran.err.count('\n'), 1)
        << "our one line, none of the libraries': " << ran.err.toStdString();
    const auto probed = testing::Probe(out.toStdString());
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->at("codec_tag_string"), tag);
    // --fps 12 must reach the file as the rate 12/1.
    EXPECT_EQ(probed->at("r_frame_rate"), "12/1");
    EXPECT_EQ(testing::FramesRead(*probed), 4);
  }
}

TEST_F(CommandLineTest, AnExistingFileIsKeptUnlessOverwriteIsGiven) {
  const QString movie = Movie("movie.mjpg", 3);
  const QString out = Path("kept.avi");
  // A three-byte file that must survive the refused export unchanged.
  testing::WriteFile(out.toStdString(), {'o', 'l', 'd'});
  const Ran kept = Run({"--export", out, movie});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, "velmorascope: " + out + ": the file exists; --overwrite replaces it\n");
  EXPECT_EQ(testing::ReadFile(out.toStdString()), (ByteVector{'o', 'l', 'd'}));
  EXPECT_EQ(Run({"--export", out, "--overwrite", movie}).status, 0);
  EXPECT_EQ(FramesIn(out), 3);
}

TEST_F(CommandLineTest, UnreadableMoviesAndUnwritablePlacesAreReportedAndTheRestGoOn) {
  const QString first = Movie("first.mjpg", 3);
  // 5000 bytes of 'x' hold no frame, and a FIFO can't be opened as a movie. Both are reported
  // while the first and third movies are still exported.
  testing::WriteFile(dir_.File("broken.mjpg"), ByteVector(5000, 'x'));
  const QString third = Movie("third.mjpg", 2, 5);
  ASSERT_EQ(::mkfifo(dir_.File("fifo.mjpg").c_str(), 0600), 0);
  std::filesystem::create_directories(dir_.path() / "out");
  const Ran batch =
      Run({"--export-dir", Path("out"), first, Path("broken.mjpg"), Path("fifo.mjpg"), third});
  // The batch exits 1 because two of its four movies failed, even though two files were written.
  EXPECT_EQ(batch.status, 1);
  const QStringList lines = batch.err.split('\n', Qt::SkipEmptyParts);
  // One line per movie, in the order given, with no other lines.
  ASSERT_EQ(lines.size(), 4) << batch.err.toStdString();
  EXPECT_TRUE(lines[0].startsWith("velmorascope: " + first + ": 3 frames"));
  EXPECT_TRUE(lines[1].startsWith("velmorascope: " + Path("broken.mjpg") + ": "));
  EXPECT_TRUE(lines[2].startsWith("velmorascope: " + Path("fifo.mjpg") + ": Cannot open file"));
  EXPECT_TRUE(lines[3].startsWith("velmorascope: " + third + ": 2 frames"));
  EXPECT_EQ(FramesIn(Path("out/first.avi")), 3);
  EXPECT_EQ(FramesIn(Path("out/third.avi")), 2);
  // A movie that fails leaves no file of its name in the output folder.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out/broken.avi"));

  // A file where the output folder should be: nothing can be made there.
  testing::WriteFile(dir_.File("not-a-folder"), {'x'});
  // The output's parent is a regular file, so the export fails naming that parent.
  const Ran unwritable = Run({"--export", Path("not-a-folder/out.avi"), first});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, "velmorascope: " + Path("not-a-folder") + ": not a folder\n");
}

// Each 1920x1080 frame is padded to 300000 bytes, twice the 150000-byte default window named in
// the error. A window of 1048576 bytes finds whole frames; the default one fails.
TEST_F(CommandLineTest, ALargerScanWindowExportsFramesTheDefaultOneCannotRead) {
  std::vector<ByteVector> frames;
  for (int i = 0; i < 3; ++i) {
    frames.push_back(testing::PaddedToSize(testing::ColourFrame(1920, 1080, i), 300000));
  }
  testing::WriteFile(dir_.File("camera.mjpg"), testing::Join(frames));
  const QString out = Path("camera.avi");
  const Ran large = Run({"--export", out, "--scan-window", "1048576", Path("camera.mjpg")});
  EXPECT_EQ(large.status, 0) << large.err.toStdString();
  EXPECT_EQ(FramesIn(out), 3);
  const Ran plain = Run({"--export", out, "--overwrite", Path("camera.mjpg")});
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err, "velmorascope: " + Path("camera.mjpg") +
                           ": JPEG error #42: no whole frame in the first 150000 bytes; frames of "
                           "larger cameras need --scan-window\n");
  // A window just under the default, one just over 64 MiB, and a word are all usage errors with
  // status 2.
  for (const char* bytes : {"149999", "67108865", "lots"}) {
    EXPECT_EQ(Run({"--export", out, "--scan-window", bytes, Path("camera.mjpg")}).status, 2);
  }
}

TEST_F(CommandLineTest, AnInterruptFinishesTheFileWithTheFramesWritten) {
  std::vector<ByteVector> frames;
  // 600 frames of 320x240 encoded with cinepak make a long export, so the signal comes while
  // frames are still being written.
  for (int i = 0; i < 600; ++i) frames.push_back(testing::ColourFrame(320, 240, i % 12));
  testing::WriteFile(dir_.File("long.mjpg"), testing::Join(frames));
  for (const int signal : {SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const QString out = Path(signal == SIGINT ? "long.avi" : "hup.avi");
    std::unique_ptr<QProcess> process(
        Start({"--export", out, "--codec", "cinepak", Path("long.mjpg")}));
    // Once the file has frames in it, as a person would press Ctrl-C or
    // close the terminal.
    const std::string part = dir_.File(signal == SIGINT ? ".long.avi.part" : ".hup.avi.part");
    for (int wait = 0; wait < 600; ++wait) {
      if (std::filesystem::exists(part) && std::filesystem::file_size(part) > 20000) break;
      QThread::msleep(50);
    }
    ::kill(static_cast<pid_t>(process->processId()), signal);
    ASSERT_TRUE(process->waitForFinished(60000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    // Both signals end the run normally with exit code 130. OUT keeps some but not all of the 600
    // frames, and no .part file is left.
    EXPECT_EQ(process->exitCode(), 130);
    const QString err = QString::fromLocal8Bit(process->readAllStandardError());
    EXPECT_TRUE(err.contains("interrupted")) << err.toStdString();
    const int written = FramesIn(out);
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 600);
    EXPECT_FALSE(std::filesystem::exists(part));
  }
}

// The frames as JPEG files: each exactly as the movie stores it, damaged or
// not, numbered; existing files are kept unless --overwrite is given.
TEST_F(CommandLineTest, TheFramesAsJpegFilesAreTheMoviesBytes) {
  // Six bytes the movie holds as a frame; its JPEG file must be those same bytes.
  const ByteVector headless{0xFF, 0xD8, 0x00, 0x11, 0xFF, 0xD9};
  const std::vector<ByteVector> frames = {
      testing::ColourFrame(64, 48, 0), testing::FailingProgressiveFrame(64, 48), headless,
      testing::ColourFrame(64, 48, 1), testing::ColourFrame(64, 48, 2)};
  testing::WriteFile(dir_.File("cam.mjpg"), testing::Join(frames));
  std::filesystem::create_directories(dir_.path() / "frames");
  // Frame files take the movie's name and a six-digit number from 1, as cam-000001.jpg.
  const auto file = [&](int number) {
    char name[32];
    std::snprintf(name, sizeof name, "frames/cam-%06d.jpg", number);
    return dir_.File(name);
  };
  const Ran all = Run({"--export-frames", Path("frames"), Path("cam.mjpg")});
  EXPECT_EQ(all.status, 0) << all.err.toStdString();
  EXPECT_EQ(all.err, "velmorascope: " + Path("cam.mjpg") + ": 5 frames as " + Path("frames") +
                         "/cam-000001.jpg to cam-000005.jpg, 1 damaged\n");
  // file(k + 1) must equal frames[k]: the files are numbered from 1 while the vector counts from
  // 0.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(testing::ReadFile(file(k + 1)), frames[k]) << k;

  // With --from 3 the first file written is again cam-000001.jpg, which already exists. Without
  // --overwrite the run stops there and leaves that file as it was.
  const Ran kept = Run({"--export-frames", Path("frames"), "--from", "3", Path("cam.mjpg")});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, "velmorascope: " + Path("frames") +
                          "/cam-000001.jpg: the file exists; --overwrite replaces it\n");
  EXPECT_EQ(testing::ReadFile(file(1)), frames[0]);
  const Ran replaced =
      Run({"--export-frames", Path("frames"), "--from", "3", "--overwrite", Path("cam.mjpg")});
  EXPECT_EQ(replaced.status, 0) << replaced.err.toStdString();
  // With --overwrite, --from 3 makes frames[3] the file numbered 1 and frames[4] number 2.
  EXPECT_EQ(testing::ReadFile(file(1)), frames[3]);
  EXPECT_EQ(testing::ReadFile(file(2)), frames[4]);

  // --codec goes with no JPEG export, so it is a usage error.
  EXPECT_EQ(Run({"--export-frames", Path("frames"), "--codec", "raw", Path("cam.mjpg")}).status, 2);
  const Ran nowhere = Run({"--export-frames", Path("nowhere"), Path("cam.mjpg")});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.err, "velmorascope: " + Path("nowhere") + ": no such folder\n");
}

TEST_F(CommandLineTest, JpegFilesOnAFullDiskKeepEachFileWrittenWhole) {
  SmallDisk disk(dir_.File("small"));
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  std::vector<ByteVector> frames;
  // 40 frames padded to 50000 bytes make 2000000 bytes, more than the 1 MiB disk holds.
  for (int i = 0; i < 40; ++i) {
    frames.push_back(testing::PaddedToSize(testing::ColourFrame(64, 48, i), 50000));
  }
  testing::WriteFile(dir_.File("cam.mjpg"), testing::Join(frames));
  const Ran full = Run({"--export-frames", Path("small"), Path("cam.mjpg")});
  EXPECT_EQ(full.status, 1);
  const QRegularExpression said(
      "^velmorascope: " + QRegularExpression::escape(Path("small")) +
      "/cam-(\\d{6}).jpg: No space left on device \\((\\d+) files kept\\)\n$");
  const QRegularExpressionMatch match = said.match(full.err);
  ASSERT_TRUE(match.hasMatch()) << full.err.toStdString();
  const int kept = match.captured(2).toInt();
  EXPECT_GT(kept, 0);
  // The file that failed is numbered one past the count kept: 12 kept means cam-000013.jpg failed.
  EXPECT_EQ(match.captured(1).toInt(), kept + 1);
  int files = 0;
  // Every file left on the disk must be a whole frame matching its number, with no partial file of
  // the failed one, so the files counted equal the count reported.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "small")) {
    const std::string name = entry.path().filename().string();
    ASSERT_EQ(name.rfind("cam-", 0), 0u) << "nothing else left behind: " << name;
    const int number = std::stoi(name.substr(4, 6));
    EXPECT_EQ(testing::ReadFile(entry.path().string()), frames[number - 1]) << name;
    ++files;
  }
  EXPECT_EQ(files, kept);
}

// On a terminal the bar fits the terminal's width, however long the name,
// and is drawn at most ten times a second.
TEST_F(CommandLineTest, TheBarFitsTheTerminalAndIsDrawnTenTimesASecondAtMost) {
  // script(1) runs the program on a pseudo-terminal, which the bar is drawn on; without it the
  // test is skipped.
  if (QStandardPaths::findExecutable("script").isEmpty()) GTEST_SKIP() << "no script(1)";
  std::vector<ByteVector> frames;
  for (int i = 0; i < 400; ++i) frames.push_back(testing::ColourFrame(320, 240, i % 12));
  // A name far longer than 50 columns, so the bar must shorten it.
  const std::string name = "a-camera-with-a-long-name-" + std::string(40, 'x') + ".mjpg";
  testing::WriteFile(dir_.File(name.c_str()), testing::Join(frames));
  QProcess process;
  process.setProcessEnvironment(environment_);
  process.setWorkingDirectory(Path(""));
  QElapsedTimer clock;
  clock.start();
  // stty sets the pseudo-terminal to 50 columns before the program replaces the shell. -e passes
  // the program's exit status through, and the typescript goes to /dev/null.
  process.start("script", {"-qec",
                           QString("stty cols 50 rows 20; exec '%1' --export bar.avi --codec "
                                   "msmpeg4v2 --to 50% '%2'")
                               .arg(VELMORA_PROGRAM, QString::fromStdString(name)),
                           "/dev/null"});
  ASSERT_TRUE(process.waitForFinished(120000));
  const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
  const QString shown = QString::fromUtf8(process.readAllStandardOutput());
  // Each redraw starts with a carriage return. Pieces without " frames ", or holding the program's
  // own message, are dropped, which leaves only bars.
  QStringList bars = shown.split('\r', Qt::SkipEmptyParts);
  bars.removeIf([](const QString& part) {
    return !part.contains(" frames ") || part.contains("velmorascope:");
  });
  ASSERT_FALSE(bars.isEmpty()) << shown.toStdString();
  // At most ten redraws a second over the whole run, plus two for the first and the last.
  EXPECT_LE(bars.size(), static_cast<int>(seconds * 10) + 2);
  for (QString bar : bars) {
    // The erase-to-end-of-line sequence takes no column, so it is removed before counting.
    bar.remove("\033[K");
    // At most 49 characters, one under the terminal's 50 columns.
    EXPECT_LE(bar.size(), 49) << bar.toStdString();
    // The name is cut from the front, so each bar starts with an ellipsis and keeps the name's
    // end.
    EXPECT_TRUE(bar.startsWith("…")) << "the name's end is kept: " << bar.toStdString();
  }
  EXPECT_TRUE(shown.contains(" frames to bar.avi, 0 damaged")) << shown.toStdString();
}

// Reaching --from passes a stretch with no frame end in one go, as the
// export's own loop does, instead of creeping through it a byte a step.
TEST_F(CommandLineTest, TheRangesStartIsReachedPastAGap) {
  // 3 << 20 is 3 MiB of zero bytes between the first and second frames, holding no frame end.
  const ByteVector gap(3 << 20, 0);
  testing::WriteFile(dir_.File("gap.mjpg"), testing::Join({testing::ColourFrame(64, 48, 0), gap,
                                                           testing::ColourFrame(64, 48, 1),
                                                           testing::ColourFrame(64, 48, 2)}));
  // The run must succeed and write 2 frames, crossing the gap on the way to --from.
  const Ran ran = Run({"--export", Path("gap.avi"), "--from", "2", Path("gap.mjpg")});
  EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
  EXPECT_EQ(FramesIn(Path("gap.avi")), 2);
}

// The signal's handler is in place: a signal sent now is the program's to
// handle, never its death.
bool Catches(qint64 pid, int signal) {
  // Reads the process's status file under /proc. SigCgt is a hexadecimal mask of caught signals
  // where bit n-1 stands for signal n, so SIGINT, signal 2, is bit 1.
  QFile status(QString("/proc/%1/status").arg(pid));
  // A process that is gone or unreadable counts as not catching.
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("SigCgt:")) {
      return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1) & 1) != 0;
    }
  }
  return false;
}

TEST_F(CommandLineTest, AFailedOrInterruptedExportLeavesAnExistingFileAsItWas) {
  const ByteVector old{'o', 'l', 'd', ' ', 'c', 'l', 'i', 'p'};
  const QString out = Path("old.avi");
  // Checks that OUT still holds the old bytes and that no .part file is left anywhere in the test
  // folder.
  const auto kept = [&] {
    EXPECT_EQ(testing::ReadFile(out.toStdString()), old);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      EXPECT_NE(entry.path().extension(), ".part") << "left behind: " << entry.path();
    }
  };
  // Refused before anything is encoded.
  testing::WriteFile(dir_.File("odd.mjpg"), testing::ColourFrame(66, 50));
  // 66x50 is no multiple of 4 for msvideo1, and 4100x2200 is 9020000 pixels, above the 8847360
  // cinepak takes.
  testing::WriteFile(dir_.File("huge.mjpg"), testing::GreyFrame(4100, 2200));
  struct Refusal {
    QString movie;
    const char* codec;
    const char* err;
  };
  for (const Refusal& r :
       {Refusal{Path("odd.mjpg"), "msvideo1",
                "msvideo1 takes only sizes that are multiples of 4, not 66x50"},
        Refusal{Path("huge.mjpg"), "cinepak",
                "cinepak takes pictures of at most 8847360 pixels, not 4100x2200"}}) {
    SCOPED_TRACE(r.codec);
    // OUT is rewritten with the old bytes before each case and --overwrite is given, so only the
    // refusal can keep it.
    testing::WriteFile(out.toStdString(), old);
    const Ran ran = Run({"--export", out, "--overwrite", "--codec", r.codec, r.movie});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "velmorascope: " + r.movie + ": " + r.err + "\n");
    kept();
  }

  // Interrupted before the first frame: on the way to --from, through a
  // long movie of small frames.
  testing::WriteFile(dir_.File("many.mjpg"),
                     testing::Join(std::vector<ByteVector>(150000, testing::GreyFrame(8, 8))));
  // 150000 tiny frames and --from 149999 keep the program seeking for a while before any frame is
  // written.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    testing::WriteFile(out.toStdString(), old);
    std::unique_ptr<QProcess> process(
        Start({"--export", out, "--overwrite", "--from", "149999", Path("many.mjpg")}));
    // Polls every 5 ms, up to 1000 times, until the program catches this signal, so the signal
    // can't end it before its handler is set.
    for (int wait = 0; wait < 1000 && !Catches(process->processId(), signal); ++wait) {
      QThread::msleep(5);
    }
    // A further 100 ms, so the program is under way in the movie when the signal comes.
    QThread::msleep(100);
    ::kill(static_cast<pid_t>(process->processId()), signal);
    ASSERT_TRUE(process->waitForFinished(60000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 130);
    // Interrupted before its first frame, the run says nothing was written, exits 130 and leaves
    // OUT untouched.
    EXPECT_EQ(QString::fromLocal8Bit(process->readAllStandardError()),
              "velmorascope: " + Path("many.mjpg") + ": interrupted; nothing written\n");
    kept();
  }
}

TEST_F(CommandLineTest, AFullDiskIsNamedWithTheFramesKeptAndReplacesNothing) {
  SmallDisk disk(dir_.File("small"));
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  // 200 frames of 20000 bytes are 4000000 bytes, far more than the 1 MiB disk holds.
  const QString movie = Movie("movie.mjpg", 200);
  const QString fresh = Path("small/fresh.avi");
  // A new file fills the disk and still holds the frames the message names, at least one.
  EXPECT_GT(FramesKeptOnAFullDisk(fresh, {}, movie), 0);

  const QString replaced = Path("small/old.avi");
  std::filesystem::remove(fresh.toStdString());
  // fresh.avi is removed first so the disk has room for the 1000-byte file the helper writes; the
  // replacing export must fail and leave those bytes.
  ExpectKeptOnAFullDisk(replaced, {}, movie);
  // Only old.avi may remain on the disk; the failed replacement leaves no part file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path() / "small"),
                          std::filesystem::directory_iterator()),
            1);

  // Not even the first frame fits: no file of no frames is left behind.
  std::filesystem::remove(replaced.toStdString());
  // A single 1280x720 frame: the message must say nothing was written, and the disk must end
  // empty.
  testing::WriteFile(dir_.File("large.mjpg"), testing::ColourFrame(1280, 720));
  const QString none = Path("small/none.avi");
  const Ran nothing = Run({"--export", none, Path("large.mjpg")});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.err, "velmorascope: " + none + ": No space left on device (nothing written)\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "small"));
}

TEST_F(CommandLineTest, ABatchNeverReplacesItsOwnFilesAndOutlivesAClosedStderr) {
  std::filesystem::create_directories(dir_.path() / "a");
  std::filesystem::create_directories(dir_.path() / "b");
  std::filesystem::create_directories(dir_.path() / "out");
  // Two movies named cam.mjpg in different folders both map to out/cam.avi.
  const QString first = Movie("a/cam.mjpg", 3);
  const QString second = Movie("b/cam.mjpg", 5);
  const QString other = Movie("b/other.mjpg", 2);
  // Even with --overwrite, the second cam.mjpg is refused because the first wrote cam.avi in this
  // run. cam.avi keeps its 3 frames, and other.mjpg is still written.
  const Ran same = Run({"--export-dir", Path("out"), "--overwrite", first, second, other});
  EXPECT_EQ(same.status, 1);
  EXPECT_TRUE(same.err.contains("velmorascope: " + Path("out") + "/cam.avi: already written from " +
                                first + " in this run; kept\n"))
      << same.err.toStdString();
  EXPECT_EQ(FramesIn(Path("out/cam.avi")), 3);
  EXPECT_EQ(FramesIn(Path("out/other.avi")), 2);

  // With stderr closed, the first file opened would take its place: our
  // messages must not land in a movie's file, and the batch goes on.
  std::filesystem::remove_all(dir_.path() / "out");
  std::filesystem::create_directories(dir_.path() / "out");
  std::unique_ptr<QProcess> process(new QProcess);
  process->setProcessEnvironment(environment_);
  // sh takes the program as $0 and closes descriptor 2 before exec, so the program starts with no
  // stderr; it must still write both files and exit 0.
  process->start("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&-", VELMORA_PROGRAM, "--export-dir",
                             Path("out"), first, other});
  ASSERT_TRUE(process->waitForFinished(60000));
  EXPECT_EQ(process->exitCode(), 0);
  EXPECT_EQ(FramesIn(Path("out/cam.avi")), 3);
  EXPECT_EQ(FramesIn(Path("out/other.avi")), 2);
}

struct PngSize {
  int width = 0;
  int height = 0;
  bool operator==(const PngSize&) const = default;
};
// A PNG's IHDR chunk follows the 8-byte signature, so its big-endian width and height sit at
// offsets 16 and 20.
std::optional<PngSize> SizeOfPng(const std::string& path) {
  // A missing file gives nullopt. A short or non-PNG file gives a size of 0 x 0, which no case
  // expects.
  if (!std::filesystem::exists(path)) return std::nullopt;
  const ByteVector bytes = testing::ReadFile(path);
  if (bytes.size() < 24 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G') return PngSize{};
  // Joins four bytes, most significant first.
  const auto big32 = [&](std::size_t at) {
    return bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
  };
  return PngSize{big32(16), big32(20)};
}

// A name that is no UTF-8 (a Latin-1 byte) is the file it names: the movie
// is read, the file is written under exactly those bytes, and the name is
// printed with the byte escaped.
TEST_F(CommandLineTest, NamesAreTheBytesGiven) {
  std::filesystem::create_directories(dir_.path() / "out");
  testing::WriteFile(dir_.File("caf\xE9.mjpg"), testing::Join({testing::ColourFrame(320, 240),
                                                               testing::ColourFrame(320, 240, 1)}));
  // Runs a shell line with the program as $0, so printf builds the non-UTF-8 names and they reach
  // the program as the exact bytes.
  const auto run = [&](const char* script) {
    QProcess process;
    process.setProcessEnvironment(environment_);
    process.setWorkingDirectory(Path(""));
    process.start("/bin/sh", {"-c", script, VELMORA_PROGRAM});
    process.waitForFinished(60000);
    return Ran{process.exitCode(), "", QString::fromLocal8Bit(process.readAllStandardError())};
  };
  const Ran one =
      run("exec \"$0\" --export \"$(printf 'clip\\351.avi')\" \"$(printf 'caf\\351.mjpg')\"");
  EXPECT_EQ(one.status, 0) << one.err.toStdString();
  // The byte is printed as the four characters \xE9, in both the movie's and the output's name.
  EXPECT_EQ(one.err, "velmorascope: caf\\xE9.mjpg: 2 frames to clip\\xE9.avi, 0 damaged\n");
  const auto probed = testing::Probe(dir_.File("clip\xE9.avi"));
  ASSERT_TRUE(probed);
  EXPECT_EQ(testing::FramesRead(*probed), 2);
  const Ran batch = run("exec \"$0\" --export-dir out \"$(printf 'caf\\351.mjpg')\"");
  EXPECT_EQ(batch.status, 0) << batch.err.toStdString();
  // In a batch the output name keeps the movie's raw byte too.
  EXPECT_TRUE(std::filesystem::exists(dir_.File("out/caf\xE9.avi")));
  const Ran thumbnail =
      run("exec \"$0\" --thumbnail \"$(printf 'caf\\351.mjpg')\" \"$(printf 't\\351.png')\"");
  EXPECT_EQ(thumbnail.status, 0) << thumbnail.err.toStdString();
  // 320x240 scaled to the default width of 256 gives 256x192.
  EXPECT_EQ(SizeOfPng(dir_.File("t\xE9.png")), (PngSize{256, 192}));
}

TEST_F(CommandLineTest, NamesAreShownWithTheirControlCharactersEscaped) {
  // The name holds escape and bell bytes. No such file exists, so the run fails with "Cannot open
  // file" and the name is printed.
  const Ran ran = Run({"--export", Path("x.avi"), "\x1b]0;owned\x07\x1b[2J.mjpg"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_TRUE(ran.err.startsWith("velmorascope: \\x1B]0;owned\\x07\\x1B[2J.mjpg: Cannot open file"))
      << ran.err.toStdString();
  // No escape byte may appear anywhere in stderr, the system's error text included.
  EXPECT_FALSE(ran.err.contains('\x1b')) << "in the message too";
}

TEST_F(CommandLineTest, ALinkPlantedInASharedFolderIsNotFollowed) {
  // Only root can hand a link to another user with lchown.
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  const QString movie = Movie("movie.mjpg", 2);
  std::filesystem::create_directories(dir_.path() / "shared");
  ::chmod(dir_.File("shared").c_str(), 01777);
  const ByteVector victim{'m', 'i', 'n', 'e'};
  testing::WriteFile(dir_.File("victim"), victim);
  const std::string link = dir_.File("shared/clip.avi");
  std::filesystem::create_symlink(dir_.File("victim"), link);
  // The link is given to uid and gid 65534, not to root, who runs the test, so it counts as
  // another user's.
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  const Ran ran = Run({"--export", QString::fromStdString(link), "--overwrite", movie});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "velmorascope: " + QString::fromStdString(link) +
                         ": a link another user made in a shared folder; not followed\n");
  // The file the link points to keeps its four bytes.
  EXPECT_EQ(testing::ReadFile(dir_.File("victim")), victim);
  // The same link of the user's own is followed.
  ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0);
  // Once root owns the link, the export follows it and writes the movie into victim.
  EXPECT_EQ(Run({"--export", QString::fromStdString(link), "--overwrite", movie}).status, 0);
  EXPECT_EQ(FramesIn(Path("victim")), 2);
}

TEST_F(CommandLineTest, TheFileTakesTheFrameRateExactly) {
  const QString movie = Movie("movie.mjpg", 2);
  // Each --fps given and the ratio ffprobe must read: none gives 25/1, 29.97 is written as
  // 30000/1001 and 12.5 as 25/2.
  for (const auto& [given, written] :
       std::vector<std::pair<QStringList, std::string>>{{{}, "25/1"},
                                                        {{"--fps", "29.97"}, "30000/1001"},
                                                        {{"--fps", "12.5"}, "25/2"},
                                                        {{"--fps", "240"}, "240/1"}}) {
    SCOPED_TRACE(written);
    const QString out = Path("rate.avi");
    const Ran ran = Run(QStringList{"--export", out, "--overwrite"} + given + QStringList{movie});
    ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
    const auto probed = testing::Probe(out.toStdString());
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->at("r_frame_rate"), written);
  }
}

// FrameRateOf turns an fps into an exact fraction. 29.97, 23.976 and 59.94 get a denominator of
// 1001, and others a reduced fraction, as 7.125 = 57/8. NaN, negatives, infinity and the huge
// value give nullopt.
TEST(FrameRate, WholeNtscAndOtherRatesAreExact) {
  struct Case {
    double fps;
    std::optional<FrameRate> rate;
  };
  for (const Case& c :
       {Case{25, FrameRate{25, 1}}, Case{29.97, FrameRate{30000, 1001}},
        Case{23.976, FrameRate{24000, 1001}}, Case{59.94, FrameRate{60000, 1001}},
        Case{12.5, FrameRate{25, 2}}, Case{7.125, FrameRate{57, 8}},
        Case{std::nan(""), std::nullopt}, Case{26666669.91, std::nullopt}, Case{-25, std::nullopt},
        Case{std::numeric_limits<double>::infinity(), std::nullopt}}) {
    SCOPED_TRACE(c.fps);
    EXPECT_EQ(FrameRateOf(c.fps), c.rate);
  }
}

// The parser, --help, the manual page and bash completion are made from one
// table: each of them knows every option in it.
TEST(CommandOptions, TheParserHelpManualAndCompletionKnowEveryOption) {
  // The help text comes from parsing --help as the program does.
  const Invocation help = ParseCommandLine({"velmorascope", "--help"});
  const auto text = [](const char* path) {
    const ByteVector bytes = testing::ReadFile(path);
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  };
  const QString manual = text(VELMORA_MANUAL);
  const QString completion = text(VELMORA_COMPLETION);
  ASSERT_FALSE(manual.isEmpty());
  ASSERT_FALSE(completion.isEmpty());
  for (const CommandOption& option : CommandOptions()) {
    const QString name = "--" + QString::fromStdString(std::string(option.name));
    SCOPED_TRACE(name.toStdString());
    // Each option must start a help line, indented two spaces and optionally after a one-letter
    // short form, followed by a space, '=' or a line end.
    EXPECT_TRUE(help.text.contains(QRegularExpression("\n  (-\\w, )?" + name + "[ =\n]")));
    QString roff = name;
    // In roff a plain hyphen is written \-, so every '-' of the name is escaped before searching
    // the manual.
    EXPECT_TRUE(manual.contains(roff.replace("-", "\\-"))) << "the manual page";
    EXPECT_TRUE(completion.contains(QRegularExpression("[ '|]" + name + "[ '|)]")))
        << "bash completion";
    QStringList arguments{"velmorascope", name};
    // Options that take a value get "1" so the parser sees a whole option; the check asks only
    // that the name is known.
    if (!option.value_name.empty()) arguments << "1";
    const Invocation parsed = ParseCommandLine(arguments + QStringList{"movie.mjpg"});
    EXPECT_FALSE(parsed.text.startsWith("unknown option")) << parsed.text.toStdString();
  }
}

TEST_F(CommandLineTest, AThumbnailIsTheFirstFrameThatDecodesScaledToFit) {
  const ByteVector frame = testing::ColourFrame(640, 480);
  testing::WriteFile(dir_.File("plain.mjpg"), testing::Join({frame, frame}));
  const ByteVector damaged = testing::FailingProgressiveFrame(640, 480);
  testing::WriteFile(dir_.File("damaged-first.mjpg"), testing::Join({damaged, frame}));
  testing::WriteFile(dir_.File("damaged.mjpg"), testing::Join({damaged, damaged}));
  testing::WriteFile(dir_.File("small.mjpg"), testing::ColourFrame(64, 48));
  struct Case {
    const char* what;
    QStringList arguments;
    int status;
    std::optional<PngSize> written;
  };
  // 640x480 scales to 256x192 by default and to 100x75 at --size 100, keeping 4:3. A 64x48 frame
  // stays 64x48 at --size 512, being never enlarged.
  const std::vector<Case> cases = {
      {"the default size", {"plain.mjpg", "thumb.png"}, 0, PngSize{256, 192}},
      {"a size", {"plain.mjpg", "thumb.png", "--size", "100"}, 0, PngSize{100, 75}},
      {"never larger than the frame",
       {"small.mjpg", "thumb.png", "--size", "512"},
       0,
       PngSize{64, 48}},
      {"past a damaged first frame", {"damaged-first.mjpg", "thumb.png"}, 0, PngSize{256, 192}},
      {"no frame decodes", {"damaged.mjpg", "thumb.png"}, 1, std::nullopt},
      {"no movie", {"missing.mjpg", "thumb.png"}, 1, std::nullopt},
      {"no OUT", {"plain.mjpg"}, 2, std::nullopt},
      {"size 0", {"plain.mjpg", "thumb.png", "--size", "0"}, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The thumbnail is removed first, so each case is judged only by what it writes.
    std::filesystem::remove(dir_.File("thumb.png"));
    const Ran ran = Run(QStringList{"--thumbnail"} + c.arguments);
    EXPECT_EQ(ran.status, c.status) << ran.err.toStdString();
    EXPECT_EQ(SizeOfPng(dir_.File("thumb.png")), c.written);
  }
  // A failure leaves a thumbnail already there as it was.
  testing::WriteFile(dir_.File("thumb.png"), {'o', 'l', 'd'});
  // A failing run with thumb.png present must leave its old bytes.
  EXPECT_EQ(Run({"--thumbnail", "damaged.mjpg", "thumb.png"}).status, 1);
  EXPECT_EQ(testing::ReadFile(dir_.File("thumb.png")), (ByteVector{'o', 'l', 'd'}));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "home")) << "no settings";
}

// As desktops run thumbnailers: in a sandbox where only the movie can be
// read and only the thumbnail's folder written.
TEST_F(CommandLineTest, AThumbnailIsMadeInsideASandbox) {
  if (QStandardPaths::findExecutable("bwrap").isEmpty()) GTEST_SKIP() << "no bwrap";
  testing::WriteFile(dir_.File("movie.mjpg"), testing::ColourFrame(320, 240));
  std::filesystem::create_directories(dir_.path() / "thumbs");
  const std::string program = std::filesystem::canonical(VELMORA_PROGRAM).string();
  // The sandbox sees /usr read-only, with /lib, /lib64 and /bin as links into it. The program and
  // the movie are read-only and only thumbs is writable. --clearenv starts it with no environment.
  const QStringList sandbox{"--ro-bind",
                            "/usr",
                            "/usr",
                            "--symlink",
                            "usr/lib",
                            "/lib",
                            "--symlink",
                            "usr/lib64",
                            "/lib64",
                            "--symlink",
                            "usr/bin",
                            "/bin",
                            "--proc",
                            "/proc",
                            "--dev",
                            "/dev",
                            "--ro-bind",
                            QString::fromStdString(program),
                            QString::fromStdString(program),
                            "--ro-bind",
                            Path("movie.mjpg"),
                            Path("movie.mjpg"),
                            "--bind",
                            Path("thumbs"),
                            Path("thumbs"),
                            "--unshare-all",
                            "--die-with-parent",
                            "--clearenv"};
  QProcess process;
  process.start("bwrap",
                sandbox + QStringList{QString::fromStdString(program), "--thumbnail",
                                      Path("movie.mjpg"), Path("thumbs/t.png"), "--size", "128"});
  ASSERT_TRUE(process.waitForFinished(60000));
  // A failure carrying bwrap's own message means the sandbox couldn't be made here, so the test is
  // skipped, not failed.
  if (process.exitCode() != 0 && process.readAllStandardError().contains("bwrap:")) {
    GTEST_SKIP() << "bwrap cannot make a sandbox here";
  }
  EXPECT_EQ(process.exitCode(), 0);
  // 320x240 at --size 128 gives 128x96.
  EXPECT_EQ(SizeOfPng(dir_.File("thumbs/t.png")), (PngSize{128, 96}));
}

// The command-line fuzzer's kept inputs, through the function it feeds.
TEST(FuzzRegressions, EveryKeptCommandLinePasses) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/fuzz_regressions/command_line")) {
    SCOPED_TRACE(entry.path().string());
    const ByteVector bytes = testing::ReadFile(entry.path().string());
    // Each kept file is passed whole to the fuzz target; the test passes only if every call
    // returns.
    fuzz::CommandLine(bytes.data(), bytes.size());
    ++inputs;
  }
  // At least three inputs, so an empty folder can't pass unnoticed.
  EXPECT_GE(inputs, 3);
}

}  // namespace
}  // namespace velmora
