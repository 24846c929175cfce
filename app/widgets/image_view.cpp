#include "app/widgets/image_view.h"

#include <QPainter>
#include <QTimer>

namespace velmora {

QImage ImageOfBitmap(const DecodedBitmap& bitmap) {
  if (bitmap.bits_per_pixel == 8) {
    QImage image(bitmap.pixels.get(), bitmap.width, bitmap.height, bitmap.stride,
                 QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(bitmap.palette.begin(), bitmap.palette.end()));
    return image;
  }
  return QImage(bitmap.pixels.get(), bitmap.width, bitmap.height, bitmap.stride,
                QImage::Format_BGR888);
}

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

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
  if (image == nullptr) return;
  QPainter painter(this);
  painter.drawImage(rect(), *image);
}

}  // namespace velmora
