#pragma once

#include <optional>
#include <string>

#include "export/frame_sink.h"

namespace velmora {

// The frames as numbered JPEG files in a folder, each exactly the bytes the
// movie holds, damaged or not: NAME-000001.jpg and on. Nothing is decoded.
// Each file is written beside its name and renamed into place whole; one
// that exists is replaced only when asked.
class JpegFilesSink final : public FrameSink {
 public:
  JpegFilesSink(std::string folder, std::string name, bool replace_existing);

  // The first file of this name the folder already holds, if any: an
  // export that replaces nothing must not begin.
  static std::optional<std::string> FirstExisting(const std::string& folder,
                                                  const std::string& name);
  // The place of the file numbered `number`, from 1.
  static std::string Place(const std::string& folder, const std::string& name, int number);

  bool NeedsPixels() const override { return false; }
  SinkStart Start(const SinkFrame&) override { return SinkStart::kWriting; }
  QString Description() const override { return "JPEG files"; }
  bool FormatTaken() const override { return true; }
  SinkWrite Write(const SinkFrame& frame) override;
  SinkFinish Finish() override;
  SinkReport Report() const override { return report_; }

 private:
  std::string folder_;
  std::string name_;
  bool replace_existing_;
  SinkReport report_;
};

}  // namespace velmora
