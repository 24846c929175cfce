// A media module of the same table as the program's, left from a build of
// other sources: the program must refuse it.
#include "platform/media/media_module.h"

namespace {

constexpr velmora::media::Module kStale{velmora::media::kModuleVersion, "an earlier build", nullptr,
                                        nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) const velmora::media::Module*
velmora_media_module() {
  return &kStale;
}
