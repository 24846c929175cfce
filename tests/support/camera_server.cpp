/*
 * Plays a network camera for tests on top of LoopbackServer, which hands each request to Answer
 * along with its connection. When a login is set, Answer checks the Basic or Digest answer and
 * refuses a missing or wrong one with a 401 and a challenge. A request that passes gets either an
 * HTML page or a multipart MJPEG stream. The stream goes round the frames with a pause between
 * parts, until the per-connection count, the server's closing or a failed send ends it.
 */
#include "camera_server.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <chrono>
#include <thread>

namespace velmora::testing {
namespace {

QByteArray Md5(const QByteArray& text) {
  return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// A field of a Digest answer: name=value or name="value".
QByteArray Field(const std::string& header, const std::string& name) {
  const QRegularExpressionMatch match =
      QRegularExpression(QString::fromStdString("[ ,]" + name + "=\"?([^\",\r]*)"))
          .match(QString::fromStdString(header));
  return match.hasMatch() ? match.captured(1).toUtf8() : QByteArray();
}

// Whether the request's Digest answer is right for user:password, realm
// "camera" and the nonce given, as RFC 7616 has it for MD5 and MD5-sess.
bool DigestAnswered(const std::string& request, const std::string& login,
                    const std::string& algorithm) {
  const std::size_t at = request.find("Authorization: Digest ");
  if (at == std::string::npos) return false;
  // 21 stops on the space after "Digest", so the first field also has the space that Field's
  // pattern needs before its name.
  const std::size_t from = at + 21;
  const std::string header = request.substr(from, request.find("\r\n", from) - from);
  // The login splits at its first colon; with no colon both user and password come out as the
  // whole login.
  const QByteArray user = QByteArray::fromStdString(login.substr(0, login.find(':')));
  const QByteArray password = QByteArray::fromStdString(login.substr(login.find(':') + 1));
  // HA1 from user, the fixed realm "camera" that the challenge names, and password.
  QByteArray first = Md5(user + ":camera:" + password);
  // MD5-sess hashes HA1 again with the nonce and cnonce the client sent.
  if (QString::fromStdString(algorithm).compare("md5-sess", Qt::CaseInsensitive) == 0) {
    first = Md5(first + ":" + Field(header, "nonce") + ":" + Field(header, "cnonce"));
  }
  const QByteArray second = Md5("GET:" + Field(header, "uri"));
  // The qop=auth response: MD5(HA1:nonce:nc:cnonce:qop:HA2), built from the client's own fields,
  // then compared with its "response".
  const QByteArray expected =
      Md5(first + ":" + Field(header, "nonce") + ":" + Field(header, "nc") + ":" +
          Field(header, "cnonce") + ":" + Field(header, "qop") + ":" + second);
  return Field(header, "username") == user && Field(header, "response") == expected;
}

bool BasicAnswered(const std::string& request, const std::string& login) {
  // Only this exact header text with the Base64 of "user:password" counts as an answer.
  const QByteArray expected = "Authorization: Basic " + QByteArray::fromStdString(login).toBase64();
  return request.find(expected.toStdString()) != std::string::npos;
}

}  // namespace

// server_ is declared last, so options_ and connections_ already exist when its callback can run.
CameraServer::CameraServer(CameraOptions options)
    : options_(std::move(options)),
      server_([this](int connection, const std::string& request) { Answer(connection, request); }) {
}

CameraServer::~CameraServer() = default;

std::string CameraServer::Url(const std::string& login) const {
  return "http://" + (login.empty() ? "" : login + "@") + "127.0.0.1:" + std::to_string(port()) +
         "/video.mjpg";
}

void CameraServer::Answer(int connection, const std::string& request) {
  // Refused requests count too, so a test can see a client retry after the 401.
  ++connections_;
  if (!options_.login.empty()) {
    const bool digest = !options_.digest.empty();
    const bool answered = digest ? DigestAnswered(request, options_.login, options_.digest)
                                 : BasicAnswered(request, options_.login);
    if (!answered) {
      const std::string challenge =
          digest ? "Digest realm=\"camera\", qop=\"auth\", nonce=\"5f2c0d\", algorithm=" +
                       options_.digest
                 : "Basic realm=\"camera\"";
      // The 401 closes the connection, so the client has to come back on a new one with
      // credentials.
      LoopbackServer::Send(connection,
                           "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + challenge +
                               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
  }
  if (options_.page) {
    LoopbackServer::Send(connection,
                         "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>Log in "
                         "first</body></html>");
    return;
  }
  if (!LoopbackServer::Send(connection,
                            "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; "
                            "boundary=--myboundary\r\n\r\n")) {
    return;
  }
  for (int sent = 0; !server_.closing(); ++sent) {
    // With frames_per_connection at 3, frames 0, 1 and 2 go out and then the stream ends.
    if (options_.frames_per_connection >= 0 && sent >= options_.frames_per_connection) return;
    // With silent_after at 2, two frames go out, then the connection stays open with nothing on it
    // until the server closes.
    const bool quiet =
        options_.silent || (options_.silent_after >= 0 && sent >= options_.silent_after);
    if (!quiet) {
      // Frames go round by index, so with 4 frames the sixth part (sent 5) is frame 1; the list
      // must not be empty unless the camera stays quiet.
      const auto& frame = options_.frames[static_cast<std::size_t>(sent) % options_.frames.size()];
      const std::string part = "--myboundary\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                               std::to_string(frame.size()) + "\r\n\r\n" +
                               std::string(frame.begin(), frame.end()) + "\r\n";
      if (!LoopbackServer::Send(connection, part)) return;
    }
    // The pause also runs while quiet, so the loop keeps checking closing() on a silent
    // connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(options_.interval_ms));
  }
}

}  // namespace velmora::testing
