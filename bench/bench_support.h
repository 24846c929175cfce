#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

namespace velmora::bench {

// Settings and data folders of the benchmark's own, with a settings file,
// so that the window is not on its first run and asks nothing.
class BenchHome {
 public:
  BenchHome() {
    qputenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home_.path().toLocal8Bit());
    QDir().mkpath(home_.path() + "/Ostrevane/Settings");
    QFile(home_.path() + "/Ostrevane/Settings/Velmorascope.ini").open(QIODevice::WriteOnly);
  }
  QString path() const { return home_.path(); }

 private:
  QTemporaryDir home_;
};

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace velmora::bench
