#pragma once

#include <string>

namespace velmora {

// The MIME type our files get: shared-mime-info's own name for Motion JPEG.
inline constexpr char kMotionJpegMimeType[] = "video/x-mjpeg";
inline constexpr char kDesktopEntryName[] = "velmorascope.desktop";

// Under the user's data and config folders: a desktop entry that runs
// `program` on a file, the program's icon, the MIME package that gives
// .mjpg and .mjpeg their type, and our entry first among the user's
// defaults for that type, the others kept after it. Throws
// std::runtime_error with the usual "Cannot ... file" text.
void InstallDesktopFiles(const std::string& program);
// Removes what InstallDesktopFiles made; other programs' defaults stay.
void RemoveDesktopFiles();
// Starts the desktop's database tools where they are installed, without
// waiting for them; what becomes of them is not our concern.
void RefreshDesktopDatabases();

// The Exec value of a desktop entry that runs `program` on one file: the
// path quoted and escaped as the Desktop Entry rules ask, then %f.
std::string DesktopExecValue(const std::string& program);

// The user's default list for our type after adding ours first, or after
// removing ours ("a.desktop;b.desktop;").
std::string WithOursFirst(const std::string& list);
std::string WithoutOurs(const std::string& list);

}  // namespace velmora
