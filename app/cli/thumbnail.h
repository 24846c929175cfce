#pragma once

#include <cstdio>

#include "app/cli/command_line.h"

namespace velmora {

// Writes the movie's first frame that decodes, scaled to fit the size
// asked for, as a PNG file, for file managers' thumbnails: no display, no
// settings, no media module. The frame is decoded at the smallest size the
// DCT gives that still covers the thumbnail. Nothing is written when no
// frame decodes. Returns the exit status: 0 written, 1 not.
int RunThumbnail(const Invocation& invocation, std::FILE* err);

}  // namespace velmora
