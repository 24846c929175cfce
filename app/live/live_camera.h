#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <QUrl>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>

#include "app/live/newest_frame_decoder.h"
#include "camera/camera_link.h"

namespace velmora {

class RecordFile;

// A camera being watched: each frame decoded for the screen as it arrives
// (the newest only), and kept, exactly as sent, in a spool file the file
// player can step back through, and in a recording while one is made. The
// spool keeps the newest `spool_cap` bytes and goes when the camera does.
// No widgets: the window shows what its signals say.
class LiveCamera : public QObject {
  Q_OBJECT

 public:
  enum class Link { kConnecting, kLive, kAway, kStopped };

  // Throws std::runtime_error when the camera module cannot be opened or
  // the spool cannot be made in `spool_folder`.
  LiveCamera(const QUrl& address, const CameraLogin& login, const QString& spool_folder,
             std::int64_t spool_cap, QObject* parent = nullptr);
  ~LiveCamera() override;

  const QString& Shown() const { return shown_; }
  QString Host() const { return address_.host(); }
  const QString& SpoolPath() const { return spool_path_; }
  // Frames in the spool, and where the oldest still kept starts.
  std::int64_t KeptFrames() const;
  std::int64_t OldestOffset() const { return offsets_.empty() ? 0 : offsets_.front(); }
  // Frames that arrived since the camera was opened, and the largest.
  std::int64_t ArrivedFrames() const { return arrived_; }
  std::int64_t LargestFrame() const { return largest_; }

  // The frame on screen: the newest decoded; nullptr before the first.
  const DecodedLiveFrame* ShownFrame() const { return shown_frame_.get(); }
  // The view's size, for the scale of the next decode.
  void SetViewSize(QSize size) { view_ = size; }

  Link State() const { return link_state_; }
  // "25.0 frames/s", "Reconnecting in 3 s…", or why it stopped.
  QString StatusText() const;

  // Throws std::runtime_error with the reason when the file cannot be made.
  void StartRecording(const QString& path);
  void StopRecording();
  // The recording's file while one is made; empty when none is.
  const QString& RecordingPath() const { return recording_path_; }

 signals:
  void frameKept();
  void pictureDecoded();
  void statusChanged();
  // After this the camera is no longer connected, and not again.
  void stopped(velmora::CameraEnd end, const QString& reason);
  // A recording that could not go on (a full disk): every whole frame kept.
  void recordingEnded(const QString& message);

 private:
  void Arrived(const QByteArray& frame);
  // Where the frame went in the spool; -1 when it was not kept.
  std::int64_t Keep(std::span<const std::uint8_t> bytes);
  void Record(std::span<const std::uint8_t> bytes);
  void SetLink(Link state);

  QUrl address_;
  QString shown_;
  QString spool_path_;
  std::int64_t spool_cap_;
  std::unique_ptr<RecordFile> spool_;
  QString spool_problem_;             // why frames are no longer kept
  std::deque<std::int64_t> offsets_;  // of each frame kept, oldest first
  std::unique_ptr<RecordFile> recording_;
  QString recording_path_;
  std::int64_t arrived_ = 0;
  std::int64_t largest_ = 0;
  std::deque<qint64> arrivals_;  // ms on clock_, the last two seconds'
  QElapsedTimer clock_;
  Link link_state_ = Link::kConnecting;
  qint64 retry_at_ = 0;  // on clock_, while away
  QString stop_reason_;
  bool skipped_ = false;  // a frame too large, or one never ended, was given up
  QTimer countdown_;
  QSize view_;
  std::shared_ptr<const DecodedLiveFrame> shown_frame_;
  NewestFrameDecoder decoder_;
  std::unique_ptr<CameraLink> link_;  // last: its events reach everything above
};

}  // namespace velmora
