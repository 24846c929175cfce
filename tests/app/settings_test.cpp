#include "app/settings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include "app/widgets/spin_edit.h"
#include "window_fixture.h"

namespace velmora {
namespace {

using testing::Find;
using testing::Q;

class SettingsTest : public testing::WindowTest {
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
  static bool Close(MainWindow& window) {
    window.show();
    return window.close();
  }
  static int DelayShown(MainWindow& window) {
    return Find<SpinEdit>(window, "frameDelayBox").value();
  }
  static bool Checked(MainWindow& window, const char* item) {
    return Find<QAction>(window, item).isChecked();
  }
};

TEST_F(SettingsTest, AFirstStartUsesTheDefaultsAndWritesNothing) {
  auto window = Start();
  EXPECT_EQ(DelayShown(*window), 100);
  EXPECT_EQ(window->player().Delay(), 100);
  EXPECT_TRUE(Checked(*window, "compressionOptionsAction"));
  EXPECT_FALSE(Checked(*window, "beepAction"));
  EXPECT_EQ(window->tutorial_address(),
            "file://" VELMORA_DATA_DIR "/velmorascope/tutorial/index.html");
  EXPECT_EQ(window->settings_place().root, Q(dir_.File("home/.config/Ostrevane")));
  EXPECT_EQ(window->settings_place().file, Q(SettingsFilePath()));
  EXPECT_EQ(QDir::currentPath(), window->settings_place().root);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("home/.config/Ostrevane/Settings")));
  window.reset();
  EXPECT_FALSE(std::filesystem::exists(SettingsFilePath())) << "only a close writes";
}

TEST_F(SettingsTest, AFirstCloseWritesTheFourKeysInOrder) {
  auto window = Start();
  EXPECT_TRUE(Close(*window));
  EXPECT_EQ(Settings(), "[Player]\nFrames=100\nVidOpts=1\nBeep=0\nFPS=1\n");
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(SettingsTest, SettingsSurviveARestart) {
  WriteSettings("[Player]\nFPS=7\n");
  auto window = Start();
  Find<SpinEdit>(*window, "frameDelayBox").setValue(250);
  Find<QAction>(*window, "compressionOptionsAction").trigger();
  Find<QAction>(*window, "beepAction").trigger();
  ASSERT_TRUE(Close(*window));
  EXPECT_EQ(Settings(), "[Player]\nFPS=7\nFrames=250\nVidOpts=0\nBeep=1\n");
  window = Start();
  EXPECT_EQ(DelayShown(*window), 250);
  EXPECT_EQ(window->player().Delay(), 250);
  EXPECT_EQ(Find<QLabel>(*window, "rateLabel").text(), "(4.0 fps)");
  EXPECT_FALSE(Checked(*window, "compressionOptionsAction"));
  EXPECT_TRUE(Checked(*window, "beepAction"));
}

struct LoadCase {
  const char* file;
  int frames;
  bool vid_opts;
  bool beep;
  int fps;
};

TEST(LoadSettings, StoredValuesAreReadAndClamped) {
  testing::TempDir dir;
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
    const std::string file = dir.File("settings.ini");
    testing::WriteFile(file, testing::ByteVector(c.file, c.file + std::strlen(c.file)));
    const Settings settings = LoadSettings(Q(file));
    EXPECT_EQ(settings.frame_delay, c.frames);
    EXPECT_EQ(settings.show_compression_options, c.vid_opts);
    EXPECT_EQ(settings.beep_when_complete, c.beep);
    EXPECT_EQ(settings.frames_per_second, c.fps);
  }
}

// Every key as the table declares it: its default when absent, its range,
// and, for the keys a close writes, the value written read back.
TEST(SettingKeys, EachKeyLoadsItsDefaultKeepsItsRangeAndReadsBackWhatIsWritten) {
  testing::TempDir dir;
  const std::string file = dir.File("settings.ini");
  const Settings defaults = DefaultSettings();
  EXPECT_EQ(LoadSettings(Q(file)).frame_delay, defaults.frame_delay) << "no file: the defaults";
  for (const SettingKey& key : SettingKeys()) {
    SCOPED_TRACE(key.name);
    std::visit(
        [&](auto field) {
          using T = std::remove_reference_t<decltype(defaults.*field)>;
          std::filesystem::remove(file);
          EXPECT_TRUE(LoadSettings(Q(file)).*field == defaults.*field);
          if constexpr (std::is_same_v<T, const int>) {
            if (key.range) {
              // Outside the range: the nearer end, or the default for a key
              // whose default is the only safe value.
              const bool to_default = key.outside == SettingKey::Outside::kDefault;
              for (const auto& [stored, loaded] :
                   {std::pair{key.range->first - 1, key.range->first},
                    std::pair{key.range->second + 1, key.range->second},
                    std::pair{key.range->first, key.range->first},
                    std::pair{key.range->second, key.range->second}}) {
                const bool inside = stored >= key.range->first && stored <= key.range->second;
                const std::string text = std::string("[") + key.section + "]\n" + key.name + "=" +
                                         std::to_string(stored) + "\n";
                testing::WriteFile(file, testing::ByteVector(text.begin(), text.end()));
                EXPECT_EQ(LoadSettings(Q(file)).*field,
                          inside || !to_default ? loaded : defaults.*field);
              }
            }
          }
          if (!key.written) {
            // Never written: absent, it stays absent; present, its line
            // stays as it was read, even one that is no number.
            std::filesystem::remove(file);
            SaveSettings(Q(file), defaults);
            auto saved = testing::ReadFile(file);
            EXPECT_EQ(std::string(saved.begin(), saved.end()).find(key.name), std::string::npos);
            const std::string line = std::string(key.name) + "=as typed\n";
            const std::string text = std::string("[") + key.section + "]\n" + line;
            testing::WriteFile(file, testing::ByteVector(text.begin(), text.end()));
            SaveSettings(Q(file), defaults);
            saved = testing::ReadFile(file);
            EXPECT_NE(std::string(saved.begin(), saved.end()).find(line), std::string::npos);
            return;
          }
          ASSERT_FALSE((std::is_same_v<T, const QString>)) << "a written key is a number or a flag";
          Settings changed = defaults;
          if constexpr (std::is_same_v<T, const int>) {
            changed.*field = key.range ? key.range->first + 7 : -3;
          } else if constexpr (std::is_same_v<T, const bool>) {
            changed.*field = !(defaults.*field);
          }
          std::filesystem::remove(file);
          SaveSettings(Q(file), changed);
          EXPECT_TRUE(LoadSettings(Q(file)).*field == changed.*field);
        },
        key.field);
  }
}

TEST_F(SettingsTest, TheScanWindowIsOptInAndAnythingOutsideItsRangeMeansTheDefault) {
  struct Case {
    const char* line;
    std::int64_t window;
  };
  for (const Case& c :
       {Case{"", 150000}, Case{"ScanWindow=1048576\n", 1048576},
        Case{"ScanWindow=67108864\n", 67108864}, Case{"ScanWindow=abc\n", 150000},
        Case{"ScanWindow=149999\n", 150000}, Case{"ScanWindow=67108865\n", 150000}}) {
    SCOPED_TRACE(c.line);
    const std::string text = std::string("[Player]\n") + c.line;
    WriteSettings(text);
    auto window = Start();
    EXPECT_EQ(window->player().ScanWindow(), c.window);
    ASSERT_TRUE(Close(*window));
    EXPECT_NE(Settings().find(std::string("[Player]\n") + c.line), std::string::npos)
        << "kept as it was read";
  }
  WriteSettings("[Player]\nScanWindow=1048576\n");
  auto given = std::make_unique<MainWindow>(StartOptions{{"velmorascope"}, "", 2000000});
  EXPECT_EQ(given->player().ScanWindow(), 2000000) << "the command line's, over the setting";
}

TEST_F(SettingsTest, AHandWrittenFileKeepsEveryOtherLine) {
  const std::string original =
      "; written by hand\n[Player]\n  Frames = 0x50   \nYouTube = \"file:///opt/tutorial.html\"\n\n"
      "[Elsewhere]\nFrames=1\n";
  WriteSettings(original);
  auto window = Start();
  EXPECT_EQ(DelayShown(*window), 80);
  EXPECT_EQ(window->tutorial_address(), "file:///opt/tutorial.html");
  ASSERT_TRUE(Close(*window));
  EXPECT_EQ(Settings(),
            "; written by hand\n[Player]\nFrames=80\nYouTube = \"file:///opt/tutorial.html\"\n"
            "VidOpts=1\nBeep=0\nFPS=1\n\n[Elsewhere]\nFrames=1\n");
}

TEST_F(SettingsTest, ATypedDelayBelowTheRangeIsSavedAsTyped) {
  auto window = Start();
  window->show();
  Find(*window, "frameDelayBox").findChild<QLineEdit*>()->setText("20");
  ASSERT_TRUE(Close(*window));
  EXPECT_NE(Settings().find("Frames=20\n"), std::string::npos) << Settings();
  window = Start();
  EXPECT_EQ(DelayShown(*window), 33);
}

TEST_F(SettingsTest, AnUnwritableSettingsFolderKeepsTheWindowOpen) {
  // A file where the Settings folder should be.
  std::filesystem::create_directories(dir_.File("home/.config/Ostrevane"));
  testing::WriteFile(dir_.File("home/.config/Ostrevane/Settings"), {'x'});
  const std::string movie = WriteColourMovie("m.mjpg");
  auto window = Start({Q(movie)});
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(Close(*window));
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(dialogs_.messages.size(), static_cast<std::size_t>(attempt + 1));
    EXPECT_EQ(dialogs_.messages.back().text, "Unable to write to " + Q(SettingsFilePath()) + ".");
    EXPECT_TRUE(window->player().HasMovie());
  }
}

TEST_F(SettingsTest, ASettingsFileThatCannotBeReadIsNeverReplaced) {
  const std::string original = "[Player]\nFrames=250\n[Mine]\n" + std::string(3 << 20, ';') + "\n";
  WriteSettings(original);
  auto window = Start();
  EXPECT_EQ(DelayShown(*window), 100) << "nothing could be read";
  EXPECT_FALSE(Close(*window));
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, "Unable to write to " + Q(SettingsFilePath()) + ".");
  EXPECT_EQ(Settings(), original);
}

TEST_F(SettingsTest, AByteOrderMarkHidesNothingAndStays) {
  WriteSettings("\xEF\xBB\xBF[Player]\nFrames=250\n");
  auto window = Start();
  EXPECT_EQ(DelayShown(*window), 250);
  ASSERT_TRUE(Close(*window));
  EXPECT_EQ(Settings(), "\xEF\xBB\xBF[Player]\nFrames=250\nVidOpts=1\nBeep=0\nFPS=1\n");
}

TEST_F(SettingsTest, ClosingReleasesTheMovie) {
  auto window = Start({Q(WriteColourMovie("m.mjpg"))});
  ASSERT_TRUE(window->player().HasMovie());
  EXPECT_TRUE(Close(*window));
  EXPECT_FALSE(window->player().HasMovie());
}

TEST_F(SettingsTest, ARelativeCommandLinePathMeansTheFolderItWasStartedIn) {
  std::filesystem::create_directories(dir_.File("shell"));
  testing::WriteFile(dir_.File("shell/here.mjpg"), testing::ColourFrame());
  // A movie of that name in the settings folder is not the one meant.
  std::filesystem::create_directories(dir_.File("home/.config/Ostrevane"));
  testing::WriteFile(dir_.File("home/.config/Ostrevane/here.mjpg"), testing::ColourFrame(32, 32));
  const QString started_in = QDir::currentPath();
  QDir::setCurrent(Q(dir_.File("shell")));
  auto window = Start({"here.mjpg"});
  QDir::setCurrent(started_in);
  EXPECT_TRUE(window->player().HasMovie());
  EXPECT_EQ(window->player().FileName(), Q(dir_.File("shell/here.mjpg")));
  EXPECT_EQ(window->player().Picture()->header().width, 64);
}

TEST(TutorialPage, ShipsBesideTheProgram) {
  EXPECT_TRUE(std::filesystem::exists(VELMORA_DATA_DIR "/velmorascope/tutorial/index.html"));
  EXPECT_EQ(DefaultTutorialAddress(),
            "file://" VELMORA_DATA_DIR "/velmorascope/tutorial/index.html");
}

}  // namespace
}  // namespace velmora
