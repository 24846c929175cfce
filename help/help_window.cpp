#include "help/help_window.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/error_box.h"
#include "app/main_window.h"
#include "platform/web_address.h"

namespace velmora {
namespace {

// A label that acts as a link.
class LinkLabel : public QLabel {
 public:
  LinkLabel(const QString& text, QWidget* parent, std::function<void()> on_click)
      : QLabel(text, parent), on_click_(std::move(on_click)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) on_click_();
  }

 private:
  std::function<void()> on_click_;
};

QFont PixelFont(const QString& family, int pixels) {
  QFont font(family);
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

QStringList HelpLines() {
  return {
      "       Velmorascope",
      "       ============",
      "",
      "  Buttons:",
      "  -------",
      "",
      "     OPEN:  Open File dialogue to select movie to play.",
      "",
      "  << HOME:  Rewind movie to beginning.",
      "",
      "  <  BACK:  Press PAUSE first then click to move back one frame.",
      "            Press & Hold to move back at half-second intervals.",
      "            Hold Shift + BACK to reverse at 100ms intervals.",
      "",
      "     RUN:   Run movie. Frame delay is set in 'FRAMES msec' box.",
      "",
      "  || PAUSE: Pause movie.",
      "",
      "  > FWD:    Press PAUSE first then click to move forward one frame.",
      "            Press & Hold to move forward at half-second intervals.",
      "            Hold Shift + FWD to run forward at 100ms intervals.",
      "",
      "  >> END:   Fast-Forward to the end of the movie.",
      "",
      "    SNAP:   Take a JPG image. Movie automatically pauses while",
      "            a filename to save the image is selected.",
      "",
      "  Progress Bar:",
      "  ------------",
      "",
      "  Left-click on the progress bar to jump movie to that position.",
      "  Hold left mouse button down to drag slider to any position.",
      "",
      "  Export As AVI:",
      "  -------------",
      "",
      "  1. Select a Start position for the export by left-clicking on the",
      "     Progress Bar as normal.",
      "",
      "  2. Select the End position for the export by right-clicking on the",
      "     Progress Bar.",
      "",
      "  3. From the Export menu, select 'Export file as AVI.'",
      "",
      "  4. A dialogue box to select a filename will be shown.",
      "",
      "  5. NOTE: When 'Export' | 'Show AVI file compression options' is checked,",
      "     a dialogue box will be shown for selection of compression codecs",
      "     available on the system.",
      "     NOTE:  Not all codecs will work successfully with MJPEG files:",
      "     'Uncompressed' and 'Microsoft Video 1' are recommended.",
      "",
      "  6. The number of frames/second can be set with the 'Set AVI frames per",
      "     second' menu item. A value of 1fps is the lowest that can be set but,",
      "     generally, setting it to the same value as the MJPEG frames were",
      "     recorded at will result in apparent \"normal speed.\"  ",
  };
}

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Velmorascope Help");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(PixelFont("Arial", 11));
  setFixedSize(563, 562);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setGeometry(4, 4, 557, 482);
  Memo1->setFont(PixelFont("Courier New", 12));
  Memo1->setReadOnly(true);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setPlainText(HelpLines().join('\n'));

  Button1 = new QPushButton("Close", this);
  Button1->setGeometry(249, 507, 75, 25);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  setTabOrder(Memo1, Button1);

  Label1 = new LinkLabel("YouTube: Tutorial video", this, [this] { Label1Click(); });
  QFont link = PixelFont("Arial", 11);
  link.setUnderline(true);
  Label1->setFont(link);
  Label1->move(24, 520);
  Label1->adjustSize();  // sized to its text, as the font here measures it
  QPalette palette = Label1->palette();
  palette.setColor(QPalette::WindowText, Qt::blue);
  Label1->setPalette(palette);
  Label1->setCursor(Qt::PointingHandCursor);
}

void TForm2::Button1Click() {
  close();
}

void TForm2::Label1Click() {
  IgnoreErrors([&] { OpenWebAddress(Form1 != nullptr ? Form1->TutorialUrl : QString()); });
}

}  // namespace velmora
