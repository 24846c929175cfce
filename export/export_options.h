#pragma once

#include <cstdint>

namespace velmora {

// What the user chose for the exports to come; kept in the settings.
struct ExportOptions {
  bool show_compression_options = true;
  bool beep_when_complete = false;
  std::int32_t frames_per_second = 1;  // as stored: no range check
};

}  // namespace velmora
