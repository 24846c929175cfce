// The video kinds from the command line: the container follows OUT's
// extension, each file is what ffprobe and the source's pictures say it
// should be, and every rule of an export holds for them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

#include "command_line_fixture.h"

namespace velmora {
namespace {

using testing::ByteVector;

// The worst frame's PSNR of `file` against the movie, frame by frame in
// order whatever the rates, as ffmpeg's own filter measures it.
double WorstPsnr(const std::string& file, const std::string& movie) {
  // Both inputs are renumbered with setpts=N/TB so that frames pair by their index and not by
  // their timestamps. The movie is read as MJPEG and turned into yuv420p to match the exports.
  // psnr writes one stats line per frame to stdout through stats_file=-, and the null muxer
  // discards the video.
  const auto text = testing::Output(
      "ffmpeg -v error -i " + testing::Quoted(file) + " -f mjpeg -i " + testing::Quoted(movie) +
      " -lavfi '[0:v]setpts=N/TB[a];[1:v]format=yuv420p,setpts=N/TB[b];[a][b]psnr=stats_file=-' "
      "-f null -");
  // A failed ffmpeg run gives 0, so any later EXPECT_GT against a positive bound fails.
  if (!text) return 0;
  // worst starts far above any finite PSNR, and "inf" lines (identical frames) are skipped, so a
  // file whose frames all match exactly reports 1000.
  double worst = 1000;
  int frames = 0;
  static const QRegularExpression kAverage("psnr_avg:([0-9.]+|inf)");
  for (const auto& match : kAverage.globalMatch(QString::fromStdString(*text))) {
    ++frames;
    if (match.captured(1) != "inf") worst = std::min(worst, match.captured(1).toDouble());
  }
  // No stats line at all gives 0 rather than 1000, so a file of no decodable frames cannot pass a
  // bound.
  return frames > 0 ? worst : 0;
}

// Returns the bytes as a std::string so that std::string::find can look for container box names
// such as "moov".
std::string Text(const std::string& path) {
  const ByteVector bytes = testing::ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

class VideoCommandLineTest : public CommandLineTest {
 protected:
  // Concatenates count ColourFrame pictures, indexed 0 to count-1, into one MJPEG file in the test
  // directory, and returns the Path form that the command line takes.
  QString Frames(const char* name, int width, int height, int count) {
    std::vector<ByteVector> frames;
    for (int i = 0; i < count; ++i) frames.push_back(testing::ColourFrame(width, height, i));
    testing::WriteFile(dir_.File(name), testing::Join(frames));
    return Path(name);
  }
  // Gives an empty string when webpinfo fails, so each find() check then fails instead of reading
  // a missing value.
  std::string WebpInfo(const QString& path) {
    return testing::Output("webpinfo " + testing::Quoted(path.toStdString())).value_or("");
  }
};

// Steps one byte past the start of each match, so overlapping matches count too. Example: "aaa"
// holds "aa" twice.
int Count(const std::string& text, const std::string& word) {
  int count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(VideoCommandLineTest, EachKindWritesTheCodecRateSizeAndPictureAsked) {
  // Six 96x64 pictures: both sides are even, so no encoder has to drop a row or column.
  const QString movie = Frames("cam.mjpg", 96, 64, 6);
  struct Case {
    const char* out;
    QStringList options;
    const char* codec_name;
    const char* rate;
  };
  // Each case gives the output name, the extra flags, and the codec and r_frame_rate that ffprobe
  // must report. 29.97 becomes the exact 30000/1001 and 12.5 becomes 25/2. With no --fps the rate
  // is 25/1. AV1.WEBM shows that an upper-case extension still picks WebM, and --codec av1
  // overrides each container's first codec.
  for (const Case& c : {Case{"clip.mp4", {"--fps", "29.97"}, "h264", "30000/1001"},
                        Case{"av1.mp4", {"--codec", "av1"}, "av1", "25/1"},
                        Case{"clip.webm", {"--fps", "12.5", "--quality", "90"}, "vp9", "25/2"},
                        Case{"AV1.WEBM", {"--codec", "av1", "--fps", "30"}, "av1", "30/1"}}) {
    SCOPED_TRACE(c.out);
    const QString out = Path(c.out);
    // The output and its flags come first and the movie comes last.
    const Ran ran = Run(QStringList{"--export", out} + c.options + QStringList{movie});
    ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.err, "velmorascope: " + movie + ": 6 frames to " + out + ", 0 damaged\n")
        << "our one line, none of the encoders'";
    const auto probed = testing::Probe(out.toStdString());
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->at("codec_name"), c.codec_name);
    EXPECT_EQ(probed->at("width"), "96");
    EXPECT_EQ(probed->at("height"), "64");
    EXPECT_EQ(probed->at("pix_fmt"), "yuv420p");
    EXPECT_EQ(probed->at("r_frame_rate"), c.rate);
    // The count stays at 6 for every rate, so frames are neither dropped nor repeated to fit the
    // rate.
    EXPECT_EQ(testing::FramesRead(*probed), 6);
    // The worst single frame, not the average, must exceed 30 dB.
    EXPECT_GT(WorstPsnr(out.toStdString(), movie.toStdString()), 30);
  }
  // The index first, so that a browser plays the file as it arrives.
  const std::string mp4 = Text(dir_.File("clip.mp4"));
  // If either box were missing, find would return npos and the comparison would fail.
  EXPECT_LT(mp4.find("moov"), mp4.find("mdat"));

  // At 10 fps each frame lasts 100 ms, hence six ANMF chunks, each with a duration of 100.
  const Ran webp = Run({"--export", Path("clip.webp"), "--fps", "10", movie});
  ASSERT_EQ(webp.status, 0) << webp.err.toStdString();
  const std::string info = WebpInfo(Path("clip.webp"));
  EXPECT_EQ(Count(info, "Chunk ANMF"), 6) << info;
  EXPECT_EQ(Count(info, "Duration: 100\n"), 6);
  EXPECT_NE(info.find("Canvas size 96 x 64"), std::string::npos);
  EXPECT_NE(info.find("Loop count      : 0"), std::string::npos)
      << "it loops, as clips in chats do";
}

TEST_F(VideoCommandLineTest, ListCodecsSaysWhatEachKindOfFileTakes) {
  // stdout must list each extension with its codecs in exactly this order, and stderr must stay
  // empty.
  const Ran listed = Run({"--list-codecs"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out,
            ".avi: raw, msvideo1, cinepak, msmpeg4v2\n.mp4: h264, av1\n.webm: vp9, av1\n"
            ".webp: webp\n")
      << "this machine's FFmpeg has every encoder";
  EXPECT_TRUE(listed.err.isEmpty());
}

TEST_F(VideoCommandLineTest, OddSizesDamagedFramesAndFoldersOfFiles) {
  // 4:2:0 H.264 leaves out an odd row and column; VP9 and WebP keep them.
  const QString odd = Frames("odd.mjpg", 65, 49, 3);
  // Each pair holds the output name and the size ffprobe must report.
  for (const auto& [out, size] : {std::pair{"odd.mp4", "64x48"}, std::pair{"odd.webm", "65x49"}}) {
    SCOPED_TRACE(out);
    ASSERT_EQ(Run({"--export", Path(out), odd}).status, 0);
    const auto probed = testing::Probe(dir_.File(out));
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->at("width") + "x" + probed->at("height"), size);
  }
  // WebP is checked through webpinfo's canvas size rather than through Probe.
  ASSERT_EQ(Run({"--export", Path("odd.webp"), odd}).status, 0);
  EXPECT_NE(WebpInfo(Path("odd.webp")).find("Canvas size 65 x 49"), std::string::npos);

  // A damaged frame keeps its place in time: the one before stands in.
  const ByteVector headless{0xFF, 0xD8, 0x00, 0x11, 0xFF, 0xD9};
  testing::WriteFile(
      dir_.File("damaged.mjpg"),
      testing::Join({testing::ColourFrame(64, 48, 0), headless, testing::ColourFrame(64, 48, 1),
                     testing::ColourFrame(64, 48, 2)}));
  // No --overwrite is given, because damaged.mp4 does not exist yet.
  const Ran damaged = Run({"--export", Path("damaged.mp4"), Path("damaged.mjpg")});
  EXPECT_EQ(damaged.status, 0);
  // The total of 4 includes the damaged frame, and it is also reported as 1 damaged.
  EXPECT_TRUE(damaged.err.endsWith(": 4 frames to " + Path("damaged.mp4") + ", 1 damaged\n"))
      << damaged.err.toStdString();
  // The file holds all 4 frames, so the damaged frame's slot is filled rather than dropped.
  EXPECT_EQ(FramesIn(Path("damaged.mp4")), 4);

  // A folder of files takes the container of the codec asked for.
  std::filesystem::create_directories(dir_.path() / "out");
  const QString movie = Movie("movie.mjpg", 3);
  // --export-dir keeps the movie's stem and takes the extension from the codec: vp9 gives
  // movie.webm.
  ASSERT_EQ(Run({"--export-dir", Path("out"), "--codec", "vp9", movie}).status, 0);
  EXPECT_EQ(testing::Probe(dir_.File("out/movie.webm"))->at("codec_name"), "vp9");
}

TEST_F(VideoCommandLineTest, EveryRuleOfAnExportHoldsForTheVideoKinds) {
  const ByteVector old{'o', 'l', 'd'};
  // Checks that the target still holds exactly its old bytes and that no ".part" file is left
  // anywhere under the test directory, including subfolders.
  const auto kept = [&](const QString& out) {
    EXPECT_EQ(testing::ReadFile(out.toStdString()), old);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
      EXPECT_NE(entry.path().extension(), ".part") << "left behind: " << entry.path();
    }
  };
  // Sizes an encoder refuses, before anything is encoded.
  testing::WriteFile(dir_.File("wide.mjpg"), testing::GreyFrame(16400, 8));
  const QString small = Movie("small.mjpg", 2);
  struct Refusal {
    const char* out;
    QString movie;
    QStringList options;
    QString err;
  };
  // Each refusal names the movie, not the output, in its message. The AV1 case quotes 64x48, where
  // 48 falls under AV1's 64-pixel minimum.
  for (const Refusal& r :
       {Refusal{"wide.webp",
                Path("wide.mjpg"),
                {},
                "webp takes pictures of at most 16383 pixels a side, not 16400x8"},
        Refusal{"small.mp4",
                small,
                {"--codec", "av1"},
                "av1 takes pictures of at least 64 pixels a side, not 64x48"}}) {
    SCOPED_TRACE(r.out);
    const QString out = Path(r.out);
    testing::WriteFile(out.toStdString(), old);
    // --overwrite is given, so the old target cannot be what stops the export; the size check
    // does.
    const Ran ran =
        Run(QStringList{"--export", out, "--overwrite"} + r.options + QStringList{r.movie});
    // Exit status 1 marks a refused export.
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "velmorascope: " + r.movie + ": " + r.err + "\n");
    kept(out);
  }

  // The movie is never its own export, whatever its name.
  const QString named = Movie("clip.mp4", 2);
  const ByteVector movie_bytes = testing::ReadFile(named.toStdString());
  const Ran itself = Run({"--export", named, "--overwrite", named});
  EXPECT_EQ(itself.status, 1);
  EXPECT_EQ(itself.err,
            "velmorascope: " + named + ": is the movie being exported; choose another name\n");
  // The movie's bytes must be unchanged after the refusal.
  EXPECT_EQ(testing::ReadFile(named.toStdString()), movie_bytes);

  // Ctrl-C finishes the file with the frames written.
  testing::WriteFile(dir_.File("long.mjpg"),
                     testing::Join(std::vector<ByteVector>(20000, testing::ColourFrame(64, 48))));
  const QString stopped = Path("stopped.mp4");
  // Start returns a running QProcess, and unique_ptr owns it.
  std::unique_ptr<QProcess> process(Start({"--export", stopped, Path("long.mjpg")}));
  QThread::msleep(1500);
  ::kill(static_cast<pid_t>(process->processId()), SIGINT);
  ASSERT_TRUE(process->waitForFinished(60000));
  // 130 is 128 plus SIGINT's number 2, the shell convention for a process ended by Ctrl-C.
  EXPECT_EQ(process->exitCode(), 130);
  const QString err = QString::fromLocal8Bit(process->readAllStandardError());
  // stderr must end with the frame count and "interrupted" instead of a damaged count.
  const QRegularExpressionMatch written =
      QRegularExpression(": (\\d+) frames to .*, interrupted\n$").match(err);
  ASSERT_TRUE(written.hasMatch()) << err.toStdString();
  EXPECT_GT(written.captured(1).toInt(), 0);
  // The finished file holds exactly as many frames as the message reports.
  EXPECT_EQ(FramesIn(stopped), written.captured(1).toInt());
}

TEST_F(VideoCommandLineTest, AFullDiskIsNamedWithTheFramesKeptAndReplacesNothing) {
  // Mounts a small tmpfs at dir/small; the test is skipped where mounting is not possible.
  SmallDisk disk(dir_.File("small"));
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  // 600 << 10 is 614400 bytes of filler, which takes up part of the small disk before the export
  // starts.
  testing::WriteFile(dir_.File("small/filler"), ByteVector(600 << 10, 'f'));
  // Noise: no encoder makes it small.
  const QString movie = Path("noise.mjpg");
  // 120 frames of 320x240 test pattern with strong noise that changes every frame (allf=t), so
  // each encoded frame stays large and the disk fills up partway through.
  ASSERT_TRUE(
      testing::Output("ffmpeg -v error -f lavfi -i "
                      "testsrc2=size=320x240:rate=25,noise=alls=80:allf=t -frames:v 120 "
                      "-q:v 3 -f mjpeg " +
                      testing::Quoted(movie.toStdString())));
  const QString fresh = Path("small/fresh.mp4");
  // The return value is the number of frames kept; it must be above 0 and below 120, so the disk
  // filled partway and a partial file remains.
  const int kept = FramesKeptOnAFullDisk(fresh, {"--quality", "100"}, movie);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 120);

  // Removing the fresh file frees space for the second run.
  std::filesystem::remove(fresh.toStdString());
  // The same full-disk run, this time over an existing old.webm.
  ExpectKeptOnAFullDisk(Path("small/old.webm"), {"--quality", "100"}, movie);
  // Only the filler and old.webm remain, so nothing from the failed write is left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path() / "small"),
                          std::filesystem::directory_iterator()),
            2)
      << "the filler and the old file";
}

}  // namespace
}  // namespace velmora
