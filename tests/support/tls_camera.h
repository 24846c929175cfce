#pragma once

#include <QProcess>
#include <QString>
#include <string>

namespace velmora::testing {

// An https:// camera with a certificate of its own, made for the test:
// openssl's own test server on 127.0.0.1, serving the file `name` of
// `folder` as it stands.
class TlsCamera {
 public:
  // Skips nothing itself: ready() says whether openssl is here and started.
  TlsCamera(const std::string& folder, const QString& name);
  ~TlsCamera();

  bool ready() const { return !url_.isEmpty(); }
  const QString& url() const { return url_; }
  // The certificate's SHA-256 fingerprint as openssl writes it, AB:CD:...
  const QString& fingerprint() const { return fingerprint_; }

 private:
  QProcess server_;
  QString url_;
  QString fingerprint_;
};

}  // namespace velmora::testing
