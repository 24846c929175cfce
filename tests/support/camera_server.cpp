#include "camera_server.h"

#include <QByteArray>
#include <chrono>
#include <thread>

namespace velmora::testing {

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
  ++connections_;
  if (!options_.login.empty()) {
    const QByteArray expected =
        "Authorization: Basic " + QByteArray::fromStdString(options_.login).toBase64();
    if (request.find(expected.toStdString()) == std::string::npos) {
      LoopbackServer::Send(
          connection,
          "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"camera\"\r\n"
          "Content-Length: 0\r\nConnection: close\r\n\r\n");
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
    if (options_.frames_per_connection >= 0 && sent >= options_.frames_per_connection) return;
    if (!options_.silent) {
      const auto& frame = options_.frames[static_cast<std::size_t>(sent) % options_.frames.size()];
      const std::string part = "--myboundary\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                               std::to_string(frame.size()) + "\r\n\r\n" +
                               std::string(frame.begin(), frame.end()) + "\r\n";
      if (!LoopbackServer::Send(connection, part)) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(options_.interval_ms));
  }
}

}  // namespace velmora::testing
