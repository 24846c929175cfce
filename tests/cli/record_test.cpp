// Recording a network camera from the command line, against cameras of the
// test's own on 127.0.0.1: the file holds each frame exactly as sent, back
// to back, through reconnects; every way it ends says why and keeps what
// was recorded.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <filesystem>

#include "camera/frame_finder.h"
#include "camera_server.h"
#include "camera_wrappings.h"
#include "command_line_fixture.h"
#include "tls_camera.h"

namespace velmora {
namespace {

using testing::ByteVector;

class RecordTest : public CommandLineTest {
 protected:
  RecordTest() {
    for (int i = 0; i < 4; ++i) frames_.push_back(testing::ColourFrame(64, 48, i));
  }
  testing::CameraOptions Camera() const {
    testing::CameraOptions options;
    options.frames = frames_;
    return options;
  }
  // The frames the camera sends, from the first, `count` of them.
  ByteVector Sent(int count, int per_connection = 0) const {
    std::vector<ByteVector> sent;
    for (int i = 0; i < count; ++i) {
      const int in_connection = per_connection > 0 ? i % per_connection : i;
      sent.push_back(frames_[static_cast<std::size_t>(in_connection) % frames_.size()]);
    }
    return testing::Join(sent);
  }
  QString Url(const testing::CameraServer& camera, const std::string& login = "") const {
    return QString::fromStdString(camera.Url(login));
  }

  std::vector<ByteVector> frames_;
};

TEST_F(RecordTest, TheFileHoldsEachFrameAsSentBackToBackThroughReconnects) {
  testing::CameraServer camera(Camera());
  const QString out = Path("cam.mjpg");
  const Ran ran = Run({"--record", out, "--frames", "6", Url(camera)});
  EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
  EXPECT_EQ(ran.err, "velmorascope: " + out + ": 6 frames recorded from " + Url(camera) + "\n");
  EXPECT_EQ(testing::ReadFile(out.toStdString()), Sent(6));
  EXPECT_EQ(FramesIn(out), 6) << "a movie ffmpeg reads";

  // A camera that closes its stream every three frames: connected again,
  // never a part of a frame in the file.
  testing::CameraOptions closing = Camera();
  closing.frames_per_connection = 3;
  testing::CameraServer flaky(closing);
  const QString joined = Path("joined.mjpg");
  const Ran again = Run({"--record", joined, "--frames", "7", Url(flaky)});
  EXPECT_EQ(again.status, 0) << again.err.toStdString();
  EXPECT_EQ(testing::ReadFile(joined.toStdString()), Sent(7, 3));
  EXPECT_GE(flaky.Connections(), 3);

  // A part that never ends: skipped once it passes 16 MiB, said once, and
  // the frames after it recorded.
  testing::CameraOptions endless = Camera();
  ByteVector never{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
  never.resize((std::size_t{17} << 20), 0x55);
  endless.frames.insert(endless.frames.begin(), never);
  testing::CameraServer huge(endless);
  const QString after = Path("after.mjpg");
  const Ran skipped = Run({"--record", after, "--frames", "3", Url(huge)});
  EXPECT_EQ(skipped.status, 0) << skipped.err.toStdString();
  EXPECT_TRUE(skipped.err.startsWith("velmorascope: " + Url(huge) +
                                     ": skipped a frame larger than 16 MiB, or one that never "
                                     "ended; any more are skipped without a word\n"))
      << skipped.err.toStdString();
  EXPECT_EQ(testing::ReadFile(after.toStdString()), Sent(3));

  // An existing file is kept unless --overwrite is given.
  const Ran kept = Run({"--record", out, "--frames", "1", Url(camera)});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, "velmorascope: " + out + ": the file exists; --overwrite replaces it\n");
  EXPECT_EQ(testing::ReadFile(out.toStdString()), Sent(6));
  EXPECT_EQ(Run({"--record", out, "--frames", "2", "--overwrite", Url(camera)}).status, 0);
  EXPECT_EQ(testing::ReadFile(out.toStdString()), Sent(2));
}

// A camera that stops sending but keeps its connection open is connected
// again once no frame has come for 5 s.
TEST_F(RecordTest, AStalledStreamIsConnectedAgain) {
  testing::CameraOptions stalling = Camera();
  stalling.silent_after = 3;
  testing::CameraServer camera(stalling);
  const QString out = Path("stalled.mjpg");
  const Ran ran = Run({"--record", out, "--frames", "5", Url(camera)});
  EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
  EXPECT_EQ(testing::ReadFile(out.toStdString()), Sent(5, 3));
  EXPECT_EQ(camera.Connections(), 2);
}

// Every way cameras wrap their frames, as the camera answers: the file
// holds each frame as encoded, back to back, and nothing else.
TEST_F(RecordTest, EveryWrappingOfTheFieldRecordsEachFrameByteForByte) {
  const std::vector<ByteVector> frames = testing::CameraFrames();
  for (const testing::CameraWrapping& wrapping : testing::CameraWrappings()) {
    SCOPED_TRACE(wrapping.what);
    const ByteVector body = testing::WrappedBody(wrapping, frames);
    const std::string answer = wrapping.head + std::string(body.begin(), body.end());
    testing::LoopbackServer camera([&answer](int connection, const std::string&) {
      testing::LoopbackServer::Send(connection, answer);
    });
    const QString out = Path("wrapped.mjpg");
    std::filesystem::remove(out.toStdString());
    const Ran ran = Run({"--record", out, "--frames", QString::number(frames.size()),
                         QString("http://127.0.0.1:%1/video").arg(camera.port())});
    EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
    EXPECT_EQ(testing::ReadFile(out.toStdString()), testing::Join(frames));
  }
}

// The program run as a child of the test's own, for its peak memory: the
// largest resident size in KiB, or -1 when it did not exit 0.
long PeakKibOfRun(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string program = VELMORA_PROGRAM;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

// Whatever a camera sends, the recorder holds one frame at most: its memory
// stays that of a plain recording, plus the longest part it holds before
// giving it up, however much junk and however long a part it is sent.
TEST_F(RecordTest, HundredsOfMegabytesOfJunkAndAnEndlessPartKeepMemoryBounded) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory: no peak to measure";
#endif
  testing::CameraServer plain(Camera());
  const long baseline =
      PeakKibOfRun({"--record", Path("plain.mjpg").toStdString(), "--frames", "4", plain.Url()});
  ASSERT_GT(baseline, 0);

  const std::string junk(std::size_t{1} << 20, '\x55');
  testing::LoopbackServer hostile([&](int connection, const std::string&) {
    if (!testing::LoopbackServer::Send(
            connection,
            "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; "
            "boundary=b\r\n\r\n")) {
      return;
    }
    // A frame, 256 MiB of bytes that hold none, a part that begins as one
    // and goes on for 64 MiB, then the other frames.
    const auto part = [&](const ByteVector& frame) {
      return testing::LoopbackServer::Send(
          connection, "\r\n--b\r\n\r\n" + std::string(frame.begin(), frame.end()));
    };
    if (!part(frames_[0])) return;
    const std::string start = "\xFF\xD8\xFF\xDA";
    for (int mib = 0; mib < 256 + 64; ++mib) {
      if (mib == 256 && !testing::LoopbackServer::Send(connection, start)) return;
      if (!testing::LoopbackServer::Send(connection, junk)) return;
    }
    for (std::size_t i = 1; i < frames_.size(); ++i) {
      if (!part(frames_[i])) return;
    }
  });
  const long peak =
      PeakKibOfRun({"--record", Path("hostile.mjpg").toStdString(), "--frames", "4", "--timeout",
                    "120", "http://127.0.0.1:" + std::to_string(hostile.port()) + "/"});
  ASSERT_GT(peak, 0);
  EXPECT_LT(peak - baseline, 2 * 16 * 1024 + 8 * 1024)
      << "KiB above a plain recording's " << baseline;
  EXPECT_EQ(testing::ReadFile(Path("hostile.mjpg").toStdString()), Sent(4));
  std::printf("peak resident: plain %ld KiB, hostile %ld KiB\n", baseline, peak);
}

// A port on 127.0.0.1 that nothing listens on now.
int FreePort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

// Whether something listens on the port, asked of the kernel: a connection
// would take ffmpeg's only client.
bool Listening(int port) {
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, ":%04X 00000000:0000 0A", port);
  const ByteVector table = testing::ReadFile("/proc/net/tcp");
  return std::string(table.begin(), table.end()).find(wanted) != std::string::npos;
}

// ffmpeg as a camera: its own multipart server, for one client.
TEST_F(RecordTest, FfmpegsOwnCameraServerRecordsIntoAMovieThatPlays) {
  const int port = FreePort();
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-re", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=15",
                          "-c:v", "mjpeg", "-f", "mpjpeg", "-content_type",
                          "multipart/x-mixed-replace;boundary=ffmpeg", "-listen", "1",
                          QString("http://127.0.0.1:%1/cam.mjpg").arg(port)});
  ASSERT_TRUE(ffmpeg.waitForStarted());
  for (int i = 0; i < 200 && !Listening(port); ++i) QThread::msleep(25);
  ASSERT_TRUE(Listening(port));
  const QString out = Path("ffmpeg.mjpg");
  const Ran ran =
      Run({"--record", out, "--frames", "10", QString("http://127.0.0.1:%1/cam.mjpg").arg(port)});
  EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
  EXPECT_EQ(FramesIn(out), 10);
  const Ran thumbnail = Run({"--thumbnail", out, Path("first.png")});
  EXPECT_EQ(thumbnail.status, 0) << thumbnail.err.toStdString();
  ffmpeg.kill();
  ffmpeg.waitForFinished();
}

TEST_F(RecordTest, TheLoginComesFromTheUrlOrTheEnvironmentAndIsNeverShown) {
  testing::CameraOptions guarded = Camera();
  guarded.login = "viewer:s3cret-pw";
  testing::CameraServer camera(guarded);
  const Ran in_url =
      Run({"--record", Path("a.mjpg"), "--frames", "2", Url(camera, "viewer:s3cret-pw")});
  EXPECT_EQ(in_url.status, 0) << in_url.err.toStdString();
  EXPECT_FALSE(in_url.err.contains("s3cret")) << in_url.err.toStdString();

  environment_.insert("VELMORASCOPE_PASSWORD", "s3cret-pw");
  const Ran from_environment =
      Run({"--record", Path("b.mjpg"), "--frames", "2", "--user", "viewer", Url(camera)});
  EXPECT_EQ(from_environment.status, 0) << from_environment.err.toStdString();
  EXPECT_EQ(testing::ReadFile(dir_.File("b.mjpg")), Sent(2));

  environment_.insert("VELMORASCOPE_PASSWORD", "wrong");
  const Ran refused = Run({"--record", Path("c.mjpg"), "--user", "viewer", Url(camera)});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "velmorascope: " + Url(camera) + ": authentication failed\n");
  const Ran refused_in_url = Run({"--record", Path("c.mjpg"), Url(camera, "viewer:wrong-pw")});
  EXPECT_EQ(refused_in_url.err, "velmorascope: " + Url(camera) + ": authentication failed\n")
      << "the address is shown without its login";
  EXPECT_FALSE(std::filesystem::exists(dir_.File("c.mjpg"))) << "no frame, no file";

  // Digest, whatever case the camera writes its algorithm in; one that
  // cannot be answered is named.
  for (const auto& [algorithm, err] :
       {std::pair<std::string, QString>{"md5", ""},
        {"MD5-sess", ""},
        {"SHA-256",
         ": the camera asks for a login this program cannot give (Digest algorithm=SHA-256)\n"}}) {
    SCOPED_TRACE(algorithm);
    testing::CameraOptions digest = Camera();
    digest.login = "viewer:s3cret-pw";
    digest.digest = algorithm;
    testing::CameraServer asking(digest);
    std::filesystem::remove(dir_.File("d.mjpg"));
    const Ran ran =
        Run({"--record", Path("d.mjpg"), "--frames", "2", Url(asking, "viewer:s3cret-pw")});
    EXPECT_EQ(ran.status, err.isEmpty() ? 0 : 1) << ran.err.toStdString();
    if (!err.isEmpty()) {
      EXPECT_EQ(ran.err, "velmorascope: " + Url(asking) + err);
    }
  }
}

TEST_F(RecordTest, EachWayItFailsSaysWhyAndKeepsWhatWasRecorded) {
  struct Failure {
    const char* what;
    testing::CameraOptions camera;
    QStringList options;
    QString err;
  };
  testing::CameraOptions page = Camera();
  page.page = true;
  testing::CameraOptions silent = Camera();
  silent.silent = true;
  for (const Failure& f :
       {Failure{"a page", page, {}, "not a camera stream"},
        Failure{"a silent camera", silent, {"--timeout", "0.5"}, "no frame within 0.5 s"}}) {
    SCOPED_TRACE(f.what);
    testing::CameraServer camera(f.camera);
    const Ran ran =
        Run(QStringList{"--record", Path("x.mjpg")} + f.options + QStringList{Url(camera)});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "velmorascope: " + Url(camera) + ": " + f.err + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.File("x.mjpg")));
  }
  {
    testing::CameraServer gone(Camera());
    const QString url = Url(gone);
    gone.GoAway();
    const Ran ran = Run({"--record", Path("x.mjpg"), url});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "velmorascope: " + url + ": Connection refused\n");
  }

  // A camera that goes away after three frames and stays away.
  testing::CameraOptions leaving = Camera();
  leaving.frames_per_connection = 3;
  testing::CameraServer camera(leaving);
  std::unique_ptr<QProcess> process(
      Start({"--record", Path("left.mjpg"), "--reconnect-for", "0.5", Url(camera)}));
  while (camera.Connections() == 0) QThread::msleep(10);
  camera.GoAway();
  ASSERT_TRUE(process->waitForFinished(30000));
  EXPECT_EQ(process->exitCode(), 1);
  const QString err = QString::fromLocal8Bit(process->readAllStandardError());
  EXPECT_TRUE(err.startsWith("velmorascope: " + Url(camera) + ": away for more than 0.5 s"))
      << err.toStdString();
  EXPECT_TRUE(err.endsWith("; 3 frames kept in " + Path("left.mjpg") + "\n")) << err.toStdString();
  EXPECT_EQ(testing::ReadFile(dir_.File("left.mjpg")), Sent(3));
}

// An https:// camera with a certificate of its own, served by openssl's
// own test server: refused with its fingerprint, taken once trusted.
TEST_F(RecordTest, ACameraOfItsOwnCertificateIsTakenOnlyWhenTrusted) {
  testing::WriteFile(dir_.File("cam.mjpg"), Sent(4));
  const testing::TlsCamera camera(dir_.File(""), "cam.mjpg");
  if (!camera.ready()) GTEST_SKIP() << "no openssl here";
  const QString& url = camera.url();
  const QString& fingerprint = camera.fingerprint();

  const Ran refused = Run({"--record", Path("tls.mjpg"), url});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "velmorascope: " + url +
                             ": the camera's certificate is not trusted (SHA-256 " + fingerprint +
                             "); --trust-cert " + fingerprint + " trusts it\n");
  const Ran other = Run({"--record", Path("tls.mjpg"), "--trust-cert", QString(64, '0'), url});
  EXPECT_EQ(other.status, 1) << "another certificate's fingerprint trusts nothing";
  const Ran trusted = Run({"--record", Path("tls.mjpg"), "--frames", "3", "--trust-cert",
                           fingerprint.toLower().remove(':'), url});
  EXPECT_EQ(trusted.status, 0) << trusted.err.toStdString();
  EXPECT_EQ(testing::ReadFile(dir_.File("tls.mjpg")), Sent(3));
}

TEST_F(RecordTest, CtrlCAndTheDurationEndWithWholeFrames) {
  testing::CameraServer camera(Camera());
  std::unique_ptr<QProcess> process(Start({"--record", Path("stopped.mjpg"), Url(camera)}));
  QThread::msleep(800);
  ::kill(static_cast<pid_t>(process->processId()), SIGINT);
  ASSERT_TRUE(process->waitForFinished(30000));
  EXPECT_EQ(process->exitCode(), 130);
  const ByteVector recorded = testing::ReadFile(dir_.File("stopped.mjpg"));
  FrameFinder finder;
  const auto found = finder.Feed(recorded);
  ASSERT_GT(found.size(), 0u);
  EXPECT_EQ(recorded, Sent(static_cast<int>(found.size())));
  EXPECT_TRUE(QString::fromLocal8Bit(process->readAllStandardError())
                  .endsWith(QString(" frames recorded from %1, interrupted\n").arg(Url(camera))));

  const Ran timed = Run({"--record", Path("timed.mjpg"), "--duration", "0.5", Url(camera)});
  EXPECT_EQ(timed.status, 0) << timed.err.toStdString();
  EXPECT_GT(FramesIn(Path("timed.mjpg")), 0);
}

}  // namespace
}  // namespace velmora
