#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// What the window knows of a camera. The camera's code needs Qt Network,
// whose libraries every start would map; it lives in a module opened when
// the first camera is, and this is its whole surface.

namespace velmora {

// Why a camera's stream ended.
enum class CameraEnd {
  kClosed,       // the camera closed it, or the connection broke or stalled
  kUnreachable,  // no connection, or a server error
  kRefused,      // an HTTP answer that will not change: 403, 404 ...
  kLogin,        // the login was refused, or is one this program cannot give
  kNotACamera,   // an answer of a page, not frames
  kUntrusted,    // an HTTPS camera whose certificate is not trusted
};

struct CameraLogin {
  QString user;
  QString password;
  // The SHA-256 fingerprint of a certificate trusted for this camera, hex
  // digits with or without colons; empty: the system's trust only.
  QString trusted_certificate;
};

// What a camera tells the one watching it, on the thread that opened it.
struct CameraEvents {
  // A frame, exactly as the camera encoded it.
  std::function<void(const QByteArray& frame)> frame;
  // A frame too large, or one that never ended, was given up.
  std::function<void()> skipped;
  // The stream ended and is connected again in `retry_ms`.
  std::function<void(const QString& reason, int retry_ms)> away;
  // The stream ended for good. For kUntrusted the reason is the
  // certificate's SHA-256 fingerprint.
  std::function<void(CameraEnd end, const QString& reason)> stopped;
};

// An open camera: connected, and connected again whenever its stream ends
// or stalls, until it stops for good or this is destroyed.
class CameraLink {
 public:
  virtual ~CameraLink() = default;
};

// The address as it may be shown: without its user and password, and with
// the value of a query item that carries a login or a token hidden.
QString ShownAddress(const QUrl& address);
// The address as it may be kept in a file: without any of those at all.
QString KeptAddress(const QUrl& address);

// A camera's address as typed: http or https, with a host.
bool IsCameraAddress(const QString& text);

namespace camera_module {

constexpr int kVersion = 1;

struct Module {
  int version;
  const char* build_id;
  std::unique_ptr<CameraLink> (*open)(const QUrl& address, const CameraLogin& login,
                                      CameraEvents events);
};

}  // namespace camera_module

// The camera module, opened on first use and kept for the run; nothing
// when it cannot be opened or is of another build, said once on stderr.
const camera_module::Module* CameraModule();

}  // namespace velmora
