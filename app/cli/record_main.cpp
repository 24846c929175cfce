// The recorder: a program of its own beside the media module, run by
// `velmorascope --record` with the same arguments. It brings Qt Network and
// the libraries under it, which no other start of the program then maps.
#include <QCoreApplication>
#include <cstdio>

#include "app/cli/command_line.h"
#include "app/cli/command_line_record.h"

int main(int argc, char** argv) {
  const velmora::Invocation invocation =
      velmora::ParseCommandLine(velmora::ArgumentsOf(argc, argv));
  if (invocation.mode != velmora::Invocation::Mode::kRecord) {
    std::fputs("velmorascope: the recorder takes only --record OUT URL\n", stderr);
    return 2;
  }
  QCoreApplication application(argc, argv);
  return velmora::RunCommandLineRecord(invocation, stderr);
}
