#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::testing {

// A server on 127.0.0.1 for the tests' own clients: each connection's
// request head is read and handed, with the connection, to `answer` on a
// thread of its own; the connection is closed when it returns.
class LoopbackServer {
 public:
  using Answer = std::function<void(int connection, const std::string& request)>;
  explicit LoopbackServer(Answer answer);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // Takes no more connections: a client is refused from now on.
  void StopListening();
  // Whether the server is going away: long answers end at this.
  bool closing() const { return closing_; }

  // Sends all of `bytes`; false once the client has gone.
  static bool Send(int connection, const std::string& bytes);

 private:
  void Accept();

  Answer answer_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> closing_{false};
  std::mutex mutex_;
  std::thread acceptor_;
  std::vector<std::thread> answers_;
};

}  // namespace velmora::testing
