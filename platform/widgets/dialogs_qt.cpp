/*
 * Implements the Dialogs interface with Qt: message boxes, a confirm box, open and save file
 * dialogs with an optional picture preview, and the compression chooser. CurrentDialogs() returns
 * whatever the innermost ScopedDialogs installed, or else one static QtDialogs. Each scope
 * restores the pointer it replaced, so scopes must end in the reverse order of their creation.
 * WithDefaultSuffix adds a suffix only to names that have no dot.
 */
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>

#include "platform/dialogs.h"
#include "platform/widgets/compression_dialog.h"

namespace velmora {
namespace {

// kNone, and any value outside the named ones, gives NoIcon.
QMessageBox::Icon ToQt(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kError:
      return QMessageBox::Critical;
    case MessageIcon::kWarning:
      return QMessageBox::Warning;
    case MessageIcon::kQuestion:
      return QMessageBox::Question;
    case MessageIcon::kInformation:
      return QMessageBox::Information;
    case MessageIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

// A pane beside the file list that shows the picture file selected.
void AddPicturePreview(QFileDialog& dialog) {
  // The preview needs Qt's own widget dialog, because a native dialog has no Qt layout to add it
  // to.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* layout = qobject_cast<QGridLayout*>(dialog.layout());
  // When the layout is not a grid, no preview is added and the dialog works without one.
  if (layout == nullptr) return;
  auto* preview = new QLabel(&dialog);
  preview->setFixedSize(200, 150);
  preview->setAlignment(Qt::AlignCenter);
  preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // The preview goes in a new column on the right, from the second row down to the last.
  layout->addWidget(preview, 1, layout->columnCount(), layout->rowCount() - 1, 1);
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
    // A path that is no readable picture, such as a folder, gives a null pixmap and clears the
    // pane.
    const QPixmap picture(path);
    preview->setPixmap(picture.isNull() ? QPixmap()
                                        : picture.scaled(preview->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
  });
}

std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogRequest& request,
                                     QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(request.folder ? QFileDialog::Directory
                                    : QFileDialog::AnyFile);  // a typed name need not exist
  // Only a folder request hides the files.
  dialog.setOption(QFileDialog::ShowDirsOnly, request.folder);
  dialog.setNameFilters(request.name_filters);
  // Each filter's words already show its pattern; Qt would show it again.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  if (!request.initial_folder.isEmpty()) dialog.setDirectory(request.initial_folder);
  if (!request.default_suffix.isEmpty()) dialog.setDefaultSuffix(request.default_suffix);
  // When confirm_overwrite is false, Qt does not ask before a chosen file is replaced.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirm_overwrite);
  if (!request.remembered_name.isEmpty()) dialog.selectFile(request.remembered_name);
  if (request.preview_pictures) AddPicturePreview(dialog);
  // Cancelling, or accepting with nothing selected, gives nullopt; otherwise only the first
  // selected path is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

class QtDialogs final : public Dialogs {
 public:
  void MessageBox(QWidget* parent, const QString& caption, const QString& text,
                  MessageIcon icon) override {
    QMessageBox box(ToQt(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
  }
  // Returns exec()'s code: Accepted or Rejected, unless the dialog ended with done() and another
  // code.
  int ShowModal(QDialog& dialog) override { return dialog.exec(); }
  bool Confirm(QWidget* parent, const QString& text, QPoint top_left,
               ConfirmButtons buttons) override {
    // The button that agrees is Yes for kYesCancel and Ok otherwise. Because it is the default
    // button, Enter picks it.
    const QMessageBox::StandardButton yes =
        buttons == ConfirmButtons::kYesCancel ? QMessageBox::Yes : QMessageBox::Ok;
    QMessageBox box(QMessageBox::Question, "Confirm", text, yes | QMessageBox::Cancel, parent);
    box.setDefaultButton(yes);
    box.setEscapeButton(QMessageBox::Cancel);
    box.move(top_left);
    // Only the button that agrees returns true; Cancel, Escape or closing the box returns false.
    return box.exec() == yes;
  }
  std::optional<QString> OpenFileName(QWidget* parent, const FileDialogRequest& request) override {
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
  }
  std::optional<QString> SaveFileName(QWidget* parent, const FileDialogRequest& request) override {
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
  }
  void ChooseCompression(QWidget* parent, AviFrameSize size, AviCompressOptions& options) override {
    CompressionDialog dialog(size, parent);
    dialog.exec();
    const AviCompressOptions chosen = dialog.Options();
    // A cancelled choice still writes handler 0 into the caller's options and leaves their other
    // fields alone; an accepted one replaces them all.
    options.handler = chosen.handler;
    if (chosen.handler == 0) return;
    options = chosen;
  }
};

QtDialogs& RealDialogs() {
  // A function-local static, built on first use.
  static QtDialogs dialogs;
  return dialogs;
}

// Null while no ScopedDialogs is alive.
Dialogs* g_current = nullptr;

}  // namespace

Dialogs& CurrentDialogs() {
  return g_current != nullptr ? *g_current : RealDialogs();
}

ScopedDialogs::ScopedDialogs(Dialogs& dialogs) : previous_(g_current) {
  g_current = &dialogs;
}
ScopedDialogs::~ScopedDialogs() {
  g_current = previous_;
}

// The rule Qt's own save dialog follows: a suffix only for a name without
// any dot, so that the name the dialog asked about is the name written.
QString WithDefaultSuffix(const QString& name, const QString& suffix) {
  // "clip" with "avi" becomes "clip.avi"; "clip.mp4" and "my.clip" stay as given. fileName() means
  // a dot in a folder name, as in "/x/a.b/clip", does not count.
  if (suffix.isEmpty() || QFileInfo(name).fileName().contains('.')) return name;
  return name + '.' + suffix;
}

}  // namespace velmora
