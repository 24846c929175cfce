// Writes what is made from the table of options at build time: bash's
// completion, and the manual page with its OPTIONS section filled in.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/cli/options.h"

namespace {

using velmora::CommandOption;
using velmora::CommandOptions;
using velmora::ValueCompletion;

// Puts a backslash before each '-' and '\' so that roff prints them as they are: "scan-window"
// becomes "scan\-window".
std::string Roff(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '-' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Each option becomes a .TP paragraph. A switch's names go in bold with .B. An option that takes a
// value uses .BI, which alternates bold and italic, so the quoted names (kept as one argument by
// the quotes) are bold and the value name is italic; for example ".BI "\-\-fps " N".
std::string ManualOptions() {
  std::ostringstream out;
  for (const CommandOption& option : CommandOptions()) {
    out << ".TP\n";
    std::string names;
    if (option.short_name != '\0') names += std::string("\\-") + option.short_name + ", ";
    names += "\\-\\-" + Roff(option.name);
    if (option.value_name.empty()) {
      out << ".B " << names << "\n";
    } else {
      out << ".BI \"" << names << " \" " << Roff(option.value_name) << "\n";
    }
    out << Roff(option.help) << "\n";
  }
  return out.str();
}

// Each option that takes a value gets a case on the previous word. Options whose values have no
// completion share one branch that returns without offering anything, so a number is not completed
// as a file name. Otherwise a word starting with a dash completes to all long names, and any other
// word to recordings and folders.
std::string Completion() {
  std::ostringstream out;
  out << "# Completion for velmorascope: its options, their values, and movies.\n"
         "_velmorascope() {\n"
         "  local cur prev\n"
         "  cur=${COMP_WORDS[COMP_CWORD]}\n"
         "  prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  case $prev in\n";
  std::string others;
  std::string all;
  for (const CommandOption& option : CommandOptions()) {
    const std::string name = "--" + std::string(option.name);
    all += (all.empty() ? "" : " ") + name;
    if (option.value_name.empty()) continue;
    switch (option.completion) {
      case ValueCompletion::kMovieFile:
        out << "    " << name
            << ")\n      COMPREPLY=($(compgen -f -X "
               "'!*.@([aA][vV][iI]|[mM][pP]4|[wW][eE][bB][mMpP])' -- \"$cur\") "
               "$(compgen -d -- \"$cur\"))\n      return ;;\n";
        break;
      case ValueCompletion::kRecordingFile:
        out << "    " << name
            << ")\n      COMPREPLY=($(compgen -f -X '!*.@(mjpg|mjpeg|MJPG|MJPEG)' -- \"$cur\") "
               "$(compgen -d -- \"$cur\"))\n      return ;;\n";
        break;
      case ValueCompletion::kFolder:
        out << "    " << name
            << ")\n      COMPREPLY=($(compgen -d -- \"$cur\"))\n      return ;;\n";
        break;
      case ValueCompletion::kWords:
        out << "    " << name << ")\n      COMPREPLY=($(compgen -W '" << option.words
            << "' -- \"$cur\"))\n      return ;;\n";
        break;
      case ValueCompletion::kNone:
        others += (others.empty() ? "" : "|") + name;
        break;
    }
  }
  if (!others.empty()) out << "    " << others << ")\n      return ;;\n";
  out << "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W '"
      << all
      << "' -- \"$cur\"))\n"
         "  else\n"
         "    COMPREPLY=($(compgen -f -X '!*.@(mjpg|mjpeg|MJPG|MJPEG)' -- \"$cur\") "
         "$(compgen -d -- \"$cur\"))\n"
         "  fi\n"
         "}\n"
         "complete -o filenames -F _velmorascope velmorascope\n";
  return out.str();
}

}  // namespace

// "completion OUT" writes the bash script; "manual TEMPLATE OUT" copies the template line by line,
// replacing the marker line with the options. Any other arguments print the usage and return 2.
int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "completion" && argc == 3) {
    std::ofstream(argv[2]) << Completion();
    return 0;
  }
  if (what == "manual" && argc == 4) {
    std::ifstream in(argv[2]);
    std::ostringstream page;
    for (std::string line; std::getline(in, line);) {
      page << (line == ".\\\" the options table" ? ManualOptions() : line + "\n");
    }
    std::ofstream(argv[3]) << page.str();
    // eof() is true only when reading stopped at the end of the template; one that could not be
    // opened leaves it false and returns 1, though OUT is still written.
    return in.eof() ? 0 : 1;
  }
  std::cerr << "usage: option_docs completion OUT | manual TEMPLATE OUT\n";
  return 2;
}
