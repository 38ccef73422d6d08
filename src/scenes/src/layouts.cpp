/*
 * Builds the item lists of the preset scenes and puts them into a scene list. Places are written
 * as pixel corners on the output frame, and px_item turns them into the fractions that items
 * store. Preset scenes are found by name through find_named and created by named when absent. The
 * edits change the list in place and return a bool telling whether they touched it.
 */
#include "scenes/layouts.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "base/text.hpp"
#include "scenes/clean.hpp"
#include "vcam_core/frame.hpp"

namespace scenes {
namespace {

constexpr double kWidth = vcam_core::kOutputSize.width;
constexpr double kHeight = vcam_core::kOutputSize.height;
constexpr double kLabelSlack = 0.001;  // how near a label must lie to its earlier place
constexpr double kLayoutSlack = 0.05;  // how near the earlier two-item layout must be
constexpr std::size_t kMaxGuests = 3;
constexpr std::size_t kMaxTiles = 4;
constexpr Rect kFull = {0, 0, kWidth, kHeight};

json::Value label(std::string_view text) {
  json::Object props;
  props.set("text", text);
  props.set("color", "#FFFFFF");
  return props;
}

// Where a label used to sit, as corners and not sizes: "show-ai" was 85 by 56 pixels. grow_labels
// moves a label only if it still lies there.
struct EarlierLabel {
  std::string_view id;
  Rect rect;
};
constexpr std::array<EarlierLabel, 2> kEarlierLabels = {{{"show-ai", {60, 260, 145, 316}},
                                                         {"show-line", {284, 279, 880, 343}}}};

bool near(double a, double b, double slack) { return std::abs(a - b) < slack; }

// Compares fractions of the frame, so a slack of 0.05 is 54 pixels across and 96 down. Rotation,
// props and visibility play no part.
bool same_place(const Item& a, const Item& b, double slack) {
  return near(a.x, b.x, slack) && near(a.y, b.y, slack) && near(a.w, b.w, slack) && near(a.h, b.h, slack);
}

// Outer blanks are ignored but case is not, and the first match wins. Adding to the list may
// invalidate the iterator.
std::vector<Scene>::iterator find_named(SceneList& list, std::string_view name) {
  return std::ranges::find_if(list, [&](const Scene& s) { return base::trim_unicode(s.name) == name; });
}

// A camera that is plainly the camera: no source, green screen, cut-out, following, background or host set.
bool plain_camera(const Item& item) {
  for (const std::string_view key : {"source", "green", "cutout", "follow", "bg", "host"}) {
    const json::Value* value = item.props.find(key);
    // Null, false and "" count as unset, so a camera with "cutout": false is still plain.
    const bool unset = value == nullptr || value->is_null() || *value == json::Value(false) || *value == json::Value("");
    if (!unset) return false;
  }
  return true;
}

// A stage over the top half and a plain camera over the bottom half, as the
// first Show layout had them.
bool earlier_two_items(const std::vector<Item>& items) {
  if (items.size() != 2 || items[0].hidden || items[1].hidden) return false;
  const bool stage_first = items[0].kind == "stage" && items[1].kind == "camera";
  const bool camera_first = items[0].kind == "camera" && items[1].kind == "stage";
  if (!stage_first && !camera_first) return false;
  // Either order of the two items is accepted, so each is picked by kind.
  const Item& stage = items[stage_first ? 0 : 1];
  const Item& camera = items[stage_first ? 1 : 0];
  // The ids are blank because same_place reads only the geometry.
  const Item top_half = px_item("stage", "", {0, 0, kWidth, kHeight / 2}, {});
  const Item bottom_half = px_item("camera", "", {0, kHeight / 2, kWidth, kHeight}, {});
  return same_place(stage, top_half, kLayoutSlack) && same_place(camera, bottom_half, kLayoutSlack) &&
         plain_camera(camera);
}

std::vector<Item> battle_items() {
  return {px_item("camera", "battle-host", {0, 0, kWidth, 960}, {}),
          px_item("stage", "battle-stage", {0, 960, kWidth, kHeight}, {}),
          px_item("gifts", "battle-gifts", {54, 1536, 1026, 1766}, {})};
}

// Cell `i` of the guest grid for `count` (2 to 4) guests: two rows of 960;
// two guests take a row each, otherwise two columns of 540 with the last
// guest of an odd count across the whole row.
Rect grid_cell(std::size_t i, std::size_t count) {
  const double row_height = kHeight / 2;
  if (count == 2) return {0, row_height * i, kWidth, row_height * (i + 1)};
  const std::size_t row = i / 2;
  // With three guests, i = 2 falls in row 1, and 3 - 3 / 2 - 1 is also 1, so the last guest gets
  // the whole lower row. With four the count is even, so i = 3 gets {540, 960, 1080, 1920}.
  const bool whole_row = count % 2 == 1 && row == (count - count / 2) - 1;
  const double column_width = whole_row ? kWidth : kWidth / 2;
  const double x0 = whole_row ? 0 : column_width * (i % 2);
  return {x0, row_height * row, x0 + column_width, row_height * (row + 1)};
}

std::vector<Item> grid_items(const std::vector<std::string>& sources) {
  // Fewer than two sources give one full-frame camera, which keeps `count` within the 2 to 4 that
  // grid_cell handles. Sources past kMaxTiles are left out.
  if (sources.size() < 2) return {pod_cam("pod-main", kFull, sources.empty() ? "" : sources.front())};
  const std::size_t count = std::min(sources.size(), kMaxTiles);
  std::vector<Item> items;
  for (std::size_t i = 0; i < count; ++i)
    items.push_back(pod_cam(fmt::format("pod-grid-{}", i), grid_cell(i, count), sources[i]));
  return items;
}

std::vector<Item> speaker_items(const Speaker& shot) {
  std::vector<Item> items = {pod_cam("pod-main", kFull, shot.main)};
  for (std::size_t i = 0; i < std::min(shot.guests.size(), kMaxGuests); ++i) {
    // Guests fill the bottom row from the right.
    const double x0 = 720 - 340 * static_cast<double>(i);
    items.push_back(pod_cam(fmt::format("pod-small-{}", i), {x0, 1440, x0 + 320, 1880}, shot.guests[i]));
  }
  return items;
}

}  // namespace

// {54, 1536, 1026, 1766} becomes x 0.05, y 0.8, w 0.9 and h about 0.12. Props that are not an
// object are ignored, which is why callers may pass {}.
Item px_item(std::string_view kind, std::string_view id, const Rect& rect, json::Value props) {
  const auto [x0, y0, x1, y1] = rect;
  Item item{.id = std::string(id), .kind = std::string(kind), .x = x0 / kWidth, .y = y0 / kHeight,
            .w = (x1 - x0) / kWidth, .h = (y1 - y0) / kHeight};
  if (json::Object* object = props.if_object()) item.props = std::move(*object);
  return item;
}

// An empty source leaves the key out instead of storing "".
Item pod_cam(std::string_view id, const Rect& rect, std::string_view source) {
  json::Object props;
  if (!source.empty()) props.set("source", source);
  return px_item("camera", id, rect, std::move(props));
}

std::vector<Item> show_items() {
  json::Object cutout;
  cutout.set("cutout", true);
  return {px_item("stage", "show-stage", kFull, json::Object()),
          px_item("camera", "show-host", kFull, std::move(cutout)),
          px_item("text", "show-ai", {60, 260, 280, 380}, label("AI")),
          px_item("text", "show-line", {300, 284, 900, 356}, label("NEXT DROP IN 30"))};
}

// Moves labels still at their earlier place to where show_items puts them now. One that was moved
// by more than about a pixel is left alone, and a second run changes nothing because the grown
// labels no longer match.
bool grow_labels(std::vector<Item>& items) {
  const std::vector<Item> current = show_items();
  bool changed = false;
  for (const EarlierLabel& earlier : kEarlierLabels) {
    const Item was = px_item("text", earlier.id, earlier.rect, {});
    const auto found = std::ranges::find_if(
        items, [&](const Item& item) { return item.id == earlier.id && same_place(item, was, kLabelSlack); });
    if (found == items.end()) continue;
    // Dereferenced unchecked: each id in kEarlierLabels must also appear in show_items.
    const Item& now = *std::ranges::find(current, earlier.id, &Item::id);
    found->x = now.x;
    found->y = now.y;
    found->w = now.w;
    found->h = now.h;
    changed = true;
  }
  return changed;
}

// Adds the scene if it is absent, replaces the items if they still form the earlier two-item
// layout, and otherwise only grows the labels, so a scene arranged by hand keeps its items.
std::pair<std::string, bool> show_look(SceneList& list) {
  const auto found = find_named(list, "Show");
  if (found == list.end()) return named(list, "Show", show_items());
  if (earlier_two_items(found->items)) {
    found->items = show_items();
    grow_labels(found->items);
    return {found->id, true};
  }
  return {found->id, grow_labels(found->items)};
}

// A scene that already has the name is returned untouched and `items` is dropped. An empty id
// means the list is full.
std::pair<std::string, bool> named(SceneList& list, std::string_view name, std::vector<Item> items) {
  if (const auto found = find_named(list, name); found != list.end()) return {found->id, false};
  if (list.size() >= kMaxScenes) return {"", false};
  // The lowercased name must satisfy valid_id, or clean() would drop the scene on saving. If
  // "show" is taken the id becomes "show-1", then "show-1-1".
  std::string id = base::ascii_lowercase(name);
  while (std::ranges::find(list, id, &Scene::id) != list.end()) id += "-1";
  list.push_back(Scene{.id = id, .name = std::string(name), .items = std::move(items)});
  return {id, true};
}

std::vector<Item> podcast_items(const Shot& shot) {
  if (const auto* grid = std::get_if<Grid>(&shot)) return grid_items(grid->sources);
  return speaker_items(std::get<Speaker>(shot));
}

// Returns true whenever the scene exists, even if the shot is the one already on.
bool set_speaker(SceneList& list, const Shot& shot) {
  const auto found = find_named(list, "Podcast");
  if (found == list.end()) return false;
  // The "pod-" prefix marks the cameras this code owns: an id made for a shot without it would
  // pile up with every change. Other items survive and follow the new cameras.
  std::erase_if(found->items, [](const Item& item) { return item.id.starts_with("pod-"); });
  std::vector<Item> items = podcast_items(shot);
  found->items.insert(found->items.begin(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  return true;
}

std::pair<PresetScene, bool> PresetEdit::operator()(SceneList& list) const {
  switch (preset) {
    case Preset::Show: {
      auto [id, changed] = show_look(list);
      return {{std::move(id), "Show"}, changed};
    }
    case Preset::Battle: {
      auto [id, added] = named(list, "Battle", battle_items());
      return {{std::move(id), "Battle"}, added};
    }
    case Preset::Podcast: {
      // Putting the podcast on starts from one full-frame camera of the host.
      const Shot host_only = Speaker{};
      auto [id, added] = named(list, "Podcast", podcast_items(host_only));
      // Resets a Podcast scene that was already there, since named leaves it alone. With a full
      // list and no such scene, both calls return false and the id is empty.
      const bool reset = set_speaker(list, host_only);
      return {{std::move(id), "Podcast"}, added || reset};
    }
  }
  return {};
}

// Never creates the Podcast scene; without one the list stays as it is.
std::pair<std::monostate, bool> SpeakerEdit::operator()(SceneList& list) const {
  return {std::monostate{}, set_speaker(list, shot)};
}

}  // namespace scenes
