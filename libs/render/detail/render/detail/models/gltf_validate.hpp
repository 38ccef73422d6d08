#pragma once
// The check a parsed glTF document passes before any reader walks it: every
// index it holds names an element of its list, and every accessor's bytes
// lie inside its buffer view and that view inside its buffer. The readers
// then index the document without further checks of their own.
#include <optional>
#include <string>

namespace tinygltf {
class Model;
}

namespace render::models {

// What is wrong with `model` ("node 3: child 9 is not a node"), or nothing.
std::optional<std::string> validate_document(const tinygltf::Model& model);

}  // namespace render::models
