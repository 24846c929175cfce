#pragma once

#include <span>
#include <string_view>

namespace velmora {

// What a command line is for; an option names the ones that take it.
// kExport writes AVI files; kFrames copies the frames as JPEG files;
// kRecord keeps what a network camera sends.
enum class RunMode : unsigned {
  kWindow = 1,
  kExport = 2,
  kFrames = 4,
  kThumbnail = 8,
  kAnswer = 16,
  kRecord = 32,
};
constexpr unsigned operator|(RunMode a, RunMode b) {
  return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
constexpr unsigned operator|(unsigned a, RunMode b) {
  return a | static_cast<unsigned>(b);
}

// How bash completes an option's value.
enum class ValueCompletion { kNone, kMovieFile, kFolder, kWords, kRecordingFile };

// One option of the command line. The parser, --help, the manual page and
// bash completion are all made from the table of these, so that none of
// them can miss one.
struct CommandOption {
  std::string_view name;        // the long name, without its dashes
  char short_name;              // '\0' for none
  std::string_view value_name;  // empty for a switch
  std::string_view help;        // one sentence or a few, for --help and the manual
  unsigned modes;               // the RunModes it belongs to
  ValueCompletion completion = ValueCompletion::kNone;
  std::string_view words = {};  // the values, for kWords, space-separated
};

std::span<const CommandOption> CommandOptions();
// The option of that long name; nullptr for none.
const CommandOption* FindCommandOption(std::string_view name);

}  // namespace velmora
