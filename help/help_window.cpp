/*
 * Builds the help dialog: a read-only text pane filled from a bundled resource, a Close button,
 * and an underlined blue label that opens the tutorial address on a left click. HelpText reads the
 * resource and drops one trailing line end. The constructor places every widget at fixed pixel
 * positions inside a window that cannot be resized. The link's lambda captures `this`, so each
 * click reads the dialog's stored address at that moment.
 */
#include "help/help_window.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/web_address.h"
#include "ui/small_windows.h"

namespace velmora {
namespace {

// A label that acts as a link.
class LinkLabel : public QLabel {
 public:
  // The callback is stored and run on every left press; other buttons are ignored.
  LinkLabel(const QString& text, QWidget* parent, std::function<void()> on_click)
      : QLabel(text, parent), on_click_(std::move(on_click)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Fires on the press itself, not on release.
    if (event->button() == Qt::LeftButton) on_click_();
  }

 private:
  std::function<void()> on_click_;
};

}  // namespace

QString HelpText() {
  QFile file(":/velmorascope/help_text.txt");
  file.open(QIODevice::ReadOnly);
  QString text = QString::fromUtf8(file.readAll());
  // Only one character goes, so text ending in "\n\n" keeps one line end.
  if (text.endsWith('\n')) text.chop(1);  // the file's own line end, not the text's
  return text;
}

HelpWindow::HelpWindow(QString tutorial_address, QWidget* parent)
    : QDialog(parent), tutorial_address_(std::move(tutorial_address)) {
  setObjectName("helpWindow");
  setWindowTitle("Velmorascope Help");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(PixelFont("Arial", 11));
  // The child geometries below assume exactly this size.
  setFixedSize(563, 562);

  auto* text = new QPlainTextEdit(this);
  text->setObjectName("helpText");
  text->setGeometry(4, 4, 557, 482);
  text->setFont(PixelFont("Courier New", 12));
  text->setReadOnly(true);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text->setPlainText(HelpText());

  auto* close_button = new QPushButton("Close", this);
  close_button->setObjectName("closeButton");
  close_button->setGeometry(249, 507, 75, 25);
  connect(close_button, &QPushButton::clicked, this, &QDialog::close);
  // The link label takes no keyboard focus by default, so Tab cycles only between these two.
  setTabOrder(text, close_button);

  // Opening the address gives no feedback, whatever becomes of it.
  auto* link =
      new LinkLabel("YouTube: Tutorial video", this, [this] { OpenWebAddress(tutorial_address_); });
  link->setObjectName("tutorialLink");
  QFont link_font = PixelFont("Arial", 11);
  link_font.setUnderline(true);
  link->setFont(link_font);
  link->move(24, 520);
  link->adjustSize();  // sized to its text, as the font here measures it
  QPalette palette = link->palette();
  palette.setColor(QPalette::WindowText, Qt::blue);
  link->setPalette(palette);
  link->setCursor(Qt::PointingHandCursor);
}

}  // namespace velmora
