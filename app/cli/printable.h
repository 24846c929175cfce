#pragma once

#include <QString>

namespace velmora {

// A name as a terminal may be shown it: control characters (and the
// backslash that would make them ambiguous) written as \x1B, \\ and so on,
// so that a file's name cannot retitle or clear the terminal; a byte of a
// name that is no UTF-8 is shown as \xNN too.
QString Printable(const QString& text);

}  // namespace velmora
