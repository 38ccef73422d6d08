/*
 * Describes the shape of a settings document as a short list of texts: member names and item
 * types, not other values. `fingerprint` joins four lists, each sorted on its own, leaving out
 * repeats and texts that `allowed` rejects, and stops at `kMaxTexts`. Lists placed later are
 * therefore the first to be cut.
 */
#include "tls/fingerprint.hpp"

#include <algorithm>
#include <unordered_set>

#include "members.hpp"
#include "tls/camera_items.hpp"

namespace tls {
namespace {

constexpr std::size_t kMaxTexts = 64;
constexpr std::size_t kMaxTextBytes = 64;

bool allowed(std::string_view text) {
  // The prefix counts towards the 64 bytes: "SourceService.state." takes 20, leaving 44 for the
  // member name. A longer text is dropped whole, not shortened.
  if (text.empty() || text.size() > kMaxTextBytes) return false;
  return std::ranges::all_of(text, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_.:/@-").find(c) != std::string_view::npos;
  });
}

struct ItemShapes {
  std::vector<std::string> camera_transform;  // C
  std::vector<std::string> types;             // B
};

ItemShapes item_shapes(const json::Value* state) {
  ItemShapes shapes;
  const json::Object* scene_sources = detail::member_object(state, "sceneSource");
  if (scene_sources == nullptr) return shapes;
  for (const json::Member& scene_source : *scene_sources) {
    const json::Object* items = detail::member_object(&scene_source.value, "data");
    if (items == nullptr) continue;
    for (const json::Member& item : *items) {
      const json::String* type = detail::member_string(&item.value, "type");
      if (type == nullptr) continue;
      shapes.types.push_back("type:" + std::string(*type));
      // The first camera with transform members supplies the names until an own camera replaces
      // them: with cameras other, own, other, the second one's names remain, if it has any.
      if (*type == "camera" && (shapes.camera_transform.empty() || is_ours(item.value)))
        shapes.camera_transform = fingerprint_names(detail::member(&item.value, "transform"), "camera.transform.");
    }
  }
  std::ranges::sort(shapes.types);
  return shapes;
}

}  // namespace

std::vector<std::string> fingerprint_names(const json::Value* value, std::string_view prefix) {
  std::vector<std::string> names;
  const json::Object* object = value != nullptr ? value->if_object() : nullptr;
  if (object == nullptr) return names;
  for (const json::Member& m : *object) names.push_back(std::string(prefix) + std::string(m.key));
  std::ranges::sort(names);
  return names;
}

std::vector<std::string> fingerprint(const json::Value& document) {
  const json::Value* state = detail::source_state(document);
  const ItemShapes shapes = item_shapes(state);
  std::vector<std::string> texts;
  std::unordered_set<std::string> seen;
  for (const auto& list : {fingerprint_names(state, "SourceService.state."), shapes.camera_transform, shapes.types,
                           fingerprint_names(&document, "")}) {
    for (const std::string& text : list) {
      // Counts accepted texts only; repeats and rejected ones use up no place.
      if (texts.size() == kMaxTexts) return texts;
      if (allowed(text) && seen.insert(text).second) texts.push_back(text);
    }
  }
  return texts;
}

}  // namespace tls
