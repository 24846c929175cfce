#include "shell/associations_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <filesystem>

#include "app/error_box.h"
#include "platform/associations.h"
#include "platform/program_path.h"
#include "platform/registry.h"

namespace velmora {
namespace {

constexpr char kClassKey[] = "\\Software\\Classes\\Quorvane";

struct Pass {
  const char* extension_key;
  const char* description;
  const char* user_choice_key;
};

constexpr Pass kPasses[] = {
    {"\\Software\\Classes\\.mjpg", "MJPG Video",
     "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.mjpg\\UserChoice"},
    {"\\Software\\Classes\\.mjpeg", "MJPEG Video",
     "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.mjpeg\\UserChoice"},
};

// Writes the value only when the key could be opened or created.
void WriteIfOpened(RegistryAccessor& registry, const char* key, const char* name,
                   const std::string& data) {
  if (registry.CreateKey(key)) registry.WriteString(key, name, data);
}

}  // namespace

bool ClassKeyExists() {
  return RegistryAccessor().KeyExists(kClassKey);
}

TForm3::TForm3(QWidget* parent) : QDialog(parent), ProgramPath(RunningProgramPath()) {
  setWindowTitle("File Associations");
  // A dialog border with no title-bar buttons: OK is the only way out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  QFont font("Arial");
  font.setPixelSize(11);
  setFont(font);
  setFixedSize(330, 245);

  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setMidLineWidth(1);
  Panel1->setGeometry(8, 8, 317, 161);

  Label1 = new QLabel(
      "Associate Motion JPEG Video files (*.mjpg and *.mjpeg) with Velmorascope to open files by "
      "double-clicking or 'Open With'",
      Panel1);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Grows downwards when this desktop's font needs a third line.
  Label1->setGeometry(8, 12, 288, std::max(28, Label1->heightForWidth(288)));
  Label2 = new QLabel("(Un-check checkbox to remove the association)", Panel1);
  Label2->setTextFormat(Qt::PlainText);
  Label2->move(28, 56);
  Label2->adjustSize();
  cbSet = new QCheckBox("Set Association", Panel1);
  cbSet->setGeometry(28, 108, 97, 17);

  btnOK = new QPushButton("OK", this);
  btnOK->setGeometry(128, 192, 75, 25);
  btnOK->setAutoDefault(false);
  btnOK->setDefault(false);
  setTabOrder(cbSet, btnOK);
  connect(btnOK, &QPushButton::clicked, this, [this] { LetErrorsGoOn([&] { btnOKClick(); }); });
}

void TForm3::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TForm3::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return;  // there is no Cancel
  QDialog::keyPressEvent(event);
}

void TForm3::FormShow() {
  cbSet->setChecked(ClassKeyExists());
}

void TForm3::btnOKClick() {
  if (cbSet->isChecked()) {
    RegMJPG();
  } else {
    UnRegMJPG();
  }
  accept();
}

void TForm3::RegMJPG() {
  {
    RegistryAccessor registry;
    if (registry.KeyExists(kClassKey)) return;
    const std::string file_name = std::filesystem::path(ProgramPath).filename().string();
    for (const Pass& pass : kPasses) {
      WriteIfOpened(registry, pass.extension_key, "", "Quorvane");
      WriteIfOpened(registry, kClassKey, "", pass.description);
      WriteIfOpened(registry, "\\Software\\Classes\\Quorvane\\DefaultIcon", "", ProgramPath);
      WriteIfOpened(registry, "\\Software\\Classes\\Quorvane\\shell\\open\\command", "",
                    ProgramPath + " \"%1\"");
      WriteIfOpened(registry, pass.user_choice_key, "a", file_name);
    }
  }  // the hive is released before the desktop reads it
  NotifyAssociationsChanged();
}

void TForm3::UnRegMJPG() {
  {
    RegistryAccessor registry;
    if (!registry.KeyExists(kClassKey)) return;
    for (const char* extension_key : {kPasses[0].extension_key, kPasses[1].extension_key}) {
      for (const char* key :
           {extension_key, kClassKey, "\\Software\\Classes\\Quorvane\\DefaultIcon",
            "\\Software\\Classes\\Quorvane\\shell\\open\\command"}) {
        if (registry.KeyExists(key)) registry.DeleteKey(key);
      }
    }
  }
  NotifyAssociationsChanged();
}

}  // namespace velmora
