#pragma once

#include <QString>
#include <functional>

#include "movie/player/command.h"

namespace velmora {

enum class OnFailure { kShowErrorBox, kIgnore };

// The one table of which failures reach the default error box.
OnFailure FailurePolicy(Command command);

// Runs the command; a failure goes where the table says and never further.
// True when the command ran to its end.
bool RunCommand(Command command, const std::function<void()>& body);

// A failure that was caught elsewhere (a timer's, a paint's).
void ReportFailure(Command command, const QString& text);

}  // namespace velmora
