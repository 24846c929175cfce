// The program run from a terminal, as a process with no display and a home
// of its own: what each command line gives, on stdout, stderr, in its exit
// status and on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <filesystem>

#include "ffprobe.h"
#include "jpeg_fixtures.h"
#include "temp_dir.h"

namespace velmora {
namespace {

using testing::ByteVector;

struct Ran {
  int status = -1;
  QString out;
  QString err;
};

class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    std::filesystem::create_directories(dir_.path() / "home");
    environment_.remove("DISPLAY");
    environment_.remove("WAYLAND_DISPLAY");
    environment_.remove("QT_QPA_PLATFORM");
    environment_.insert("HOME", Path("home"));
    environment_.insert("XDG_CONFIG_HOME", Path("home/.config"));
    environment_.insert("XDG_DATA_HOME", Path("home/.local/share"));
  }
  QString Path(const char* name) const { return QString::fromStdString(dir_.File(name)); }

  // A movie of `count` frames of 64 x 48, each 20000 bytes, so that a
  // percentage of the file is a frame boundary.
  QString Movie(const char* name, int count, int first = 0) {
    std::vector<ByteVector> frames;
    for (int i = 0; i < count; ++i) {
      frames.push_back(testing::PaddedToSize(testing::ColourFrame(64, 48, first + i), 20000));
    }
    testing::WriteFile(dir_.File(name), testing::Join(frames));
    return Path(name);
  }

  QProcess* Start(const QStringList& arguments) {
    auto* process = new QProcess;
    process->setProcessEnvironment(environment_);
    process->setWorkingDirectory(Path(""));
    process->start(VELMORA_PROGRAM, arguments);
    process->waitForStarted();
    return process;
  }
  Ran Run(const QStringList& arguments) {
    std::unique_ptr<QProcess> process(Start(arguments));
    process->waitForFinished(120000);
    return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
            QString::fromLocal8Bit(process->readAllStandardOutput()),
            QString::fromLocal8Bit(process->readAllStandardError())};
  }
  int FramesIn(const QString& path) {
    const auto probed = testing::Probe(path.toStdString());
    return probed ? testing::FramesRead(*probed) : -1;
  }

  testing::TempDir dir_;
  QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
};

struct LineCase {
  const char* what;
  QStringList arguments;  // "MOVIE" and "OUT" stand for the files of the test
  int status;
  const char* err;  // the start of the first stderr line, "" for none
  int frames;       // in OUT; -1: no OUT
};

TEST_F(CommandLineTest, EachCommandLineGivesItsStatusItsWordsAndItsFile) {
  const std::vector<LineCase> cases = {
      {"the whole movie", {"--export", "OUT", "MOVIE"}, 0, "velmorascope: MOVIE: 8 frames", 8},
      {"frame numbers", {"--export", "OUT", "--from", "2", "--to", "5", "MOVIE"}, 0, "", 3},
      {"percentages", {"--export", "OUT", "--from", "25%", "--to", "75%", "MOVIE"}, 0, "", 4},
      {"from only", {"--export", "OUT", "--from", "6", "MOVIE"}, 0, "", 2},
      {"from past the end",
       {"--export", "OUT", "--from", "9", "MOVIE"},
       1,
       "velmorascope: MOVIE: no frame in the range",
       -1},
      {"from after to",
       {"--export", "OUT", "--from", "5", "--to", "3", "MOVIE"},
       2,
       "velmorascope: --from must come before --to",
       -1},
      {"fps 0", {"--export", "OUT", "--fps", "0", "MOVIE"}, 2, "velmorascope: --fps takes", -1},
      {"fps 31", {"--export", "OUT", "--fps", "31", "MOVIE"}, 2, "velmorascope: --fps takes", -1},
      {"an unknown codec",
       {"--export", "OUT", "--codec", "xvid", "MOVIE"},
       2,
       "velmorascope: unknown codec 'xvid'",
       -1},
      {"two movies to one file",
       {"--export", "OUT", "MOVIE", "MOVIE"},
       2,
       "velmorascope: --export takes exactly one MOVIE",
       -1},
      {"an unknown option",
       {"--export", "OUT", "--bogus", "MOVIE"},
       2,
       "velmorascope: Unknown option 'bogus'.",
       -1},
      {"a missing movie",
       {"--export", "OUT", "missing.mjpg"},
       1,
       "velmorascope: missing.mjpg: Cannot open file",
       -1},
  };
  const QString movie = Movie("movie.mjpg", 8);
  const QString out = Path("out.avi");
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(out.toStdString());
    QStringList arguments = c.arguments;
    arguments.replaceInStrings(QRegularExpression("^MOVIE$"), movie);
    arguments.replaceInStrings(QRegularExpression("^OUT$"), out);
    const Ran ran = Run(arguments);
    EXPECT_EQ(ran.status, c.status) << ran.err.toStdString();
    EXPECT_TRUE(ran.out.isEmpty());
    QString expected = c.err;
    expected.replace("velmorascope: MOVIE:", "velmorascope: " + movie + ":");
    EXPECT_TRUE(ran.err.startsWith(expected)) << ran.err.toStdString();
    EXPECT_EQ(FramesIn(out), c.frames);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "home")) << "no settings, no hive";
}

TEST_F(CommandLineTest, HelpAndVersionNeedNoDisplay) {
  const Ran help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: velmorascope [options] [MOVIE...]"));
  EXPECT_TRUE(help.out.contains("--export-dir <DIR>"));
  EXPECT_TRUE(help.out.contains("starts after the frame on screen")) << "the window's rule told";
  EXPECT_TRUE(help.err.isEmpty());
  const Ran version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "velmorascope " VELMORA_VERSION "\n");
}

// FFmpeg and libcanberra cost every start their loading: they come with the
// media module, opened by the first AVI file, never by an answer.
TEST_F(CommandLineTest, OnlyAnExportOpensTheMediaModule) {
  const QString movie = Movie("movie.mjpg", 2);
  environment_.insert("LD_DEBUG", "files");
  const auto opened = [&](const QStringList& arguments, const char* library) {
    const Ran ran = Run(arguments);
    EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
    return ran.err.contains(library);
  };
  for (const QStringList& answer : {QStringList{"--help"}, QStringList{"--version"}}) {
    SCOPED_TRACE(answer.join(' ').toStdString());
    EXPECT_FALSE(opened(answer, "libvelmora_media.so"));
    EXPECT_FALSE(opened(answer, "libavformat"));
    EXPECT_FALSE(opened(answer, "libcanberra"));
  }
  const QStringList export_two{"--export", Path("two.avi"), movie};
  EXPECT_TRUE(opened(export_two, "libvelmora_media.so")) << "found beside the program";
  EXPECT_TRUE(opened(export_two + QStringList{"--overwrite"}, "libavformat"));
  EXPECT_EQ(FramesIn(Path("two.avi")), 2);
}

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
    const auto probed = testing::Probe(out.toStdString());
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->at("codec_tag_string"), tag);
    EXPECT_EQ(probed->at("r_frame_rate"), "12/1");
    EXPECT_EQ(testing::FramesRead(*probed), 4);
  }
}

TEST_F(CommandLineTest, AnExistingFileIsKeptUnlessOverwriteIsGiven) {
  const QString movie = Movie("movie.mjpg", 3);
  const QString out = Path("kept.avi");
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
  testing::WriteFile(dir_.File("broken.mjpg"), ByteVector(5000, 'x'));
  const QString third = Movie("third.mjpg", 2, 5);
  ASSERT_EQ(::mkfifo(dir_.File("fifo.mjpg").c_str(), 0600), 0);
  std::filesystem::create_directories(dir_.path() / "out");
  const Ran batch =
      Run({"--export-dir", Path("out"), first, Path("broken.mjpg"), Path("fifo.mjpg"), third});
  EXPECT_EQ(batch.status, 1);
  const QStringList lines = batch.err.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4) << batch.err.toStdString();
  EXPECT_TRUE(lines[0].startsWith("velmorascope: " + first + ": 3 frames"));
  EXPECT_TRUE(lines[1].startsWith("velmorascope: " + Path("broken.mjpg") + ": "));
  EXPECT_TRUE(lines[2].startsWith("velmorascope: " + Path("fifo.mjpg") + ": Cannot open file"));
  EXPECT_TRUE(lines[3].startsWith("velmorascope: " + third + ": 2 frames"));
  EXPECT_EQ(FramesIn(Path("out/first.avi")), 3);
  EXPECT_EQ(FramesIn(Path("out/third.avi")), 2);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out/broken.avi"));

  // A file where the output folder should be: nothing can be made there.
  testing::WriteFile(dir_.File("not-a-folder"), {'x'});
  const Ran unwritable = Run({"--export", Path("not-a-folder/out.avi"), first});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, "velmorascope: " + first + ": Error during Write to AVI File.\n");
}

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
  EXPECT_TRUE(plain.err.startsWith("velmorascope: " + Path("camera.mjpg") + ": JPEG error #"))
      << plain.err.toStdString();
  for (const char* bytes : {"149999", "67108865", "lots"}) {
    EXPECT_EQ(Run({"--export", out, "--scan-window", bytes, Path("camera.mjpg")}).status, 2);
  }
}

TEST_F(CommandLineTest, AnInterruptFinishesTheFileWithTheFramesWritten) {
  std::vector<ByteVector> frames;
  for (int i = 0; i < 600; ++i) frames.push_back(testing::ColourFrame(320, 240, i % 12));
  testing::WriteFile(dir_.File("long.mjpg"), testing::Join(frames));
  const QString out = Path("long.avi");
  std::unique_ptr<QProcess> process(
      Start({"--export", out, "--codec", "cinepak", Path("long.mjpg")}));
  // Once the file has frames in it, as a person would press Ctrl-C.
  const std::string part = dir_.File(".long.avi.part");
  for (int wait = 0; wait < 600; ++wait) {
    if (std::filesystem::exists(part) && std::filesystem::file_size(part) > 20000) break;
    QThread::msleep(50);
  }
  ::kill(static_cast<pid_t>(process->processId()), SIGINT);
  ASSERT_TRUE(process->waitForFinished(60000));
  EXPECT_EQ(process->exitCode(), 130);
  const QString err = QString::fromLocal8Bit(process->readAllStandardError());
  EXPECT_TRUE(err.contains("interrupted")) << err.toStdString();
  const int written = FramesIn(out);
  EXPECT_GT(written, 0);
  EXPECT_LT(written, 600);
  EXPECT_FALSE(std::filesystem::exists(part));
}

}  // namespace
}  // namespace velmora
