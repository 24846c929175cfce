/*
 * Opens the movie with the file player, then steps forward through at most kFramesTried frames
 * until one decodes, and writes that frame as a PNG. The player decodes at a size fitted to the
 * thumbnail, and Qt then scales the result to the exact size. ImageOf wraps the player's pixel
 * buffer in a QImage, using 32-bit RGB or an indexed format with the frame's palette for grey
 * frames. Each failure is reported on err with the file it concerns and gives exit status 1.
 */
#include "app/cli/thumbnail.h"

#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "app/cli/printable.h"
#include "movie/frame_scanner.h"
#include "movie/player/player.h"
#include "platform/file_name.h"
#include "platform/whole_file.h"

namespace velmora {
namespace {

// How far into a movie a frame that decodes is looked for.
constexpr int kFramesTried = 50;

QImage ImageOf(const DecodedBitmap& pixels) {
  if (!pixels.grey()) {
    return QImage(pixels.pixels.get(), pixels.width, pixels.height,
                  static_cast<qsizetype>(pixels.stride), QImage::Format_RGB32);
  }
  QImage image(pixels.pixels.get(), pixels.width, pixels.height,
               static_cast<qsizetype>(pixels.stride), QImage::Format_Indexed8);
  image.setColorTable(QList<QRgb>(pixels.palette.begin(), pixels.palette.end()));
  return image;
}

// The thumbnail's size: the frame's shape within `side` x `side`, never
// larger than the frame itself.
QSize Fitted(int width, int height, int side) {
  // The scale is never above 1, so small frames are not enlarged: a 1920x1080 frame with side 256
  // gets scale 256/1920, which gives 256x144.
  const double scale =
      std::min({1.0, static_cast<double>(side) / width, static_cast<double>(side) / height});
  // max(1, ...) keeps a very thin frame from rounding to a width or height of zero.
  return QSize(std::max(1, static_cast<int>(std::lround(width * scale))),
               std::max(1, static_cast<int>(std::lround(height * scale))));
}

int Fail(std::FILE* err, const QString& file, const QString& message) {
  std::fprintf(err, "velmorascope: %s: %s\n", qPrintable(Printable(file)),
               qPrintable(Printable(message)));
  return 1;
}

}  // namespace

int RunThumbnail(const Invocation& invocation, std::FILE* err) {
  const QString& movie = invocation.movies.value(0);
  const QString& out = invocation.output;
  Player player(Player::kShortestDelay);
  player.SetScanWindow(invocation.scan_window.value_or(ScanWindowSize));
  QString why = "no frame decodes";
  try {
    // The error text is kept as the reason only if no later frame decodes either.
    player.Open(movie);
  } catch (const std::exception& error) {
    why = QString::fromUtf8(error.what());  // a damaged first frame: the next may do
  }
  if (!player.HasMovie()) return Fail(err, movie, why);
  for (int tried = 0; tried < kFramesTried; ++tried) {
    if (const JpegPicture* picture = player.Picture()) {
      const QSize size =
          Fitted(picture->header().width, picture->header().height, invocation.thumbnail_size);
      if (const DecodedBitmap* pixels = player.PixelsToShow(size.width(), size.height())) {
        const QImage thumbnail =
            ImageOf(*pixels).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray png;
        QBuffer buffer(&png);
        // The PNG is encoded in memory first, so the file can be written in a single call.
        if (!buffer.open(QIODevice::WriteOnly) || !thumbnail.save(&buffer, "PNG")) {
          return Fail(err, out, "the picture could not be made a PNG");
        }
        // Whole or not at all: a file manager may read it at any moment.
        try {
          WriteWholeFile(FileNameBytes(out),
                         std::span(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                   static_cast<std::size_t>(png.size())));
        } catch (const FileWriteError& error) {
          return Fail(err, out, QString::fromUtf8(std::strerror(error.error_number())));
        }
        return 0;
      }
      // A picture whose pixels would not decode replaces an earlier open error as the reason
      // given.
      why = "no frame decodes";
    }
    // The search stops early when a step gives no new frame.
    if (player.StepForward() == Stepped::kNothingNew) break;
  }
  return Fail(err, movie, why);
}

}  // namespace velmora
