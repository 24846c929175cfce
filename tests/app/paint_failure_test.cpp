// Its own program: it replaces the global array new, to run out of memory
// exactly when a picture's pixels are made.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "window_fixture.h"

namespace {
std::atomic<bool> g_refuse_large_arrays{false};
}  // namespace

void* operator new[](std::size_t size) {
  if (g_refuse_large_arrays && size >= (std::size_t{1} << 20)) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

namespace velmora {
namespace {

using testing::Find;
using testing::Q;

class PaintFailureTest : public testing::WindowTest {};

TEST_F(PaintFailureTest, NoMemoryForThePixelsIsAFailedPictureWithItsOneBox) {
  const std::string path = WriteMovie(
      "big.mjpg", {testing::ColourFrame(1920, 1080, 0), testing::ColourFrame(1920, 1080, 1)});
  auto window = Start({Q(path)});
  g_refuse_large_arrays = true;
  Screen(*window);
  QCoreApplication::processEvents();
  g_refuse_large_arrays = false;
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::kError);
  Find(*window, "pictureView").repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs_.messages.size(), 1u) << "the picture is not decompressed again";

  window->player().StepForward();
  Screen(*window);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  ASSERT_NE(window->player().Picture(), nullptr);
  EXPECT_TRUE(window->player().Picture()->IsDecoded()) << "the next frame shows";
}

}  // namespace
}  // namespace velmora
