/*
 * Draws the speed buttons' pictures in code, on transparent pixmaps of fixed sizes, and wraps them
 * in icons. The run and snapshot pictures also get a disabled form, made pixel by pixel: pale for
 * run, grey for snapshot. The open face carries only its normal pixmap, so Qt makes its disabled
 * look itself. The program icon is loaded from a resource path rather than drawn.
 */
#include "app/widgets/button_faces.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velmora {
namespace {

QPixmap Canvas(int width, int height) {
  QPixmap pixmap(width, height);
  // A new QPixmap's contents are undefined, so it is filled transparent to keep every part that no
  // path covers see-through.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QPixmap Greyed(const QPixmap& source, bool pale) {
  // ARGB32 lets each scan line be read and written as QRgb values, with the alpha of each pixel
  // kept as it was.
  QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = row[x];
      if (pale) {
        // Pale: each channel moves two thirds of the way to white. For example, 0 becomes (0 +
        // 510) / 3 = 170, and 255 stays 255.
        row[x] = qRgba((qRed(c) + 2 * 255) / 3, (qGreen(c) + 2 * 255) / 3, (qBlue(c) + 2 * 255) / 3,
                       qAlpha(c));
      } else {
        // Grey: the pixel's qGray brightness is halved and lifted by 96, so results run from 96 to
        // 223. The camera body's green (0, 150, 0) has qGray 75 and becomes 96 + 37 = 133.
        const int g = 96 + qGray(c) / 2;
        row[x] = qRgba(g, g, g, qAlpha(c));
      }
    }
  }
  return QPixmap::fromImage(image);
}

QIcon WithDisabledForm(const QPixmap& normal, bool pale) {
  QIcon icon;
  icon.addPixmap(normal, QIcon::Normal);
  // Giving the Disabled mode its own pixmap makes Qt use it instead of deriving one from the
  // normal pixmap.
  icon.addPixmap(Greyed(normal, pale), QIcon::Disabled);
  return icon;
}

QPixmap RunPicture() {
  QPixmap pixmap = Canvas(21, 22);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath triangle;
  triangle.moveTo(5, 3);
  triangle.lineTo(18, 11);
  triangle.lineTo(5, 19);
  triangle.closeSubpath();
  p.setPen(QPen(QColor(0, 96, 0), 1));
  p.setBrush(QColor(0, 176, 0));
  p.drawPath(triangle);
  return pixmap;
}

QPixmap SnapPicture() {
  QPixmap pixmap = Canvas(28, 28);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 80, 0), 1));
  p.setBrush(QColor(0, 150, 0));
  p.drawRoundedRect(QRectF(3.5, 9.5, 21, 14), 2, 2);  // body
  p.drawRect(QRectF(8.5, 6.5, 7, 3));                 // viewfinder hump
  p.setBrush(QColor(200, 240, 200));
  p.drawEllipse(QPointF(14, 16.5), 4.5, 4.5);  // lens
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 220, 0));
  QPainterPath flash;  // a small bolt above the body
  flash.moveTo(21, 2);
  flash.lineTo(18, 7);
  flash.lineTo(20.5, 7);
  flash.lineTo(19, 11);
  flash.lineTo(24, 5.5);
  flash.lineTo(21.5, 5.5);
  flash.closeSubpath();
  p.drawPath(flash);
  return pixmap;
}

}  // namespace

QIcon OpenButtonFace() {
  QPixmap pixmap = Canvas(24, 22);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(150, 110, 0), 1));
  p.setBrush(QColor(250, 210, 60));
  QPainterPath folder;
  folder.moveTo(1.5, 7.5);
  folder.lineTo(1.5, 20.5);
  folder.lineTo(20.5, 20.5);
  folder.lineTo(20.5, 9.5);
  folder.lineTo(10.5, 9.5);
  folder.lineTo(8.5, 7.5);
  folder.closeSubpath();
  p.drawPath(folder);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 60, 200));
  QPainterPath arrow;
  arrow.moveTo(15, 0.5);
  arrow.lineTo(19, 0.5);
  arrow.lineTo(19, 6);
  arrow.lineTo(22.5, 6);
  arrow.lineTo(17, 12.5);
  arrow.lineTo(11.5, 6);
  arrow.lineTo(15, 6);
  arrow.closeSubpath();
  p.drawPath(arrow);
  // Painting is finished before the pixmap is handed to the icon.
  p.end();
  return QIcon(pixmap);
}

QIcon RunButtonFace() {
  return WithDisabledForm(RunPicture(), true);
}

QIcon SnapButtonFace() {
  return WithDisabledForm(SnapPicture(), false);
}

QIcon ProgramIcon() {
  return QIcon(":/velmorascope/velmorascope.png");
}

}  // namespace velmora
