/*
 * Connects to a camera through the camera module and handles each frame it sends. A frame is
 * appended to the spool, appended to the recording if one is running, timed for the rate, and
 * handed to the newest-frame decoder. Keep trims the spool to its cap by forgetting the oldest
 * frames' bytes. The link's events move link_state_ between connecting, live, away and stopped,
 * and every change emits statusChanged so StatusText can be redrawn. A stop is queued to the event
 * loop, where the link is dropped and any recording is closed.
 */
#include "app/live/live_camera.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include "camera/frame_finder.h"
#include "platform/record_file.h"

namespace velmora {
namespace {

constexpr qint64 kRateWindowMs = 2000;

std::span<const std::uint8_t> BytesOf(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
          static_cast<std::size_t>(bytes.size())};
}

QString SpoolName() {
  // The process id and an atomic counter keep spool names apart across cameras and across running
  // copies that share a folder.
  static std::atomic<int> counter{0};
  return QString("live-%1-%2.mjpg").arg(::getpid()).arg(++counter);
}

QString Reason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

LiveCamera::LiveCamera(const QUrl& address, const CameraLogin& login, const QString& spool_folder,
                       std::int64_t spool_cap, QObject* parent)
    : QObject(parent),
      address_(address),
      shown_(ShownAddress(address)),
      spool_cap_(spool_cap),
      decoder_(*this, [this](std::shared_ptr<const DecodedLiveFrame> decoded) {
        // Handed here by the decoder on this object's thread; the shared pointer keeps the frame
        // alive while it is on screen.
        shown_frame_ = std::move(decoded);
        emit pictureDecoded();
      }) {
  const camera_module::Module* module = CameraModule();
  if (module == nullptr) {
    throw std::runtime_error("Cameras cannot be opened: the program's camera module is missing.");
  }
  // The spool holds what the camera shows, which may be private: the
  // person's alone.
  if (!QDir().mkpath(spool_folder)) {
    throw std::runtime_error(("Cannot create folder \"" + spool_folder + "\".").toStdString());
  }
  QFile::setPermissions(spool_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  spool_path_ = spool_folder + "/" + SpoolName();
  spool_ = RecordFile::Create(QFile::encodeName(spool_path_).toStdString(), true);
  if (!spool_) {
    throw std::runtime_error(
        ("Cannot create file \"" + spool_path_ + "\". " + Reason(errno)).toStdString());
  }
  clock_.start();
  // Four ticks a second while away, so the reconnect countdown in StatusText stays current.
  countdown_.setInterval(250);
  connect(&countdown_, &QTimer::timeout, this, [this] { emit statusChanged(); });

  CameraEvents events;
  events.frame = [this](const QByteArray& frame) { Arrived(frame); };
  events.skipped = [this] {
    skipped_ = true;
    emit statusChanged();
  };
  events.away = [this](const QString&, int retry_ms) {
    // retry_at_ is on the same clock as elapsed(), so StatusText can count down to it.
    retry_at_ = clock_.elapsed() + retry_ms;
    SetLink(Link::kAway);
  };
  // The link may not go from within its own event: it goes from the loop.
  events.stopped = [this](CameraEnd end, const QString& reason) {
    QMetaObject::invokeMethod(
        this,
        [this, end, reason] {
          link_.reset();
          // Nothing more will come: the recording is whole as it stands.
          if (recording_) StopRecording();
          stop_reason_ =
              end == CameraEnd::kUntrusted ? "the camera's certificate is not trusted" : reason;
          SetLink(Link::kStopped);
          emit stopped(end, reason);
        },
        Qt::QueuedConnection);
  };
  link_ = module->open(address, login, std::move(events));
}

LiveCamera::~LiveCamera() {
  // The link goes first, before the spool its events write to; the spool file is then removed,
  // because it lives only as long as the camera.
  link_.reset();
  spool_.reset();
  QFile::remove(spool_path_);
}

std::int64_t LiveCamera::KeptFrames() const {
  return static_cast<std::int64_t>(offsets_.size());
}

void LiveCamera::Arrived(const QByteArray& frame) {
  ++arrived_;
  largest_ = std::max<std::int64_t>(largest_, frame.size());
  // The frame is kept before it is decoded, so the decoded result can carry its spool offset, or
  // -1 when it was not kept.
  const std::int64_t offset = Keep(BytesOf(frame));
  Record(BytesOf(frame));
  const qint64 now = clock_.elapsed();
  arrivals_.push_back(now);
  while (arrivals_.front() < now - kRateWindowMs) arrivals_.pop_front();
  decoder_.Submit(frame, offset, view_);
  // The first frame, and the first one after a spell away, turns the link live; SetLink emits
  // statusChanged itself, so it is not sent twice.
  if (link_state_ != Link::kLive) {
    SetLink(Link::kLive);
  } else {
    emit statusChanged();
  }
}

std::int64_t LiveCamera::Keep(std::span<const std::uint8_t> bytes) {
  // After one failure nothing more is kept, and the reason shows in StatusText.
  if (!spool_problem_.isEmpty()) return -1;
  // A frame's offset is the spool's size before the append.
  const std::int64_t offset = spool_->Bytes();
  if (!spool_->Append(bytes)) {
    spool_problem_ = Reason(spool_->Error());
    return -1;
  }
  offsets_.push_back(offset);
  // The oldest frames go past the cap; their bytes read as zeros after.
  const std::int64_t oldest = offsets_.front();
  // Frames leave from the front, at least one always kept, until the newest bytes fit the cap.
  // With a 10 MB cap and frames at 0, 4 and 8 MB in a 12 MB spool, the frame at 0 goes (12 - 0 >
  // 10) and the one at 4 stays (12 - 4 = 8).
  while (offsets_.size() > 1 && spool_->Bytes() - offsets_.front() > spool_cap_) {
    offsets_.pop_front();
  }
  // Forget is asked only when the front moved, and is given the first byte still needed.
  if (offsets_.front() != oldest && !spool_->Forget(offsets_.front())) {
    spool_problem_ = "the oldest frames cannot be dropped: " + Reason(errno);
  }
  emit frameKept();
  return offset;
}

void LiveCamera::Record(std::span<const std::uint8_t> bytes) {
  if (!recording_) return;
  // When an append fails, the recording is closed, and the message tells how many frames it holds.
  if (recording_->Append(bytes)) return;
  const QString message = QString("Recording to \"%1\" stopped: %2. %3 frames are kept.")
                              .arg(recording_path_, Reason(recording_->Error()))
                              .arg(recording_->Records());
  StopRecording();
  emit recordingEnded(message);
}

void LiveCamera::StartRecording(const QString& path) {
  std::unique_ptr<RecordFile> file =
      RecordFile::Create(QFile::encodeName(path).toStdString(), false);
  if (!file) {
    throw std::runtime_error(
        ("Cannot create file \"" + path + "\". " + Reason(errno)).toStdString());
  }
  recording_ = std::move(file);
  recording_path_ = path;
  emit statusChanged();
}

void LiveCamera::StopRecording() {
  recording_.reset();
  recording_path_.clear();
  emit statusChanged();
}

void LiveCamera::SetLink(Link state) {
  link_state_ = state;
  if (state == Link::kAway) {
    countdown_.start();
  } else {
    countdown_.stop();
  }
  emit statusChanged();
}

QString LiveCamera::StatusText() const {
  QString text;
  switch (link_state_) {
    case Link::kConnecting:
      text = "Connecting…";
      break;
    case Link::kLive: {
      const qint64 span = arrivals_.size() > 1 ? arrivals_.back() - arrivals_.front() : 0;
      const double rate =
          span > 0 ? static_cast<double>(arrivals_.size() - 1) * 1000 / static_cast<double>(span)
                   : 0;
      text = QString("%1 frames/s").arg(rate, 0, 'f', 1);
      break;
    }
    case Link::kAway: {
      const qint64 left = std::max<qint64>(0, retry_at_ - clock_.elapsed());
      // Rounds up, so the count reaches 0 only when the retry is due: 2001 ms left shows 3 s.
      text = QString("Reconnecting in %1 s…").arg((left + 999) / 1000);
      break;
    }
    case Link::kStopped:
      text = stop_reason_;
      break;
  }
  if (skipped_)
    text += QString(" (frames over %1 MiB skipped)").arg(FrameFinder::kLargestFrame >> 20);
  if (!spool_problem_.isEmpty()) text += " (not kept: " + spool_problem_ + ")";
  return text;
}

}  // namespace velmora
