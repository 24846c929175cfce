#pragma once

namespace velmora {

// Every command a person can give, and what runs by itself. Each model
// reports a failure with the command it came from; the window's one table
// decides what the person sees of it.
enum class Command {
  kStartUp,
  kOpen,
  kStepForward,
  kStepBack,
  kHome,
  kSeek,
  kFrameTick,
  kForwardRepeat,
  kBackRepeat,
  kPaint,
  kSnapshot,
  kHelp,
  kAbout,
  kVersion,
  kAssociations,
  kFirstRunPrompt,
  kSaveSettings,
  kExport,
  kExportFrame,
  kFrameRate,
  kOpenCamera,
  kCamera,  // an open camera stopped for good
  kRecord,
  kSaveCameras,
};

}  // namespace velmora
