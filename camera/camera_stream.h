#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

#include "camera/camera_link.h"
#include "camera/frame_finder.h"

class QNetworkReply;

namespace velmora {

// One camera's stream over HTTP or HTTPS, with a network manager of its own:
// each frame as it arrives, exactly as the camera encoded it, found by the
// frame finder. The read buffer is bounded and always drained.
class CameraStream : public QObject {
  Q_OBJECT

 public:
  CameraStream(QUrl address, CameraLogin login, QObject* parent = nullptr);
  ~CameraStream() override;

  // Connects, or connects again: a frame cut by the last connection's end
  // is never given.
  void Open();
  void Close();

 signals:
  void frameArrived(const QByteArray& frame);
  // A frame larger than the largest kept, or one that never ended, was
  // given up; the ones after it still come.
  void frameSkipped();
  // For kUntrusted the reason is the certificate's SHA-256 fingerprint.
  void ended(velmora::CameraEnd end, const QString& reason);

 private:
  void Read();
  void Finished();

  QUrl address_;
  CameraLogin login_;
  QNetworkAccessManager manager_;
  QNetworkReply* reply_ = nullptr;  // the manager's, while a stream is open
  std::unique_ptr<FrameFinder> finder_;
  QByteArray first_bytes_;  // until they tell frames from a page
  bool decided_ = false;
  bool login_given_ = false;
  bool login_refused_ = false;
  QString untrusted_;  // the fingerprint of a certificate refused
};

}  // namespace velmora
