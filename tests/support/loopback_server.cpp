#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::testing {

LoopbackServer::LoopbackServer(Answer answer) : answer_(std::move(answer)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The zeroed address leaves port 0, so the system picks a free port and getsockname reads it
  // back; if any step fails, `port_` stays 0.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      ::listen(listener_, 16) == 0 &&
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port_ = ntohs(address.sin_port);
  }
  acceptor_ = std::thread([this] { Accept(); });
}

LoopbackServer::~LoopbackServer() {
  // `closing_` is set before the listener closes, so a connection accepted in that window is
  // closed rather than given a thread; the answers are joined after the acceptor, when `answers_`
  // can no longer grow.
  closing_ = true;
  StopListening();
  acceptor_.join();
  for (std::thread& answer : answers_) answer.join();
}

void LoopbackServer::StopListening() {
  std::lock_guard lock(mutex_);
  if (listener_ < 0) return;
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  listener_ = -1;
}

bool LoopbackServer::Send(int connection, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL stops a client that has hung up from raising SIGPIPE; send may write only part,
    // so the loop resumes at `done`.
    const ssize_t n = ::send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void LoopbackServer::Accept() {
  for (;;) {
    // The socket is copied under the lock and accept runs without it, so StopListening can take
    // the lock and shut the socket to wake accept.
    int listener = -1;
    {
      std::lock_guard lock(mutex_);
      listener = listener_;
    }
    if (listener < 0) return;
    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection < 0) return;
    std::lock_guard lock(mutex_);
    if (closing_) {
      ::close(connection);
      return;
    }
    answers_.emplace_back([this, connection] {
      std::string request;
      char buffer[4096];
      // A head split over several reads is gathered here; if the client closes or recv fails
      // first, the partial text is still handed to `answer_`.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      answer_(connection, request);
      ::close(connection);
    });
  }
}

}  // namespace velmora::testing
