/*
 * Builds small stinger and accent clips in memory and writes them out as a source folder, a
 * meta.json plus one PNG per frame. A test starts from a valid clip, edits its meta map or frame
 * list, then hands it to write_source. Nothing here compares the meta with the frames, so a test
 * can make the two contradict each other on purpose. The PNG and WebP encoders also work alone,
 * for replacing single frame files after the folder is written.
 */
#pragma once
// Stinger source folders generated at a tiny canvas for the tests.
#include <webp/encode.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "packs.hpp"
#include "show_trans/clip/frames.hpp"
#include "test_support/png_file.hpp"

namespace show_trans_test {

inline constexpr std::uint32_t kCanvasWidth = 8;
inline constexpr std::uint32_t kCanvasHeight = 16;

// A straight-alpha frame of the canvas in one colour.
inline Frame flat_frame(std::uint8_t alpha, std::uint8_t red = 200, std::uint8_t green = 100, std::uint8_t blue = 50) {
  Frame frame;
  for (std::uint32_t i = 0; i < kCanvasWidth * kCanvasHeight; ++i) frame.insert(frame.end(), {red, green, blue, alpha});
  return frame;
}

struct ClipSource {
  // The JSON text is pasted in unescaped, so a string value needs its own quotes, while a number,
  // list or null goes in bare.
  std::map<std::string, std::string> meta;  // key to its JSON text
  std::vector<Frame> frames;                // written as 8-bit RGBA PNGs
};

// A valid 6-frame stinger (100 ms): frames 0 and 5 clear, 1 and 4 half
// covering, 2 and 3 covering; cover_ms 33 is frame 2.
inline ClipSource stinger(const std::string& id) {
  ClipSource clip;
  clip.meta = {{"id", "\"" + id + "\""},
               {"fps", "60"},
               {"width", std::to_string(kCanvasWidth)},
               {"height", std::to_string(kCanvasHeight)},
               {"frames", "6"},
               {"cover_frame", "2"},
               {"cover_end_frame", "3"},
               {"cover_ms", "33"},
               {"reasons", "[\"camera_switch\"]"},
               {"mood", "[\"Calm\"]"},
               {"style", "\"Ink\""}};
  clip.frames = {flat_frame(0), flat_frame(128), flat_frame(255), flat_frame(255), flat_frame(128), flat_frame(0)};
  return clip;
}

// An accent of `frames` frames, all half covering but the clear ends.
inline ClipSource accent(const std::string& id, std::uint32_t frames) {
  ClipSource clip = stinger(id);
  clip.meta.erase("cover_frame");
  clip.meta.erase("cover_end_frame");
  clip.meta.erase("cover_ms");
  clip.meta["kind"] = "\"ACCENT\"";
  clip.meta["frames"] = std::to_string(frames);
  clip.frames.assign(frames, flat_frame(128));
  // Needs at least one frame, as front and back of an empty vector are undefined.
  clip.frames.front() = clip.frames.back() = flat_frame(0);
  return clip;
}

inline std::string meta_json(const ClipSource& clip) {
  std::string text = "{";
  // The size is 1 only while the text is just the opening brace, so the first entry gets no comma
  // and each later one does.
  for (const auto& [key, value] : clip.meta) text += (text.size() > 1 ? "," : "") + ("\"" + key + "\":" + value);
  return text + "}";
}

inline std::vector<std::uint8_t> rgba_png(const Frame& frame, std::uint32_t width = kCanvasWidth,
                                          std::uint32_t height = kCanvasHeight) {
  return test_support::encode_png({width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, frame});
}

inline std::vector<std::uint8_t> webp_file(const Frame& frame, bool alpha) {
  std::uint8_t* out = nullptr;
  std::size_t size = 0;
  if (alpha) {
    size = WebPEncodeLosslessRGBA(frame.data(), kCanvasWidth, kCanvasHeight, kCanvasWidth * 4, &out);
  } else {
    std::vector<std::uint8_t> rgb;
    // Drops every fourth byte, so the file carries no alpha at all rather than an opaque alpha
    // channel.
    for (std::size_t i = 0; i < frame.size(); i += 4) rgb.insert(rgb.end(), {frame[i], frame[i + 1], frame[i + 2]});
    size = WebPEncodeLosslessRGB(rgb.data(), kCanvasWidth, kCanvasHeight, kCanvasWidth * 3, &out);
  }
  std::vector<std::uint8_t> bytes(out, out + size);
  // The encoder allocated this buffer, so it goes back through the library's own free, after the
  // bytes are copied out.
  WebPFree(out);
  return bytes;
}

// Leaves files already in the folder alone, so a caller reusing a folder must empty it first.
inline void write_source(const std::filesystem::path& folder, const ClipSource& clip) {
  std::filesystem::create_directories(folder / "frames");
  const std::string meta = meta_json(clip);
  write_bytes(folder / "meta.json", std::vector<std::uint8_t>(meta.begin(), meta.end()));
  for (std::size_t k = 0; k < clip.frames.size(); ++k)
    write_bytes(show_trans::clip::frame_path(folder, static_cast<std::uint32_t>(k)), rgba_png(clip.frames[k]));
}

}  // namespace show_trans_test
