#include "app/widgets/image_view.h"

#include <QPainter>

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
ImageView::ImageView(PixelSource source, QWidget* parent)
    : QWidget(parent), source_(std::move(source)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageView::DropFrame() {
  image_ = QImage();  // it looks into the old frame's pixels
  asked_ = false;
}

void ImageView::ShowNewFrame() {
  DropFrame();
  update();
}

void ImageView::ShowNewFrameNow() {
  DropFrame();
  repaint();
}

// A view of another size may want the frame decoded at another scale.
const QImage* ImageView::ShownImage() {
  if (!asked_ || asked_for_ != size()) {
    asked_ = true;
    asked_for_ = size();
    const DecodedBitmap* bitmap = source_(size());
    image_ = bitmap != nullptr ? ImageOfBitmap(*bitmap) : QImage();
  }
  return image_.isNull() ? nullptr : &image_;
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
