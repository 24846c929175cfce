/*
 * Encodes an RgbImage to JPEG bytes in memory with libjpeg, starting from libjpeg's defaults and
 * then applying the requested quality, progression and arithmetic coding. Rows are written one at
 * a time. For CMYK, each RGB row is first copied into a four-byte-per-pixel buffer with K set to
 * 0. Any libjpeg error prints libjpeg's message and aborts.
 */
#include "jpeg_encoder.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>

namespace velmora::samplegen {
namespace {

// Only a programming error gets here: the encoder is fed our own pictures.
// Unwinding through libjpeg's C frames is not allowed, so stop outright.
[[noreturn]] void AbortOnError(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  std::abort();
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const RgbImage& image, const EncodeOptions& options) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  // Set before jpeg_create_compress, so errors from creation on reach AbortOnError instead of
  // libjpeg's default exit.
  err.error_exit = AbortOnError;
  jpeg_create_compress(&cinfo);

  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows the buffer itself and gives its final size once compression
  // finishes; it is freed with free() below.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  std::vector<std::uint8_t> row_cmyk;
  if (options.cmyk) {
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    row_cmyk.resize(static_cast<std::size_t>(image.width) * 4);
  } else {
    cinfo.input_components = image.components;
    cinfo.in_color_space = image.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  }
  // Must follow the colour-space settings, since jpeg_set_defaults chooses the JPEG colour space
  // from in_color_space; quality and progression come after it because the defaults would reset
  // them.
  jpeg_set_defaults(&cinfo);
  // TRUE keeps the quantization values within baseline's 8-bit limit.
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&cinfo);
  cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = static_cast<std::size_t>(image.width) * image.components;
  while (cinfo.next_scanline < cinfo.image_height) {
    // The const_cast is needed because JSAMPROW is a non-const pointer type.
    auto* src = const_cast<std::uint8_t*>(image.pixels.data()) + stride * cinfo.next_scanline;
    JSAMPROW row = src;
    if (options.cmyk) {
      for (int x = 0; x < image.width; ++x) {
        for (int c = 0; c < 3; ++c) row_cmyk[x * 4 + c] = src[x * image.components + c];
        row_cmyk[x * 4 + 3] = 0;
      }
      row = row_cmyk.data();
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The bytes are copied out of libjpeg's buffer before that buffer is freed.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace velmora::samplegen
