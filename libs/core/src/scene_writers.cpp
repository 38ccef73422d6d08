// The writers of the scene records that have no module of their own: each a
// value tree in declaration order, with what its table leaves out or writes
// as null.
#include "core/bones.hpp"
#include "core/camera.hpp"
#include "core/react.hpp"
#include "core/runway.hpp"
#include "json/write_record.hpp"

namespace core {

json::Value runway::write_runway(const Runway& runway) { return json::to_value(runway); }

json::Value scene::write_shot(const Shot& shot) { return json::to_value(shot); }

json::Value bones::write_anim(const Anim& anim) { return json::to_value(anim); }

json::Value scene::write_react(const React& react) { return json::to_value(react); }

}  // namespace core
