// The file dialogs as Qt shows them: a filter's pattern is shown once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>

#include "platform/dialogs.h"

namespace velmora {
namespace {

// The timer fires with zero delay only once the modal dialog's event loop is running, so the
// lambda can read the open dialog's filter combo and then reject it; without it SaveFileName would
// wait for a user.
TEST(FileDialog, ShowsEachFiltersPatternOnce) {
  for (const auto& [filter, shown] : std::vector<std::pair<QString, QString>>{
           {"Movie Files (*.avi) (*.avi)", "Movie Files (*.avi)"},
           {"Movie JPEG Files (*.mjpg, *.mjpeg) (*.mjpg *.mjpeg)",
            "Movie JPEG Files (*.mjpg, *.mjpeg)"},
           {"JPEG Image File (*.jpg) (*.jpg)", "JPEG Image File (*.jpg)"}}) {
    SCOPED_TRACE(filter.toStdString());
    QStringList offered;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      for (const QComboBox* box : dialog->findChildren<QComboBox*>("fileTypeCombo")) {
        for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
      }
      dialog->reject();
    });
    FileDialogRequest request;
    request.name_filters = {filter};
    // The lambda runs inside this call, so offered is already filled when the next line compares
    // it; rejecting the dialog is expected to give a false result.
    EXPECT_FALSE(CurrentDialogs().SaveFileName(nullptr, request));
    EXPECT_EQ(offered, QStringList{shown});
  }
}

}  // namespace
}  // namespace velmora
