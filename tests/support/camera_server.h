#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "loopback_server.h"

namespace velmora::testing {

// A network camera on 127.0.0.1: a multipart stream of the frames given,
// in order and again from the first, each in a part of its own.
struct CameraOptions {
  std::vector<std::vector<std::uint8_t>> frames;
  int frames_per_connection = -1;  // then the camera closes the stream; -1: never
  int interval_ms = 10;
  std::string login;  // "user:password" it asks for; empty: none
  // Digest with this algorithm (as written, "md5", "MD5-sess"...) instead
  // of Basic; the camera checks MD5 and MD5-sess answers only.
  std::string digest;
  bool page = false;      // an HTML page with status 200 instead of frames
  bool silent = false;    // the stream's header, and then nothing
  int silent_after = -1;  // frames, then nothing on a connection kept open
};

class CameraServer {
 public:
  explicit CameraServer(CameraOptions options);
  ~CameraServer();

  int port() const { return server_.port(); }
  std::string Url(const std::string& login = "") const;
  // The camera goes away: no connection is taken from now on.
  void GoAway() { server_.StopListening(); }
  int Connections() const { return connections_; }

 private:
  void Answer(int connection, const std::string& request);

  CameraOptions options_;
  std::atomic<int> connections_{0};
  LoopbackServer server_;  // last: its answers use everything above
};

}  // namespace velmora::testing
