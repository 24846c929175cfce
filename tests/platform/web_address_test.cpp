/*
 * Checks which typed addresses the program will open. UsableWebAddress trims spaces, accepts
 * absolute URLs with a host, file URLs, and paths of files that exist, which it turns into file
 * URLs, and returns nothing for anything else. OpenWebAddress passes only accepted addresses on,
 * here to the opener installed by ScopedWebAddressOpener.
 */
#include "platform/web_address.h"

#include <gtest/gtest.h>

#include "jpeg_fixtures.h"
#include "temp_dir.h"

namespace velmora {
namespace {

TEST(WebAddress, OnlyAbsoluteUrlsAndExistingFilesAreOpened) {
  testing::TempDir dir;
  const std::string page = dir.File("tutorial.html");
  testing::WriteFile(page, {'<', 'p', '>'});
  struct Case {
    QString address;
    std::optional<QUrl> opens;
  };
  // Blank text, relative paths, a bare host name, a path to a missing file and a scheme without a
  // host all give nothing.
  const std::vector<Case> cases = {
      {"https://velmorascope.example.org/tutorial",
       QUrl("https://velmorascope.example.org/tutorial")},
      {"  http://example.org  ", QUrl("http://example.org")},
      {"file:///opt/velmorascope/tutorial.html", QUrl("file:///opt/velmorascope/tutorial.html")},
      {QString::fromStdString(page), QUrl::fromLocalFile(QString::fromStdString(page))},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"docs/page.html", std::nullopt},
      {"www.example.org", std::nullopt},
      {QString::fromStdString(dir.File("missing.html")), std::nullopt},
      {"http://", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsableWebAddress(c.address), c.opens) << c.address.toStdString();
  }
}

TEST(WebAddress, AnUnusableAddressOpensNothing) {
  std::vector<QUrl> opened;
  // While in scope, this opener takes the place of the real one and records each URL it is given.
  ScopedWebAddressOpener opener([&](const QUrl& url) { opened.push_back(url); });
  OpenWebAddress("abc");
  OpenWebAddress("");
  EXPECT_TRUE(opened.empty());
  // Only the accepted address reaches the opener, once and unchanged.
  OpenWebAddress("https://example.org/x");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl("https://example.org/x"));
}

}  // namespace
}  // namespace velmora
