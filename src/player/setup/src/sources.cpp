/*
 * Keeps the source list and the live choice in the settings consistent while sources are added,
 * forgotten and switched. These functions change the settings they are given but neither lock nor
 * save, which is left to the caller. The live source's camera, look and follow are mirrored in the
 * top-level settings by apply_live. set_live does that itself, whereas forget changes only the
 * list and the ids, so its caller has to apply the new live source.
 */
#include "player/setup/sources.hpp"

#include <algorithm>
#include <charconv>
#include <set>

#include "base/text.hpp"

namespace player::setup::sources {
namespace {

bool valid_id(const std::string& id) {
  if (id.starts_with("scene:")) return id.size() <= kMaxSceneId;
  return !id.empty() && id.size() <= kMaxCameraId;
}

// Asks for a prefix as long as the whole text; a shorter answer means that something in it was not
// printable.
bool has_control(std::string_view text) { return base::printable_prefix(text, text.size()).size() != text.size(); }

// The number of an "s" id: digits with one optional leading "+", at most 2^32 - 1.
std::optional<std::uint32_t> source_number(const std::string& id) {
  // "s7" and "s+7" both give 7, while "scene:1" also starts with "s" but fails the digit check. A
  // number too large for 32 bits gives null, so add ignores it.
  if (!id.starts_with("s")) return std::nullopt;
  std::string_view digits = std::string_view(id).substr(1);
  if (digits.starts_with("+")) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

Source fresh_source(std::string id, const std::optional<std::string>& camera,
                    const std::optional<std::string>& camera_name) {
  Source source;
  source.id = std::move(id);
  source.camera = camera;
  source.camera_name = camera_name;
  return source;
}

// Missing keys are equal to each other and to no present key.
bool same_key(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return setup::empty(a) ? setup::empty(b) : (!setup::empty(b) && *a == *b);
}

std::vector<Source>::iterator find(std::vector<Source>& sources, std::string_view id) {
  return std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.id == id; });
}

}  // namespace

std::string_view message(SourceError error) {
  switch (error) {
    case SourceError::Unknown: return "That camera source is gone. Refresh the list.";
    case SourceError::Full: return "You have added the most camera sources Zovuzo can hold.";
    case SourceError::LastSource: return "Zovuzo needs at least one camera source.";
  }
  return {};
}

std::string_view code(SourceError error) {
  switch (error) {
    case SourceError::Unknown: return "unknown_source";
    case SourceError::Full: return "too_many_sources";
    case SourceError::LastSource: return "last_source";
  }
  return {};
}

// Brings the settings into the state the rest relies on: at least one source, no more than
// kMaxSources, valid and unique ids, and a live id from the list. An empty list gets "s1", built
// from the top-level camera, look and follow. Running it again changes nothing.
void migrate(setup::Settings& settings) {
  auto& list = settings.sources;
  if (list.empty()) {
    Source first = fresh_source("s1", settings.camera, settings.camera_name);
    first.look = settings.look;
    first.follow = settings.follow;
    list.push_back(std::move(first));
  }
  // Drops sources from the end. If the live one was among them, the last step makes the first
  // source live.
  if (list.size() > kMaxSources) list.resize(kMaxSources);

  std::set<std::string> seen;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The first holder of an id keeps it. With "s1", "s1", "x1" the second becomes "x1" from its
    // index 1, so the third is now a duplicate and becomes "x2".
    if (valid_id(list[i].id) && !seen.contains(list[i].id)) {
      seen.insert(list[i].id);
      continue;
    }
    // A repaired id never repeats one already taken: the first free "x" number
    // from the source's own position.
    std::size_t n = i;
    while (seen.contains("x" + std::to_string(n))) ++n;
    list[i].id = "x" + std::to_string(n);
    seen.insert(list[i].id);
  }
  // Comes after the repair, because only then are the ids final.
  if (setup::empty(settings.live) || std::none_of(list.begin(), list.end(), [&](const Source& s) {
        return s.id == *settings.live;
      }))
    settings.live = list.front().id;
}

std::expected<std::string, SourceError> add(std::vector<Source>& sources, const std::optional<std::string>& camera,
                                            const std::optional<std::string>& camera_name) {
  if (sources.size() >= kMaxSources) return std::unexpected(SourceError::Full);
  // 64 bits wide, so that one more than the largest 32-bit number does not wrap to 0.
  std::set<std::uint64_t> taken;
  for (const Source& source : sources)
    if (const auto number = source_number(source.id)) taken.insert(*number);
  // One more than the largest number, unless that would not fit in an id of
  // 8 bytes: then the smallest free number that fits.
  constexpr std::uint64_t kLargestFitting = 9'999'999;
  // Gaps are not filled: "s1" and "s3" lead to "s4". An existing "s9999999" gives 10000000, which
  // is over the limit, so the search starts again from 1.
  std::uint64_t number = taken.empty() ? 1 : *taken.rbegin() + 1;
  if (number > kLargestFitting) {
    number = 1;
    while (taken.contains(number)) ++number;
    if (number > kLargestFitting) return std::unexpected(SourceError::Full);
  }
  std::string id = "s" + std::to_string(number);
  sources.push_back(fresh_source(id, camera, camera_name));
  return id;
}

std::expected<std::string, SourceError> add_scene(setup::Settings& settings, std::string_view scene_id,
                                                  std::string_view name) {
  std::string id = "scene:" + std::string(scene_id);
  if (scene_id.empty() || id.size() > kMaxSceneId || has_control(scene_id))
    return std::unexpected(SourceError::Unknown);
  // Tested before the size limit, so a scene already in a full list still gets its id back. Its
  // stored name is left as it is, even if another was passed.
  if (find(settings.sources, id) != settings.sources.end()) return id;
  if (settings.sources.size() >= kMaxSources) return std::unexpected(SourceError::Full);
  // Points into the list, so it must be used before push_back, which may move the elements. The
  // scene takes over the live camera and its name, but not the look or follow.
  const Source* live = live_source(settings);
  Source scene = live ? fresh_source(id, live->camera, live->camera_name) : fresh_source(id, {}, {});
  scene.name = clean_name(name);
  settings.sources.push_back(std::move(scene));
  return id;
}

std::expected<void, SourceError> forget(setup::Settings& settings, std::string_view id) {
  auto& list = settings.sources;
  const auto gone = find(list, id);
  if (gone == list.end()) return std::unexpected(SourceError::Unknown);
  // Another source that is not a scene must remain, so scenes alone never keep the list going.
  if (std::none_of(list.begin(), list.end(), [&](const Source& s) { return s.id != id && !s.is_scene(); }))
    return std::unexpected(SourceError::LastSource);
  // Copied because erase invalidates the iterator, and the id is still needed for the checks
  // below.
  const std::string removed = gone->id;
  list.erase(gone);
  if (settings.live == removed) {
    const bool prev_remains = !setup::empty(settings.prev_live) && find(list, *settings.prev_live) != list.end();
    if (prev_remains) {
      settings.live = settings.prev_live;
    } else {
      // Always finds one, since the check above made sure that a camera source remains.
      const auto camera = std::find_if(list.begin(), list.end(), [](const Source& s) { return !s.is_scene(); });
      settings.live = camera->id;
    }
  }
  // prev_live must not name the removed source or the live one. With "s2" live and "s1" before it,
  // forgetting "s2" makes "s1" live and clears prev_live.
  if (settings.prev_live == removed || settings.prev_live == settings.live) settings.prev_live.reset();
  return {};
}

std::expected<LiveSwitch, SourceError> set_live(setup::Settings& settings, std::string_view id) {
  if (find(settings.sources, id) == settings.sources.end()) return std::unexpected(SourceError::Unknown);
  // Choosing the source that is already live keeps prev_live, so a repeated call does not lose the
  // way back. With no live source before, there is nothing to go back to.
  if (setup::empty(settings.live)) settings.prev_live.reset();
  else if (*settings.live != id) settings.prev_live = settings.live;
  settings.live = std::string(id);
  apply_live(settings);
  return LiveSwitch{std::string(id), std::string(id)};
}

// A missing or stale live id falls back to the first source; null comes back only for an empty
// list.
const Source* live_source(const setup::Settings& settings) {
  if (settings.sources.empty()) return nullptr;
  if (!setup::empty(settings.live))
    for (const Source& source : settings.sources)
      if (source.id == *settings.live) return &source;
  return &settings.sources.front();
}

Source* live_source(setup::Settings& settings) {
  return const_cast<Source*>(live_source(static_cast<const setup::Settings&>(settings)));
}

// Call it after any change to the live source or to which source is live, or the top-level fields
// keep the old values. The camera mode is not mirrored and stays on the source.
void apply_live(setup::Settings& settings) {
  const Source* live = live_source(settings);
  if (live == nullptr) return;
  settings.camera = live->camera;
  settings.camera_name = live->camera_name;
  settings.look = live->look;
  settings.follow = live->follow;
}

// Lists different camera keys by priority: the live one, the viewed one, then the others in list
// order, four at most. With sources A to E, A live and C viewed, the result is A, C, B, D. Null
// can be among the keys.
std::vector<std::optional<std::string>> warm_set(const setup::Settings& settings,
                                                 const std::optional<std::string>& viewing) {
  setup::Settings copy = settings;
  migrate(copy);
  std::vector<std::optional<std::string>> keys{live_source(copy)->camera};
  const auto add_key = [&](const std::optional<std::string>& key) {
    if (std::none_of(keys.begin(), keys.end(), [&](const auto& k) { return same_key(k, key); }))
      keys.push_back(key);
  };
  if (viewing) {
    const auto viewed = find(copy.sources, *viewing);
    if (viewed != copy.sources.end()) add_key(viewed->camera);
  }
  for (const Source& source : copy.sources) {
    if (keys.size() >= 4) break;
    add_key(source.camera);
  }
  return keys;
}

std::optional<std::string> clean_name(std::string_view text) {
  // Cut first and trimmed second, so spaces at the front use up part of the length limit.
  const std::string kept = base::printable_prefix(text, kMaxNameChars);
  const std::string_view trimmed = base::trim_unicode(kept);
  if (trimmed.empty()) return std::nullopt;
  // The trimmed view points into the local string, so it has to be copied before returning.
  return std::string(trimmed);
}

}  // namespace player::setup::sources
