#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/cli/command_line.h"
#include "app/cli/command_line_export.h"
#include "app/cli/thumbnail.h"
#include "app/first_paint_probe.h"
#include "app/main_window.h"
#include "platform/file_name.h"
#include "platform/program_path.h"

namespace {

// Whether Qt has somewhere to show a window: without one it aborts.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

// The window needs a display; the command line's answers and exports do
// not, and never touch the settings.
int main(int argc, char** argv) {
  // A standard stream closed by the caller (2>&-) would be the next file we
  // open, and our messages would be written into it.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0) ::open("/dev/null", O_RDWR);
  }
  const velmora::Invocation invocation =
      velmora::ParseCommandLine(velmora::ArgumentsOf(argc, argv));
  switch (invocation.mode) {
    case velmora::Invocation::Mode::kHelp:
    case velmora::Invocation::Mode::kVersion:
      std::fputs(qPrintable(invocation.text), stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case velmora::Invocation::Mode::kListCodecs:
      std::fputs(qPrintable(velmora::CodecListText()), stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case velmora::Invocation::Mode::kUsageError:
      std::fprintf(stderr, "velmorascope: %s\nTry 'velmorascope --help' for more information.\n",
                   qPrintable(invocation.text));
      return 2;
    case velmora::Invocation::Mode::kExport: {
      QCoreApplication application(argc, argv);
      return velmora::RunCommandLineExport(invocation, stderr);
    }
    case velmora::Invocation::Mode::kRecord: {
      // The recorder is a program of its own: Qt Network's libraries cost
      // only the runs that record.
      const std::string recorder = velmora::ProgramModuleFolder() + "/velmorascope-record";
      ::execv(recorder.c_str(), argv);
      std::fprintf(stderr, "velmorascope: %s: %s\n", recorder.c_str(), std::strerror(errno));
      return 1;
    }
    case velmora::Invocation::Mode::kThumbnail: {
      QCoreApplication application(argc, argv);
      return velmora::RunThumbnail(invocation, stderr);
    }
    case velmora::Invocation::Mode::kWindow:
      break;
  }
  if (!HasDisplay()) {
    std::fputs("velmorascope: no display; use --export to export without one\n", stderr);
    return 1;
  }
  QApplication application(argc, argv);
  velmora::MainWindow window({QStringList{application.arguments().value(0)} + invocation.movies,
                              velmora::RunningProgramPath(), invocation.scan_window});
  velmora::ReportFirstPaint(window);
  window.show();
  return application.exec();
}
