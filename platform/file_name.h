#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace velmora {

// File names as the system holds them, bytes, and as Qt holds them. Valid
// UTF-8 becomes its characters; any other byte (a Latin-1 name, say)
// becomes U+DC80 plus the byte, a lone surrogate no UTF-8 can give, and
// turns back into that byte, so that every name makes the round trip and
// the file opened or written is the one named.
QString FileNameFromBytes(std::string_view bytes);
std::string FileNameBytes(const QString& name);

}  // namespace velmora
