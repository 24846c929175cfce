#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

#include "app/cli/command_line.h"
#include "app/cli/command_line_export.h"
#include "app/first_paint_probe.h"
#include "app/main_window.h"
#include "platform/program_path.h"

namespace {

QStringList Arguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

}  // namespace

// The window needs a display; the command line's answers and exports do
// not, and never touch the settings.
int main(int argc, char** argv) {
  const velmora::Invocation invocation = velmora::ParseCommandLine(Arguments(argc, argv));
  switch (invocation.mode) {
    case velmora::Invocation::Mode::kHelp:
    case velmora::Invocation::Mode::kVersion:
      std::fputs(qPrintable(invocation.text), stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case velmora::Invocation::Mode::kUsageError:
      std::fprintf(stderr, "velmorascope: %s\nTry 'velmorascope --help' for more information.\n",
                   qPrintable(invocation.text));
      return 2;
    case velmora::Invocation::Mode::kExport: {
      QCoreApplication application(argc, argv);
      return velmora::RunCommandLineExport(invocation, stderr);
    }
    case velmora::Invocation::Mode::kWindow:
      break;
  }
  QApplication application(argc, argv);
  // With our options, the movie is the first that is no option's.
  QStringList arguments = application.arguments();
  if (invocation.scan_window) arguments = QStringList{arguments.value(0)} + invocation.movies;
  velmora::MainWindow window({arguments, velmora::RunningProgramPath(), invocation.scan_window});
  velmora::ReportFirstPaint(window);
  window.show();
  return application.exec();
}
