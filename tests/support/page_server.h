#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velmora::testing {

// A web server on 127.0.0.1 for one browser: it serves the files of a
// folder, holds "/wait" open until the page has reported (so that the
// browser's page stays loading), and keeps the first "/result?TEXT" the
// page sends.
class PageServer {
 public:
  explicit PageServer(std::filesystem::path folder);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  int port() const { return port_; }
  // The page's report, once it has come; nothing after `timeout`.
  std::optional<std::string> Result(std::chrono::seconds timeout);

 private:
  void Accept();
  void Answer(int connection);

  std::filesystem::path folder_;
  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable reported_;
  std::optional<std::string> result_;
  bool closing_ = false;
  std::thread acceptor_;
  std::vector<std::thread> answers_;
};

}  // namespace velmora::testing
