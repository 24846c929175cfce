/*
 * Converts file names between raw bytes and QString without losing any byte. Valid UTF-8 decodes
 * normally, and each byte that starts no valid sequence becomes one UTF-16 unit from 0xDC80 to
 * 0xDCFF, which FileNameBytes turns back into that same byte. Any other lone surrogate in a
 * QString has no UTF-8 form and is written as U+FFFD.
 */
#include "platform/file_name.h"

namespace velmora {
namespace {

// The escaped units are lone low surrogates, which decoding valid UTF-8 never yields, so they
// round-trip exactly; bytes below 0x80 always decode and never need one.
constexpr char16_t kEscapedByte = 0xDC00;  // + the byte, 0x80 to 0xFF

// The length of the valid UTF-8 sequence at `at` and its code point; 0 for
// none.
int Utf8Sequence(std::string_view bytes, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const unsigned char lead = byte(0);
  int length = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  // Leads 0xC0 and 0xC1 are refused here, since they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the bytes is invalid, so only its lead byte is escaped.
  if (at + static_cast<std::size_t>(length) > bytes.size()) return 0;
  for (int i = 1; i < length; ++i) {
    if ((byte(static_cast<std::size_t>(i)) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(static_cast<std::size_t>(i)) & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // Overlong forms are refused (E0 80 80 decodes to 0, below the least of 0x800), and so are
  // encoded surrogates and code points past U+10FFFF.
  return code < least || surrogate || code > 0x10FFFF ? 0 : length;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

QString FileNameFromBytes(std::string_view bytes) {
  QString name;
  name.reserve(static_cast<qsizetype>(bytes.size()));
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t code = 0;
    const int length = Utf8Sequence(bytes, at, code);
    if (length == 0) {
      // Only the failing byte is escaped, and decoding resumes at the next one: C3 41 gives
      // U+DCC3, then A.
      name += QChar(static_cast<char16_t>(kEscapedByte + static_cast<unsigned char>(bytes[at])));
      ++at;
      continue;
    }
    name += QString::fromUcs4(&code, 1);
    at += static_cast<std::size_t>(length);
  }
  return name;
}

std::string FileNameBytes(const QString& name) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(name.size()));
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t unit = name[i].unicode();
    // Tested before the surrogate branches, because these units are themselves low surrogates.
    if (unit >= kEscapedByte + 0x80 && unit <= kEscapedByte + 0xFF) {
      bytes += static_cast<char>(unit - kEscapedByte);
    } else if (QChar::isHighSurrogate(unit) && i + 1 < name.size() &&
               QChar::isLowSurrogate(name[i + 1].unicode())) {
      AppendUtf8(bytes, QChar::surrogateToUcs4(unit, name[i + 1].unicode()));
      ++i;
    } else if (QChar::isSurrogate(unit)) {
      AppendUtf8(bytes, 0xFFFD);  // no name of the system's holds it
    } else {
      AppendUtf8(bytes, unit);
    }
  }
  return bytes;
}

}  // namespace velmora
