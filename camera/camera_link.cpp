/*
 * Removes login details from camera addresses before they are shown or kept, and checks whether
 * typed text is a camera address. ShownAddress and KeptAddress both go through WithoutCredentials.
 * It drops the address's user info, then rebuilds the query. Each item whose decoded name is a
 * credential name is masked with "***" for showing, or dropped entirely for keeping.
 */
#include "camera/camera_link.h"

#include <QUrlQuery>

namespace velmora {
namespace {

// Query items cameras take a login or a token in.
bool CarriesCredential(const QString& name) {
  static const QStringList kNames = {
      "token", "access_token", "auth",   "key",       "apikey", "api_key",
      "pass",  "password",     "passwd", "pwd",       "user",   "usr",
      "login", "username",     "secret", "signature", "sig",
  };
  // The match is on the whole name, ignoring case: "Token" or "API_KEY" match, "tokens" does not.
  return kNames.contains(name, Qt::CaseInsensitive);
}

// `hidden`: what stands for a credential's value; empty: the item goes.
QUrl WithoutCredentials(QUrl address, const QString& hidden) {
  address.setUserInfo({});
  QUrlQuery query(address);
  QUrlQuery kept;
  for (const auto& [name, value] : query.queryItems(QUrl::FullyEncoded)) {
    // Names are percent-decoded before matching, so "%70ass" is caught as "pass".
    if (!CarriesCredential(QUrl::fromPercentEncoding(name.toUtf8()))) {
      kept.addQueryItem(name, value);
    } else if (!hidden.isEmpty()) {
      kept.addQueryItem(name, hidden);
    }
  }
  // An address with no query is returned as it is. When every item was dropped, the query is
  // cleared rather than left empty.
  if (query.isEmpty()) return address;
  address.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded));
  return address;
}

}  // namespace

QString ShownAddress(const QUrl& address) {
  return WithoutCredentials(address, "***").toDisplayString();
}

QString KeptAddress(const QUrl& address) {
  return WithoutCredentials(address, {}).toString(QUrl::FullyEncoded);
}

bool IsCameraAddress(const QString& text) {
  // Only http or https addresses with a host pass. Surrounding spaces are trimmed first, and a
  // strict parse rejects malformed text.
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
         !url.host().isEmpty();
}

}  // namespace velmora
