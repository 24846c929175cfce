#include "tls_camera.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace velmora::testing {

TlsCamera::TlsCamera(const std::string& folder, const QString& name) {
  if (QStandardPaths::findExecutable("openssl").isEmpty()) return;
  const QString dir = QString::fromStdString(folder);
  QProcess make;
  make.setWorkingDirectory(dir);
  make.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                         "-days", "2", "-keyout", "key.pem", "-out", "cert.pem"});
  if (!make.waitForFinished(60000) || make.exitCode() != 0) return;
  make.start("openssl", {"x509", "-in", "cert.pem", "-noout", "-fingerprint", "-sha256"});
  if (!make.waitForFinished(60000)) return;
  // The fingerprint is the text after the first "=" of openssl's line, trimmed.
  fingerprint_ = QString::fromLatin1(make.readAllStandardOutput()).section('=', 1).trimmed();

  server_.setWorkingDirectory(dir);
  server_.setProcessChannelMode(QProcess::MergedChannels);
  server_.start("openssl", {"s_server", "-accept", "127.0.0.1:0", "-cert", "cert.pem", "-key",
                            "key.pem", "-WWW"});
  QString said;
  // Output is gathered until the ACCEPT line appears, or until 10 seconds pass with no new output.
  while (!said.contains("ACCEPT") && server_.waitForReadyRead(10000)) {
    said += server_.readAllStandardOutput();
  }
  // Port 0 in the -accept address lets the system choose; the chosen port is read from the
  // server's ACCEPT line.
  const QRegularExpressionMatch port = QRegularExpression("ACCEPT 127.0.0.1:(\\d+)").match(said);
  if (port.hasMatch()) url_ = "https://127.0.0.1:" + port.captured(1) + "/" + name;
}

TlsCamera::~TlsCamera() {
  server_.kill();
  server_.waitForFinished();
}

}  // namespace velmora::testing
