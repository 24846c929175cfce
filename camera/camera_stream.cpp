/*
 * Fetches one camera's stream with a GET on its own network manager and turns the body into
 * frames. Open resets the per-connection state and starts the reply. Read drains it, holds the
 * first bytes until StartOfStream tells frames from a page, then feeds the FrameFinder and emits
 * the frames. Finished maps the reply's error, status, login or certificate trouble to one ended
 * signal, and Close cuts the reply off so nothing more is emitted.
 */
#include "camera/camera_stream.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>

#include "camera/stream_start.h"

namespace velmora {
namespace {

// What Qt may hold unread before it stops reading from the socket.
constexpr qint64 kReadBuffer = qint64{1} << 20;
// A stream that has not shown a frame's start by then is no camera's.
constexpr qsizetype kUndecidedBytes = 256 << 10;

QString Fingerprint(const QSslCertificate& certificate) {
  // Upper-case hex pairs joined by colons, the form reported for kUntrusted.
  return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

// Drops colons and spaces so that a fingerprint typed plain or spaced still matches.
QString Canonical(QString fingerprint) {
  return fingerprint.remove(':').remove(' ').toUpper();
}

}  // namespace

CameraStream::CameraStream(QUrl address, CameraLogin login, QObject* parent)
    : QObject(parent), address_(std::move(address)), login_(std::move(login)) {
  // Credentials in the URL are used only when none were given separately.
  if (login_.user.isEmpty()) {
    login_.user = address_.userName();
    login_.password = address_.password();
  }
  // The login leaves the URL and is given only when the server asks for it.
  address_.setUserInfo({});
  connect(&manager_, &QNetworkAccessManager::authenticationRequired, this,
          [this](QNetworkReply*, QAuthenticator* authenticator) {
            // Asked again: what was given was refused, and the answer is left
            // empty so that the request ends.
            if (login_given_ || login_.user.isEmpty()) {
              login_refused_ = true;
              return;
            }
            login_given_ = true;
            authenticator->setUser(login_.user);
            authenticator->setPassword(login_.password);
          });
}

CameraStream::~CameraStream() {
  Close();
}

void CameraStream::Open() {
  // Closing first keeps at most one reply open and cuts the old reply's signals.
  Close();
  // A fresh finder means bytes of a frame cut by the last connection never join the new one.
  finder_ = std::make_unique<FrameFinder>();
  first_bytes_.clear();
  decided_ = false;
  login_given_ = false;
  login_refused_ = false;
  untrusted_.clear();
  QNetworkRequest request(address_);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  // A stream never ends: no cache, no compression to wait for.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setRawHeader("Accept-Encoding", "identity");
  reply_ = manager_.get(request);
  reply_->setReadBufferSize(kReadBuffer);
  connect(reply_, &QNetworkReply::readyRead, this, &CameraStream::Read);
  connect(reply_, &QNetworkReply::finished, this, &CameraStream::Finished);
  connect(reply_, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
    if (reply_ == nullptr) return;
    // A camera of its own certificate is taken only when the person trusts
    // that certificate for it.
    const QString fingerprint = Fingerprint(reply_->sslConfiguration().peerCertificate());
    // An empty trusted fingerprint never matches, so any certificate error fails the connection
    // unless a fingerprint was set.
    if (!login_.trusted_certificate.isEmpty() &&
        Canonical(fingerprint) == Canonical(login_.trusted_certificate)) {
      reply_->ignoreSslErrors(errors);
    } else {
      // The errors stay unignored, so the reply fails and Finished reports kUntrusted with this
      // fingerprint.
      untrusted_ = fingerprint;
    }
  });
}

void CameraStream::Close() {
  if (reply_ == nullptr) return;
  // reply_ is cleared and the reply disconnected before the abort, so the abort's finished signal
  // never reaches Finished.
  QNetworkReply* reply = std::exchange(reply_, nullptr);
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
}

void CameraStream::Read() {
  if (reply_ == nullptr) return;
  // Drained whatever it is: an error's body must not stall the connection.
  const QByteArray bytes = reply_->readAll();
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status != 0 && status != 200) return;  // said when it finishes
  if (!decided_) {
    first_bytes_ += bytes;
    // Judged over all the bytes held so far, so a JPEG start split across reads is still found.
    const StreamStart start =
        StartOfStream(reply_->header(QNetworkRequest::ContentTypeHeader).toString().toStdString(),
                      {reinterpret_cast<const std::uint8_t*>(first_bytes_.constData()),
                       static_cast<std::size_t>(first_bytes_.size())});
    if (start == StreamStart::kPage ||
        (start == StreamStart::kUndecided && first_bytes_.size() > kUndecidedBytes)) {
      Close();
      emit ended(CameraEnd::kNotACamera, "not a camera stream");
      return;
    }
    if (start == StreamStart::kUndecided) return;
    decided_ = true;
  }
  // On the read that decides, the held bytes already include this read's, so they are fed in its
  // place. After that, first_bytes_ stays empty and each read is fed as it comes.
  const QByteArray& fed = first_bytes_.isEmpty() ? bytes : first_bytes_;
  const int skipped = finder_->Skipped();
  const auto frames = finder_->Feed({reinterpret_cast<const std::uint8_t*>(fed.constData()),
                                     static_cast<std::size_t>(fed.size())});
  first_bytes_.clear();
  // Compared with the count before the feed, so there is one signal per feed that gave up any
  // frame.
  if (finder_->Skipped() > skipped) emit frameSkipped();
  for (const auto& frame : frames) {
    // The stream may be closed by a handler of the frame before.
    if (reply_ == nullptr) return;
    emit frameArrived(QByteArray(reinterpret_cast<const char*>(frame.data()),
                                 static_cast<qsizetype>(frame.size())));
  }
}

void CameraStream::Finished() {
  if (reply_ == nullptr) return;
  // Delivers the last frames before the end is told. Read may close the stream, for example on
  // finding a page.
  Read();
  if (reply_ == nullptr) return;
  // Close aborts the reply, which changes its error, so the error, status, message and header are
  // taken first.
  const QNetworkReply::NetworkError error = reply_->error();
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QString reason = reply_->errorString();
  const std::optional<std::string> unanswerable =
      UnanswerableLogin(reply_->rawHeader("WWW-Authenticate").toStdString());
  Close();
  if (!untrusted_.isEmpty()) {
    emit ended(CameraEnd::kUntrusted, untrusted_);
  } else if (unanswerable &&
             (error == QNetworkReply::AuthenticationRequiredError || status == 401)) {
    emit ended(CameraEnd::kLogin, "the camera asks for a login this program cannot give (" +
                                      QString::fromStdString(*unanswerable) + ")");
  } else if (login_refused_ || error == QNetworkReply::AuthenticationRequiredError ||
             status == 401) {
    emit ended(CameraEnd::kLogin, "authentication failed");
  } else if (status >= 400 && status < 500) {
    // A 4xx other than 401 is a refusal the camera will repeat, so it is final.
    emit ended(CameraEnd::kRefused, QString("HTTP status %1").arg(status));
  } else if (status != 0 && status != 200) {
    emit ended(CameraEnd::kUnreachable, QString("HTTP status %1").arg(status));
  } else if (!decided_ &&
             (error == QNetworkReply::NoError || error == QNetworkReply::RemoteHostClosedError)) {
    // A clean end before any JPEG start: the body held no frames.
    emit ended(CameraEnd::kNotACamera, "not a camera stream");
  } else if (error == QNetworkReply::NoError || error == QNetworkReply::RemoteHostClosedError) {
    emit ended(CameraEnd::kClosed, "the camera closed the stream");
  } else {
    // Network errors after frames count as a closed stream; before any frame, such as a refused
    // connection, as an unreachable camera.
    emit ended(decided_ ? CameraEnd::kClosed : CameraEnd::kUnreachable, reason);
  }
}

}  // namespace velmora
