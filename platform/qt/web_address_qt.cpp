/*
 * Turns typed text into a URL to open. An absolute path becomes a file URL only when the file
 * exists; other text must be a strict, absolute URL with a scheme of two or more characters and a
 * host or a path. OpenWebAddress hands it to the desktop unless a ScopedWebAddressOpener has
 * installed a replacement.
 */
#include <QDesktopServices>
#include <QFileInfo>

#include "platform/web_address.h"

namespace velmora {
namespace {
std::function<void(const QUrl&)> g_opener;
}  // namespace

std::optional<QUrl> UsableWebAddress(const QString& address) {
  const QString text = address.trimmed();
  if (text.isEmpty()) return std::nullopt;
  const QFileInfo file(text);
  if (file.isAbsolute()) {
    if (file.exists()) return QUrl::fromLocalFile(text);
    return std::nullopt;
  }
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.isRelative() || url.scheme().size() < 2) return std::nullopt;
  if (url.host().isEmpty() && url.path().isEmpty()) return std::nullopt;
  return url;
}

void OpenWebAddress(const QString& address) {
  const std::optional<QUrl> url = UsableWebAddress(address);
  if (!url) return;
  if (g_opener) {
    g_opener(*url);
  } else {
    QDesktopServices::openUrl(*url);
  }
}

ScopedWebAddressOpener::ScopedWebAddressOpener(std::function<void(const QUrl&)> opener)
    : previous_(std::exchange(g_opener, std::move(opener))) {}

ScopedWebAddressOpener::~ScopedWebAddressOpener() {
  g_opener = std::move(previous_);
}

}  // namespace velmora
