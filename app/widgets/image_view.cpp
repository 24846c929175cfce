#include "app/widgets/image_view.h"

#include <QPainter>
#include <QTimer>

namespace velmora {

// Colour pixels are shown as they are; grey ones are made 32-bit once, as
// the screen paints 32-bit pictures fastest.
QImage ImageOfBitmap(const DecodedBitmap& bitmap) {
  if (bitmap.grey()) {
    QImage image(bitmap.pixels.get(), bitmap.width, bitmap.height, bitmap.stride,
                 QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(bitmap.palette.begin(), bitmap.palette.end()));
    return image.convertToFormat(QImage::Format_RGB32);
  }
  return QImage(bitmap.pixels.get(), bitmap.width, bitmap.height, bitmap.stride,
                QImage::Format_RGB32);
}

// It paints every pixel of its area, so nothing behind it is painted first.
ImageView::ImageView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageView::SetPicture(JpegPicture* picture) {
  image_ = QImage();  // it looks into the old picture's pixels
  picture_ = picture;
  update();
}

const QImage* ImageView::ShownImage() {
  if (!picture_) return nullptr;
  if (image_.isNull()) {
    try {
      const DecodedBitmap* bitmap = picture_->Bitmap();
      if (bitmap == nullptr) return nullptr;
      image_ = ImageOfBitmap(*bitmap);
    } catch (const std::exception& error) {
      // A JPEG error, or no memory for the pixels: thrown once per picture,
      // which is never decompressed again.
      QTimer::singleShot(
          0, this, [this, text = QString::fromUtf8(error.what())] { emit decodeFailed(text); });
      return nullptr;
    }
  }
  return &image_;
}

void ImageView::paintEvent(QPaintEvent*) {
  const QImage* image = ShownImage();
  QPainter painter(this);
  if (image == nullptr) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  painter.drawImage(rect(), *image);
}

}  // namespace velmora
