/*
 * Decodes one JPEG frame from memory with libjpeg alone. After the header is read, DecodeRead
 * picks the output format and reads the scan lines, one by one, into a buffer whose rows are
 * aligned to 4 bytes. libjpeg's messages are kept quiet.
 */
#include "bare_decode.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace velmora::bench {

void DecodeRead(jpeg_decompress_struct& cinfo, std::vector<std::uint8_t>& pixels) {
  if (cinfo.num_components == 1) {
    // Grey frames are quantised to 236 colours, one index byte per pixel.
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = 236;
  } else {
    // Colour frames are decoded as libjpeg-turbo's BGRX, four bytes per pixel.
    cinfo.out_color_space = JCS_EXT_BGRX;
  }
  jpeg_start_decompress(&cinfo);
  // Each row is padded to a multiple of 4 bytes. A grey frame 101 wide gives a stride of (101 + 3)
  // & ~3 = 104, while a four-byte row is already aligned.
  const std::size_t stride = (cinfo.output_width * cinfo.output_components + 3) & ~3u;
  pixels.resize(stride * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
    // One row is read per call, written at its own stride offset, so the padding bytes stay as
    // they were.
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
}

void BareDecode(const std::vector<std::uint8_t>& frame, std::vector<std::uint8_t>& pixels) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  // Only messages are silenced; a fatal error still goes through the standard error_exit.
  err.emit_message = [](j_common_ptr, int) {};  // each frame lacks its D9
  jpeg_create_decompress(&cinfo);
  // jpeg_mem_src reads the frame's bytes where they are, so the frame must stay unchanged until
  // the decoder is destroyed.
  jpeg_mem_src(&cinfo, frame.data(), static_cast<unsigned long>(frame.size()));
  jpeg_read_header(&cinfo, TRUE);
  DecodeRead(cinfo, pixels);
  jpeg_destroy_decompress(&cinfo);
}

}  // namespace velmora::bench
