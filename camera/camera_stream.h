#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

#include "camera/frame_finder.h"

class QNetworkReply;

namespace velmora {

// Why a camera's stream ended.
enum class CameraEnd {
  kClosed,       // the camera closed it, or the connection broke
  kUnreachable,  // no connection, or an answer that was no stream (an HTTP error)
  kLogin,        // the login was refused
  kNotACamera,   // an answer of a page, not frames
  kUntrusted,    // an HTTPS camera whose certificate the system does not trust
};

// One camera's stream over HTTP or HTTPS, with a network manager of its own:
// each frame as it arrives, exactly as the camera encoded it, found by the
// frame finder. The read buffer is bounded and always drained.
class CameraStream : public QObject {
  Q_OBJECT

 public:
  struct Login {
    QString user;
    QString password;
    // The SHA-256 fingerprint of a certificate trusted for this camera,
    // hex digits with or without colons; empty: the system's trust only.
    QString trusted_certificate;
  };
  CameraStream(QUrl address, Login login, QObject* parent = nullptr);
  ~CameraStream() override;

  // Connects, or connects again: a frame cut by the last connection's end
  // is never given.
  void Open();
  void Close();

  // The address as it may be shown: without its user and password.
  static QString Shown(const QUrl& address);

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
  Login login_;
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
