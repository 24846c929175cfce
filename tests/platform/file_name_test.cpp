#include "platform/file_name.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Every name makes the round trip, and a valid UTF-8 name is its
// characters, as Qt would read it.
TEST(FileName, EveryNameMakesTheRoundTrip) {
  for (const std::string& bytes :
       {std::string("plain.mjpg"), std::string("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA5.mjpg"),
        std::string("caf\xE9.mjpg"), std::string("\xFF\xFE\x80"), std::string("\xC0\xAF overlong"),
        std::string("\xED\xA0\x80 surrogate"), std::string("\xF4\x90\x80\x80 past U+10FFFF"),
        std::string("cut \xE2\x82"), std::string("\xE2\x82\xAC\xE9\xE2\x82\xAC")}) {
    SCOPED_TRACE(bytes);
    const QString name = FileNameFromBytes(bytes);
    EXPECT_EQ(FileNameBytes(name), bytes);
    const QString utf8 = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (utf8.toUtf8().toStdString() == bytes) {
      EXPECT_EQ(name, utf8);
    }
  }
  EXPECT_EQ(FileNameFromBytes("caf\xE9"), QString("caf") + QChar(0xDCE9));
}

}  // namespace
}  // namespace velmora
