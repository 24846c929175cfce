#include "page_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace velmora::testing {
namespace {

std::string TypeOf(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".html") return "text/html";
  if (extension == ".mp4") return "video/mp4";
  if (extension == ".webm") return "video/webm";
  return "application/octet-stream";
}

void Send(int connection, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string Decoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

PageServer::PageServer(std::filesystem::path folder) : folder_(std::move(folder)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      ::listen(listener_, 16) == 0 &&
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port_ = ntohs(address.sin_port);
  }
  acceptor_ = std::thread([this] { Accept(); });
}

PageServer::~PageServer() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  reported_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  acceptor_.join();
  for (std::thread& answer : answers_) answer.join();
}

std::optional<std::string> PageServer::Result(std::chrono::seconds timeout) {
  std::unique_lock lock(mutex_);
  reported_.wait_for(lock, timeout, [this] { return result_.has_value(); });
  return result_;
}

void PageServer::Accept() {
  for (;;) {
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    std::lock_guard lock(mutex_);
    if (closing_) {
      ::close(connection);
      return;
    }
    answers_.emplace_back([this, connection] { Answer(connection); });
  }
}

void PageServer::Answer(int connection) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t start = request.find(' ') + 1;
  const std::string path = request.substr(start, request.find(' ', start) - start);
  if (path.rfind("/result?", 0) == 0) {
    {
      std::lock_guard lock(mutex_);
      if (!result_) result_ = Decoded(path.substr(8));
    }
    reported_.notify_all();
    Send(connection, "HTTP/1.0 204 No Content\r\n\r\n");
  } else if (path == "/wait") {
    std::unique_lock lock(mutex_);
    reported_.wait(lock, [this] { return result_.has_value() || closing_; });
    lock.unlock();
    Send(connection, "HTTP/1.0 404 Not Found\r\n\r\n");
  } else {
    const std::filesystem::path file = folder_ / path.substr(1, path.find('#') - 1);
    std::ifstream in(file, std::ios::binary);
    const std::string body{std::istreambuf_iterator<char>(in), {}};
    Send(connection, (in ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n") +
                         std::string("Content-Type: ") + TypeOf(file) +
                         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  ::close(connection);
}

}  // namespace velmora::testing
