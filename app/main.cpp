#include <QApplication>

#include "app/main_window.h"
#include "export/frame_rate_dialog.h"
#include "help/help_window.h"
#include "shell/associations_dialog.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::unique_ptr<velmora::TForm1> main_window =
      velmora::TForm1::Create(application.arguments());
  // The small windows belong to the main window and stay hidden until a
  // command shows one of them.
  velmora::Form2 = new velmora::TForm2(main_window.get());
  velmora::Form3 = new velmora::TForm3(main_window.get());
  velmora::Form4 = new velmora::TForm4(main_window.get());
  main_window->show();
  return application.exec();
}
