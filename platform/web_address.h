#pragma once

#include <QString>
#include <functional>

namespace velmora {

// Opens an address with the desktop's default handler for it. Gives no
// feedback: an empty or unusable address, or a missing handler, does nothing.
void OpenWebAddress(const QString& address);

// Tests see the addresses opened instead of starting a browser.
class ScopedWebAddressOpener {
 public:
  explicit ScopedWebAddressOpener(std::function<void(const QString&)> opener);
  ~ScopedWebAddressOpener();
  ScopedWebAddressOpener(const ScopedWebAddressOpener&) = delete;
  ScopedWebAddressOpener& operator=(const ScopedWebAddressOpener&) = delete;

 private:
  std::function<void(const QString&)> previous_;
};

}  // namespace velmora
