/*
 * Implements AviWriter over the media module. Create loads the module, makes an AviOutput for the
 * path and hands it to open_avi_file. Every frame call then forwards to the returned AviFile. The
 * writer keeps a reference to the AviOutput it gave away, so its system error and disk-full state
 * can still be read. A count of live writers backs AviWritersOpen.
 */
#include "platform/avi_writer.h"

#include <cerrno>

#include "platform/media/media_loader.h"
#include "platform/posix/avi_output.h"

namespace velmora {
namespace {

int g_writers_open = 0;

}  // namespace

AviWriter::AviWriter(std::unique_ptr<media::AviFile> file, const AviOutput& output)
    : file_(std::move(file)), output_(output) {
  ++g_writers_open;
}

AviWriter::~AviWriter() {
  --g_writers_open;
}

int AviWritersOpen() {
  return g_writers_open;
}

int AviWriter::Create(const std::string& path, std::unique_ptr<AviWriter>& writer) {
  // The writer is cleared first, so every failure path leaves it empty.
  writer.reset();
  const media::Module* module = MediaModule();
  if (module == nullptr) {
    errno = ELIBBAD;  // the loader has said why, once
    return kAviErrorFileOpen;
  }
  std::unique_ptr<AviOutput> output = AviOutput::Create(path);
  if (!output) return kAviErrorFileOpen;
  // The reference is taken before ownership of the output moves to the module.
  const AviOutput& observed = *output;
  std::unique_ptr<media::AviFile> file = module->open_avi_file(std::move(output));
  if (!file) return kAviErrorFileOpen;
  // The writer is built only after the module has accepted the output.
  writer.reset(new AviWriter(std::move(file), observed));
  return kAviOk;
}

int AviWriter::AddVideoStream(const AviStreamInfo& info) {
  return file_->AddStream(info);
}

AviFrameSize AviWriter::FrameSize() const {
  return file_->FrameSize();
}

int AviWriter::ChooseCodec(const AviCompressOptions& options) {
  return file_->ChooseCodec(options);
}

int AviWriter::SetFormat(std::span<const std::uint8_t> format) {
  return file_->SetFormat(format);
}

int AviWriter::WriteFrame(std::span<const std::uint8_t> pixels) {
  return file_->WriteFrame(pixels);
}

int AviWriter::WritePicture(const AviPicture& picture) {
  return file_->WritePicture(picture);
}

int AviWriter::RepeatFrame() {
  return file_->RepeatFrame();
}

bool AviWriter::LastFrameBitmap(std::span<std::uint8_t> into) const {
  return file_->LastFrameBitmap(into);
}

int AviWriter::Finish() {
  return file_->Finish();
}

bool AviWriter::Placed() const {
  return file_->Placed();
}

int AviWriter::SystemError() const {
  return output_.Error();
}

bool AviWriter::FilledWithFrameKept() const {
  // True when the disk filled and yet every write still went in whole, from the space held back.
  return output_.DiskFull() && output_.WritesWhole();
}

}  // namespace velmora
