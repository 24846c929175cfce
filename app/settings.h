#pragma once

#include <QString>

#include "export/export_options.h"

namespace velmora {

// The settings of one user, as the settings file keeps them: section
// "Player", keys "Frames", "VidOpts", "Beep", "FPS", and "YouTube", which
// is read but never written.
struct Settings {
  int frame_delay = 100;
  ExportOptions export_options;
  QString tutorial_address;
};

// The settings folder, made when missing, and the settings file in it.
struct SettingsPlace {
  QString root;  // the config folder + "/Ostrevane"
  QString file;  // root + "/Settings/Velmorascope.ini"
};

// Makes the folders, and makes the root the process's current directory.
SettingsPlace PrepareSettingsPlace();

// What the file holds: an absent file, key or unreadable value gives the
// key's default; a delay outside its range is brought to the nearer end.
// Never creates the file.
Settings LoadSettings(const QString& file);

// Writes the four keys, in order, keeping every other line of the file.
// Throws "Unable to write to <file>"; the keys after the failing one are not
// written.
void SaveSettings(const QString& file, const Settings& settings);

// The tutorial page that ships beside the program, so that it is there for
// every user, online or not.
QString DefaultTutorialAddress();

}  // namespace velmora
