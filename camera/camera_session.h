#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <optional>

#include "camera/camera_link.h"
#include "camera/camera_stream.h"

namespace velmora {

// A camera kept open: its stream connected again, after a back-off, each
// time it ends or stalls, until the camera turns the connection down for a
// reason that will not change (a login, a missing page, a page for frames,
// an untrusted certificate) or it cannot be reached at the first try. The
// events may not destroy the session from within them.
class CameraSession : public QObject, public CameraLink {
  Q_OBJECT

 public:
  CameraSession(QUrl address, CameraLogin login, CameraEvents events, QObject* parent = nullptr);
  ~CameraSession() override;

 private:
  void Connect();
  void Arrived(const QByteArray& frame);
  void Ended(CameraEnd end, const QString& reason);
  void Stalled();

  CameraStream stream_;
  CameraEvents events_;
  QTimer retry_;
  QTimer stall_;
  QElapsedTimer since_frame_;
  std::optional<int> interval_ms_;  // the camera's usual gap between frames
  int failures_ = 0;                // ends in a row without a frame between
  bool ever_framed_ = false;
};

}  // namespace velmora
