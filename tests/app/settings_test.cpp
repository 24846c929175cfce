#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>

#include "app/widgets/spin_edit.h"
#include "app/widgets/status_bar.h"
#include "form_fixture.h"

namespace velmora {
namespace {

using testing::Q;

class SettingsTest : public testing::FormTest {
 protected:
  std::string Settings() const {
    const auto bytes = testing::ReadFile(SettingsFilePath());
    return std::string(bytes.begin(), bytes.end());
  }
  void WriteSettings(const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(SettingsFilePath()).parent_path());
    testing::WriteFile(SettingsFilePath(), testing::ByteVector(text.begin(), text.end()));
  }
  // Closes the window as its close box does; true when it closed.
  static bool Close(TForm1& form) {
    form.show();
    return form.close();
  }
};

TEST_F(SettingsTest, AFirstStartUsesTheDefaultsAndWritesNothing) {
  auto form = Start();
  EXPECT_EQ(form->spFrames->value(), 100);
  EXPECT_TRUE(form->mnuVidOpts->isChecked());
  EXPECT_FALSE(form->mnuBeep->isChecked());
  EXPECT_EQ(form->AviFps, 1);
  EXPECT_TRUE(form->TutorialUrl.startsWith("file:///"));
  EXPECT_TRUE(form->TutorialUrl.endsWith("/tutorial/index.html"));
  EXPECT_EQ(form->SettingsRoot, Q(dir_.File("home/.config/Ostrevane")));
  EXPECT_EQ(form->SettingsFile, Q(SettingsFilePath()));
  EXPECT_EQ(QDir::currentPath(), form->SettingsRoot);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("home/.config/Ostrevane/Settings")));
  form.reset();
  EXPECT_FALSE(std::filesystem::exists(SettingsFilePath())) << "only a close writes";
}

TEST_F(SettingsTest, AFirstCloseWritesTheFourKeysInOrder) {
  auto form = Start();
  EXPECT_TRUE(Close(*form));
  EXPECT_EQ(Settings(), "[Player]\nFrames=100\nVidOpts=1\nBeep=0\nFPS=1\n");
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(SettingsTest, SettingsSurviveARestart) {
  auto form = Start();
  form->spFrames->setValue(250);
  form->mnuVidOpts->trigger();
  form->mnuBeep->trigger();
  form->AviFps = 7;
  ASSERT_TRUE(Close(*form));
  form = Start();
  EXPECT_EQ(form->spFrames->value(), 250);
  EXPECT_EQ(form->tmrFrames->Interval(), 250);
  EXPECT_FALSE(form->mnuVidOpts->isChecked());
  EXPECT_TRUE(form->mnuBeep->isChecked());
  EXPECT_EQ(form->AviFps, 7);
}

struct LoadCase {
  const char* file;
  int frames;
  bool vid_opts;
  bool beep;
  int fps;
};

TEST_F(SettingsTest, StoredValuesAreReadAndClamped) {
  const std::vector<LoadCase> cases = {
      {"[Player]\nFrames=10\n", 33, true, false, 1},
      {"[Player]\nFrames=1000000\n", 999999, true, false, 1},
      {"[Player]\nFrames=0x64\n", 100, true, false, 1},
      {"[Player]\nFrames=abc\n", 100, true, false, 1},
      {"[Player]\nVidOpts=2\nBeep=yes\nFPS=0\n", 100, true, false, 0},
      {"[player]\nvidopts=0\nBEEP=$1\nFps=-3\n", 100, false, true, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteSettings(c.file);
    auto form = Start();
    EXPECT_EQ(form->spFrames->value(), c.frames);
    EXPECT_EQ(form->mnuVidOpts->isChecked(), c.vid_opts);
    EXPECT_EQ(form->mnuBeep->isChecked(), c.beep);
    EXPECT_EQ(form->AviFps, c.fps);
  }
}

TEST_F(SettingsTest, AHandWrittenFileKeepsEveryOtherLine) {
  const std::string original =
      "; written by hand\n[Player]\n  Frames = 0x50   \nYouTube = \"file:///opt/tutorial.html\"\n\n"
      "[Elsewhere]\nFrames=1\n";
  WriteSettings(original);
  auto form = Start();
  EXPECT_EQ(form->spFrames->value(), 80);
  EXPECT_EQ(form->TutorialUrl, "file:///opt/tutorial.html");
  ASSERT_TRUE(Close(*form));
  EXPECT_EQ(Settings(),
            "; written by hand\n[Player]\nFrames=80\nYouTube = \"file:///opt/tutorial.html\"\n"
            "VidOpts=1\nBeep=0\nFPS=1\n\n[Elsewhere]\nFrames=1\n");
}

TEST_F(SettingsTest, ATypedDelayBelowTheRangeIsSavedAsTyped) {
  auto form = Start();
  form->show();
  form->spFrames->findChild<QLineEdit*>()->setText("20");
  ASSERT_TRUE(Close(*form));
  EXPECT_NE(Settings().find("Frames=20\n"), std::string::npos) << Settings();
  form = Start();
  EXPECT_EQ(form->spFrames->value(), 33);
}

TEST_F(SettingsTest, AnUnwritableSettingsFolderKeepsTheWindowOpen) {
  // A file where the Settings folder should be.
  std::filesystem::create_directories(dir_.File("home/.config/Ostrevane"));
  testing::WriteFile(dir_.File("home/.config/Ostrevane/Settings"), {'x'});
  const std::string movie = WriteColourMovie("m.mjpg");
  auto form = Start({Q(movie)});
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(Close(*form));
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(dialogs_.messages.size(), static_cast<std::size_t>(attempt + 1));
    EXPECT_EQ(dialogs_.messages.back().text, "Unable to write to " + Q(SettingsFilePath()) + ".");
    EXPECT_NE(form->Movie.MovieStream, nullptr);
  }
}

TEST_F(SettingsTest, ClosingReleasesTheMovie) {
  auto form = Start({Q(WriteColourMovie("m.mjpg"))});
  ASSERT_NE(form->Movie.MovieStream, nullptr);
  EXPECT_TRUE(Close(*form));
  EXPECT_EQ(form->Movie.MovieStream, nullptr);
}

TEST_F(SettingsTest, ClosingDuringAnExportAsksFirst) {
  auto form = Start({Q(WriteColourMovie("m.mjpg"))});
  form->Exporting = true;
  form->show();
  form->move(200, 150);

  dialogs_.confirm_answers.push_back(false);
  EXPECT_FALSE(form->close());
  ASSERT_EQ(dialogs_.confirmations.size(), 1u);
  EXPECT_EQ(dialogs_.confirmations[0].first,
            "A file is being exported as AVI.\n\rDo you really want to close Velmorascope?");
  EXPECT_EQ(dialogs_.confirmations[0].second, form->frameGeometry().topLeft() + QPoint(50, 100));
  EXPECT_FALSE(std::filesystem::exists(SettingsFilePath()));
  EXPECT_FALSE(form->StopRequested);

  dialogs_.confirm_answers.push_back(true);
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(form->StopRequested);
  EXPECT_TRUE(form->ExportCancelled);
  EXPECT_TRUE(std::filesystem::exists(SettingsFilePath()));
  EXPECT_NE(form->Movie.MovieStream, nullptr) << "the export still reads from it";
}

TEST_F(SettingsTest, ARelativeCommandLinePathMeansTheSettingsFolder) {
  std::filesystem::create_directories(dir_.File("home/.config/Ostrevane"));
  const std::string movie = dir_.File("home/.config/Ostrevane/here.mjpg");
  testing::WriteFile(movie, testing::ColourFrame());
  auto form = Start({"here.mjpg"});
  EXPECT_NE(form->Movie.MovieStream, nullptr);
  EXPECT_EQ(form->StatusBar1->PanelText(0), "here.mjpg");
}

TEST(TutorialPage, ShipsBesideTheProgram) {
  EXPECT_TRUE(std::filesystem::exists(VELMORA_APP_DIR "/tutorial/index.html"));
}

}  // namespace
}  // namespace velmora
