#pragma once

#include <QIcon>

namespace velmora {

// The pictures of the speed buttons, drawn anew to the sizes the window was
// designed with, and the program's icon.
QIcon OpenButtonFace();  // 24 x 22: yellow folder, blue arrow pointing down
QIcon RunButtonFace();   // 21 x 22: green triangle; pale while disabled
QIcon SnapButtonFace();  // 28 x 28: green camera with a flash; grey while disabled
QIcon ProgramIcon();     // 48 x 48: a strip of film with a computer monitor, from its file

}  // namespace velmora
