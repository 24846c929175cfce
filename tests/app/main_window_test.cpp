#include "app/main_window.h"

// clang-format off
#include <cstdio>
#include <jerror.h>
// clang-format on

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "app/error_box.h"
#include "app/picture_fit.h"
#include "app/widgets/hints.h"
#include "app/widgets/image_view.h"
#include "app/widgets/progress_bar.h"
#include "app/widgets/shape.h"
#include "app/widgets/speed_button.h"
#include "app/widgets/spin_edit.h"
#include "app/widgets/status_bar.h"
#include "form_fixture.h"

namespace velmora {
namespace {

using testing::ByteVector;

using testing::Q;

class MainWindowTest : public testing::FormTest {
 protected:
  static QImage PictureArea(TForm1& form) {
    Screen(form);
    return form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

void ExpectTransportEnabled(TForm1& form, bool enabled) {
  for (QWidget* control : form.TransportControls()) {
    if (control == form.ProgressBar1) continue;
    EXPECT_EQ(control->isEnabled(), enabled) << control->toolTip().toStdString();
  }
}

TEST_F(MainWindowTest, StartsWithoutAMovie) {
  auto form = Start();
  EXPECT_EQ(Form1, form.get());
  ExpectTransportEnabled(*form, false);
  EXPECT_TRUE(form->btnOpen->isEnabled());
  EXPECT_TRUE(form->ProgressBar1->isEnabled());
  EXPECT_TRUE(form->btnStop->isChecked());
  EXPECT_FALSE(form->btnRun->isChecked());
  EXPECT_TRUE(form->StatusBar1->PanelText(0).isEmpty());
  EXPECT_EQ(form->Image1->Picture(), nullptr);
  EXPECT_EQ(form->Label10->text(), "(10.0 fps)");
  EXPECT_EQ(form->tmrFrames->Interval(), 100);
  EXPECT_FALSE(form->tmrFrames->Enabled());

  const QImage screen = Screen(*form);
  const QPoint centre = form->Panel1->geometry().center() + form->centralWidget()->pos();
  EXPECT_EQ(QColor(screen.pixel(centre)), QColor(Qt::black));
  EXPECT_TRUE(dialogs_.messages.empty());

  std::filesystem::create_directories(VELMORA_TEST_OUTPUT_DIR "/screenshots");
  form->grab().save(VELMORA_TEST_OUTPUT_DIR "/screenshots/main_window_empty.png");
}

TEST_F(MainWindowTest, StartsWithTheMovieOnTheCommandLine) {
  const ByteVector first = testing::ColourFrame(64, 48, 0);
  const std::string path = WriteMovie(
      "cam.mjpg", {first, testing::ColourFrame(64, 48, 1), testing::ColourFrame(64, 48, 2)});
  auto form = Start({Q(path)});

  ASSERT_NE(form->Image1->Picture(), nullptr);
  ExpectTransportEnabled(*form, true);
  EXPECT_EQ(form->ProgressBar1->value(), 0);
  EXPECT_EQ(form->StatusBar1->PanelText(0), Q(path));
  EXPECT_EQ(form->Movie.CurrentPos, static_cast<std::int64_t>(first.size()));
  EXPECT_TRUE(dialogs_.messages.empty());

  // The picture on screen is the first frame, without its D9, exactly as
  // libjpeg decodes it.
  const auto bytes = form->Image1->Picture()->bytes();
  EXPECT_EQ(ByteVector(bytes.begin(), bytes.end()), ByteVector(first.begin(), first.end() - 1));
  const QImage shown = PictureArea(*form);
  const DecodedBitmap* bitmap = form->Image1->Picture()->Bitmap();
  ASSERT_NE(bitmap, nullptr);
  const testing::ReferenceImage reference = testing::ReferenceDecode(first);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::uint8_t* rgb = reference.pixels.data() + (y * 64 + x) * 3;
      const std::uint8_t* bgr = bitmap->Row(y) + x * 3;
      ASSERT_EQ(QColor(bgr[2], bgr[1], bgr[0]), QColor(rgb[0], rgb[1], rgb[2]));
    }
  }
  // Stretched over the whole area: the top-left corner of the picture area
  // holds the frame's top-left colour, and nothing is black.
  const std::uint8_t* top_left = reference.pixels.data();
  EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(top_left[0], top_left[1], top_left[2]));
  EXPECT_NE(QColor(shown.pixel(shown.width() - 1, shown.height() - 1)), QColor(Qt::black));

  std::filesystem::create_directories(VELMORA_TEST_OUTPUT_DIR "/screenshots");
  form->grab().save(VELMORA_TEST_OUTPUT_DIR "/screenshots/main_window_movie.png");
}

TEST_F(MainWindowTest, OpensThroughTheButtonAndCtrlOOnce) {
  const std::string path = WriteColourMovie("a.mjpg");
  auto form = Start();
  dialogs_.open_answers.push_back(Q(path));
  QTest::mouseClick(form->btnOpen, Qt::LeftButton);
  ASSERT_EQ(dialogs_.open_requests.size(), 1u);
  EXPECT_EQ(dialogs_.open_requests[0].filter, "Movie JPEG Files (*.mjpg, *.mjpeg)|*.mjpg; *.mjpeg");
  EXPECT_NE(form->Image1->Picture(), nullptr);
  EXPECT_EQ(form->StatusBar1->PanelText(0), Q(path));

  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  dialogs_.open_answers.push_back(std::nullopt);
  QTest::keyClick(form->spFrames, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(dialogs_.open_requests.size(), 2u);
  EXPECT_TRUE(dialogs_.open_answers.empty());
}

TEST_F(MainWindowTest, CancellingChangesNothing) {
  const std::string path = WriteColourMovie("a.mjpg");
  auto form = Start({Q(path)});
  const JpegPicture* before = form->Image1->Picture();
  const std::int64_t pos = form->Movie.CurrentPos;
  dialogs_.open_answers.push_back(std::nullopt);
  form->btnOpenClick();
  EXPECT_EQ(form->Image1->Picture(), before);
  EXPECT_EQ(form->Movie.CurrentPos, pos);
  EXPECT_NE(form->Movie.MovieStream, nullptr);
  EXPECT_EQ(form->StatusBar1->PanelText(0), Q(path));
  EXPECT_TRUE(dialogs_.messages.empty());
}

// A path that exists but cannot be opened, even by root: a socket.
std::string MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
  return path;
}

TEST_F(MainWindowTest, FilesThatCannotBeOpenedReportTheFullPathAndTheReason) {
  const std::string movie = WriteColourMovie("a.mjpg");
  auto form = Start({Q(movie)});
  const std::uint8_t* shown = form->Image1->Picture()->bytes().data();

  // A relative name that does not exist: the message names the full path.
  dialogs_.open_answers.push_back("no-such-movie.mjpg");
  form->btnOpenClick();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, "Cannot open file \"" +
                                           QDir::current().absoluteFilePath("no-such-movie.mjpg") +
                                           "\". No such file or directory.");
  EXPECT_EQ(dialogs_.messages[0].caption, ApplicationTitle());
  EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::kError);
  ExpectTransportEnabled(*form, false);
  EXPECT_EQ(form->Movie.MovieStream, nullptr);
  EXPECT_EQ(form->StatusBar1->PanelText(0), "no-such-movie.mjpg");
  EXPECT_EQ(form->Image1->Picture()->bytes().data(), shown);

  const std::string socket = MakeSocket(dir_.File("camera.sock"));
  dialogs_.open_answers.push_back(Q(socket));
  form->btnOpenClick();
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[1].text,
            "Cannot open file \"" + Q(socket) + "\". No such device or address.");
  ExpectTransportEnabled(*form, true);
  EXPECT_EQ(form->Movie.MovieStream, nullptr);
}

struct FirstFrameCase {
  const char* name;
  std::function<ByteVector()> movie;
  int error_code;  // 0: opens
  std::int64_t current_pos;
};

TEST_F(MainWindowTest, FirstFramesThatCannotBeShownKeepTheMovieOpen) {
  const ByteVector small = testing::ColourFrame(32, 32, 0);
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
    auto form = Start({Q(previous)});
    const std::uint8_t* before = form->Image1->Picture()->bytes().data();
    dialogs_.messages.clear();
    const ByteVector bytes = c.movie();
    const std::string path = dir_.File("case.mjpg");
    testing::WriteFile(path, testing::Join({bytes, small}));
    dialogs_.open_answers.push_back(Q(path));
    form->btnOpenClick();

    EXPECT_EQ(form->Movie.CurrentPos, c.current_pos);
    EXPECT_NE(form->Movie.MovieStream, nullptr);
    ExpectTransportEnabled(*form, true);
    if (c.error_code == 0) {
      EXPECT_TRUE(dialogs_.messages.empty());
      EXPECT_EQ(form->Image1->Picture()->bytes().size(), 149999u);
    } else {
      ASSERT_EQ(dialogs_.messages.size(), 1u);
      EXPECT_EQ(dialogs_.messages[0].text, QString("JPEG error #%1.").arg(c.error_code));
      EXPECT_EQ(form->Image1->Picture()->bytes().data(), before);
    }
  }
}

TEST_F(MainWindowTest, AGreyMovieShowsGrey) {
  const std::string path =
      WriteMovie("grey.mjpg", {testing::GreyFrame(64, 48, 0), testing::GreyFrame(64, 48, 1)});
  auto form = Start({Q(path)});
  const QImage shown = PictureArea(*form);
  bool some_light = false;
  for (int y = 0; y < shown.height(); y += 7) {
    for (int x = 0; x < shown.width(); x += 7) {
      const QRgb c = shown.pixel(x, y);
      ASSERT_EQ(qRed(c), qGreen(c));
      ASSERT_EQ(qRed(c), qBlue(c));
      some_light = some_light || qRed(c) > 100;
    }
  }
  EXPECT_TRUE(some_light);
}

TEST_F(MainWindowTest, ADecodeErrorAtFirstPaintIsShownOnce) {
  ByteVector frame = testing::ColourFrame(64, 48, 0, {.progressive = true});
  std::size_t last_sos = 0;
  for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
    if (frame[i] == 0xFF && frame[i + 1] == 0xDA) last_sos = i;
  }
  frame[last_sos + 5 + 2 * frame[last_sos + 4] + 1] = 0x7F;
  const std::string path = WriteMovie("broken.mjpg", {frame});
  auto form = Start({Q(path)});
  EXPECT_TRUE(dialogs_.messages.empty()) << "the header loads";

  Screen(*form);
  QCoreApplication::processEvents();
  form->Image1->repaint();
  QCoreApplication::processEvents();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(dialogs_.messages[0].text.startsWith("JPEG error #"));
}

TEST_F(MainWindowTest, ControlsFollowTheirAnchorsAndThePictureStaysCloseToFourByThree) {
  auto form = Start();
  form->show();
  QWidget* client = form->centralWidget();
  EXPECT_EQ(client->size(), QSize(476, 472));
  EXPECT_EQ(form->Panel1->geometry(), QRect(1, 1, 471, 350));
  EXPECT_EQ(form->Image1->geometry(), QRect(2, 2, 467, 347));
  EXPECT_EQ(form->ProgressBar1->geometry(), QRect(4, 360, 465, 14));
  EXPECT_EQ(form->Panel2->geometry(), QRect(0, 384, 476, 66));
  EXPECT_EQ(form->StatusBar1->geometry(), QRect(0, 453, 476, 19));
  EXPECT_EQ(form->btnSnap->geometry(), QRect(420, 12, 33, 33));
  EXPECT_EQ(form->spFrames->geometry(), QRect(328, 20, 81, 23));

  form->resize(form->width() + 529, form->height());  // panel 1000 x 350
  QCoreApplication::processEvents();
  EXPECT_EQ(form->Panel1->geometry(), QRect(1, 1, 1000, 350));
  EXPECT_EQ(form->Image1->geometry(), QRect(266, 1, 467, 350));
  EXPECT_EQ(form->ProgressBar1->geometry(), QRect(4, 360, 994, 14));
  EXPECT_EQ(form->StatusBar1->geometry(), QRect(0, 453, 1005, 19));
  EXPECT_EQ(form->ShapeStart->geometry(), QRect(5, 352, 6, 6));

  form->resize(form->width() - 529, form->height() + 450);  // panel 471 x 800
  QCoreApplication::processEvents();
  EXPECT_EQ(form->Image1->geometry(), QRect(0, 227, 471, 347));
  EXPECT_EQ(form->ProgressBar1->geometry(), QRect(4, 810, 465, 14));
  EXPECT_EQ(form->Panel2->geometry(), QRect(0, 834, 476, 66));

  form->resize(100, 100);  // no smaller than the smallest size
  QCoreApplication::processEvents();
  EXPECT_EQ(client->size(), QSize(474, 472));
  EXPECT_EQ(form->Image1->geometry(), QRect(1, 3, 467, 346));
}

struct FitCase {
  int panel_width, panel_height;
  QRect expected;
};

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
  auto form = Start();
  const std::vector<std::pair<QWidget*, QString>> hinted = {
      {form->btnOpen, "Open dialogue to select a movie"},
      {form->btnHome, "Reset movie to beginning"},
      {form->btnJogBack, "Jog back one frame.\n\rHold down to fast-reverse."},
      {form->btnRun, "Run movie"},
      {form->btnStop, "Pause movie"},
      {form->btnJogForward, "Jog forward one frame.\n\rHold down to fast-forward."},
      {form->btnEnd, "Fast forward movie to the end"},
      {form->btnSnap, "Take a snapshot of a frame"},
      {form->ProgressBar1,
       "Left-click and drag to move slider.\n\rRight-click to set 'avi export' end-marker."},
      {form->spFrames, "Set delay between showing each frame"},
  };
  for (const auto& [widget, hint] : hinted) EXPECT_EQ(widget->toolTip(), hint);

  form->mnuShowHint->trigger();
  EXPECT_FALSE(form->mnuShowHint->isChecked());
  for (const auto& [widget, hint] : hinted) EXPECT_TRUE(widget->toolTip().isEmpty());

  form->mnuShowHint->trigger();
  EXPECT_TRUE(form->mnuShowHint->isChecked());
  for (const auto& [widget, hint] : hinted) EXPECT_EQ(widget->toolTip(), hint);

  int hinted_widgets = 0;
  for (QWidget* w : form->findChildren<QWidget*>()) hinted_widgets += !w->toolTip().isEmpty();
  EXPECT_EQ(hinted_widgets, 10) << "other controls have no hints";
}

QStringList Captions(const QMenu* menu) {
  QStringList captions;
  for (const QAction* action : menu->actions()) {
    captions << (action->isSeparator() ? "-" : action->text());
  }
  return captions;
}

TEST_F(MainWindowTest, MenusInOrder) {
  auto form = Start();
  EXPECT_EQ(Captions(form->File1), (QStringList{"Open...", "-", "Set File Associations...", "-",
                                                "Show Tool-tip hints", "-", "Exit"}));
  EXPECT_EQ(Captions(form->mnuTools),
            (QStringList{"Export file as .AVI", "-", "Stop Export", "-", "Clear selection markers",
                         "Restore last selection markers", "Play sound when complete", "-",
                         "Show AVI file compression options", "Set AVI frames per second..."}));
  EXPECT_EQ(Captions(form->Help1), (QStringList{"Help...", "-", "About..."}));
  EXPECT_EQ(Captions(form->PopupMenu1),
            (QStringList{"Open...\tCtrl+O", "-", "Help...", "-", "About..."}));
  EXPECT_EQ(form->File1->title(), "File");
  EXPECT_EQ(form->mnuTools->title(), "Export");
  EXPECT_EQ(form->Help1->title(), "Help");
  EXPECT_EQ(form->Open1->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_TRUE(form->mnuShowHint->isChecked());
  EXPECT_FALSE(form->mnuBeep->isChecked());
  EXPECT_TRUE(form->mnuVidOpts->isChecked()) << "the settings' default";
}

TEST_F(MainWindowTest, OnlyTheDelayBoxTakesTheFocus) {
  auto form = Start();
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (w == form->spFrames || form->spFrames->isAncestorOf(w) || !w->isVisibleTo(form.get())) {
      continue;
    }
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->metaObject()->className();
  }
  for (SpeedButton* b : {form->btnOpen, form->btnHome, form->btnJogBack, form->btnRun,
                         form->btnStop, form->btnJogForward, form->btnEnd, form->btnSnap}) {
    EXPECT_EQ(b->size(), QSize(33, 33));
  }
}

TEST_F(MainWindowTest, AnErrorDuringCreationIsShownAndTheWindowStillOpens) {
  const std::string path = WriteMovie("junk.mjpg", {ByteVector{'n', 'o', 'p', 'e'}});
  auto form = Start({Q(path)});
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, QString("JPEG error #%1.").arg(JERR_INPUT_EMPTY));
  form->show();
  EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, ExitClosesTheWindow) {
  auto form = Start();
  form->show();
  form->Exit1->trigger();
  EXPECT_FALSE(form->isVisible());
}

TEST(ErrorBox, FullStopAndTitleRules) {
  EXPECT_EQ(WithFullStop("JPEG error #53"), "JPEG error #53.");
  EXPECT_EQ(WithFullStop("Done."), "Done.");
  EXPECT_EQ(WithFullStop("Really?"), "Really?.");
  EXPECT_EQ(WithFullStop("Stop!"), "Stop!");
  EXPECT_EQ(WithFullStop("a-"), "a-");
  EXPECT_EQ(WithFullStop("x/"), "x/.");
  EXPECT_EQ(WithFullStop(""), "");
  EXPECT_EQ(TitleFromProgramFile("/usr/bin/velmorascope"), "Velmorascope");
  EXPECT_EQ(TitleFromProgramFile("/opt/VELMORA.SCOPE.bin"), "Velmora");
}

}  // namespace
}  // namespace velmora
