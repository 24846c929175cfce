// Builds the main window's controls and menus at the places and sizes the
// window was designed with: a 476 x 472 client area below the menu bar.
#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>

#include "app/live/live_camera.h"
#include "app/main_window.h"
#include "app/widgets/anchor_layout.h"
#include "app/widgets/hints.h"
#include "app/widgets/image_view.h"
#include "app/widgets/movie_bar.h"
#include "app/widgets/status_bar.h"
#include "app/widgets/transport_panel.h"
#include "export/export_kinds.h"
#include "export/export_range.h"
#include "movie/player/player.h"

namespace velmora {
namespace {

// Flags combined with bitwise or: a control anchored to all four edges grows and shrinks with the
// client area in both directions.
constexpr int kAllEdges = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom;

}  // namespace

// Each control gets its rectangle in the 476 x 472 design. Later, on each resize of the client
// area, anchors_ re-places the anchored controls and FitPicture re-places the picture view. This
// runs before the constructor creates player_, so anything here that reaches the player must allow
// for it being null.
void MainWindow::BuildControls(QWidget* client) {
  anchors_ = std::make_unique<AnchorLayout>(kClientSize);

  picture_frame_ = new QFrame(client);
  picture_frame_->setObjectName("pictureFrame");
  picture_frame_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  picture_frame_->setLineWidth(1);
  picture_frame_->setAutoFillBackground(true);
  QPalette black = picture_frame_->palette();
  black.setColor(QPalette::Window, Qt::black);
  picture_frame_->setPalette(black);
  anchors_->Place(picture_frame_, QRect(1, 1, 471, 350), kAllEdges);

  // The view pulls its pixels through this callback: the camera's shown frame while live, decoded
  // for the view's size, or else the player's frame for that size. The null check covers paints
  // that come before player_ exists.
  picture_view_ = new ImageView(
      [this](QSize view) -> const DecodedBitmap* {
        if (ShowsLive()) {
          live_->SetViewSize(view);
          const DecodedLiveFrame* frame = live_->ShownFrame();
          return frame != nullptr ? &frame->pixels : nullptr;
        }
        return player_ != nullptr ? player_->PixelsToShow(view.width(), view.height()) : nullptr;
      },
      picture_frame_);
  picture_view_->setObjectName("pictureView");
  // Not anchored: FitPicture sets its geometry inside the frame on every resize; this is only
  // where it starts.
  picture_view_->setGeometry(1, -1, 469, 352);
  // A right-click only emits customContextMenuRequested; ConnectMenus turns that into the picture
  // pop-up.
  picture_view_->setContextMenuPolicy(Qt::CustomContextMenu);

  movie_bar_ = new MovieBar(client);
  // Left, right and bottom: it widens with the window and keeps its distance from the bottom, but
  // never grows taller.
  anchors_->Place(movie_bar_, QRect(4, 360, 465, 14), kAnchorLeft | kAnchorRight | kAnchorBottom);
  SetHint(movie_bar_,
          "Left-click and drag to move slider.\n\rRight-click to set 'avi export' end-marker.");

  transport_panel_ = new TransportPanel(client);
  anchors_->Place(transport_panel_, QRect(0, 384, 476, 66),
                  kAnchorLeft | kAnchorRight | kAnchorBottom);

  // The second panel names an export's codec: wide enough for the longest.
  const int codec_panel =
      std::max(50, QFontMetrics(font()).horizontalAdvance("Full Frames (Uncompressed)") + 12);
  // Panel 0 carries the camera's status (ShowCameraStatus) and panel 1 the export codec
  // (UpdateControls).
  status_bar_ = new StatusBar(client, {300, codec_panel});
  status_bar_->setObjectName("statusBar");
  anchors_->AlignBottom(status_bar_, kStatusBarHeight);
}

}  // namespace velmora
