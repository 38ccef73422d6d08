/*
 * Lets a scene show be built and drawn with neither real picture sources nor a GPU, and lets a
 * test steer one side and inspect the other. The show opens its sources through the callback of
 * FakeInputs, whose FakeInput objects share one InputState per path with the test, so a change to
 * that state is seen at the next poll. Drawing calls land in the list of RecordingGpu, which a
 * test empties with take() to see what a single frame did. Short JSON texts become the scenes to
 * draw. The callback refers back to its FakeInputs, which must therefore outlive any show that can
 * still open inputs.
 */
#pragma once
// Test doubles of the scene show's neighbours: a scene input that counts its
// openings and serves a picture the test sets, a compositor that records the
// calls it gets, and scene and item builders.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "json/parse.hpp"
#include "player/scene/show.hpp"

namespace player::scene::testing {

// Owned jointly by the test and the inputs opened on it, so `closed` can still be read after the
// show has destroyed its input.
struct InputState {
  std::vector<std::uint8_t> pixels;
  std::uint32_t w = 0, h = 0, stride = 0;
  std::uint64_t seq = 0;  // 0: no picture yet
  // Independent of the picture: latest() does not look at it, so an input that is gone can still
  // offer a new sequence.
  bool gone = false;
  int opened = 0;
  int closed = 0;

  // A w x h picture of one colour, rows `stride` bytes apart.
  void show(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> bgra, std::uint32_t row = 0) {
    // A `row` of 0 means tightly packed rows. Any other value must be at least width * 4, because
    // the copies below go by it without a check.
    w = width, h = height, stride = row ? row : width * 4;
    // Bytes between the end of a row's pixels and the next row stay 0. A 3 x 2 picture with a
    // stride of 20 takes 40 bytes, of which 12 to 19 and 32 to 39 are padding.
    pixels.assign(std::size_t{stride} * height, 0);
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x) std::ranges::copy(bgra, pixels.begin() + y * stride + x * 4);
    // Raised even if the colour is the same as before, so a repeated show() counts as a new
    // picture. The first call makes it 1, which ends the "no picture yet" state.
    ++seq;
  }
};

class FakeInput : public scene_src::SceneInput {
 public:
  explicit FakeInput(std::shared_ptr<InputState> state) : state_(std::move(state)) { ++state_->opened; }
  ~FakeInput() override { ++state_->closed; }
  std::optional<scene_src::PicView> latest(scene_src::Instant) override {
    if (state_->seq == 0) return std::nullopt;
    // The fields are passed on unchecked. A test can shorten `pixels` by hand and so present a
    // picture whose last row is incomplete.
    return scene_src::PicView{state_->pixels, state_->seq, state_->w, state_->h, state_->stride};
  }
  std::pair<std::uint32_t, std::uint32_t> size() const override { return {state_->w, state_->h}; }
  bool gone() const override { return state_->gone; }

 private:
  std::shared_ptr<InputState> state_;
};

// Inputs by the item's "path" prop; each path has one state, made on first open.
struct FakeInputs {
  // Filled when an item is opened, so make the show before using states["/a"]: for a path not yet
  // opened, indexing yields a null pointer. A state put here beforehand is kept and used.
  std::map<std::string, std::shared_ptr<InputState>> states;
  OpenInput opener() {
    // Captures `this`, not a copy, so that states made during opening are visible to the test.
    return [this](std::string_view, const json::Value& props)
               -> std::expected<std::unique_ptr<scene_src::SceneInput>, std::string> {
      const json::Value* path = props.if_object()->find("path");
      // A path that is absent or not a string is reported as an error, as a failing source would
      // be. The props themselves must be an object, since if_object() is dereferenced unchecked.
      if (!path || !path->if_string()) return std::unexpected(std::string("missing path"));
      // A reference into the map, so the assignment below stores the new state. Opening the same
      // path twice gives two inputs on one state, with `opened` at 2.
      auto& state = states[*path->if_string()];
      if (!state) state = std::make_shared<InputState>();
      return std::make_unique<FakeInput>(state);
    };
  }
  // Asks contains() first because indexing would insert a null state for a path that was not
  // opened, and then dereference it.
  int opened(const std::string& path) { return states.contains(path) ? states[path]->opened : 0; }
};

// The text must be a valid JSON object, as neither step is checked. The object is returned by
// value because the parsed document is gone once the statement ends.
inline json::Object props(std::string_view text) { return *json::parse(text)->if_object(); }

// The box is x, y, width and height as fractions of the output, so the default covers it whole.
inline scenes::Item item(std::string id, std::string kind, std::array<double, 4> box = {0, 0, 1, 1},
                         std::string_view props_text = "{}", double rot = 0, bool hidden = false) {
  scenes::Item i;
  i.id = std::move(id);
  i.kind = std::move(kind);
  i.x = box[0], i.y = box[1], i.w = box[2], i.h = box[3];
  i.rot = rot;
  i.hidden = hidden;
  i.props = props(props_text);
  return i;
}

// Keeps the order of the items, which the tests rely on: the item at position 2 is expected as
// layer 2.
inline scenes::Scene scene_of(std::vector<scenes::Item> items) {
  scenes::Scene s;
  s.id = "s";
  s.items = std::move(items);
  return s;
}

// Every call a scene show makes of the compositor, in order.
struct Call {
  // Decides how the other fields are to be read: "end" keeps its layer count in `index`, "backs"
  // puts its argument in `bytes`, and `opacity` is set by "fade" alone.
  std::string op;  // "end", "backs", "layer", "hide", "fade"
  std::size_t index = 0;
  std::optional<std::uint64_t> picture;  // the picture's sequence, when pixels came
  std::vector<std::uint8_t> bytes;       // of the picture
  std::uint32_t w = 0, h = 0;
  bool alpha = false;
  std::optional<look::KeyParams> key;
  gpu_compositor::Transform place;
  float opacity = 1;
};

struct RecordingGpu : compose::GpuCompositor {
  std::vector<Call> calls;
  // While set, each scene_layer_keyed call fails with this text; it is not cleared by the failure.
  std::optional<std::string> fail_layer;

  // Leaves the list empty, so the next take() holds just the calls made since this one.
  std::vector<Call> take() { return std::exchange(calls, {}); }
  // The reference points into `calls` and is good only until the next record(), which may move the
  // elements.
  Call& record(std::string op, std::size_t index = 0) {
    Call& c = calls.emplace_back();
    c.op = std::move(op);
    c.index = index;
    return c;
  }

  // The calls unrelated to scene layers leave no record, so a test that compares the whole list
  // sees scene calls alone.
  void set_frame_settings(const compose::GpuFrameSettings&) override {}
  std::expected<void, std::string> set_backdrop(std::optional<compose::BgraView>) override { return {}; }
  void set_overlay(std::span<const std::uint8_t>) override {}
  // The camera effects play no part in a scene's drawing.
  void set_mask(const std::optional<compose::PersonMask>&) override {}
  void set_lut(const std::optional<compose::Lut>&) override {}
  void set_grade(const compose::Grade&) override {}
  std::expected<void, std::string> set_sprite(const std::optional<compose::BgraView>&) override { return {}; }
  void place_sprite(const std::optional<gpu_compositor::Transform>&, float) override {}
  void set_lines(std::span<const compose::Line>) override {}
  std::expected<void, std::string> fx_clip(std::size_t, const std::optional<compose::FxClipFrame>&) override {
    return {};
  }
  void place_fx(std::size_t, const std::optional<gpu_compositor::Transform>&, float) override {}
  std::expected<void, std::string> set_fill(const compose::Fill&) override { return {}; }
  std::optional<compose::FxWriter> fx_target(std::size_t) override { return std::nullopt; }
  void scene_end(std::size_t count) override { record("end", count); }
  std::expected<void, std::string> scene_layer_keyed(std::size_t index, const compose::GpuScenePicture& picture,
                                                     bool alpha, const std::optional<look::KeyParams>& key,
                                                     const gpu_compositor::Transform& place) override {
    // Comes before record(), so a refused layer does not appear in the list.
    if (fail_layer) return std::unexpected(*fail_layer);
    Call& c = record("layer", index);
    c.alpha = alpha, c.key = key, c.place = place;
    // A layer call without pixels leaves `picture` empty. This is how a test tells a layer that
    // was merely placed from one whose picture was sent again.
    if (picture.pixels) {
      c.picture = picture.version;
      // Copied, so that the bytes can be compared after the caller has reused or freed its own.
      c.bytes.assign(picture.pixels->bytes.begin(), picture.pixels->bytes.end());
      c.w = picture.pixels->width, c.h = picture.pixels->height;
    }
    return {};
  }
  void scene_fade(std::size_t index, bool alpha, const gpu_compositor::Transform& place, float opacity) override {
    Call& c = record("fade", index);
    c.alpha = alpha, c.place = place, c.opacity = opacity;
  }
  void scene_hide(std::size_t index) override { record("hide", index); }
  void scene_backs(std::span<const std::uint8_t> backs) override { record("backs").bytes.assign(backs.begin(), backs.end()); }
  std::expected<void, std::string> set_pictures(std::span<const compose::PlacedPicture>) override { return {}; }
  std::expected<void, std::string> compose(const compose::BgraView&, const gpu_compositor::Transform&,
                                           std::optional<compose::GpuClip>, std::vector<std::uint8_t>&,
                                           std::vector<std::uint8_t>*) override {
    return {};
  }
  std::expected<void, std::string> compose_shared(const gpu_compositor::PhoneFrame&, const gpu_compositor::Transform&,
                                                 std::optional<compose::GpuClip>, std::vector<std::uint8_t>&,
                                                 std::vector<std::uint8_t>*) override {
    return {};
  }
  // Stingers, probes and thumbnails play no part in a scene's drawing.
  std::expected<void, std::string> read_shared(const gpu_compositor::PhoneFrame&, std::vector<std::uint8_t>&) override {
    return std::unexpected(std::string("no phone pictures here"));
  }
  void stinger_size(std::uint32_t, std::uint32_t) override {}
  bool stinger_write(std::size_t, std::span<const std::uint8_t>) override { return false; }
  void stinger_show(bool, std::size_t) override {}
  std::expected<void, std::string> probe_start(std::uint32_t, const gpu_compositor::SourcePicture&,
                                               std::uint32_t) override {
    return {};
  }
  std::optional<std::pair<std::uint32_t, std::uint32_t>> probe_take(std::uint32_t,
                                                                     std::vector<std::uint8_t>&) override {
    return std::nullopt;
  }
  void keep_probes(std::span<const std::uint32_t>) override {}
  std::expected<void, std::string> thumbs(gpu_compositor::ThumbSize, std::span<const gpu_compositor::Thumb>,
                                          std::vector<std::vector<std::uint8_t>>&) override {
    return {};
  }
  void drop_thumbs(gpu_compositor::ThumbSize) override {}
  std::expected<void, std::string> present(vcam_core::SurfaceHandle) override { return {}; }
  std::expected<void, std::string> read_back_last(std::vector<std::uint8_t>&) override { return {}; }
};

}  // namespace player::scene::testing
