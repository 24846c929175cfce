/*
 * Opens a movie the user picks. The old stream is dropped, the name is shown, and the transport
 * controls are enabled only if the file exists. The bar is then reset to 0 of 100, and the first
 * frame is loaded as a JPEG and shown.
 */
#include <QFile>

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/widgets/image_view.h"
#include "app/widgets/progress_bar.h"
#include "app/widgets/status_bar.h"
#include "movie/jpeg_picture.h"
#include "movie/navigation.h"
#include "platform/read_only_file.h"

namespace velmora {

void TForm1::btnOpenClick() {
  LetErrorsGoOn([&] {
    const std::optional<QString> chosen = CurrentDialogs().OpenFileName(this, OpenDialog1);
    if (chosen) OpenMovie(*chosen);
  });
}

void TForm1::OpenMovie(const QString& file_name) {
  Movie.MovieStream.reset();
  Movie.MovieFileName = QFile::encodeName(file_name).toStdString();
  StatusBar1->SetPanelText(0, file_name);
  const bool exists = FileExists(Movie.MovieFileName);
  for (QWidget* control : TransportControls()) control->setEnabled(exists);
  // The stream is opened even when the file is missing, after the controls were disabled.
  OpenMovieStream(Movie, Movie.MovieFileName);
  ProgressBar1->setMaximum(100);
  ProgressBar1->setValue(0);
  ShowFrame(TakeFirstFrame(Movie));
}

void TForm1::ShowFrame(FrameStream frame) {
  Image1->SetPicture(JpegPicture::Load(std::move(frame)));
}

}  // namespace velmora
