// The face look's readers on the scene and value roads, and its writer.
#include "core/face_look.hpp"

#include "json/read.hpp"
#include "json/write_record.hpp"

namespace core::scene {

std::expected<FaceLook, json::Error> read_face_look(std::string_view text) {
  return json::read<FaceLook>(text, json::kSceneTextRoad);
}

std::expected<FaceLook, json::Error> read_buffered_face_look(const json::Value& buffered) {
  return json::read<FaceLook>(buffered, json::Rules::Buffer);
}

std::expected<FaceLook, json::Error> face_look_from_value(const json::Value& value) {
  return json::read<FaceLook>(value);
}

json::Value face_look_to_value(const FaceLook& look) { return json::to_value(look, json::KeyOrder::Ascending); }

}  // namespace core::scene
