// Making a scene show from a scene and keeping it in step with the scene's edits.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "parts.hpp"
#include "player/scene/show.hpp"
#include "scene_src/open.hpp"

namespace player::scene {
namespace {

using InputPool = std::vector<std::pair<std::string, InputHandle>>;

// A taken entry stays in the pool with a null handle and is skipped from then on, so two items
// with equal keys get two different inputs.
InputHandle take_pooled(InputPool& pool, const std::string& key) {
  const auto found = std::ranges::find_if(pool, [&](const auto& entry) { return entry.second && entry.first == key; });
  return found == pool.end() ? nullptr : std::move(found->second);
}

// The donor keeps its handle, so both shows then use one SharedInput. That is why readers lock its
// mutex.
InputHandle shared_by(const SceneShow* donor, const std::string& key) {
  if (!donor) return nullptr;
  for (const Part& part : donor->parts())
    if (const auto* in = std::get_if<InputSrc>(&part.src); in && in->key == key) return in->input;
  return nullptr;
}

// The picture source of an item, or none when the item is left out.
std::optional<Src> source_for(const scenes::Item& item, const std::string& key, InputPool& pool,
                              const SceneShow* donor, const OpenInput& open) {
  // An input already running under the same key is preferred, first from the replaced show, then
  // from the donor, and a new one is opened last. This keeps a capture or video going across a
  // rebuild.
  if (is_input_kind(item.kind)) {
    InputHandle handle = take_pooled(pool, key);
    if (!handle) handle = shared_by(donor, key);
    // A hidden item isn't worth opening an input for. It is left out, and update() asks for a
    // rebuild once it becomes visible.
    if (!handle && !item.hidden) {
      const json::Value props(item.props);
      auto opened = open ? open(item.kind, props) : scene_src::open_input(item.kind, props);
      if (!opened) {
        base::log_error(fmt::format("scene {} not shown: {}", item.kind, opened.error()));
        return std::nullopt;
      }
      handle = std::make_shared<SharedInput>();
      handle->input = std::move(*opened);
    }
    if (!handle) return std::nullopt;
    return InputSrc{key, std::move(handle)};
  }
  if (item.kind == "camera") {
    CameraSrc camera;
    const json::Value* source = item.props.find("source");
    // An empty name counts as no source, which makes the camera show the host's frame.
    if (source && source->if_string() && !source->if_string()->empty()) camera.source = *source->if_string();
    const json::Value* follow = item.props.find("follow");
    camera.follow = follow && follow->if_bool() && *follow->if_bool();
    return camera;
  }
  if (is_widget_kind(item.kind)) return Widget(item.kind, item.props, widget_size(item));
  // Other kinds, such as captions, get no part; update() skips captions for the same reason.
  return std::nullopt;
}

// Sets what follows from the kind: fit keeps the content's proportions inside the box, alpha marks
// pictures with transparency, and host keeps the part from being drawn as a layer of its own.
Part part_for(const scenes::Item& item, std::string key, Src src, bool scene_has_host) {
  Part part;
  part.key = std::move(key);
  part.kind = item.kind;
  part.src = std::move(src);
  part.hidden = item.hidden;
  const std::string_view k = item.kind;
  if (k == "camera") {
    part.host = is_host(item);
    part.green = bg(item) == BgMode::Green;
  } else if (k == "screen" || k == "window" || k == "video") {
    part.fit = true;
  } else if (k == "image" || k == "gif") {
    part.fit = part.alpha = true;
  } else if (k == "stage" || k == "world") {
    // When the scene has a host, the stage or world isn't drawn as a layer here; draw_gpu_part
    // hides parts marked host.
    part.host = scene_has_host;
  } else {
    part.alpha = true;  // widgets
  }
  set_geometry(part, item);
  return part;
}

// The first visible item that yields a key decides; later ones are ignored.
std::optional<std::string> first_stage_key(const scenes::Scene& scene) {
  for (const scenes::Item& item : scene.items)
    if (!item.hidden)
      if (auto key = scene_src::stage_world(item.kind, json::Value(item.props))) return key;
  return std::nullopt;
}

// If several items qualify as host, the first one in scene order sets the background.
std::optional<BgMode> host_bg_of(const scenes::Scene& scene) {
  const auto host = std::ranges::find_if(scene.items, [](const scenes::Item& i) { return is_host(i); });
  return host == scene.items.end() ? std::nullopt : std::optional(bg(*host));
}

}  // namespace

void set_geometry(Part& part, const scenes::Item& item) {
  part.rect = {static_cast<float>(item.x), static_cast<float>(item.y), static_cast<float>(item.w),
               static_cast<float>(item.h)};
  part.rot = item.rot;
  part.hidden = item.hidden;
  place_part(part);
}

void place_part(Part& part) {
  // turn() changes the box it is given, so it works on a copy. part.rect stays as the scene wrote
  // it and can be placed again when the content size changes.
  Box box = part.fit ? fitted(part.rect, part.content_w, part.content_h) : part.rect;
  part.place = turn(part.rot, box);
}

// Finds the last part that is a camera, stage, world or covers half the output, and marks it and
// the parts before it as back. Widgets, hidden parts and host parts can't be that boundary, and
// widgets are never back. For a small image, a camera, another small image and a text, the first
// two are back.
void split_backs(std::vector<Part>& parts) {
  std::optional<std::size_t> boundary;
  for (std::size_t i = parts.size(); i-- > 0;) {
    const Part& p = parts[i];
    if (p.hidden || p.host || is_widget_kind(p.kind)) continue;
    // A box of 0.8 by 0.7 covers 0.56 and counts; 0.8 by 0.6 covers 0.48 and doesn't.
    const bool covers_half = std::abs(p.rect[2] * p.rect[3]) >= 0.5f;
    if (p.kind == "camera" || p.kind == "stage" || p.kind == "world" || covers_half) {
      boundary = i;
      break;
    }
  }
  for (std::size_t i = 0; i < parts.size(); ++i)
    parts[i].back = boundary && i <= *boundary && !is_widget_kind(parts[i].kind);
}

// Takes the inputs and gift pictures out of `previous`, which is left without parts, but just
// shares those of `donor`. Either may be null. Items whose source can't be opened are logged and
// left out, so the result may hold fewer parts than the scene has items.
std::unique_ptr<SceneShow> SceneShow::make(const scenes::Scene& scene, SceneShow* previous, const SceneShow* donor,
                                           ShowOptions options) {
  std::unique_ptr<SceneShow> show(new SceneShow(std::move(options)));
  InputPool pool;
  if (previous) {
    show->size_ = previous->size_;
    show->images_ = std::move(previous->images_);
    for (Part& part : previous->parts_)
      if (auto* in = std::get_if<InputSrc>(&part.src)) pool.emplace_back(std::move(in->key), std::move(in->input));
    previous->parts_.clear();
  }
  // Needed before the loop, since part_for marks stage and world parts by whether there is a host.
  show->host_bg_ = host_bg_of(scene);
  std::size_t visible = 0;
  for (const scenes::Item& item : scene.items) {
    // The first visible item over the limit ends the list, hidden items after it included.
    if (!item.hidden && visible == kMaxVisibleParts) break;
    std::string key = part_key(item);
    std::optional<Src> src = source_for(item, key, pool, donor, show->options_.open);
    if (!src) continue;
    show->parts_.push_back(part_for(item, std::move(key), std::move(*src), show->host_bg_.has_value()));
    // Counted after the source was found, so an item that failed to open uses up no place.
    if (!item.hidden) ++visible;
  }
  split_backs(show->parts_);
  show->follow_ = scene_follow(scene.items);
  show->stage_key_ = first_stage_key(scene);
  return show;  // inputs left in the pool close here, unless another show holds them
}

// Applies edits that keep the same set of parts: moves, turns, hiding and reordering. It returns
// false when the show must be made anew. The checks come before the first change, so after false
// the show is still as it was.
bool SceneShow::update(const scenes::Scene& scene) {
  if (host_bg_of(scene) != host_bg_) return false;
  if (scene_follow(scene.items) != follow_) return false;

  std::vector<std::optional<std::size_t>> match(scene.items.size());
  std::vector<bool> taken(parts_.size(), false);
  std::size_t visible = 0, matched = 0;
  for (std::size_t i = 0; i < scene.items.size(); ++i) {
    const scenes::Item& item = scene.items[i];
    if (item.kind == "captions") continue;
    const std::string key = part_key(item);
    const auto part = std::ranges::find_if(parts_, [&](const Part& p) { return p.key == key; });
    if (part == parts_.end()) {
      // make() may have left this hidden item out, so having no part is fine until it is shown.
      if (item.hidden) continue;
      return false;
    }
    const auto index = static_cast<std::size_t>(part - parts_.begin());
    // Items with equal keys find the same first part, so the second of them ends here.
    if (taken[index]) return false;
    taken[index] = true;
    match[i] = index;
    ++matched;
    if (!item.hidden) ++visible;
  }
  // An unmatched part belongs to an item that was removed or whose properties changed.
  if (matched != parts_.size() || visible > kMaxVisibleParts) return false;

  bool reordered = false;
  std::optional<std::size_t> last;
  for (const auto& m : match)
    if (m) {
      // Matches of 0, 2, 1 count as a reorder because 1 comes after 2. Rising matches leave each
      // part at its old index.
      reordered = reordered || (last && *m < *last);
      last = m;
    }

  std::vector<Part> next;
  next.reserve(parts_.size());
  for (std::size_t i = 0; i < scene.items.size(); ++i) {
    if (!match[i]) continue;
    // Every part was matched exactly once, so these moves carry over the whole list and leave no
    // input behind.
    Part part = std::move(parts_[*match[i]]);
    set_geometry(part, scene.items[i]);
    if (auto* widget = std::get_if<Widget>(&part.src)) {
      widget->set_size(widget_size(scene.items[i]));
      if (reordered) widget->forget_drawn();
    }
    if (reordered) {
      // Parts now sit at other layer indices, so both paths must send their pictures again. Zero
      // marks nothing sent to the GPU, and the largest value stands for a sequence not yet drawn
      // by the CPU path.
      part.gpu_seq = 0;
      part.cpu_seq = std::numeric_limits<std::uint64_t>::max();
    }
    next.push_back(std::move(part));
  }
  parts_ = std::move(next);
  split_backs(parts_);
  // An earlier reorder may still wait for a GPU draw, so the flag is kept and not overwritten.
  dirty_ = dirty_ || reordered;
  stage_key_ = first_stage_key(scene);
  return true;
}

// Names each visible source once, in part order, even if several cameras share it.
std::vector<std::string> SceneShow::camera_sources() const {
  std::vector<std::string> sources;
  for (const Part& part : parts_) {
    const auto* camera = std::get_if<CameraSrc>(&part.src);
    if (part.hidden || !camera || !camera->source) continue;
    if (std::ranges::find(sources, *camera->source) == sources.end()) sources.push_back(*camera->source);
  }
  return sources;
}

bool SceneShow::changed(Instant now) {
  std::lock_guard feed_lock(options_.feed->mutex);
  bool any = false;
  for (Part& part : parts_) {
    if (part.hidden) continue;
    if (auto* widget = std::get_if<Widget>(&part.src)) {
      // refresh() stands before the || so that a change found earlier can't skip it; visible
      // widgets are all brought up to date here.
      any = widget->refresh(options_.feed->feed, images_, now) || any;
    } else if (auto* in = std::get_if<InputSrc>(&part.src)) {
      std::lock_guard input_lock(in->input->mutex);
      const auto& input = in->input->input;
      if (!input || input->gone()) continue;
      const auto picture = input->latest(now);
      any = any || (picture && picture->seq != part.cpu_seq);
    }
  }
  return any;
}

std::vector<ScreenMarker> SceneShow::screen_markers(Instant now) {
  std::vector<ScreenMarker> markers;
  for (Part& part : parts_) {
    auto* in = std::get_if<InputSrc>(&part.src);
    if (part.hidden || !in) continue;
    std::lock_guard input_lock(in->input->mutex);
    const auto& input = in->input->input;
    if (!input) continue;
    const std::uint32_t number = input->vram();
    const auto picture = input->latest(now);
    // Picks pictures that come with a nonzero number and no pixels. draw_gpu_part sends no bytes
    // for these, as it takes a picture without pixels as not fresh.
    if (picture && number != 0 && picture->pixels.empty())
      markers.push_back({picture->seq, number, picture->w, picture->h});
  }
  return markers;
}

compose::HostBackground SceneShow::host_background() const {
  if (!host_bg_) return compose::HostBackground::NoHost;
  switch (*host_bg_) {
    case BgMode::Room: return compose::HostBackground::Room;
    case BgMode::Cut: return compose::HostBackground::Cutout;
    case BgMode::Green: return compose::HostBackground::Green;
  }
  return compose::HostBackground::Room;
}

// True if a visible camera other than the host would show the host's frame, either because it
// names no source or because its source isn't in the list. It must agree with the fallback in
// draw_camera_layer.
bool SceneShow::camera_from_processor(std::span<const compose::NamedCamera> cameras) const {
  return std::ranges::any_of(parts_, [&](const Part& part) {
    const auto* camera = std::get_if<CameraSrc>(&part.src);
    if (!camera || part.hidden || part.host) return false;
    return !camera->source || std::ranges::none_of(cameras, [&](const compose::NamedCamera& named) {
      return named.source == *camera->source;
    });
  });
}

}  // namespace player::scene
