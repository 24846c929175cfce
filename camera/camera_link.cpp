#include "camera/camera_link.h"

namespace velmora {

QString ShownAddress(const QUrl& address) {
  return address.toDisplayString(QUrl::RemoveUserInfo);
}

bool IsCameraAddress(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
         !url.host().isEmpty();
}

}  // namespace velmora
