#include "movie/jpeg_decoder.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <cstring>
#include <string>

// libjpeg reports fatal errors by calling error_exit, which must not return.
// We longjmp out of it to RunTrapped, so RunTrapped and everything it calls
// are plain C in spirit: only C structs and scalars live in their frames,
// and the C++ wrappers at the bottom turn the returned code into an exception.

namespace velmora {
namespace {

constexpr int kGreyLevels = 236;

struct ErrorTrap {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void TrapError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1);
}
void DropMessage(j_common_ptr, int) {}
void DropOutput(j_common_ptr) {}

// A progressive frame can repeat scans without end; each one costs a pass
// over the whole image.
void LimitScans(j_common_ptr cinfo) {
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    cinfo->err->msg_code = JERR_BAD_SCAN_SCRIPT;
    cinfo->err->error_exit(cinfo);
  }
}

// Errors go to the trap from here on; nothing is allocated yet.
void TrapErrors(jpeg_decompress_struct* cinfo, ErrorTrap* trap) {
  cinfo->err = jpeg_std_error(&trap->mgr);
  trap->mgr.error_exit = TrapError;
  trap->mgr.emit_message = DropMessage;
  trap->mgr.output_message = DropOutput;
}

// Reports through libjpeg's error exit.
void CreateDecompress(jpeg_decompress_struct* cinfo, jpeg_progress_mgr* progress) {
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = kMaxDecoderWorkingMemory;
  progress->progress_monitor = LimitScans;
  cinfo->progress = progress;
}

// The rows of the decoded pixels, and of the bitmap they are handed on as,
// whose size is what the bound on a frame counts.
std::int64_t RowStride(int width, bool grey) {
  const std::int64_t row = std::int64_t{width} * (grey ? 1 : 4);
  return (row + 3) & ~std::int64_t{3};
}
std::int64_t BitmapRowStride(int width, bool grey) {
  const std::int64_t row = std::int64_t{width} * (grey ? 1 : 3);
  return (row + 3) & ~std::int64_t{3};
}

// The scans a frame announces: its start-of-scan markers. Entropy-coded
// data never holds FF DA, its FF bytes being stuffed.
[[gnu::noinline]] long CountScans(const std::uint8_t* data, unsigned long size) {
  long scans = 0;
  const std::uint8_t* at = data;
  const std::uint8_t* end = data + size;
  while (at < end) {
    at =
        static_cast<const std::uint8_t*>(std::memchr(at, 0xFF, static_cast<std::size_t>(end - at)));
    if (at == nullptr || at + 1 >= end) break;
    if (at[1] == 0xDA) ++scans;
    ++at;
  }
  return scans;
}

// Each scan of a progressive frame is a pass over all its blocks.
long long BlockScans(j_decompress_ptr cinfo, const std::uint8_t* data, unsigned long size) {
  long long blocks = 0;
  for (int ci = 0; ci < cinfo->num_components; ++ci) {
    const jpeg_component_info& component = cinfo->comp_info[ci];
    blocks += static_cast<long long>(component.width_in_blocks) * component.height_in_blocks;
  }
  return blocks * CountScans(data, size);
}

// Describes the image from its header. The colour spaces we cannot show are
// refused here, so that a frame fails when it is loaded rather than when it
// is first drawn; so is a progressive frame whose scans would take more work
// than any camera's. Reports through libjpeg's error exit.
void Describe(j_decompress_ptr cinfo, const std::uint8_t* data, unsigned long size,
              JpegHeader* out) {
  const bool grey = cinfo->num_components == 1;
  const bool colour = cinfo->num_components == 3 &&
                      (cinfo->jpeg_color_space == JCS_YCbCr || cinfo->jpeg_color_space == JCS_RGB);
  if (!grey && !colour) ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
  if (BitmapRowStride(static_cast<int>(cinfo->image_width), grey) * cinfo->image_height >
      kMaxDecodedBytes) {
    ERREXIT1(cinfo, JERR_IMAGE_TOO_BIG, JPEG_MAX_DIMENSION);
  }
  if (cinfo->progressive_mode && BlockScans(cinfo, data, size) > kMaxBlockScans) {
    ERREXIT(cinfo, JERR_BAD_SCAN_SCRIPT);
  }
  out->width = static_cast<int>(cinfo->image_width);
  out->height = static_cast<int>(cinfo->image_height);
  out->grey = grey;
  out->progressive = cinfo->progressive_mode != 0;
}

struct RawTarget {
  int scale;
  std::uint8_t* pixels;
  std::int64_t stride;
  int width;
  int height;
  bool grey;
  std::uint32_t* palette;  // room for kGreyLevels entries
  int palette_size;
};

// Decodes into memory the caller owns. Reports through libjpeg's error exit.
void DecodeInto(j_decompress_ptr cinfo, RawTarget* target) {
  cinfo->scale_num = 1;
  cinfo->scale_denom = static_cast<unsigned int>(target->scale);
  cinfo->do_fancy_upsampling = TRUE;
  cinfo->dct_method = JDCT_ISLOW;
  if (target->grey) {
    cinfo->out_color_space = JCS_GRAYSCALE;
    cinfo->quantize_colors = TRUE;
    cinfo->desired_number_of_colors = kGreyLevels;
    cinfo->two_pass_quantize = FALSE;
  } else {
    // Four bytes a pixel cost libjpeg no more than three, and are what the
    // screen takes without a conversion.
    cinfo->out_color_space = JCS_EXT_BGRX;
  }
  jpeg_start_decompress(cinfo);
  // The buffer was sized from the header; never write past it.
  if (static_cast<int>(cinfo->output_width) != target->width ||
      static_cast<int>(cinfo->output_height) != target->height ||
      cinfo->output_components != (target->grey ? 1 : 4)) {
    ERREXIT1(cinfo, JERR_IMAGE_TOO_BIG, JPEG_MAX_DIMENSION);
  }
  if (target->grey) {
    target->palette_size = cinfo->actual_number_of_colors;
    for (int i = 0; i < cinfo->actual_number_of_colors && i < kGreyLevels; ++i) {
      const std::uint32_t v = cinfo->colormap[0][i];
      target->palette[i] = 0xFF000000u | (v << 16) | (v << 8) | v;
    }
  }
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = target->pixels + target->stride * cinfo->output_scanline;
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  // Whatever follows the last scan line is not looked at: the frame's end
  // is the end of the image, and trailing bytes must not fail a good picture.
}

}  // namespace

struct JpegDecoder::State {
  jpeg_decompress_struct cinfo;
  ErrorTrap trap;
  jpeg_progress_mgr progress;
  bool live;  // cinfo was created and not yet destroyed
  // Kept here, not in RunTrapped's frame, where a longjmp may leave them.
  const std::uint8_t* data;
  unsigned long size;
};

namespace {

// The one place a libjpeg error lands. Without a target it makes the
// decompressor and reads the header into *header; with one it decodes into
// it and lets the decompressor go. Returns 0 or libjpeg's message code; on
// an error the decompressor is gone.
int RunTrapped(JpegDecoder::State* state, JpegHeader* header, RawTarget* target) {
  j_decompress_ptr cinfo = &state->cinfo;
  if (target == nullptr) {
    TrapErrors(cinfo, &state->trap);
    cinfo->mem = nullptr;
    state->live = true;
  }
  if (setjmp(state->trap.jump)) {
    const int code = state->trap.mgr.msg_code;
    jpeg_destroy_decompress(cinfo);
    state->live = false;
    return code;
  }
  if (target == nullptr) {
    CreateDecompress(cinfo, &state->progress);
    jpeg_mem_src(cinfo, state->data, state->size);
    jpeg_read_header(cinfo, TRUE);
    Describe(cinfo, state->data, state->size, header);
  } else {
    DecodeInto(cinfo, target);
    jpeg_destroy_decompress(cinfo);
    state->live = false;
  }
  return 0;
}

}  // namespace

bool JpegError::NoWholeFrame() const {
  return code_ == JERR_INPUT_EMPTY;
}

JpegError::JpegError(int code)
    : std::runtime_error("JPEG error #" + std::to_string(code)), code_(code) {}

JpegDecoder::JpegDecoder(std::span<const std::uint8_t> data) : state_(std::make_unique<State>()) {
  state_->live = false;
  // No bytes: libjpeg would say the same, after making a decompressor.
  if (data.empty()) throw JpegError(JERR_INPUT_EMPTY);
  state_->data = data.data();
  state_->size = static_cast<unsigned long>(data.size());
  const int code = RunTrapped(state_.get(), &header_, nullptr);
  if (code != 0) throw JpegError(code);
}

JpegDecoder::~JpegDecoder() {
  if (state_->live) jpeg_destroy_decompress(&state_->cinfo);
}

void JpegDecoder::Decode(DecodedBitmap& bitmap, int scale) {
  if (!state_->live) throw JpegError(JERR_BAD_STATE);
  if (scale != 1 && scale != 2 && scale != 4 && scale != 8) throw JpegError(JERR_NOTIMPL);
  bitmap.width = ScaledSide(header_.width, scale);
  bitmap.height = ScaledSide(header_.height, scale);
  bitmap.bits_per_pixel = header_.grey ? 8 : 32;
  bitmap.stride = RowStride(bitmap.width, header_.grey);
  if (bitmap.capacity < bitmap.ByteCount() || !bitmap.pixels) {
    bitmap.pixels = std::make_unique_for_overwrite<std::uint8_t[]>(
        static_cast<std::size_t>(bitmap.ByteCount()));
    bitmap.capacity = bitmap.ByteCount();
  }
  bitmap.palette.assign(header_.grey ? kGreyLevels : 0, 0);
  RawTarget target{scale,         bitmap.pixels.get(), bitmap.stride,         bitmap.width,
                   bitmap.height, header_.grey,        bitmap.palette.data(), 0};
  const int code = RunTrapped(state_.get(), nullptr, &target);
  if (code != 0) throw JpegError(code);
  if (header_.grey) bitmap.palette.resize(static_cast<std::size_t>(target.palette_size));
}

}  // namespace velmora
