/*
 * Checks the BMP file built from a decoded JPEG frame. Header fields are read back as
 * little-endian integers at their standard offsets and compared with the expected 24-bit or 8-bit
 * layout. The pixels are then read again through Qt and compared with a reference decode of the
 * same frame. CopyBitmapFile must give any byte range of the file that SaveBitmapFile produces,
 * and LayoutOfBitmapFile must agree with the saved headers, both without building the file.
 */
#include "movie/bitmap_file.h"

#include <gtest/gtest.h>

#include <QImage>

#include "jpeg_fixtures.h"
#include "movie/jpeg_picture.h"

namespace velmora {
namespace {

using testing::ByteVector;

std::uint32_t U32At(const ByteVector& bytes, std::size_t at) {
  // BMP integers are little-endian. The top byte is cast first because a uint8_t is promoted to
  // int, and shifting it by 24 could reach the sign bit.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
std::uint16_t U16At(const ByteVector& bytes, std::size_t at) {
  // The same little-endian read over two bytes; the result fits in 16 bits, so the cast loses
  // nothing.
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The bitmap belongs to a JpegPicture local to this function, so it is only used before that
// picture goes out of scope.
ByteVector BitmapFileOf(const ByteVector& frame) {
  JpegPicture picture = JpegPicture::Load(frame);
  return SaveBitmapFile(*picture.Bitmap());
}

QImage ReadBack(const ByteVector& bmp) {
  // Qt's own BMP reader gives an independent check that the file can be read, not just that its
  // header bytes match.
  return QImage::fromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
}

TEST(BitmapFile, ColourFrameIsA24BitBottomUpBmp) {
  const ByteVector frame = testing::ColourFrame(37, 21, 4);
  const ByteVector bmp = BitmapFileOf(frame);

  const std::uint32_t stride = 112;  // 37 * 3 = 111, padded to 4
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(U32At(bmp, 2), bmp.size());
  EXPECT_EQ(U32At(bmp, 10), 54u);
  EXPECT_EQ(U32At(bmp, 14), 40u);
  EXPECT_EQ(U32At(bmp, 18), 37u);
  // In a BMP a positive height means the rows are stored bottom-up.
  EXPECT_EQ(U32At(bmp, 22), 21u);
  EXPECT_EQ(U16At(bmp, 26), 1);
  EXPECT_EQ(U16At(bmp, 28), 24);
  // Compression 0 means the rows are stored uncompressed.
  EXPECT_EQ(U32At(bmp, 30), 0u);
  // There are 112 * 21 = 2352 bytes of pixel data, so the file is 54 + 2352 = 2406 bytes.
  EXPECT_EQ(U32At(bmp, 34), stride * 21);
  // A 24-bit file has no palette, so colours used is 0 and the pixels start right after the 54
  // header bytes.
  EXPECT_EQ(U32At(bmp, 46), 0u);
  EXPECT_EQ(bmp.size(), 54 + stride * 21);

  const testing::ReferenceImage reference = testing::ReferenceDecode(frame);
  const QImage image = ReadBack(bmp);
  ASSERT_EQ(image.size(), QSize(37, 21));
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 37; ++x) {
      const std::uint8_t* rgb = reference.pixels.data() + (y * 37 + x) * 3;
      // This is exact equality: the 24-bit file keeps the decoded colours without loss.
      ASSERT_EQ(image.pixel(x, y), qRgb(rgb[0], rgb[1], rgb[2])) << x << "," << y;
    }
  }
  // The last pixel of the file's first row is the picture's bottom-right.
  const std::uint8_t* bottom_right = reference.pixels.data() + (20 * 37 + 36) * 3;
  // That pixel starts at 54 + 36 * 3 = 162. A BMP pixel is stored blue first, hence the comparison
  // with the reference's third byte.
  EXPECT_EQ(bmp[54 + 36 * 3], bottom_right[2]);
}

TEST(BitmapFile, GreyFrameCarriesItsPaletteOfGreys) {
  const ByteVector frame = testing::GreyFrame(37, 21, 4);
  const ByteVector bmp = BitmapFileOf(frame);

  const std::uint32_t stride = 40;  // 37 padded to 4
  // A grey picture is saved at 8 bits per pixel with 236 palette entries of 4 bytes each. Pixels
  // therefore start at 54 + 944 = 998, and the file is 998 + 40 * 21 = 1838 bytes.
  EXPECT_EQ(U16At(bmp, 28), 8);
  EXPECT_EQ(U32At(bmp, 46), 236u);
  EXPECT_EQ(U32At(bmp, 10), 54u + 236 * 4);
  EXPECT_EQ(U32At(bmp, 34), stride * 21);
  EXPECT_EQ(bmp.size(), 54 + 236 * 4 + stride * 21);
  // Entry 1 of the palette, as blue, green, red, reserved.
  EXPECT_EQ(bmp[58], bmp[59]);
  // Equal blue, green and red make the entry a grey.
  EXPECT_EQ(bmp[58], bmp[60]);
  EXPECT_EQ(bmp[61], 0);

  const testing::ReferenceImage reference = testing::ReferenceDecode(frame);
  const QImage image = ReadBack(bmp);
  ASSERT_EQ(image.size(), QSize(37, 21));
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 37; ++x) {
      const QRgb shown = image.pixel(x, y);
      // Red equal to blue shows that a grey palette entry was used. The tolerance of 3 allows for
      // dithering to 236 levels.
      ASSERT_EQ(qRed(shown), qBlue(shown));
      ASSERT_NEAR(qRed(shown), reference.pixels[static_cast<std::size_t>(y * 37 + x)], 3)
          << x << "," << y;
    }
  }
}

// Each range is compared with the saved file, including ranges that cross the headers, run past
// the end, start at the end or are empty.
TEST(BitmapFile, AnyRangeOfTheFileCanBeCopiedWithoutMakingIt) {
  for (const ByteVector& frame : {testing::ColourFrame(37, 21, 4), testing::GreyFrame(37, 21, 4)}) {
    JpegPicture picture = JpegPicture::Load(frame);
    const DecodedBitmap& bitmap = *picture.Bitmap();
    const ByteVector whole = SaveBitmapFile(bitmap);
    ASSERT_EQ(whole.size(), BitmapFileSize(bitmap));
    struct Range {
      std::size_t offset, length;
    };
    for (const Range r :
         {Range{0, whole.size()}, Range{10, 30}, Range{50, 200}, Range{54, 112}, Range{1000, 5000},
          Range{whole.size() - 7, 100}, Range{whole.size(), 5}, Range{0, 0}}) {
      // 0xAB fills the buffer so that any byte written beyond the returned count would show up.
      ByteVector into(r.length, 0xAB);
      const std::size_t copied = CopyBitmapFile(bitmap, r.offset, into);
      // The count is the length clipped to what is left of the file. For example, offset size - 7
      // with length 100 gives 7, and offset size gives 0.
      const std::size_t expected =
          std::min(r.length, whole.size() - std::min(r.offset, whole.size()));
      ASSERT_EQ(copied, expected) << r.offset;
      EXPECT_TRUE(std::equal(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(copied),
                             whole.begin() + static_cast<std::ptrdiff_t>(r.offset)))
          << r.offset;
      EXPECT_TRUE(std::all_of(into.begin() + static_cast<std::ptrdiff_t>(copied), into.end(),
                              [](std::uint8_t b) { return b == 0xAB; }))
          << "nothing past the file";
    }
  }
}

// The layout is what the file's own headers say, without the file.
TEST(BitmapFile, TheLayoutIsWhatTheHeadersSay) {
  for (const ByteVector& frame : {testing::ColourFrame(37, 21, 4), testing::GreyFrame(37, 21, 4),
                                  testing::ColourFrame(64, 48)}) {
    JpegPicture picture = JpegPicture::Load(frame);
    const DecodedBitmap& bitmap = *picture.Bitmap();
    const ByteVector whole = SaveBitmapFile(bitmap);
    const BitmapLayout layout = LayoutOfBitmapFile(bitmap);
    EXPECT_EQ(layout.pixel_offset, U32At(whole, 10));
    EXPECT_EQ(layout.image_size, U32At(whole, kBitmapFileHeaderSize + 20));
    EXPECT_EQ(layout.width, static_cast<int>(U32At(whole, kBitmapFileHeaderSize + 4)));
    EXPECT_EQ(layout.height, static_cast<int>(U32At(whole, kBitmapFileHeaderSize + 8)));
    // The format bytes run from the end of the file header to the pixel offset: the info header
    // and, for grey pictures, the palette.
    EXPECT_EQ(layout.format,
              ByteVector(whole.begin() + kBitmapFileHeaderSize,
                         whole.begin() + static_cast<std::ptrdiff_t>(U32At(whole, 10))));
  }
}

}  // namespace
}  // namespace velmora
