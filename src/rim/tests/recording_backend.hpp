/*
 * Stands in for real windows: a sync or a mouse gesture calls it through StripBackend, and the
 * tests compare the lines it leaves with the exact text they expect. The lines go to a vector the
 * caller owns, so a test can read and clear it after the backend has moved into Native. Strips and
 * panels take their numbers from one counter, so a number alone names a window.
 */
#pragma once
// A window backend that records every call as one line of text, and each
// panel's last picture.
#include <fmt/format.h>

#include <map>
#include <string>
#include <vector>

#include "rim/strip_backend.hpp"

namespace rim::mac {

class RecordingBackend final : public StripBackend {
 public:
  // calls must outlive this object, which holds only a reference to it.
  explicit RecordingBackend(std::vector<std::string>& calls) : calls_(calls) {}

  std::optional<WindowId> create(const Frame& f) override {
    calls_.push_back(fmt::format("create {} {},{},{},{}", next_, f.x, f.y, f.w, f.h));
    return next_++;
  }
  void set_frame(WindowId w, const Frame& f) override {
    calls_.push_back(fmt::format("frame {} {},{},{},{}", w, f.x, f.y, f.w, f.h));
  }
  void set_colour(WindowId w, std::uint8_t r, std::uint8_t g, std::uint8_t b) override {
    calls_.push_back(fmt::format("colour {} {},{},{}", w, r, g, b));
  }
  void set_capture(WindowId w, bool visible) override { calls_.push_back(fmt::format("capture {} {}", w, visible)); }
  void raise(WindowId w) override { calls_.push_back(fmt::format("raise {}", w)); }
  void close(WindowId w) override { calls_.push_back(fmt::format("close {}", w)); }
  // The PanelInput is dropped: the tests call mouse() themselves.
  std::optional<WindowId> create_panel(const Frame& f, PanelInput) override {
    calls_.push_back(fmt::format("panel {} {},{},{},{}", next_, f.x, f.y, f.w, f.h));
    return next_++;
  }
  bool set_picture(WindowId w, std::uint32_t width, std::uint32_t height,
                   std::span<const std::uint32_t> words) override {
    calls_.push_back(fmt::format("picture {} {}x{}", w, width, height));
    // Copied, so the pixels can be compared after the caller's buffer is gone; the line above
    // carries only the size.
    pictures[w].assign(words.begin(), words.end());
    return true;
  }
  void set_opacity(WindowId w, double opacity) override {
    calls_.push_back(fmt::format("opacity {} {}", w, opacity));
  }

  std::map<WindowId, std::vector<std::uint32_t>> pictures;  // the last of each panel

 private:
  std::vector<std::string>& calls_;
  WindowId next_ = 1;
};

}  // namespace rim::mac
