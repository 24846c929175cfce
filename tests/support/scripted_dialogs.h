#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include <QDialog>

#include "platform/dialogs.h"

namespace velmora::testing {

struct ShownMessage {
  QString caption;
  QString text;
  MessageIcon icon;
};

struct Confirmation {
  QString text;
  QPoint top_left;
  ConfirmButtons buttons;
};

// Answers the program's modal dialogs from a script and records what was
// asked. A dialog the test did not expect fails the test and is cancelled.
class ScriptedDialogs final : public Dialogs {
 public:
  ScriptedDialogs() : scope_(*this) {}

  void MessageBox(QWidget*, const QString& caption, const QString& text,
                  MessageIcon icon) override {
    messages.push_back({caption, text, icon});
    ++open_boxes;
    deepest_boxes = std::max(deepest_boxes, open_boxes);
    if (while_message) while_message();
    --open_boxes;
  }
  // Shows the window (not modally: the test is the person) and lets the
  // script act on it; a window the script does not close is closed after.
  int ShowModal(QDialog& dialog) override {
    modal_windows.push_back({&dialog, QPoint()});
    dialog.show();
    modal_windows.back().second = dialog.pos();
    if (on_modal) {
      on_modal(dialog);
    } else {
      ADD_FAILURE() << "unexpected modal window";
    }
    const int result = dialog.result();
    dialog.hide();
    return result;
  }
  bool Confirm(QWidget*, const QString& text, QPoint top_left, ConfirmButtons buttons) override {
    confirmations.push_back({text, top_left, buttons});
    if (confirm_answers.empty()) {
      ADD_FAILURE() << "unexpected confirmation";
      return false;
    }
    const bool yes = confirm_answers.front();
    confirm_answers.pop_front();
    return yes;
  }
  std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest& request) override {
    open_requests.push_back(request);
    if (while_open) while_open();
    return Next(open_answers, "open");
  }
  std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest& request) override {
    save_requests.push_back(request);
    if (while_open) while_open();
    return Next(save_answers, "save");
  }

  void ChooseCompression(QWidget*, AviFrameSize size, AviCompressOptions& options) override {
    compression_requests.push_back(size);
    if (compression_answers.empty()) {
      ADD_FAILURE() << "unexpected compression options";
      return;
    }
    options.handler = compression_answers.front();
    options.quality = 7500;
    compression_answers.pop_front();
  }

  std::vector<ShownMessage> messages;
  std::vector<Confirmation> confirmations;
  std::deque<bool> confirm_answers;
  std::vector<FileDialogRequest> open_requests;
  std::vector<FileDialogRequest> save_requests;
  std::deque<std::optional<QString>> open_answers;  // nullopt: Cancel
  std::deque<std::optional<QString>> save_answers;
  std::function<void()> while_open;     // runs while a file dialog is up
  std::function<void()> while_message;  // runs while a message box is up, as its loop does
  int open_boxes = 0;
  int deepest_boxes = 0;
  std::vector<std::pair<QDialog*, QPoint>> modal_windows;  // and where each stood
  std::function<void(QDialog&)> on_modal;
  std::vector<AviFrameSize> compression_requests;
  std::deque<std::uint32_t> compression_answers;  // a codec's code; 0: Cancel

 private:
  static std::optional<QString> Next(std::deque<std::optional<QString>>& answers,
                                     const char* what) {
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected " << what << " dialog";
      return std::nullopt;
    }
    const bool cancelled = !answers.front().has_value();
    const QString name = answers.front().value_or(QString());
    answers.pop_front();
    if (cancelled) return std::nullopt;
    return name;
  }

  ScopedDialogs scope_;
};

}  // namespace velmora::testing
