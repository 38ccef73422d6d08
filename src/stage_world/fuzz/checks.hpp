#pragma once
// What every package, however broken, must keep to when it is planned:
// refused with one of the messages, or accepted with entries whose data lie
// inside the package before the central directory and whose names map below
// the folder they are unpacked into.
#include <string>
#include <string_view>

#include "stage_world/world.hpp"

namespace stage_world_fuzz {

// Empty when the package kept to it, else what went wrong.
inline std::string check_plan(std::string_view package) {
  const auto entries = stage_world::plan(package);
  if (!entries) return entries.error().empty() ? "refused without a message" : "";
  bool scene = false;
  for (const stage_world::Entry& entry : *entries) {
    if (entry.start > entry.end || entry.end > package.size()) return "entry data outside the package: " + entry.name;
    if (!entry.deflated && entry.end - entry.start != entry.size) return "stored entry of another size: " + entry.name;
    const auto target = stage_world::out_path("/base", entry.name);
    if (!target || !target->string().starts_with("/base/")) return "entry name leads out: " + entry.name;
    scene = scene || entry.name == "scene.json";
  }
  return scene ? "" : "accepted without scene.json";
}

}  // namespace stage_world_fuzz
