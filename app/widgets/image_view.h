#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "movie/jpeg_picture.h"

namespace velmora {

// The picture area: stretches the frame on screen over its whole area. The
// frame is decompressed at its first paint, once; later paints only stretch.
class ImageView : public QWidget {
 public:
  explicit ImageView(QWidget* parent);

  void SetPicture(JpegPicture picture);
  // The picture on screen, if any; its bitmap is decoded on first use.
  JpegPicture* Picture() { return picture_ ? &*picture_ : nullptr; }

  // Runs when a first paint fails to decode; told the error's text. It runs
  // from the event loop, never inside the paint.
  std::function<void(const QString&)> OnDecodeError;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage* ShownImage();

  std::optional<JpegPicture> picture_;
  QImage image_;  // a view on the picture's bitmap, no copy
};

// The bitmap as a QImage that shares its pixels.
QImage ImageOfBitmap(const DecodedBitmap& bitmap);

}  // namespace velmora
