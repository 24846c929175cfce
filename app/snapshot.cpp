// Saves the frame on screen, byte for byte as it came from the movie.
#include <QFile>
#include <cstring>
#include <filesystem>

#include "app/main_window.h"
#include "app/widgets/image_view.h"
#include "platform/shell_folders.h"
#include "platform/whole_file.h"

namespace velmora {
namespace {

// The path is made absolute and normalised, and an error from absolute() is ignored. The stage
// picks "create" or "write", and strerror adds the system's text for the error number.
std::runtime_error SnapshotError(const FileWriteError& error) {
  std::error_code ignored;
  const std::string full_path =
      std::filesystem::absolute(error.path(), ignored).lexically_normal().string();
  const char* what =
      error.stage() == FileWriteError::Stage::kCreate ? "Cannot create file" : "Cannot write file";
  return std::runtime_error(std::string(what) + " \"" + full_path + "\". " +
                            std::strerror(error.error_number()));
}

}  // namespace

void TForm1::btnSnapClick() {
  // Playback is paused while the dialog is open, and afterwards put back as it was.
  const bool was_playing = tmrFrames->Enabled();
  tmrFrames->SetEnabled(false);
  SavePictureDialog1.initial_folder =
      QFile::decodeName(SpecialFolderPath(kDocumentsFolder).c_str());
  const std::optional<QString> chosen = CurrentDialogs().SaveFileName(this, SavePictureDialog1);
  if (chosen) {
    const QString name = WithDefaultSuffix(*chosen, SavePictureDialog1.default_suffix);
    SavePictureDialog1.remembered_name = name;
    // With no picture shown nothing is written, though the chosen name is still remembered.
    if (const JpegPicture* picture = Image1->Picture()) {
      try {
        WriteWholeFile(QFile::encodeName(name).toStdString(), picture->bytes());
      } catch (const FileWriteError& error) {
        throw SnapshotError(error);  // playback stays paused
      }
    }
  }
  // Reached on cancel, when there is no picture, and after a successful write.
  tmrFrames->SetEnabled(was_playing);
}

}  // namespace velmora
