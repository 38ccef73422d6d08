/*
 * Turns the raw record of a pack into a checked `Pack`, or into the first error found. The pack's
 * own values are checked first, then the layers are built one by one by the builder for their
 * kind, and last come the limits that span layers, which need the finished list. Files are read
 * only through the given `FileReader`, while the grade and sprite layers are built. The order of
 * the layers is kept, and `grade_at` depends on it.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/debug_quoted.hpp"
#include "base/text.hpp"
#include "player/roomfx/load.hpp"
#include "read_entry.hpp"

namespace player::roomfx {
namespace {

constexpr std::uint64_t kMaxMs = 600'000;  // ten minutes
constexpr std::size_t kMaxLayers = 8;
constexpr std::size_t kMaxCamKeys = 64;
constexpr std::size_t kMaxVideos = 2;

// 1 to 64 bytes without control characters (C0, DEL and C1).
bool good_id(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  // Scalars are checked, not bytes: a C1 control such as U+0085 takes two bytes in UTF-8, and its
  // second byte also occurs inside ordinary letters.
  for (const base::Scalar& s : base::scalars(id))
    if (s.code < 0x20 || (s.code >= 0x7F && s.code <= 0x9F)) return false;
  return true;
}

// No camera gives an empty list, for which `camera_at` returns a default `Cam`.
std::expected<std::vector<CamKey>, std::string> camera(const std::optional<raw::Camera>& given) {
  std::vector<CamKey> keys;
  if (!given) return keys;
  const auto& raw_keys = given->keys;
  // Looks for a neighbouring pair that does not rise; equal times count, so 0, 500, 500 is
  // refused. This keeps the divisor in `eased` above zero. An empty list or a single key passes.
  const bool rising =
      std::adjacent_find(raw_keys.begin(), raw_keys.end(), [](const raw::CamKey& a, const raw::CamKey& b) {
        return b.ms <= a.ms;
      }) == raw_keys.end();
  const bool in_range = std::all_of(raw_keys.begin(), raw_keys.end(), [](const raw::CamKey& k) {
    return within(k.cam.x, -1, 1) && within(k.cam.y, -1, 1) && within(k.cam.s, 0.05f, 4);
  });
  if (raw_keys.size() > kMaxCamKeys || !rising || !in_range) return std::unexpected("bad camera keys");
  for (const raw::CamKey& k : raw_keys) keys.push_back({k.ms, {k.cam.x, k.cam.y, k.cam.s}});
  return keys;
}

// An entry that is not an object, has no `kind` or has one that is not text gives an empty view,
// which ends in the "not known" error. The view points into `entry` and must not outlive it.
std::string_view kind_of(const json::Value& entry) {
  const json::Object* object = entry.if_object();
  const json::Value* kind = object ? object->find("kind") : nullptr;
  const json::String* text = kind ? kind->if_string() : nullptr;
  return text ? std::string_view(*text) : std::string_view();
}

std::expected<Layer, std::string> layer(const json::Value& entry, std::uint64_t pack_ms, const FileReader& files) {
  // Each builder returns its own layer type; this wraps the result in the `Layer` variant and
  // passes an error on unchanged.
  auto as_layer = [](auto built) -> std::expected<Layer, std::string> {
    if (!built) return std::unexpected(std::move(built.error()));
    return Layer(std::move(*built));
  };
  const std::string_view kind = kind_of(entry);
  if (kind == "grade") return as_layer(grade_layer(entry, pack_ms, files));
  if (kind == "sprite") return as_layer(sprite_layer(entry, files));
  if (kind == "lines") return as_layer(lines_layer(entry));
  if (kind == "fill") return as_layer(fill_layer(entry));
  if (kind == "clip") return as_layer(clip_layer(entry));
  return std::unexpected(fmt::format("layer kind {} not known", base::debug_quoted(kind)));
}

// A front clip or any fill lays something around the person; otherwise the
// pack asks for the mask by name.
bool needs_mask(const std::vector<Layer>& layers, const std::vector<std::string>& needs) {
  for (const Layer& l : layers) {
    if (std::holds_alternative<FillLayer>(l)) return true;
    if (const auto* clip = std::get_if<ClipLayer>(&l); clip && clip->z == ClipZ::Front) return true;
  }
  // Other words in `needs` have no effect here and raise no error.
  return std::find(needs.begin(), needs.end(), "mask") != needs.end();
}

}  // namespace

std::expected<Pack, std::string> parse(const raw::Pack& record, const std::filesystem::path& pack_dir,
                                       const FileReader& files) {
  if (record.v != 1) return std::unexpected(fmt::format("pack version {}", record.v));
  if (!good_id(record.id)) return std::unexpected("bad id");
  // The length must be valid before the layers are built, because a grade without `to` takes it as
  // its end.
  if (record.ms < 1 || record.ms > kMaxMs) return std::unexpected("ms out of range");
  // Checked before the loop, so an overlong list is refused before any layer file is read.
  if (record.layers.size() > kMaxLayers) return std::unexpected(fmt::format("more than {} layers", kMaxLayers));
  auto cam = camera(record.camera);
  if (!cam) return std::unexpected(std::move(cam.error()));

  std::vector<Layer> layers;
  for (const json::Value& entry : record.layers) {
    auto built = layer(entry, record.ms, files);
    if (!built) return std::unexpected(std::move(built.error()));
    layers.push_back(std::move(*built));
  }

  // These limits hold for the whole pack: two lines layers of 10 lines each pass `lines_layer` but
  // make 20 here and are refused.
  std::size_t lines = 0, sprites = 0, videos = 0;
  for (const Layer& l : layers) {
    if (const auto* ll = std::get_if<LinesLayer>(&l)) lines += ll->to.size();
    sprites += std::holds_alternative<SpriteLayer>(l);
    videos += std::holds_alternative<ClipLayer>(l);
    // A fill with only an aura has no video and does not count. One clip and two fills with a
    // `src` make 3, one too many.
    if (const auto* fill = std::get_if<FillLayer>(&l)) videos += fill->src.has_value();
  }
  if (lines > kMaxLines) return std::unexpected(fmt::format("more than {} lines", kMaxLines));
  if (sprites > 1) return std::unexpected("more than one sprite");
  if (videos > kMaxVideos) return std::unexpected(fmt::format("more than {} videos", kMaxVideos));

  // Has to be worked out before the next line moves `layers` into the pack.
  const bool mask = needs_mask(layers, record.needs);
  return Pack{record.id, std::move(*cam), std::move(layers), pack_dir, record.ms, mask};
}

}  // namespace player::roomfx
