// The list commands: enumerate, then thumbnail every entry from a short
// capture of its own.
#include "json/write_record.hpp"
#include "scene_src/capture.hpp"
#include "scene_src/list.hpp"

namespace scene_src::list {
namespace {

template <typename Entry>
std::expected<json::Value, std::string> with_thumbs_as_json(std::vector<Entry> entries, const ThumbMaker& make) {
  if (auto filled = with_thumbs(entries, make); !filled) return std::unexpected(std::move(filled.error()));
  return json::to_value(entries);
}

}  // namespace

std::expected<json::Value, std::string> list_windows() {
  return with_thumbs_as_json(
      windows(), [](const std::string& id) { return thumb_of([&id] { return capture::open_window(id); }); });
}

std::expected<json::Value, std::string> list_displays() {
  return with_thumbs_as_json(
      displays(), [](const std::string& id) { return thumb_of([&id] { return capture::open_display(id); }); });
}

}  // namespace scene_src::list
