#include "app/command_failures.h"

#include <exception>

#include "ui/error_box.h"

namespace velmora {

OnFailure FailurePolicy(Command command) {
  switch (command) {
    case Command::kStepBack:  // the back step ignores every failure
    case Command::kSeek:      // a seek ends with the frame timer's step
    case Command::kFrameTick:
    case Command::kBackRepeat:
      return OnFailure::kIgnore;
    case Command::kStartUp:
    case Command::kOpen:
    case Command::kStepForward:  // a frame that cannot be shown is no failure of the step
    case Command::kHome:
    case Command::kForwardRepeat:
    case Command::kPaint:
    case Command::kSnapshot:
    case Command::kHelp:
    case Command::kAbout:
    case Command::kVersion:
    case Command::kAssociations:
    case Command::kFirstRunPrompt:
    case Command::kSaveSettings:
    case Command::kExport:
    case Command::kExportFrame:  // a frame the export cannot decompress, once an export
    case Command::kFrameRate:
    case Command::kOpenCamera:
    case Command::kCamera:
    case Command::kRecord:
    case Command::kSaveCameras:
      break;
  }
  return OnFailure::kShowErrorBox;
}

void ReportFailure(Command command, const QString& text) {
  if (FailurePolicy(command) == OnFailure::kShowErrorBox) ShowDefaultError(text);
}

bool RunCommand(Command command, const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const std::exception& error) {
    ReportFailure(command, QString::fromUtf8(error.what()));
    return false;
  }
}

}  // namespace velmora
