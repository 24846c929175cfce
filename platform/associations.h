#pragma once

#include <string>

namespace velmora {

// Tells the desktop that file associations changed: it is made to follow
// the registration in the registry hive. With the class key there, a desktop
// entry runs the registered command, the MIME type of Motion-JPEG files gets
// the .mjpg and .mjpeg globs, and the entry becomes the user's default for
// it; without it, those are removed again, and other programs' defaults
// stay. The desktop's database tools run where they are installed.
void NotifyAssociationsChanged();

// The MIME type our files get; shared-mime-info's own name for Motion JPEG.
inline constexpr char kMotionJpegMimeType[] = "video/x-mjpeg";
inline constexpr char kDesktopEntryName[] = "velmorascope.desktop";

}  // namespace velmora
