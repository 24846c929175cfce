/*
 * Copies text one character at a time, writing control characters and DEL as \xNN, doubling
 * backslashes and writing stray-byte surrogates as \xNN too.
 */
#include "app/cli/printable.h"

namespace velmora {

QString Printable(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // U+DC80 to U+DCFF carry single bytes; U+DCE9 is shown as \xE9.
    if (u >= 0xDC80 && u <= 0xDCFF) {
      shown += QString::asprintf("\\x%02X", static_cast<unsigned>(u - 0xDC00));  // a raw byte
    } else if (u == '\\') {
      shown += "\\\\";
    } else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)) {
      shown += QString::asprintf("\\x%02X", static_cast<unsigned>(u));
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace velmora
