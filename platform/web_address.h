#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace velmora {

// What an address given as text opens: an absolute URL with a scheme, or
// an existing file named by its absolute path; nothing for anything else
// (an empty text, a bare word, a relative path).
std::optional<QUrl> UsableWebAddress(const QString& address);

// Opens a usable address with the desktop's default handler for it. Gives
// no feedback: an unusable address, or a missing handler, does nothing.
void OpenWebAddress(const QString& address);

// Tests see the addresses opened instead of starting a browser.
class ScopedWebAddressOpener {
 public:
  explicit ScopedWebAddressOpener(std::function<void(const QUrl&)> opener);
  ~ScopedWebAddressOpener();
  ScopedWebAddressOpener(const ScopedWebAddressOpener&) = delete;
  ScopedWebAddressOpener& operator=(const ScopedWebAddressOpener&) = delete;

 private:
  std::function<void(const QUrl&)> previous_;
};

}  // namespace velmora
