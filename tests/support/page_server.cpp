/*
 * Answers each request that its LoopbackServer passes on. "/result?" stores the first report, with
 * escapes decoded, and wakes waiters; "/wait" blocks its answer thread until a report comes or
 * shutdown begins; any other path is served as a file from the folder. `mutex_` and `reported_`
 * share `result_` and `closing_` between the answer threads, Result and the destructor.
 */
#include "page_server.h"

#include <fstream>
#include <iterator>

namespace velmora::testing {
namespace {

// Only these three extensions are known; any other extension, or none, gets the generic type.
std::string TypeOf(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".html") return "text/html";
  if (extension == ".mp4") return "video/mp4";
  if (extension == ".webm") return "video/webm";
  return "application/octet-stream";
}

// Decodes %XX escapes only, so "a%20b" becomes "a b" and a "+" stays as it is; a "%" without two
// characters after it is copied as it stands.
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

PageServer::PageServer(std::filesystem::path folder)
    : folder_(std::move(folder)),
      server_([this](int connection, const std::string& request) { Answer(connection, request); }) {
}

// `server_` is declared last, so it is destroyed first, after this body has run; waking the
// "/wait" answers here lets them return before it joins their threads.
PageServer::~PageServer() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  reported_.notify_all();
}

std::optional<std::string> PageServer::Result(std::chrono::seconds timeout) {
  std::unique_lock lock(mutex_);
  // At the timeout, whatever `result_` holds is returned, which is nullopt if no report has come.
  reported_.wait_for(lock, timeout, [this] { return result_.has_value(); });
  return result_;
}

void PageServer::Answer(int connection, const std::string& request) {
  // The path is the text between the first and second spaces of the request line, as in "GET
  // /page.html HTTP/1.0".
  const std::size_t start = request.find(' ') + 1;
  const std::string path = request.substr(start, request.find(' ', start) - start);
  if (path.rfind("/result?", 0) == 0) {
    {
      std::lock_guard lock(mutex_);
      // substr(8) drops "/result?"; any later report is ignored.
      if (!result_) result_ = Decoded(path.substr(8));
    }
    reported_.notify_all();
    LoopbackServer::Send(connection, "HTTP/1.0 204 No Content\r\n\r\n");
  } else if (path == "/wait") {
    std::unique_lock lock(mutex_);
    // Once released, a "/wait" request is answered 404.
    reported_.wait(lock, [this] { return result_.has_value() || closing_; });
    lock.unlock();
    LoopbackServer::Send(connection, "HTTP/1.0 404 Not Found\r\n\r\n");
  } else {
    const std::filesystem::path file = folder_ / path.substr(1);
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened leaves the stream failed and the body empty, so the answer is a
    // 404 with Content-Length 0.
    const std::string body{std::istreambuf_iterator<char>(in), {}};
    LoopbackServer::Send(connection, (in ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n") +
                                         std::string("Content-Type: ") + TypeOf(file) +
                                         "\r\nContent-Length: " + std::to_string(body.size()) +
                                         "\r\n\r\n" + body);
  }
}

}  // namespace velmora::testing
