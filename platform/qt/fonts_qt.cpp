/*
 * Loads Wine's regular and bold Tahoma files only when font matching finds no Tahoma of its own.
 */
#include <QFontDatabase>
#include <QFontInfo>

#include "platform/fonts.h"

namespace velmora {

void RegisterFontTwins() {
  if (QFontInfo(QFont("Tahoma")).family() == "Tahoma") return;
  for (const char* file :
       {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
    QFontDatabase::addApplicationFont(file);
  }
}

}  // namespace velmora
