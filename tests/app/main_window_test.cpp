/*
 * Tests the main window through the fixture's scripted dialogs and hand-moved clock. The tests
 * cover starting with and without a movie, opening files and failing to, decoding at a fraction of
 * full size, error boxes, layout, hints, menus and focus. Each TEST_F starts its own window and
 * reads results back from named child widgets, the player, and the dialog requests and messages
 * the script records. A few plain tests check FitPictureArea, WithFullStop and
 * TitleFromProgramFile against worked numbers. WiringTest builds a 40-frame movie of equal-length
 * frames, so a byte position maps directly to a frame number.
 */
#include "app/main_window.h"

// clang-format off
#include <cstdio>
#include <jerror.h>
// clang-format on

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include "app/first_paint_probe.h"
#include "app/picture_fit.h"
#include "app/widgets/image_view.h"
#include "app/widgets/movie_bar.h"
#include "app/widgets/shape.h"
#include "app/widgets/speed_button.h"
#include "app/widgets/spin_edit.h"
#include "app/widgets/status_bar.h"
#include "movie/jpeg_picture.h"
#include "movie/screen_scale.h"
#include "scoped_env.h"
#include "ui/error_box.h"
#include "window_fixture.h"

namespace velmora {
namespace {

using testing::ByteVector;
using testing::Find;
using testing::Q;

// These seven buttons are checked together for their enabled state and their size.
constexpr const char* kTransport[] = {"runButton",  "pauseButton",   "homeButton",    "endButton",
                                      "backButton", "forwardButton", "snapshotButton"};

class MainWindowTest : public testing::WindowTest {
 protected:
  // Screen shows and paints the whole window first, so the view has its laid-out size. The grab is
  // then converted to RGB32 so pixels compare directly with QColor values.
  static QImage PictureArea(MainWindow& window) {
    Screen(window);
    return Find(window, "pictureView").grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  static void ExpectTransportEnabled(MainWindow& window, bool enabled) {
    for (const char* name : kTransport) EXPECT_EQ(Find(window, name).isEnabled(), enabled) << name;
  }
  static QString StatusText(MainWindow& window, int panel) {
    return Find<StatusBar>(window, "statusBar").PanelText(panel);
  }
  // button is the one that changed, and buttons is the state during the event. sendEvent delivers
  // the event synchronously, so its effect is visible as soon as Send returns.
  static void Send(QWidget& widget, QEvent::Type type, Qt::MouseButton button,
                   Qt::MouseButtons buttons, QPoint at,
                   Qt::KeyboardModifiers keys = Qt::NoModifier) {
    // Both local and global positions are given, the global one mapped from the widget.
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, buttons, keys);
    QCoreApplication::sendEvent(&widget, &event);
  }
};

TEST_F(MainWindowTest, StartsWithoutAMovie) {
  auto window = Start();
  // With no movie, all seven transport buttons are disabled, while Open and the bar stay usable.
  ExpectTransportEnabled(*window, false);
  EXPECT_TRUE(Find(*window, "openButton").isEnabled());
  EXPECT_TRUE(Find(*window, "progressBar").isEnabled());
  EXPECT_TRUE(Find<SpeedButton>(*window, "pauseButton").isChecked());
  EXPECT_FALSE(Find<SpeedButton>(*window, "runButton").isChecked());
  EXPECT_TRUE(StatusText(*window, 0).isEmpty());
  EXPECT_EQ(window->player().Picture(), nullptr);
  EXPECT_EQ(Find<QLabel>(*window, "rateLabel").text(), "(10.0 fps)");
  EXPECT_EQ(window->windowTitle(), "Velmorascope");

  const QImage screen = Screen(*window);
  const QWidget& frame = Find(*window, "pictureFrame");
  // The centre is mapped into window coordinates because the grab covers the whole window, not
  // just the frame.
  const QPoint centre = frame.mapTo(window.get(), frame.rect().center());
  EXPECT_EQ(QColor(screen.pixel(centre)), QColor(Qt::black));
  EXPECT_TRUE(dialogs_.messages.empty());

  // The screenshot is only saved, never compared.
  std::filesystem::create_directories(VELMORA_TEST_OUTPUT_DIR "/screenshots");
  window->grab().save(VELMORA_TEST_OUTPUT_DIR "/screenshots/main_window_empty.png");
}

TEST_F(MainWindowTest, StartsWithTheMovieOnTheCommandLine) {
  const ByteVector first = testing::ColourFrame(64, 48, 0);
  const std::string path = WriteMovie(
      "cam.mjpg", {first, testing::ColourFrame(64, 48, 1), testing::ColourFrame(64, 48, 2)});
  auto window = Start({Q(path)});

  ASSERT_NE(window->player().Picture(), nullptr);
  ExpectTransportEnabled(*window, true);
  EXPECT_EQ(Find<MovieBar>(*window, "progressBar").value(), 0);
  EXPECT_EQ(StatusText(*window, 0), Q(path));
  EXPECT_TRUE(dialogs_.messages.empty());

  // The picture on screen is the first frame, stretched over the whole area.
  const QImage shown = PictureArea(*window);
  const testing::ReferenceImage reference = testing::ReferenceDecode(first);
  const std::uint8_t* top_left = reference.pixels.data();
  // The reference decode holds RGB triples from the top-left pixel on, so its first three bytes
  // are the colour at (0, 0).
  EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(top_left[0], top_left[1], top_left[2]));
  // A bottom-right pixel that is not black shows that the picture reaches the far corner of the
  // view.
  EXPECT_NE(QColor(shown.pixel(shown.width() - 1, shown.height() - 1)), QColor(Qt::black));

  std::filesystem::create_directories(VELMORA_TEST_OUTPUT_DIR "/screenshots");
  window->grab().save(VELMORA_TEST_OUTPUT_DIR "/screenshots/main_window_movie.png");
}

// What the view shows of a frame decoded at 1/`scale`: it stretched over
// the view's whole area.
QImage Stretched(const ByteVector& frame, int scale, QSize view) {
  JpegPicture picture = JpegPicture::Load(frame);
  QImage out(view, QImage::Format_RGB32);
  QPainter painter(&out);
  // Bitmap(scale) decodes at 1/scale, and drawImage then stretches the result over the whole
  // output rectangle.
  painter.drawImage(out.rect(), ImageOfBitmap(*picture.Bitmap(scale)));
  return out;
}

TEST_F(MainWindowTest, LargeFramesAreDecodedForTheViewAtAFractionOfTheirSize) {
  const ByteVector first = testing::ColourFrame(1920, 1080, 0);
  auto window = Start({Q(WriteMovie("hd.mjpg", {first, testing::ColourFrame(1920, 1080, 1)}))});
  const QImage shown = PictureArea(*window);
  // Pinning the scale first ensures that the equality below tests the half-size decode and not
  // some other scale.
  ASSERT_EQ(ScreenScale(1920, 1080, shown.width(), shown.height()), 2);
  EXPECT_EQ(shown, Stretched(first, 2, shown.size()));
  // The two decodes must differ, or the equality above would prove nothing.
  EXPECT_NE(shown, Stretched(first, 1, shown.size())) << "the two can be told apart";

  // A view over half the frame's size shows it decoded at full size.
  window->resize(1500, 1200);
  const QImage larger = PictureArea(*window);
  // The view grows to 1500 by 1200, so the scale becomes 1 and the full-size decode must match
  // instead.
  ASSERT_EQ(ScreenScale(1920, 1080, larger.width(), larger.height()), 1);
  EXPECT_EQ(larger, Stretched(first, 1, larger.size()));
}

// The start benchmark's signal: one byte once the picture view has painted,
// and only when asked for.
TEST_F(MainWindowTest, TheFirstPaintIsReportedToTheStartBenchmarkWhenAskedFor) {
  int fds[2];
  // The pipe is non-blocking, so reading it when empty returns -1 at once instead of waiting.
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
  testing::ScopedEnv env;
  // The program learns the write end's descriptor number from this variable. Both ends live in
  // this one process.
  env.Set("VELMORA_FIRST_PAINT_FD", std::to_string(fds[1]));
  auto window = Start({Q(WriteColourMovie("cam.mjpg"))});
  ReportFirstPaint(*window);
  char byte = 0;
  // ReportFirstPaint alone writes nothing. The byte comes only with a paint.
  EXPECT_EQ(::read(fds[0], &byte, 1), -1) << "nothing before the paint";
  Screen(*window);
  QCoreApplication::processEvents();
  EXPECT_EQ(::read(fds[0], &byte, 1), 1);
  // The test never closes fds[1] itself, so the end of file (0) means the program closed the write
  // end after its one byte.
  EXPECT_EQ(::read(fds[0], &byte, 1), 0) << "once, and its end closed";
  ::close(fds[0]);
}

TEST_F(MainWindowTest, OpensThroughTheButtonAndCtrlOOnce) {
  const std::string path = WriteColourMovie("a.mjpg");
  auto window = Start();
  dialogs_.open_answers.push_back(Q(path));
  QTest::mouseClick(&Find(*window, "openButton"), Qt::LeftButton);
  ASSERT_EQ(dialogs_.open_requests.size(), 1u);
  // The expected filter repeats the patterns, once in the description and once as the filter that
  // actually applies.
  EXPECT_EQ(dialogs_.open_requests[0].name_filters,
            QStringList{"Movie JPEG Files (*.mjpg, *.mjpeg) (*.mjpg *.mjpeg)"});
  EXPECT_NE(window->player().Picture(), nullptr);
  EXPECT_EQ(StatusText(*window, 0), Q(path));

  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  dialogs_.open_answers.push_back(std::nullopt);
  // Ctrl+O goes to the delay box, the one control that takes the focus, and the shortcut still
  // reaches the open action.
  QTest::keyClick(&Find(*window, "frameDelayBox"), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(dialogs_.open_requests.size(), 2u);
  // The queued answer has been consumed, so the dialog was asked exactly once for the key press.
  EXPECT_TRUE(dialogs_.open_answers.empty());

  dialogs_.open_answers.push_back(std::nullopt);
  Find<QAction>(*window, "pictureOpenAction").trigger();
  EXPECT_EQ(dialogs_.open_requests.size(), 3u) << "the picture's pop-up opens too";
}

TEST_F(MainWindowTest, CancellingTheOpenDialogChangesNothing) {
  const std::string path = WriteColourMovie("a.mjpg");
  auto window = Start({Q(path)});
  // The movie is playing before the cancel, so the test also checks that playback is left running.
  window->player().Run();
  const JpegPicture* before = window->player().Picture();
  const std::int64_t pos = window->player().CurrentPos();
  dialogs_.open_answers.push_back(std::nullopt);
  Find<QAction>(*window, "openAction").trigger();
  EXPECT_EQ(window->player().Picture(), before);
  EXPECT_EQ(window->player().CurrentPos(), pos);
  EXPECT_TRUE(window->player().HasMovie());
  EXPECT_TRUE(window->player().Playing());
  EXPECT_EQ(StatusText(*window, 0), Q(path));
  EXPECT_TRUE(dialogs_.messages.empty());
}

// A path that exists but cannot be opened, even by root: a socket.
std::string MakeSocket(const std::string& path) {
  // bind creates the socket file on disk, and it stays there after the descriptor is closed.
  // Opening such a path as a file then fails with the reason the test below expects.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // snprintf bounds the copy to sun_path's size and keeps it NUL-terminated.
  std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
  return path;
}

TEST_F(MainWindowTest, FilesThatCannotBeOpenedReportTheFullPathAndTheReason) {
  const std::string movie = WriteColourMovie("a.mjpg");
  auto window = Start({Q(movie)});
  // The address of the shown frame's bytes identifies the picture, so an unchanged pointer later
  // means the old frame is still displayed.
  const std::uint8_t* shown = window->player().Picture()->bytes().data();

  // A relative name that does not exist: the message names the full path.
  dialogs_.open_answers.push_back("no-such-movie.mjpg");
  Find<QAction>(*window, "openAction").trigger();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, "Cannot open file \"" +
                                           QDir::current().absoluteFilePath("no-such-movie.mjpg") +
                                           "\". No such file or directory.");
  // The message box uses the application title as its caption and shows the error icon.
  EXPECT_EQ(dialogs_.messages[0].caption, ApplicationTitle());
  EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::kError);
  ExpectTransportEnabled(*window, false);
  EXPECT_FALSE(window->player().HasMovie());
  // The status shows the name as it was typed, while the message gives the absolute path.
  EXPECT_EQ(StatusText(*window, 0), "no-such-movie.mjpg");
  // The movie is closed, yet the previous frame stays on screen.
  EXPECT_EQ(window->player().Picture()->bytes().data(), shown);
}

TEST_F(MainWindowTest, OnlyRegularFilesAreMoviesAndNothingWaitsForAPipe) {
  const std::string movie = WriteColourMovie("a.mjpg");
  const std::string fifo = dir_.File("camera.pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir_.File("folder.mjpg"));
  struct Case {
    std::string path;
    const char* reason;
  };
  // A socket, a FIFO and a directory named like a movie each fail with their own reason.
  for (const Case& c :
       {Case{MakeSocket(dir_.File("camera.sock")), "No such device or address"},
        Case{fifo, "Invalid argument"}, Case{dir_.File("folder.mjpg"), "Is a directory"}}) {
    SCOPED_TRACE(c.path);
    // Each case gets a fresh window that has a movie open, so closing that movie can be checked.
    auto window = Start({Q(movie)});
    dialogs_.messages.clear();
    dialogs_.open_answers.push_back(Q(c.path));
    Find<QAction>(*window, "openAction").trigger();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text,
              "Cannot open file \"" + Q(c.path) + "\". " + c.reason + ".");
    ExpectTransportEnabled(*window, false);
    EXPECT_FALSE(window->player().HasMovie());

    // Named on the command line, it opens nothing and says nothing.
    dialogs_.messages.clear();
    // When the same path is given on the command line, it fails silently: no message and no movie.
    auto started = Start({Q(c.path)});
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_FALSE(started->player().HasMovie());
  }
}

// error_code is the JPEG error expected in the message, or 0 when the frame opens with no message.
// current_pos is the player position expected after opening.
struct FirstFrameCase {
  const char* name;
  std::function<ByteVector()> movie;
  int error_code;  // 0: opens
  std::int64_t current_pos;
};

TEST_F(MainWindowTest, FirstFramesThatCannotBeShownKeepTheMovieOpen) {
  const ByteVector small = testing::ColourFrame(32, 32, 0);
  // Each case's first frame is followed by the small frame, so the file always holds more data
  // after it.
  const std::vector<FirstFrameCase> cases = {
      {"exactly 150000 bytes", [&] { return testing::PaddedToSize(small, 150000); }, 0, 150000},
      {"150001 bytes", [&] { return testing::PaddedToSize(small, 150001); }, JERR_INPUT_EMPTY, 1},
      {"not starting with FF D8",
       [&] {
         return testing::Join({ByteVector{'h', 'd', 'r', '\n'}, small});
       },
       JERR_NO_SOI, static_cast<std::int64_t>(small.size() + 4)},
  };
  const std::string previous = WriteColourMovie("previous.mjpg");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = Start({Q(previous)});
    // On error the previous movie's picture pointer must survive, which shows that the old frame
    // stays on screen.
    const std::uint8_t* before = window->player().Picture()->bytes().data();
    dialogs_.messages.clear();
    const std::string path = dir_.File("case.mjpg");
    testing::WriteFile(path, testing::Join({c.movie(), small}));
    dialogs_.open_answers.push_back(Q(path));
    QTest::mouseClick(&Find(*window, "openButton"), Qt::LeftButton);

    EXPECT_EQ(window->player().CurrentPos(), c.current_pos);
    EXPECT_TRUE(window->player().HasMovie());
    // In every case, including the two that fail, the movie stays open and the transport stays
    // enabled.
    ExpectTransportEnabled(*window, true);
    if (c.error_code == 0) {
      EXPECT_TRUE(dialogs_.messages.empty());
      EXPECT_EQ(window->player().Picture()->bytes().size(), 149999u);
    } else {
      ASSERT_EQ(dialogs_.messages.size(), 1u);
      EXPECT_EQ(dialogs_.messages[0].text, QString("JPEG error #%1.").arg(c.error_code));
      // On a decode error, the picture pointer is still the previous movie's, so its last frame
      // stays shown.
      EXPECT_EQ(window->player().Picture()->bytes().data(), before);
    }
  }
}

TEST_F(MainWindowTest, AGreyMovieShowsGrey) {
  const std::string path =
      WriteMovie("grey.mjpg", {testing::GreyFrame(64, 48, 0), testing::GreyFrame(64, 48, 1)});
  auto window = Start({Q(path)});
  const QImage shown = PictureArea(*window);
  bool some_light = false;
  // Sampling every seventh pixel in both directions is enough to catch any colour, while staying
  // quick.
  for (int y = 0; y < shown.height(); y += 7) {
    for (int x = 0; x < shown.width(); x += 7) {
      const QRgb c = shown.pixel(x, y);
      ASSERT_EQ(qRed(c), qGreen(c));
      ASSERT_EQ(qRed(c), qBlue(c));
      // The light-pixel check rules out a picture that is grey only because it is all black.
      some_light = some_light || qRed(c) > 100;
    }
  }
  EXPECT_TRUE(some_light);
}

TEST_F(MainWindowTest, ADecodeErrorAtFirstPaintIsShownOnce) {
  ByteVector frame = testing::ColourFrame(64, 48, 0, {.progressive = true});
  std::size_t last_sos = 0;
  // The loop keeps the last FF DA start-of-scan marker in the progressive frame.
  for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
    if (frame[i] == 0xFF && frame[i + 1] == 0xDA) last_sos = i;
  }
  // After the marker come a two-byte length, then the component count Ns at +4, then 2*Ns
  // component bytes. So +5+2*Ns is the spectral start, and +1 past it is the spectral end, here
  // set to 127, beyond any valid value. With Ns = 1, the byte changed is at last_sos + 8.
  frame[last_sos + 5 + 2 * frame[last_sos + 4] + 1] = 0x7F;
  const std::string path = WriteMovie("broken.mjpg", {frame});
  auto window = Start({Q(path)});
  // The damage lies in a later scan, so the header still loads and opening shows no message.
  EXPECT_TRUE(dialogs_.messages.empty()) << "the header loads";

  Screen(*window);
  QCoreApplication::processEvents();
  // A second paint must not raise the error again, so exactly one message is expected after both
  // paints.
  Find(*window, "pictureView").repaint();
  QCoreApplication::processEvents();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(dialogs_.messages[0].text.startsWith("JPEG error #"));
}

TEST_F(MainWindowTest, ADamagedRecordingShowsOnePictureErrorAtATime) {
  ByteVector broken = testing::ColourFrame(64, 48, 0, {.progressive = true});
  std::size_t last_sos = 0;
  for (std::size_t i = 0; i + 1 < broken.size(); ++i) {
    if (broken[i] == 0xFF && broken[i + 1] == 0xDA) last_sos = i;
  }
  broken[last_sos + 5 + 2 * broken[last_sos + 4] + 1] = 0x7F;
  // Every one of the 20 frames carries the same damage, so each frame played raises a decode
  // error.
  auto window = Start({Q(WriteMovie("damaged.mjpg", std::vector<ByteVector>(20, broken)))});
  Screen(*window);
  // While a box is open its own loop goes on: ticks step, frames paint.
  int ticks_in_boxes = 0;
  // while_message runs inside each message box, standing in for that box's own event loop: ticks
  // go on and the view repaints while the box is up.
  dialogs_.while_message = [&] {
    for (int i = 0; i < 5; ++i) {
      clock_.Advance(100);
      Find(*window, "pictureView").repaint();
      QCoreApplication::processEvents();
      ++ticks_in_boxes;
    }
  };
  window->player().Run();
  for (int i = 0; i < 10; ++i) {
    clock_.Advance(100);
    Find(*window, "pictureView").repaint();
    QCoreApplication::processEvents();
  }
  EXPECT_GT(ticks_in_boxes, 0);
  // deepest_boxes records the most boxes open at once. A value of 1 means no error box opened
  // inside another.
  EXPECT_EQ(dialogs_.deepest_boxes, 1) << "no box inside another";
  EXPECT_GE(dialogs_.messages.size(), 2u) << "a later frame's error shows once the box is closed";
  // The movie keeps playing through the errors.
  EXPECT_TRUE(window->player().Playing());
}

TEST_F(MainWindowTest, ControlsFollowTheirAnchorsAndThePictureStaysCloseToFourByThree) {
  auto window = Start();
  window->show();
  QWidget* client = window->centralWidget();
  // The starting client area is 476 by 472. The other geometries below follow from it.
  EXPECT_EQ(client->size(), QSize(476, 472));
  EXPECT_EQ(Find(*window, "pictureFrame").geometry(), QRect(1, 1, 471, 350));
  EXPECT_EQ(Find(*window, "pictureView").geometry(), QRect(2, 2, 467, 347));
  EXPECT_EQ(Find(*window, "progressBar").geometry(), QRect(4, 360, 465, 14));
  EXPECT_EQ(Find(*window, "controlPanel").geometry(), QRect(0, 384, 476, 66));
  EXPECT_EQ(Find(*window, "statusBar").geometry(), QRect(0, 453, 476, 19));
  EXPECT_EQ(Find(*window, "snapshotButton").geometry(), QRect(420, 12, 33, 33));
  EXPECT_EQ(Find(*window, "frameDelayBox").geometry(), QRect(328, 20, 81, 23));
  EXPECT_EQ(Find(*window, "startMarker").geometry(), QRect(5, 352, 6, 6));
  EXPECT_EQ(Find(*window, "endMarker").geometry(), QRect(5, 352, 6, 6));

  // Widening by 529 makes the picture panel 1000 by 350. The view stays 467 by 350, centred at x =
  // 266, and the bar and status bar stretch with the window.
  window->resize(window->width() + 529, window->height());  // panel 1000 x 350
  QCoreApplication::processEvents();
  EXPECT_EQ(Find(*window, "pictureFrame").geometry(), QRect(1, 1, 1000, 350));
  EXPECT_EQ(Find(*window, "pictureView").geometry(), QRect(266, 1, 467, 350));
  EXPECT_EQ(Find(*window, "progressBar").geometry(), QRect(4, 360, 994, 14));
  EXPECT_EQ(Find(*window, "statusBar").geometry(), QRect(0, 453, 1005, 19));
  EXPECT_EQ(Find(*window, "startMarker").geometry(), QRect(5, 352, 6, 6));

  // Back to the old width and 450 taller, the panel is 471 by 800. The view is centred vertically
  // at y = 227, and the bar and control panel move down by 450.
  window->resize(window->width() - 529, window->height() + 450);  // panel 471 x 800
  QCoreApplication::processEvents();
  EXPECT_EQ(Find(*window, "pictureView").geometry(), QRect(0, 227, 471, 347));
  EXPECT_EQ(Find(*window, "progressBar").geometry(), QRect(4, 810, 465, 14));
  EXPECT_EQ(Find(*window, "controlPanel").geometry(), QRect(0, 834, 476, 66));
  EXPECT_EQ(Find(*window, "startMarker").geometry(), QRect(5, 352, 6, 6))
      << "the markers do not follow the bar";

  // The window does not shrink below its minimum, which leaves a 474 by 472 client area.
  window->resize(100, 100);  // no smaller than the smallest size
  QCoreApplication::processEvents();
  EXPECT_EQ(client->size(), QSize(474, 472));
  EXPECT_EQ(Find(*window, "pictureView").geometry(), QRect(1, 3, 467, 346));
}

struct FitCase {
  int panel_width, panel_height;
  QRect expected;
};

// These are the same panel sizes and view rectangles as in the layout test above, plus 469- and
// 470-wide panels.
TEST(PictureFit, WorkedExamples) {
  const std::vector<FitCase> cases = {
      {471, 350, QRect(2, 2, 467, 347)},   {1000, 350, QRect(266, 1, 467, 350)},
      {471, 800, QRect(0, 227, 471, 347)}, {469, 350, QRect(1, 3, 467, 346)},
      {470, 350, QRect(1, 2, 467, 347)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitPictureArea(c.panel_width, c.panel_height), c.expected)
        << c.panel_width << "x" << c.panel_height;
  }
}

TEST_F(MainWindowTest, TheHintSwitchSilencesAndRestoresEveryHint) {
  auto window = Start();
  // The expected texts keep their literal "\n\r" line breaks.
  const std::vector<std::pair<const char*, QString>> hinted = {
      {"openButton", "Open dialogue to select a movie"},
      {"homeButton", "Reset movie to beginning"},
      {"backButton", "Jog back one frame.\n\rHold down to fast-reverse."},
      {"runButton", "Run movie"},
      {"pauseButton", "Pause movie"},
      {"forwardButton", "Jog forward one frame.\n\rHold down to fast-forward."},
      {"endButton", "Fast forward movie to the end"},
      {"snapshotButton", "Take a snapshot of a frame"},
      {"progressBar",
       "Left-click and drag to move slider.\n\rRight-click to set 'avi export' end-marker."},
      {"frameDelayBox", "Set delay between showing each frame"},
  };
  for (const auto& [name, hint] : hinted) EXPECT_EQ(Find(*window, name).toolTip(), hint);

  QAction& hints = Find<QAction>(*window, "showHintsAction");
  EXPECT_TRUE(hints.isChecked());
  // Turning hints off empties every tooltip. Turning them back on restores the same text.
  hints.trigger();
  EXPECT_FALSE(hints.isChecked());
  for (const auto& [name, hint] : hinted) EXPECT_TRUE(Find(*window, name).toolTip().isEmpty());

  hints.trigger();
  EXPECT_TRUE(hints.isChecked());
  for (const auto& [name, hint] : hinted) EXPECT_EQ(Find(*window, name).toolTip(), hint);

  int hinted_widgets = 0;
  for (QWidget* w : window->findChildren<QWidget*>()) hinted_widgets += !w->toolTip().isEmpty();
  // Exactly these ten widgets carry tooltips once hints are restored.
  EXPECT_EQ(hinted_widgets, 10) << "other controls have no hints";
}

QStringList Captions(const QMenu& menu) {
  QStringList captions;
  for (const QAction* action : menu.actions()) {
    // Separators are written as "-", so one list of strings describes a whole menu.
    captions << (action->isSeparator() ? "-" : action->text());
  }
  return captions;
}

TEST_F(MainWindowTest, MenusInOrder) {
  auto window = Start();
  QStringList titles;
  for (const QAction* menu : window->menuBar()->actions()) titles << menu->text();
  EXPECT_EQ(titles, (QStringList{"File", "Export", "Help"}));
  EXPECT_EQ(Captions(Find<QMenu>(*window, "fileMenu")),
            (QStringList{"Open...", "Open Camera…", "Record", "-", "Set File Associations...", "-",
                         "Show Tool-tip hints", "-", "Exit"}));
  EXPECT_EQ(Captions(Find<QMenu>(*window, "exportMenu")),
            (QStringList{"Export file as .AVI", "Export frames as JPEG files...",
                         "Export as MP4...", "Export as WebM...", "Export as animated WebP...", "-",
                         "Stop Export", "-", "Clear selection markers",
                         "Restore last selection markers", "Play sound when complete", "-",
                         "Show AVI file compression options", "Set AVI frames per second..."}));
  EXPECT_EQ(Captions(Find<QMenu>(*window, "helpMenu")), (QStringList{"Help...", "-", "About..."}));
  // The picture's pop-up menu shows the shortcut in the caption itself, after a tab.
  EXPECT_EQ(Captions(Find<QMenu>(*window, "pictureMenu")),
            (QStringList{"Open...\tCtrl+O", "-", "Help...", "-", "About..."}));
  EXPECT_EQ(Find<QAction>(*window, "openAction").shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_FALSE(Find<QAction>(*window, "beepAction").isChecked());
  EXPECT_TRUE(Find<QAction>(*window, "compressionOptionsAction").isChecked())
      << "the settings' default";
}

TEST_F(MainWindowTest, OnlyTheDelayBoxTakesTheFocus) {
  auto window = Start();
  QWidget& delay = Find(*window, "frameDelayBox");
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // The delay box, its own children and widgets hidden within the window are skipped. Every
    // other widget must refuse focus.
    if (w == &delay || delay.isAncestorOf(w) || !w->isVisibleTo(window.get())) continue;
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->metaObject()->className();
  }
  for (const char* name : kTransport) EXPECT_EQ(Find(*window, name).size(), QSize(33, 33));
}

TEST_F(MainWindowTest, AnErrorDuringStartUpIsShownAndTheWindowStillOpens) {
  // Four bytes with no JPEG marker make the first frame fail with JERR_INPUT_EMPTY during
  // start-up.
  const std::string path = WriteMovie("junk.mjpg", {ByteVector{'n', 'o', 'p', 'e'}});
  auto window = Start({Q(path)});
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, QString("JPEG error #%1.").arg(JERR_INPUT_EMPTY));
  window->show();
  EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, ExitClosesTheWindow) {
  auto window = Start();
  window->show();
  Find<QAction>(*window, "exitAction").trigger();
  EXPECT_FALSE(window->isVisible());
}

TEST(ErrorBox, FullStopAndTitleRules) {
  // A full stop is added unless the text is empty or already ends in '.', '!' or '-'. '?' and '/'
  // still get one.
  EXPECT_EQ(WithFullStop("JPEG error #53"), "JPEG error #53.");
  EXPECT_EQ(WithFullStop("Done."), "Done.");
  EXPECT_EQ(WithFullStop("Really?"), "Really?.");
  EXPECT_EQ(WithFullStop("Stop!"), "Stop!");
  EXPECT_EQ(WithFullStop("a-"), "a-");
  EXPECT_EQ(WithFullStop("x/"), "x/.");
  EXPECT_EQ(WithFullStop(""), "");
  EXPECT_EQ(TitleFromProgramFile("/usr/bin/velmorascope"), "Velmorascope");
  // As these cases show, the title is the base name up to its first dot, capitalised, with the
  // rest in lower case.
  EXPECT_EQ(TitleFromProgramFile("/opt/VELMORA.SCOPE.bin"), "Velmora");
}

// The controls reach the player the way a person's clicks do.
class WiringTest : public MainWindowTest {
 protected:
  // All 40 frames are padded to kFrameLength bytes, so every frame boundary falls on a multiple of
  // 2000.
  void SetUp() override {
    std::vector<ByteVector> frames;
    for (int i = 0; i < 40; ++i) {
      frames.push_back(testing::PaddedToSize(testing::ColourFrame(32, 24, i), kFrameLength));
    }
    window_ = Start({Q(WriteMovie("movie.mjpg", frames))});
    window_->show();
  }
  // CurrentPos points just past the shown frame, so position 2000 is frame 0 and position 4000 is
  // frame 1.
  std::int64_t Frame() const { return window_->player().CurrentPos() / kFrameLength - 1; }
  QWidget& Control(const char* name) { return Find(*window_, name); }

  static constexpr std::int64_t kFrameLength = 2000;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(WiringTest, TheTransportButtonsDriveThePlayer) {
  auto& run = Find<SpeedButton>(*window_, "runButton");
  auto& pause = Find<SpeedButton>(*window_, "pauseButton");
  QTest::mouseClick(&run, Qt::LeftButton);
  EXPECT_TRUE(run.isChecked());
  EXPECT_FALSE(pause.isChecked());
  // With the movie running, one 100 ms step of the clock moves playback to frame 1.
  clock_.Advance(100);
  EXPECT_EQ(Frame(), 1);
  QTest::mouseClick(&run, Qt::LeftButton);  // already down: it stays down
  EXPECT_TRUE(run.isChecked());
  QTest::mouseClick(&pause, Qt::LeftButton);
  EXPECT_TRUE(pause.isChecked());
  EXPECT_FALSE(window_->player().Playing());

  QTest::mouseClick(&Control("forwardButton"), Qt::LeftButton);
  EXPECT_EQ(Frame(), 2);
  QTest::mouseClick(&Control("endButton"), Qt::LeftButton);
  // End moves the position to the movie's full size, past the last frame.
  EXPECT_EQ(window_->player().CurrentPos(), window_->player().MovieSize());
  QTest::mouseClick(&Control("homeButton"), Qt::LeftButton);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(Find<MovieBar>(*window_, "progressBar").value(), window_->player().BarPosition());
  EXPECT_TRUE(dialogs_.messages.empty());
}

// Counts from the steps below: 1200 ms held gives two repeats, 600 ms gives one, 1000 ms with the
// right button gives two, and Shift gives a repeat after 100 ms.
TEST_F(WiringTest, JogButtonsRepeatWhileHeldAndStepOnTheClick) {
  QWidget& forward = Control("forwardButton");
  QTest::mousePress(&forward, Qt::LeftButton);
  clock_.Advance(1200);
  EXPECT_EQ(Frame(), 2);
  QTest::mouseRelease(&forward, Qt::LeftButton);
  EXPECT_EQ(Frame(), 3) << "two repeats and the click";

  QTest::mousePress(&forward, Qt::LeftButton);
  clock_.Advance(600);
  QTest::mouseRelease(&forward, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
  EXPECT_EQ(Frame(), 4) << "released away from the button: no click step";

  QTest::mousePress(&forward, Qt::RightButton);
  clock_.Advance(1000);
  QTest::mouseRelease(&forward, Qt::RightButton);
  EXPECT_EQ(Frame(), 6) << "the right button repeats, without a click";

  QTest::mousePress(&forward, Qt::LeftButton, Qt::ShiftModifier);
  clock_.Advance(100);
  QTest::mouseRelease(&forward, Qt::LeftButton);
  EXPECT_EQ(Frame(), 8) << "Shift at the press: a repeat after 100 ms, then the click";

  QWidget& back = Control("backButton");
  const std::int64_t before = window_->player().CurrentPos();
  QTest::mouseClick(&back, Qt::LeftButton);
  // Back only needs to move the position earlier, whatever the exact amount.
  EXPECT_LT(window_->player().CurrentPos(), before);
}

TEST_F(WiringTest, TheDelayIsTakenAsTypedAndClampedOnLeaving) {
  QLineEdit* edit = Control("frameDelayBox").findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  QLabel& rate = Find<QLabel>(*window_, "rateLabel");
  edit->setText("80");
  // Each edit of the text reaches the player at once, without waiting for the box to lose focus.
  EXPECT_EQ(window_->player().Delay(), 80);
  EXPECT_EQ(rate.text(), "(13.0 fps)");

  edit->setText("");
  // Empty text sets a delay of 33.
  EXPECT_EQ(window_->player().Delay(), 33) << "text that is no number counts as 33";
  EXPECT_EQ(rate.text(), "(30.0 fps)");

  // Leaving the box brings a typed number to the nearer end of the range.
  for (const auto& [typed, kept] : std::vector<std::pair<QString, int>>{
           {"20", 33}, {"1000000", 999999}, {"5", 33}, {"-7", 33}, {"250", 250}}) {
    edit->setText(typed);
    EXPECT_EQ(window_->player().Delay(), typed.toInt()) << "taken as typed";
    // The focus-out event goes to the spin box itself, not to its inner line edit.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&Control("frameDelayBox"), &leave);
    EXPECT_EQ(edit->text(), QString::number(kept)) << typed.toStdString();
    EXPECT_EQ(window_->player().Delay(), kept);
  }
}

TEST_F(WiringTest, PressesAndDragsOnTheBarSeekAndMoveTheStartMarker) {
  auto& bar = Find<MovieBar>(*window_, "progressBar");
  QWidget& start = Control("startMarker");
  window_->player().Run();
  Send(bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(0, 7));
  // A left press at x = 0 seeks and pauses playback. The start marker moves to the press position
  // plus 3.
  EXPECT_EQ(Frame(), 1) << "offset 0 skips the first frame and shows the second";
  EXPECT_EQ(start.x(), 3);
  EXPECT_FALSE(start.isVisible()) << "the marker keeps its visibility";
  EXPECT_TRUE(Find<SpeedButton>(*window_, "pauseButton").isChecked());
  Send(bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(0, 7));

  // The middle button seeks too, here to the far end of the bar, and moves the start marker to
  // bar.width() + 3.
  Send(bar, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, QPoint(bar.width(), 7));
  EXPECT_EQ(bar.value(), 100) << "the middle button seeks too";
  Send(bar, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, QPoint(bar.width(), 7));

  // Shift, Ctrl or the right button set the end marker and do not seek.
  window_->player().Home();
  const std::int64_t home = window_->player().CurrentPos();
  // Each of these three presses sets the end marker. None of them seeks or moves the start marker.
  for (auto [button, keys] : std::vector<std::pair<Qt::MouseButton, Qt::KeyboardModifiers>>{
           {Qt::LeftButton, Qt::ShiftModifier},
           {Qt::LeftButton, Qt::ControlModifier},
           {Qt::RightButton, Qt::NoModifier}}) {
    Send(bar, QEvent::MouseButtonPress, button, button, QPoint(200, 7), keys);
    Send(bar, QEvent::MouseButtonRelease, button, Qt::NoButton, QPoint(200, 7), keys);
  }
  EXPECT_EQ(window_->player().CurrentPos(), home);
  // The start marker is still where the middle-button press put it.
  EXPECT_EQ(start.x(), bar.width() + 3);

  // A drag follows the pointer beyond the bar, and only with the left button.
  Send(bar, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(-50, 7));
  EXPECT_EQ(start.x(), -47);
  EXPECT_EQ(Frame(), 1);
  // A drag with only the right button held moves nothing.
  Send(bar, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, QPoint(10, 7));
  EXPECT_EQ(start.x(), -47);
}

TEST_F(WiringTest, WithoutAMovieFileTheBarDoesNothing) {
  // The movie file is deleted after it was opened, so the bar finds no file to seek in.
  std::filesystem::remove(dir_.File("movie.mjpg"));
  auto& bar = Find<MovieBar>(*window_, "progressBar");
  Send(bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(100, 7));
  Send(bar, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(120, 7));
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(bar.value(), 0);
  // The start marker stays at its starting x of 5.
  EXPECT_EQ(Control("startMarker").x(), 5);
}

}  // namespace
}  // namespace velmora
