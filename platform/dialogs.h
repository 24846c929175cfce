#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/avi_writer.h"

class QDialog;
class QWidget;

namespace velmora {

enum class MessageIcon { kNone, kError, kWarning, kQuestion, kInformation };
enum class ConfirmButtons { kYesCancel, kOkCancel };

// What a file dialog is asked for. Filters are Qt name filters,
// "Description (*.a *.b)".
struct FileDialogRequest {
  QStringList name_filters;
  QString initial_folder;
  QString default_suffix;  // added to a bare name
  bool confirm_overwrite = false;
  bool preview_pictures = false;
  QString remembered_name;  // the name chosen last time, offered again
  bool folder = false;      // an existing folder is chosen, not a file
};

// Every modal interaction goes through this seam, so that tests answer them
// without a person. The real Qt dialogs are the default.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // One OK button.
  virtual void MessageBox(QWidget* parent, const QString& caption, const QString& text,
                          MessageIcon icon) = 0;
  // A confirmation box: "Confirm" as its title, a question icon, Yes or OK
  // (the default) and Cancel (also Escape and the close box), its top-left
  // corner at `top_left` on the screen. True for Yes or OK.
  virtual bool Confirm(QWidget* parent, const QString& text, QPoint top_left,
                       ConfirmButtons buttons) = 0;
  // One of the program's own small windows, shown modally where it was
  // placed; the dialog's result.
  virtual int ShowModal(QDialog& dialog) = 0;
  // The chosen name, or nothing when cancelled.
  virtual std::optional<QString> OpenFileName(QWidget* parent,
                                              const FileDialogRequest& request) = 0;
  virtual std::optional<QString> SaveFileName(QWidget* parent,
                                              const FileDialogRequest& request) = 0;
  // The compression options for a stream of pictures of `size`: the codecs
  // offered are those that take such pictures. Fills `options`; its handler
  // stays 0 when the person cancels.
  virtual void ChooseCompression(QWidget* parent, AviFrameSize size,
                                 AviCompressOptions& options) = 0;
};

// The seam in use: the real dialogs unless a test has put its own in place.
Dialogs& CurrentDialogs();

// Puts `dialogs` in place until the returned object goes out of scope.
class ScopedDialogs {
 public:
  explicit ScopedDialogs(Dialogs& dialogs);
  ~ScopedDialogs();
  ScopedDialogs(const ScopedDialogs&) = delete;
  ScopedDialogs& operator=(const ScopedDialogs&) = delete;

 private:
  Dialogs* previous_;
};

// The chosen name with the request's default suffix added when it has no
// extension of its own.
QString WithDefaultSuffix(const QString& name, const QString& suffix);

}  // namespace velmora
