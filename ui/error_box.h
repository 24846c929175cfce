#pragma once

#include <QString>
#include <exception>

namespace velmora {

// The caption the platform gives a program that sets no title: the program
// file's name up to its first dot, a capital, then every letter in lower case.
QString TitleFromProgramFile(const QString& path);
QString ApplicationTitle();

// A full stop is added unless the text's last character already sorts at or
// below ".".
QString WithFullStop(const QString& text);

// The application's default error box: the text, an error icon, OK.
void ShowDefaultError(const QString& text);
void ShowDefaultError(const std::exception& error);

// A plain notice: no icon, OK, the application's title, centred on the
// screen.
void ShowNotice(const QString& text);

}  // namespace velmora
