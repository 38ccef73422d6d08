/*
 * Maps a scene item's kind and JSON properties to an opened input. open_input picks the one
 * property the kind needs, then hands its text to the matching opener, and failures come back as
 * message text. stage_world answers separately which world a stage or world item asks for, since
 * open_input refuses both kinds.
 */
#include "scene_src/open.hpp"

#include <fmt/format.h>

#include "scene_src/capture.hpp"
#include "scene_src/gif.hpp"
#include "scene_src/image.hpp"

namespace scene_src {
namespace {

constexpr std::size_t kMaxWorldId = 64;

const json::Value* property(const json::Value& props, std::string_view key) {
  const json::Object* object = props.if_object();
  return object ? object->find(key) : nullptr;
}

// A property that is a JSON string and not empty.
std::optional<std::string> text_property(const json::Value& props, std::string_view key) {
  const json::Value* value = property(props, key);
  const json::String* text = value ? value->if_string() : nullptr;
  if (!text || text->empty()) return std::nullopt;
  return *text;
}

template <typename Input>
std::expected<std::unique_ptr<SceneInput>, std::string> boxed(std::expected<std::unique_ptr<Input>, std::string> made) {
  // Gives the inputs one return type: ownership moves to a base pointer, and the error text passes
  // through unchanged.
  if (!made) return std::unexpected(std::move(made.error()));
  return std::unique_ptr<SceneInput>(std::move(*made));
}

std::expected<std::unique_ptr<SceneInput>, std::string> open_capture(bool screen, const Openers& openers,
                                                                     const std::string& id) {
  const CaptureOpener& opener = screen ? openers.open_display : openers.open_window;
  // An opener set by the caller takes the place of the real capture.
  if (opener) return opener(id);
  return screen ? capture::open_display(id) : capture::open_window(id);
}

}  // namespace

std::expected<std::unique_ptr<SceneInput>, std::string> open_input(std::string_view kind, const json::Value& props,
                                                                   const Openers& openers) {
  if (kind == "stage" || kind == "world") return std::unexpected(std::string("stage picture needs Windows"));
  // The key is both the property to read and the word in the error, so a gif without a path gives
  // "missing path".
  const char* key = kind == "screen" ? "display"
                    : kind == "window" ? "window"
                    : (kind == "gif" || kind == "image" || kind == "video") ? "path"
                                                                            : nullptr;
  if (!key) return std::unexpected(fmt::format("{} is not a picture source", kind));
  const auto value = text_property(props, key);
  if (!value) return std::unexpected(fmt::format("missing {}", key));

  if (kind == "gif") return boxed(gif::GifInput::open(*value));
  if (kind == "image") return boxed(image::ImageInput::open(*value));
  if (kind == "video") {
    const json::Value* loop = property(props, "loop");
    const bool* flag = loop ? loop->if_bool() : nullptr;
    // Looping is the default: a missing loop, or one that is not a bool, counts as true.
    return boxed(video::VideoInput::open(*value, flag ? *flag : true, openers.video));
  }
  return open_capture(kind == "screen", openers, *value);
}

std::optional<std::string> stage_world(std::string_view kind, const json::Value& props) {
  if (kind == "stage") {
    const auto bg = text_property(props, "bg");
    // An absent bg is an empty optional, which also compares unequal and ends here.
    if (bg != "world") return std::nullopt;
  } else if (kind != "world") {
    return std::nullopt;
  }
  const json::Value* world = property(props, "world");
  const json::String* id = world ? world->if_string() : nullptr;
  // The empty string differs from nullopt: a world is wanted, but its id is absent, not a string,
  // empty or over 64 bytes.
  if (!id || id->empty() || id->size() > kMaxWorldId) return std::string();
  return *id;
}

}  // namespace scene_src
