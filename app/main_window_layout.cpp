// Builds the main window's controls and menus at the places and sizes the
// window was designed with: a 476 x 472 client area below the menu bar.
#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/widgets/anchor_layout.h"
#include "app/widgets/button_faces.h"
#include "app/widgets/hints.h"
#include "app/widgets/image_view.h"
#include "app/widgets/progress_bar.h"
#include "app/widgets/shape.h"
#include "app/widgets/speed_button.h"
#include "app/widgets/spin_edit.h"
#include "app/widgets/status_bar.h"
#include "platform/fonts.h"

namespace velmora {
namespace {

constexpr QSize kClientSize(476, 472);
constexpr QSize kSmallestClientSize(474, 472);
constexpr int kStatusBarHeight = 19;

class ClientArea : public QWidget {
 public:
  explicit ClientArea(std::function<void()> on_resize) : on_resize_(std::move(on_resize)) {}

 protected:
  void resizeEvent(QResizeEvent*) override { on_resize_(); }

 private:
  std::function<void()> on_resize_;
};

QFont PixelFont(const QString& family, int pixels, bool bold) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QLabel* PanelLabel(QWidget* parent, const QString& text, int left) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(PixelFont("Tahoma", 11, true));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
  label->setPalette(palette);
  label->move(left, 52);
  label->adjustSize();
  return label;
}

SpeedButton* Button(QWidget* parent, int left, const QString& hint) {
  auto* button = new SpeedButton(parent);
  button->setGeometry(left, 12, 33, 33);
  SetHint(button, hint);
  button->setEnabled(false);
  return button;
}

void TextFace(SpeedButton* button, const QString& text, int pixels) {
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setText(text);
  button->setFont(PixelFont("Arial", pixels, true));
}

QAction* Separator(QMenu* menu) {
  return menu->addSeparator();
}

// The program's handlers set check marks themselves; Qt's own toggle on a
// click is undone first so that each click toggles once.
void ConnectCheckItem(QAction* item, std::function<void()> handler) {
  QObject::connect(item, &QAction::triggered, item, [item, handler = std::move(handler)] {
    item->setChecked(!item->isChecked());
    handler();
  });
}

}  // namespace

TForm1::TForm1(QStringList arguments) : arguments_(std::move(arguments)) {
  RegisterFontTwins();
  setWindowTitle("Velmorascope");
  setWindowIcon(ProgramIcon());
  setFont(PixelFont("Arial", 11, false));

  auto* client = new ClientArea([this] { LayOutClientArea(); });
  client->setAutoFillBackground(true);
  QPalette palette = client->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  client->setPalette(palette);
  client->setMinimumSize(kSmallestClientSize);
  setCentralWidget(client);

  BuildControls(client);
  BuildButtons();
  BuildMenus();

  tmrFrames = CurrentTimerFactory().Create();
  tmrJogF = CurrentTimerFactory().Create();
  tmrJogB = CurrentTimerFactory().Create();
  tmrJogF->SetInterval(200);
  tmrJogB->SetInterval(200);
  ConnectHandlers();

  OpenDialog1.filter = "Movie JPEG Files (*.mjpg, *.mjpeg)|*.mjpg; *.mjpeg";
  SavePictureDialog1.filter = "JPEG Image File (*.jpg)|*.jpg";
  SavePictureDialog1.default_suffix = "jpg";
  SavePictureDialog1.confirm_overwrite = true;
  SavePictureDialog1.preview_pictures = true;

  resize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
}

void TForm1::BuildControls(QWidget* client) {
  anchors_ = std::make_unique<AnchorLayout>(kClientSize);
  const int all = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom;

  Panel1 = new QFrame(client);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setAutoFillBackground(true);
  QPalette black = Panel1->palette();
  black.setColor(QPalette::Window, Qt::black);
  Panel1->setPalette(black);
  anchors_->Place(Panel1, QRect(1, 1, 471, 350), all);

  Image1 = new ImageView(Panel1);
  Image1->setGeometry(1, -1, 469, 352);
  Image1->setContextMenuPolicy(Qt::CustomContextMenu);
  Image1->OnDecodeError = [](const QString& text) { ShowDefaultError(text); };

  ShapeEnd = new Shape(client, Qt::red);
  anchors_->Place(ShapeEnd, QRect(5, 352, 6, 6), kAnchorLeft | kAnchorTop);
  ShapeEnd->hide();
  ShapeStart = new Shape(client, QColor(0, 128, 0));
  anchors_->Place(ShapeStart, QRect(5, 352, 6, 6), kAnchorLeft | kAnchorTop);
  ShapeStart->hide();

  ProgressBar1 = new ProgressBar(client);
  anchors_->Place(ProgressBar1, QRect(4, 360, 465, 14), kAnchorLeft | kAnchorRight | kAnchorBottom);
  SetHint(ProgressBar1, "");

  Panel2 = new QFrame(client);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  anchors_->Place(Panel2, QRect(0, 384, 476, 66), kAnchorLeft | kAnchorRight | kAnchorBottom);

  StatusBar1 = new StatusBar(client, {300, 50});
  anchors_->AlignBottom(StatusBar1, kStatusBarHeight);

  Label1 = PanelLabel(Panel2, "OPEN", 16);
  Label4 = PanelLabel(Panel2, "HOME", 72);
  Label6 = PanelLabel(Panel2, "BACK", 108);
  Label2 = PanelLabel(Panel2, "RUN", 156);
  Label3 = PanelLabel(Panel2, "PAUSE", 187);
  Label7 = PanelLabel(Panel2, "FWD", 240);
  Label5 = PanelLabel(Panel2, "END", 278);
  Label8 = PanelLabel(Panel2, "FRAMES msec", 328);
  Label9 = PanelLabel(Panel2, "SNAP", 423);

  Label10 = new QLabel("fps", Panel2);
  Label10->setTextFormat(Qt::PlainText);
  Label10->move(336, 4);
  Label10->adjustSize();

  spFrames = new SpinEdit(Panel2);
  spFrames->setGeometry(328, 20, 81, 23);
  spFrames->setRange(33, 999999);
  spFrames->setValue(100);
  spFrames->setFocusPolicy(Qt::StrongFocus);
  SetHint(spFrames, "Set delay between showing each frame");
}

void TForm1::BuildButtons() {
  btnOpen = Button(Panel2, 12, "Open dialogue to select a movie");
  btnOpen->setIcon(OpenButtonFace());
  btnOpen->setIconSize(QSize(24, 22));
  btnOpen->setEnabled(true);

  btnHome = Button(Panel2, 68, "Reset movie to beginning");
  TextFace(btnHome, "<<", 19);
  btnJogBack = Button(Panel2, 108, "");
  TextFace(btnJogBack, "<", 19);

  btnRun = Button(Panel2, 152, "Run movie");
  btnRun->setIcon(RunButtonFace());
  btnRun->setIconSize(QSize(21, 22));
  btnStop = Button(Panel2, 188, "Pause movie");
  TextFace(btnStop, "||", 15);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (SpeedButton* b : {btnRun, btnStop}) {
    b->setCheckable(true);
    group->addButton(b);
  }
  btnStop->setChecked(true);

  btnJogForward = Button(Panel2, 236, "");
  TextFace(btnJogForward, ">", 19);
  btnEnd = Button(Panel2, 272, "Fast forward movie to the end");
  TextFace(btnEnd, ">>", 19);

  btnSnap = Button(Panel2, 420, "Take a snapshot of a frame");
  btnSnap->setIcon(SnapButtonFace());
  btnSnap->setIconSize(QSize(28, 28));
}

void TForm1::BuildMenus() {
  QMenuBar* bar = menuBar();

  File1 = bar->addMenu("File");
  Open1 = File1->addAction("Open...");
  Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Open1->setShortcutContext(Qt::WindowShortcut);
  Separator(File1);
  mnuSetAssoc = File1->addAction("Set File Associations...");
  Separator(File1);
  mnuShowHint = File1->addAction("Show Tool-tip hints");
  mnuShowHint->setCheckable(true);
  mnuShowHint->setChecked(true);
  Separator(File1);
  Exit1 = File1->addAction("Exit");

  mnuTools = bar->addMenu("Export");
  mnuExportAsAVI = mnuTools->addAction("Export file as .AVI");
  Separator(mnuTools);
  mnuStopExport = mnuTools->addAction("Stop Export");
  Separator(mnuTools);
  mnuClear = mnuTools->addAction("Clear selection markers");
  mnuRestoreLast = mnuTools->addAction("Restore last selection markers");
  mnuBeep = mnuTools->addAction("Play sound when complete");
  mnuBeep->setCheckable(true);
  Separator(mnuTools);
  mnuVidOpts = mnuTools->addAction("Show AVI file compression options");
  mnuVidOpts->setCheckable(true);
  SetAVIframespersecond1 = mnuTools->addAction("Set AVI frames per second...");

  Help1 = bar->addMenu("Help");
  Help2 = Help1->addAction("Help...");
  Separator(Help1);
  About1 = Help1->addAction("About...");

  // The pop-up shows Ctrl+O too, but only the File menu's item owns the
  // shortcut: one press must open the dialog once.
  PopupMenu1 = new QMenu(this);
  mnuOpen = PopupMenu1->addAction("Open...\tCtrl+O");
  Separator(PopupMenu1);
  mnuHelp = PopupMenu1->addAction("Help...");
  Separator(PopupMenu1);
  mnuAbout = PopupMenu1->addAction("About...");
  connect(Image1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(Image1->mapToGlobal(at)); });

  connect(Open1, &QAction::triggered, this, [this] { btnOpenClick(); });
  connect(mnuOpen, &QAction::triggered, this, [this] { btnOpenClick(); });
  ConnectCheckItem(mnuShowHint, [this] { mnuShowHintClick(); });
  connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
}

void TForm1::LayOutClientArea() {
  anchors_->Apply(centralWidget()->size());
  FormResize();
}

}  // namespace velmora
