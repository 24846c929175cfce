/*
 * Keeps one CameraStream connected and passes its frames and skips to the event callbacks. Connect
 * opens the stream and arms the stall timer, and each frame rearms it and clears the failure
 * count. An end or a stall reaches Ended, which either stops for good or starts the single-shot
 * retry timer that calls Connect again.
 */
#include "camera/camera_session.h"

#include "camera/reconnect_rules.h"

namespace velmora {

CameraSession::CameraSession(QUrl address, CameraLogin login, CameraEvents events, QObject* parent)
    : QObject(parent), stream_(std::move(address), std::move(login)), events_(std::move(events)) {
  retry_.setSingleShot(true);
  stall_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, &CameraSession::Connect);
  connect(&stall_, &QTimer::timeout, this, &CameraSession::Stalled);
  connect(&stream_, &CameraStream::frameArrived, this, &CameraSession::Arrived);
  connect(&stream_, &CameraStream::frameSkipped, this, [this] {
    if (events_.skipped) events_.skipped();
  });
  connect(&stream_, &CameraStream::ended, this, &CameraSession::Ended);
  Connect();
}

CameraSession::~CameraSession() {
  stream_.Close();
}

void CameraSession::Connect() {
  // Invalidated so that the first gap is measured within one connection, not across the wait
  // before it.
  since_frame_.invalidate();
  stall_.start(StallLimitMs(interval_ms_));
  stream_.Open();
}

void CameraSession::Arrived(const QByteArray& frame) {
  if (since_frame_.isValid()) {
    // Capped at 1 << 24 ms to stay within an int. For example, a mean of 100 ms and a 500 ms gap
    // give (700 + 500) / 8 = 150.
    const auto gap = static_cast<int>(std::min<qint64>(since_frame_.elapsed(), 1 << 24));
    // A running mean that forgets slowly: one late frame does not make a
    // fast camera slow.
    interval_ms_ = interval_ms_ ? (*interval_ms_ * 7 + gap) / 8 : gap;
  }
  since_frame_.start();
  failures_ = 0;
  ever_framed_ = true;
  stall_.start(StallLimitMs(interval_ms_));
  events_.frame(frame);
}

void CameraSession::Stalled() {
  stream_.Close();
  Ended(CameraEnd::kClosed,
        QString("no frame for %1 s").arg(StallLimitMs(interval_ms_) / 1000.0, 0, 'g', 3));
}

void CameraSession::Ended(CameraEnd end, const QString& reason) {
  stall_.stop();
  // Unreachable is final only at the first try before any frame, so a camera that once worked is
  // always retried.
  const bool for_good = end == CameraEnd::kLogin || end == CameraEnd::kRefused ||
                        end == CameraEnd::kNotACamera || end == CameraEnd::kUntrusted ||
                        (end == CameraEnd::kUnreachable && !ever_framed_ && failures_ == 0);
  if (for_good) {
    events_.stopped(end, reason);
    return;
  }
  ++failures_;
  const int delay = ReconnectDelayMs(failures_);
  retry_.start(delay);
  events_.away(reason, delay);
}

}  // namespace velmora
