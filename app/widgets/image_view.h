#pragma once

#include <QImage>
#include <QWidget>

#include "movie/jpeg_picture.h"

namespace velmora {

// The picture area: stretches the frame on screen over its whole area. The
// frame is decompressed at its first paint, once; later paints only stretch.
class ImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ImageView(QWidget* parent);

  // The picture to show, owned by whoever gives it; nullptr for none.
  void SetPicture(JpegPicture* picture);

 signals:
  // A first paint could not decompress the picture. Sent from the event
  // loop, never from inside the paint.
  void decodeFailed(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage* ShownImage();

  JpegPicture* picture_ = nullptr;
  QImage image_;  // a view on the picture's colour pixels, no copy
};

// The bitmap as a 32-bit QImage: sharing colour pixels, converting grey.
QImage ImageOfBitmap(const DecodedBitmap& bitmap);

}  // namespace velmora
