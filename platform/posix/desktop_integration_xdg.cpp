/*
 * Registers the program with an XDG desktop as a handler for the Motion-JPEG MIME type. Install
 * writes a desktop entry, copies an icon and a MIME package from the program's shipped data folder
 * into the user's data folder, and moves our entry to the front of the Default Applications list
 * in mimeapps.list. Removal deletes those files and takes our entry out of that list. Write and
 * ProgramFile turn file errors into std::runtime_error with a readable message.
 * RefreshDesktopDatabases launches the desktop's database tools without waiting for them.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/desktop_integration.h"
#include "platform/file_messages.h"
#include "platform/profile_file.h"
#include "platform/program_path.h"
#include "platform/shell_folders.h"
#include "platform/whole_file.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr char kDefaultsSection[] = "Default Applications";
constexpr char kMimePackage[] = "mime/packages/velmorascope.xml";
constexpr char kIcon[] = "icons/hicolor/48x48/apps/velmorascope.png";

std::string MimeAppsList() {
  return ConfigFolder() + "/mimeapps.list";
}

// Parent folders are created first and their errors ignored; if that step fails, the write's own
// error is what gets reported.
void Write(const fs::path& path, std::string_view bytes) {
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  try {
    WriteWholeFile(path.string(), bytes);
  } catch (const FileWriteError& error) {
    throw std::runtime_error(CannotFileMessage(error));
  }
}

// One of the program's own files, as it ships beside the program.
std::string ProgramFile(const char* name) {
  const std::string path = ProgramDataFolder() + "/" + name;
  FileContent content = ReadWholeFile(path);
  if (!content.ok()) {
    throw std::runtime_error(CannotFileMessage(FileAction::kOpen, path, content.error));
  }
  return std::move(content.bytes);
}

// An empty list removes the key instead of writing an empty value. That is what removal leaves
// when our entry was the only one.
void SetDefaults(const std::string& list) {
  const bool done =
      list.empty()
          ? DeleteProfileKey(MimeAppsList(), kDefaultsSection, kMotionJpegMimeType)
          : WriteProfileString(MimeAppsList(), kDefaultsSection, kMotionJpegMimeType, list);
  if (!done) throw std::runtime_error("Unable to write to " + MimeAppsList());
}

// Runs the tool in a process of its own that nobody waits for: a slow or
// stuck tool never holds up the window.
void StartDetached(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  // The middle child exits at once and is reaped below. A failed fork starts nothing and reports
  // nothing.
  const pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) {
    // The grandchild is adopted by init once this child is gone.
    if (::fork() == 0) {
      ::execvp(argv[0], argv.data());
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

// Example: a program at /a$b%c is first quoted as "/a\$b%%c", then its backslash is doubled for
// the string value, giving "/a\\$b%%c" %f, where %f receives the opened file.
std::string DesktopExecValue(const std::string& program) {
  // Quoted as an Exec argument, a field code's % doubled, then escaped as a
  // string value, whose rule comes first when the entry is read.
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '\n') {
      value += "\\n";
    } else if (c == '\t') {
      value += "\\t";
    } else if (c == '\r') {
      value += "\\r";
    } else {
      value += c;
    }
  }
  return value + " %f";
}

// Splits at each ';', drops empty entries and exact matches of our entry name, and ends every kept
// entry with ';'. For example, "a.desktop;;b.desktop" gives "a.desktop;b.desktop;".
std::string WithoutOurs(const std::string& list) {
  std::string rest;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(start, end - start);
    if (!entry.empty() && entry != kDesktopEntryName) rest += entry + ";";
    start = end + 1;
  }
  return rest;
}

// Our entry moves to the front with no duplicate; an empty list gives our entry alone.
std::string WithOursFirst(const std::string& list) {
  return std::string(kDesktopEntryName) + ";" + WithoutOurs(list);
}

void InstallDesktopFiles(const std::string& program) {
  const fs::path data = DataFolder();
  Write(data / "applications" / kDesktopEntryName,
        "[Desktop Entry]\nType=Application\nName=Velmorascope\nComment=Motion-JPEG movie viewer\n"
        "Exec=" +
            DesktopExecValue(program) +
            "\nIcon=velmorascope\nTerminal=false\n"
            "Categories=AudioVideo;Video;Player;\nMimeType=" +
            kMotionJpegMimeType + ";\n");
  Write(data / kIcon, ProgramFile(kIcon));
  Write(data / kMimePackage, ProgramFile(kMimePackage));
  const auto defaults = ReadProfileString(MimeAppsList(), kDefaultsSection, kMotionJpegMimeType);
  SetDefaults(WithOursFirst(defaults.value_or("")));
}

void RemoveDesktopFiles() {
  const fs::path data = DataFolder();
  std::error_code ignored;
  fs::remove(data / "applications" / kDesktopEntryName, ignored);
  fs::remove(data / kIcon, ignored);
  fs::remove(data / kMimePackage, ignored);
  const auto defaults = ReadProfileString(MimeAppsList(), kDefaultsSection, kMotionJpegMimeType);
  // Comparing first leaves mimeapps.list untouched when our entry is absent and the list is
  // already in normalized form. A list "a;;b" without ours would still be rewritten as "a;b;".
  if (defaults && WithoutOurs(*defaults) != *defaults) SetDefaults(WithoutOurs(*defaults));
}

void RefreshDesktopDatabases() {
  const std::string data = DataFolder();
  StartDetached({"update-desktop-database", "-q", data + "/applications"});
  StartDetached({"update-mime-database", data + "/mime"});
}

}  // namespace velmora
