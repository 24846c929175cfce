// The cost of one paint of the real picture view, for frames of two sizes
// stretched over three view sizes, on whatever platform Qt is given:
//   paint_bench                      (offscreen unless QT_QPA_PLATFORM says)
//   xvfb-run -a env QT_QPA_PLATFORM=xcb build/normal/bin/paint_bench
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/widgets/image_view.h"
#include "bench_support.h"
#include "movie/jpeg_picture.h"

namespace {

// The view, timing its own paints: the stretch of the picture, not the
// platform's copy of the window to the screen that follows.
class TimedView : public velmora::ImageView {
 public:
  explicit TimedView(velmora::ImageView::PixelSource source)
      : velmora::ImageView(std::move(source), nullptr) {}
  std::vector<double> paints;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QElapsedTimer clock;
    clock.start();
    velmora::ImageView::paintEvent(event);
    paints.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
};

// The first frame of a sample movie.
std::vector<std::uint8_t> FirstFrame(const std::string& movie) {
  std::ifstream in(movie, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    if (bytes[i - 1] == 0xFF && bytes[i] == 0xD9) {
      bytes.resize(i + 1);
      break;
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
  for (const char* sample : {"sample.mjpg", "sample-720p.mjpg"}) {
    velmora::JpegPicture picture =
        velmora::JpegPicture::Load(FirstFrame(std::string(VELMORA_SAMPLE_DIR) + "/" + sample));
    const velmora::DecodedBitmap* pixels = picture.Bitmap();  // before any paint is timed
    for (const QSize size : {QSize(467, 347), QSize(1024, 768), QSize(1280, 960)}) {
      TimedView view([pixels](QSize) { return pixels; });
      view.resize(size);
      view.show();
      QCoreApplication::processEvents();
      view.paints.clear();
      std::vector<double> repaints;
      for (int i = 0; i < 200; ++i) {
        QElapsedTimer clock;
        clock.start();
        view.repaint();
        repaints.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
      }
      std::printf(
          "%-18s view %4dx%-4d frame %4dx%-4d  paint %.3f ms  with the copy to the screen %.3f "
          "ms\n",
          sample, size.width(), size.height(), picture.header().width, picture.header().height,
          velmora::bench::Median(view.paints), velmora::bench::Median(repaints));
    }
  }
  return 0;
}
