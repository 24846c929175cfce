#include "app/first_paint_probe.h"

#include <unistd.h>

#include <QEvent>
#include <QTimer>

namespace velmora {
namespace {

class FirstPaintProbe : public QObject {
 public:
  FirstPaintProbe(int fd, QObject* parent) : QObject(parent), fd_(fd) {}

 protected:
  // The paint is on screen once the event loop runs again: the window's
  // contents are flushed right after its paint events.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        const char done = '1';
        [[maybe_unused]] const ssize_t written = ::write(fd_, &done, 1);
        ::close(fd_);
        deleteLater();
      });
    }
    return false;
  }

 private:
  int fd_;
};

}  // namespace

void ReportFirstPaint(QWidget& window) {
  bool is_number = false;
  const int fd = qEnvironmentVariableIntValue("VELMORA_FIRST_PAINT_FD", &is_number);
  if (!is_number || fd < 0) return;
  QWidget* view = window.findChild<QWidget*>("pictureView");
  if (view == nullptr) return;
  view->installEventFilter(new FirstPaintProbe(fd, &window));
}

}  // namespace velmora
