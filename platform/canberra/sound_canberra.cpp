#include <canberra.h>

#include <memory>

#include "platform/canberra/warning_sound.h"

namespace velmora {
namespace {

struct ContextDestroy {
  void operator()(ca_context* context) const { ca_context_destroy(context); }
};

// One context for the run: it keeps the connection to the sound server.
ca_context* Context() {
  static const std::unique_ptr<ca_context, ContextDestroy> context = [] {
    ca_context* made = nullptr;
    if (ca_context_create(&made) != CA_SUCCESS) made = nullptr;
    return std::unique_ptr<ca_context, ContextDestroy>(made);
  }();
  return context.get();
}

}  // namespace

void PlayCanberraWarningSound() {
  // A sound is a courtesy: without a device or a theme there is nothing to
  // report.
  if (ca_context* context = Context()) {
    ca_context_play(context, 0, CA_PROP_EVENT_ID, "dialog-warning", CA_PROP_EVENT_DESCRIPTION,
                    "Export complete", nullptr);
  }
}

}  // namespace velmora
