#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "loopback_server.h"

namespace velmora::testing {

// A web server on 127.0.0.1 for one browser: it serves the files of a
// folder, holds "/wait" open until the page has reported (so that the
// browser's page stays loading), and keeps the first "/result?TEXT" the
// page sends.
class PageServer {
 public:
  explicit PageServer(std::filesystem::path folder);
  ~PageServer();

  int port() const { return server_.port(); }
  // The page's report, once it has come; nothing after `timeout`.
  std::optional<std::string> Result(std::chrono::seconds timeout);

 private:
  void Answer(int connection, const std::string& request);

  std::filesystem::path folder_;
  std::mutex mutex_;
  std::condition_variable reported_;
  std::optional<std::string> result_;
  bool closing_ = false;
  LoopbackServer server_;  // last: its answers use everything above
};

}  // namespace velmora::testing
