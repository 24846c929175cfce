/*
 * Holds the single table of command-line options, each with the run modes it belongs to.
 * CommandOptions hands the table out whole, and FindCommandOption searches it by long name.
 */
#include "app/cli/options.h"

namespace velmora {
namespace {

// Every mode, so --help, --version and --list-codecs are accepted whatever else the line asks for.
constexpr unsigned kAll = RunMode::kWindow | RunMode::kExport | RunMode::kFrames |
                          RunMode::kThumbnail | RunMode::kAnswer | RunMode::kRecord;
// The casts are needed because operator| is defined only for pairs; a single mode stays a RunMode
// otherwise.
constexpr unsigned kRecordOnly = static_cast<unsigned>(RunMode::kRecord);
constexpr unsigned kExportOnly = static_cast<unsigned>(RunMode::kExport);
// AVI export and frame copying together, for the options that both take: --from, --to and, with
// kRecord, --overwrite.
constexpr unsigned kAnyExport = RunMode::kExport | RunMode::kFrames;

// The manual page and bash completion list the options in this order. An empty value name makes an
// option a switch. An option that takes a value but names no completion gets its value left
// uncompleted.
constexpr CommandOption kOptions[] = {
    {"help", 'h', "", "Show this help and exit.", kAll},
    {"version", 'v', "", "Show the version and exit.", kAll},
    {"list-codecs", '\0', "",
     "Show the codecs this system can write, for each kind of file, and exit.", kAll},
    {"export", '\0', "OUT",
     "Export MOVIE to the file OUT, without a window: by OUT's extension an MP4 (.mp4), WebM "
     "(.webm) or animated WebP (.webp) file, else an AVI file.",
     kExportOnly, ValueCompletion::kMovieFile},
    {"export-dir", '\0', "DIR",
     "Export each MOVIE to DIR/<movie name>.avi, or .mp4, .webm or .webp as --codec's file "
     "takes, in order, without a window; DIR must exist. A movie that fails is reported and the "
     "rest go on.",
     kExportOnly, ValueCompletion::kFolder},
    {"export-frames", '\0', "DIR",
     "Copy each frame of each MOVIE, byte for byte and without decoding, into DIR as <movie "
     "name>-000001.jpg and on; DIR must exist. A damaged frame is copied as it is.",
     static_cast<unsigned>(RunMode::kFrames), ValueCompletion::kFolder},
    {"codec", '\0', "CODEC",
     "For AVI files raw (uncompressed full frames, the default), msvideo1, cinepak or msmpeg4v2; "
     "for .mp4 h264 (the default) or av1; for .webm vp9 (the default) or av1; for .webp webp. "
     "--list-codecs shows which this system has.",
     kExportOnly, ValueCompletion::kWords, "raw msvideo1 cinepak msmpeg4v2 h264 vp9 av1 webp"},
    {"quality", '\0', "Q",
     "The codec's quality, 0 to 100 (default 75: for h264, vp9, av1 and webp the encoder's own "
     "default); raw, msvideo1 and cinepak ignore it.",
     kExportOnly},
    {"fps", '\0', "N",
     "Frames per second in the file, 1 to 240, decimals allowed (default 25); 29.97 is written "
     "as 30000/1001.",
     kExportOnly},
    {"from", '\0', "WHERE",
     "The first frame: a frame number counting from 0, or a percentage of the file (25%).",
     kAnyExport},
    {"to", '\0', "WHERE",
     "The end: frames that start before it are written; a frame number or a percentage.",
     kAnyExport},
    {"overwrite", '\0', "",
     "Replace an OUT that exists, once the new file is complete (a recording's once its first "
     "frame is in); without it an existing file is an error and stays as it was.",
     kAnyExport | RunMode::kRecord},
    {"record", '\0', "OUT",
     "Record the network camera at URL (http:// or https://) into OUT, each frame's bytes "
     "exactly as the camera sent them, back to back: velmorascope --record OUT.mjpg URL. Until "
     "Ctrl-C, --frames or --duration.",
     kRecordOnly, ValueCompletion::kRecordingFile},
    {"frames", '\0', "N", "End the recording after N frames.", kRecordOnly},
    {"duration", '\0', "SECONDS", "End the recording after SECONDS, decimals allowed.",
     kRecordOnly},
    {"timeout", '\0', "SECONDS",
     "Give up when the camera sends no frame for SECONDS at the start (default 10).", kRecordOnly},
    {"reconnect-for", '\0', "SECONDS",
     "Keep reconnecting to a camera that went away for SECONDS (default 60), then give up with "
     "what was recorded.",
     kRecordOnly},
    {"trust-cert", '\0', "SHA256",
     "Trust an https:// camera's own certificate of this SHA-256 fingerprint (as the refusal "
     "prints it), beside the system's trusted ones.",
     kRecordOnly},
    {"user", '\0', "NAME",
     "Log in as NAME, with the password from the environment variable VELMORASCOPE_PASSWORD; "
     "user:password@ in the URL works too, but shows in the process list.",
     kRecordOnly},
    {"scan-window", '\0', "BYTES",
     "Read windows of BYTES (150000 to 67108864) to find each frame, for cameras whose frames "
     "are larger than 150000 bytes; for the window, the export and the thumbnail.",
     RunMode::kWindow | RunMode::kExport | RunMode::kFrames | RunMode::kThumbnail},
    {"thumbnail", '\0', "",
     "Write the first frame of MOVIE that decodes, scaled to fit --size, as the PNG file OUT: "
     "velmorascope --thumbnail MOVIE OUT. For file managers; no display needed.",
     static_cast<unsigned>(RunMode::kThumbnail)},
    {"size", '\0', "N", "The thumbnail's longest side in pixels, 1 to 4096 (default 256).",
     static_cast<unsigned>(RunMode::kThumbnail)},
};

}  // namespace

// A span over the static array, valid for the whole program.
std::span<const CommandOption> CommandOptions() {
  return kOptions;
}

// A linear search comparing long names exactly, without dashes; short names are not looked up
// here, and with two equal names the first wins.
const CommandOption* FindCommandOption(std::string_view name) {
  for (const CommandOption& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

}  // namespace velmora
