// The MP4 and WebM files play to their end in a real browser: headless
// Chromium loads a page with a <video> element from a server of the test's
// own on 127.0.0.1, and the page reports how the video ended.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <chrono>
#include <memory>

#include "command_line_fixture.h"
#include "page_server.h"

namespace velmora {
namespace {

// The page takes the file to play from the URL's fragment and starts playing once metadata is
// loaded. It sends one report to /result: on the end, the duration to three decimals and the
// picture size; on an error, the media error code; or the reason play() was refused.
constexpr char kPage[] = R"(<!doctype html>
<html><body><video id="v" muted playsinline></video>
<script>
const v = document.getElementById('v');
const tell = (what) => fetch('/result?' + encodeURIComponent(what));
v.addEventListener('ended', () => tell('ended ' + v.duration.toFixed(3) + ' ' +
                                      v.videoWidth + 'x' + v.videoHeight));
v.addEventListener('error', () => tell('error ' + (v.error && v.error.code)));
v.addEventListener('loadedmetadata', () => v.play().catch((e) => tell('not played: ' + e)));
v.src = location.hash.slice(1);
</script>
<img src="/wait"></body></html>
)";

TEST_F(CommandLineTest, TheMp4AndWebmFilesPlayToTheirEndInABrowser) {
  const QString chromium = QStandardPaths::findExecutable("chromium");
  if (chromium.isEmpty()) {
    GTEST_SKIP() << "Chromium is not installed here (Debian's chromium package); the MP4 and "
                    "WebM files were not played in a browser";
  }
  std::vector<testing::ByteVector> frames;
  // Ten frames exported at --fps 10 must play for exactly 1.000 seconds at 160x120, the report the
  // check below expects.
  for (int i = 0; i < 10; ++i) frames.push_back(testing::ColourFrame(160, 120, i));
  testing::WriteFile(dir_.File("cam.mjpg"), testing::Join(frames));
  // sizeof counts the literal's terminating null, so one byte is taken off to write only the
  // page's text.
  testing::WriteFile(dir_.File("page.html"), testing::ByteVector(kPage, kPage + sizeof kPage - 1));

  for (const char* file : {"clip.mp4", "clip.webm"}) {
    SCOPED_TRACE(file);
    const Ran exported = Run({"--export", Path(file), "--fps", "10", Path("cam.mjpg")});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    testing::PageServer server(dir_.path());
    ASSERT_NE(server.port(), 0);
    QProcess browser;
    browser.setProcessEnvironment(environment_);
    // A muted video and the autoplay policy let play() start with no user gesture. A fresh
    // user-data folder inside the test folder keeps the browser off any existing profile.
    browser.start(
        chromium,
        {"--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--autoplay-policy=no-user-gesture-required", "--user-data-dir=" + Path("browser"),
         "--dump-dom", QString("http://127.0.0.1:%1/page.html#%2").arg(server.port()).arg(file)});
    ASSERT_TRUE(browser.waitForStarted());
    // Waits up to a minute for the page's one report. The browser is killed whatever came, so a
    // hung load never outlives the case.
    const std::optional<std::string> result = server.Result(std::chrono::seconds(60));
    browser.kill();
    browser.waitForFinished();
    EXPECT_EQ(result.value_or("no report"), "ended 1.000 160x120");
  }
}

}  // namespace
}  // namespace velmora
