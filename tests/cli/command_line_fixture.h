#pragma once

// The program run from a terminal, as a process with no display and a home
// of its own.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ffprobe.h"
#include "jpeg_fixtures.h"
#include "temp_dir.h"

namespace velmora {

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
    std::vector<testing::ByteVector> frames;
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

  // An export into a new file on a disk that fills: it fails naming the
  // file and the frames it kept, which the file holds. The frames kept; -1
  // when it was not said.
  int FramesKeptOnAFullDisk(const QString& out, const QStringList& options, const QString& movie) {
    const Ran full = Run(QStringList{"--export", out} + options + QStringList{movie});
    EXPECT_EQ(full.status, 1);
    const QRegularExpressionMatch match =
        QRegularExpression("^velmorascope: " + QRegularExpression::escape(out) +
                           ": No space left on device \\((\\d+) frames kept\\)\n$")
            .match(full.err);
    EXPECT_TRUE(match.hasMatch()) << full.err.toStdString();
    if (!match.hasMatch()) return -1;
    EXPECT_EQ(FramesIn(out), match.captured(1).toInt());
    return match.captured(1).toInt();
  }

  // The same export replacing an existing file with --overwrite: it fails,
  // and the file stays as it was, byte for byte.
  void ExpectKeptOnAFullDisk(const QString& out, const QStringList& options, const QString& movie) {
    const testing::ByteVector old(1000, 'o');
    testing::WriteFile(out.toStdString(), old);
    const Ran kept =
        Run(QStringList{"--export", out, "--overwrite"} + options + QStringList{movie});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err,
              "velmorascope: " + out + ": No space left on device (the file as it was)\n");
    EXPECT_EQ(testing::ReadFile(out.toStdString()), old);
  }

  testing::TempDir dir_;
  QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
};

// A disk of 1 MiB, mounted for the test where the system lets us.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder) : folder_(folder) {
    std::filesystem::create_directories(folder);
    mounted_ = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs",
                                           QString::fromStdString(folder)}) == 0;
  }
  ~SmallDisk() {
    if (mounted_) QProcess::execute("umount", {QString::fromStdString(folder_)});
  }
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

}  // namespace velmora
