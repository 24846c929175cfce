#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "movie/decoded_bitmap.h"

namespace velmora {

// The picture area: stretches the frame on screen over its whole area. The
// frame is decompressed at its first paint, once; later paints only stretch.
class ImageView : public QWidget {
 public:
  // What gives the pixels of the frame on screen for a view of a size,
  // decoding them when first asked; nullptr for none.
  using PixelSource = std::function<const DecodedBitmap*(QSize view)>;

  ImageView(PixelSource source, QWidget* parent);

  // Another frame is on screen: it is painted, and decoded, when the
  // window next paints.
  void ShowNewFrame();
  // The same, painted at once: a live camera's frame waits for nothing.
  void ShowNewFrameNow();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DropFrame();
  const QImage* ShownImage();

  PixelSource source_;
  bool asked_ = false;  // the source was asked for this frame
  QSize asked_for_;     // and for a view of this size
  QImage image_;        // a view on the frame's colour pixels, no copy
};

// The bitmap as a 32-bit QImage: sharing colour pixels, converting grey.
QImage ImageOfBitmap(const DecodedBitmap& bitmap);

}  // namespace velmora
