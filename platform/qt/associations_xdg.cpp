/*
 * Mirrors the program's file-type registration from the registry hive into the per-user
 * freedesktop files. When the Quorvane class key and its open command are both present, it writes
 * a desktop entry, a MIME package and a default-application line in mimeapps.list. Otherwise it
 * removes the first two and strips our entry from that line. NotifyAssociationsChanged reads the
 * hive under one short-lived accessor, then installs or removes, then has the desktop and MIME
 * database tools rebuild their caches.
 */
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>

#include "platform/associations.h"
#include "platform/profile_file.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr char kClassKey[] = "Software\\Classes\\Quorvane";
constexpr char kCommandKey[] = "Software\\Classes\\Quorvane\\shell\\open\\command";
constexpr char kDefaultsSection[] = "Default Applications";
constexpr char kMimePackage[] = "velmorascope.xml";

std::string MimeAppsList() {
  return XdgConfigHome() + "/mimeapps.list";
}

// The registered command is the program path, unquoted, then "%1" quoted;
// a desktop entry quotes the path by its own rules and takes %f.
std::string DesktopExec(const std::string& command) {
  std::string program = command;
  const std::string placeholder = " \"%1\"";
  // Only a trailing space and quoted %1 is cut, so a command such as /opt/v/velmora "%1" becomes
  // "/opt/v/velmora" %f; a command without it keeps its whole text as the program path.
  if (program.ends_with(placeholder)) program.resize(program.size() - placeholder.size());
  std::string quoted = "\"";
  for (char c : program) {
    // Inside the double quotes each of these four characters takes a backslash before it, so a $
    // in the path reaches the launcher as a literal $.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" %f";
}

void WriteText(const fs::path& path, const std::string& text) {
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  // Errors from creating the folder or writing the file are not reported; the file is truncated
  // before the text goes in.
  std::ofstream(path, std::ios::trunc) << text;
}

// The list of desktop entries for our type, without ours.
std::string WithoutOurs(const std::string& list) {
  std::string rest;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(start, end - start);
    // Empty pieces, as from ";;" or a final ";", are dropped, and every kept entry gets its own
    // ";", so "a.desktop;;b.desktop" becomes "a.desktop;b.desktop;".
    if (!entry.empty() && entry != kDesktopEntryName) rest += entry + ";";
    start = end + 1;
  }
  return rest;
}

void Install(const std::string& command) {
  const fs::path data = XdgDataHome();
  WriteText(
      data / "applications" / kDesktopEntryName,
      "[Desktop Entry]\nType=Application\nName=Velmorascope\nComment=Motion-JPEG movie viewer\n"
      "Exec=" +
          DesktopExec(command) +
          "\nIcon=video-x-generic\nTerminal=false\n"
          "Categories=AudioVideo;Video;Player;\nMimeType=" +
          kMotionJpegMimeType + ";\n");
  WriteText(
      data / "mime" / "packages" / kMimePackage,
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                  "  <mime-type type=\"") +
          kMotionJpegMimeType +
          "\">\n"
          "    <comment>Motion JPEG video</comment>\n"
          "    <glob pattern=\"*.mjpg\"/>\n"
          "    <glob pattern=\"*.mjpeg\"/>\n"
          "  </mime-type>\n</mime-info>\n");
  // The type's default becomes our entry alone; an existing line for the type is replaced in
  // place.
  WriteProfileString(MimeAppsList(), kDefaultsSection, kMotionJpegMimeType,
                     std::string(kDesktopEntryName) + ";");
}

void Remove() {
  const fs::path data = XdgDataHome();
  std::error_code ignored;
  fs::remove(data / "applications" / kDesktopEntryName, ignored);
  fs::remove(data / "mime" / "packages" / kMimePackage, ignored);
  const auto defaults = ReadProfileString(MimeAppsList(), kDefaultsSection, kMotionJpegMimeType);
  if (!defaults) return;
  const std::string rest = WithoutOurs(*defaults);
  // An unchanged list means our entry was not there, and the file is left as it is.
  if (rest == *defaults) return;
  if (rest.empty()) {
    // An emptied list removes the key, so that the type does not keep an empty default line.
    DeleteProfileKey(MimeAppsList(), kDefaultsSection, kMotionJpegMimeType);
  } else {
    WriteProfileString(MimeAppsList(), kDefaultsSection, kMotionJpegMimeType, rest);
  }
}

// Runs a desktop database tool if it is installed; never waits long.
void RunTool(const QString& tool, const QStringList& arguments) {
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) return;
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  // A tool still running after ten seconds is killed; the short wait after it lets the killed
  // process finish.
  if (!process.waitForFinished(10000)) process.kill();
  process.waitForFinished(1000);
}

}  // namespace

void NotifyAssociationsChanged() {
  std::optional<std::string> command;
  bool registered = false;
  {
    // Scoped so that the accessor's lock on the hive ends before the files are written and the
    // tools run.
    const RegistryAccessor registry;
    registered = registry.KeyExists(kClassKey);
    // The empty name reads the key's unnamed value.
    command = registry.ReadString(kCommandKey, "");
  }
  if (registered && command) {
    Install(*command);
  } else {
    Remove();
  }
  const QString data = QString::fromStdString(XdgDataHome());
  // Both tools work only on the per-user data folder; -q keeps the desktop tool quiet.
  RunTool("update-desktop-database", {"-q", data + "/applications"});
  RunTool("update-mime-database", {data + "/mime"});
}

}  // namespace velmora
