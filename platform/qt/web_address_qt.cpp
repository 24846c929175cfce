#include <QDesktopServices>
#include <QUrl>

#include "platform/web_address.h"

namespace velmora {
namespace {
std::function<void(const QString&)> g_opener;
}  // namespace

void OpenWebAddress(const QString& address) {
  if (g_opener) {
    g_opener(address);
    return;
  }
  const QUrl url = QUrl::fromUserInput(address);
  if (url.isValid() && !url.isEmpty()) QDesktopServices::openUrl(url);
}

ScopedWebAddressOpener::ScopedWebAddressOpener(std::function<void(const QString&)> opener)
    : previous_(std::exchange(g_opener, std::move(opener))) {}

ScopedWebAddressOpener::~ScopedWebAddressOpener() {
  g_opener = std::move(previous_);
}

}  // namespace velmora
