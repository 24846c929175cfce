#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/avi_writer.h"
#include "platform/video_writer.h"

// FFmpeg and libcanberra bring a hundred libraries that the dynamic loader
// would resolve before main(), on every start. The parts of the platform
// layer that need them live in a module instead, opened the first time an
// AVI file is made or a sound played. This is the module's whole surface:
// one C function giving the table below.

namespace velmora::media {

// Where an AVI file's bytes go: the platform layer's, handed to the module.
class AviBytes {
 public:
  virtual ~AviBytes() = default;
  // Writes at the position and moves past the bytes; false when the disk
  // took them not even from the space held back.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // As lseek; -1 when refused.
  virtual std::int64_t Seek(std::int64_t offset, int whence) = 0;
  virtual std::int64_t Size() const = 0;
  // Keeps at least `bytes` held back; false when the disk has no room.
  virtual bool HoldBack(std::int64_t bytes) = 0;
  // The space held back has been taken.
  virtual bool DiskFull() const = 0;
  // Moves the file into its place; false when it could not.
  virtual bool Commit() = 0;
  // Reads what was written at `offset`, without moving the position: the
  // bytes read, or -1. A muxer that moves its index to the front reads the
  // file back.
  virtual std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const = 0;
};

// An AVI file as the module writes it, with the results AviWriter gives.
class AviFile {
 public:
  virtual ~AviFile() = default;
  virtual int AddStream(const AviStreamInfo& info) = 0;
  virtual AviFrameSize FrameSize() const = 0;
  virtual int ChooseCodec(const AviCompressOptions& options) = 0;
  virtual int SetFormat(std::span<const std::uint8_t> format) = 0;
  virtual int WriteFrame(std::span<const std::uint8_t> pixels) = 0;
  virtual int WritePicture(const AviPicture& picture) = 0;
  virtual int RepeatFrame() = 0;
  virtual bool LastFrameBitmap(std::span<std::uint8_t> into) const = 0;
  virtual int Finish() = 0;
  virtual bool Placed() const = 0;
};

// A video file as the module writes it, with the results VideoWriter gives.
class VideoFile {
 public:
  virtual ~VideoFile() = default;
  virtual int WriteJpeg(std::span<const std::uint8_t> bytes) = 0;
  virtual int Finish(bool place_short_file, bool place_empty_file) = 0;
  virtual bool Placed() const = 0;
  virtual std::int64_t FramesTaken() const = 0;
  virtual std::int64_t FramesInFile() const = 0;
};

// Raised whenever the table changes, so that a module left from another
// build is refused rather than called wrongly.
inline constexpr int kModuleVersion = 4;

struct Module {
  int version;
  // The module's sources, by their hash: a module of the same table but of
  // other sources, left from an earlier build, is refused too.
  const char* build_id;
  // A file writing into `bytes`; nothing when the muxer cannot start.
  std::unique_ptr<AviFile> (*open_avi_file)(std::unique_ptr<AviBytes> bytes);
  // A video file writing into `bytes`; nothing, with the reason in
  // `result`, when the encoder or the muxer cannot start.
  std::unique_ptr<VideoFile> (*open_video_file)(std::unique_ptr<AviBytes> bytes,
                                                const VideoFileRequest& request, int& result);
  bool (*video_encoder_present)(VideoCodec codec);
  // The desktop's warning sound, started without waiting; nothing without
  // a sound device.
  void (*play_warning_sound)();
};

}  // namespace velmora::media

extern "C" const velmora::media::Module* velmora_media_module();
