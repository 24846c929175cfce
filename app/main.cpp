#include <QApplication>

#include "app/main_window.h"
#include "platform/program_path.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  velmora::MainWindow window({application.arguments(), velmora::RunningProgramPath()});
  window.show();
  return application.exec();
}
