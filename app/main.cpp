#include <QApplication>

#include "app/main_window.h"
#include "export/frame_rate_dialog.h"
#include "help/help_window.h"
#include "shell/associations_dialog.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::unique_ptr<velmora::TForm1> main_window = velmora::TForm1::Create(application.arguments());
  velmora::TForm2 help_window;
  velmora::TForm3 associations_dialog;
  velmora::TForm4 frame_rate_dialog;
  velmora::Form2 = &help_window;
  velmora::Form3 = &associations_dialog;
  velmora::Form4 = &frame_rate_dialog;
  main_window->show();
  return application.exec();
}
