// The eye records' value-tree writers.
#include "core/eyes.hpp"

#include "json/write_record.hpp"

namespace core::eyes {

json::Value write_eyes_look(const EyesLook &look) { return json::to_value(look); }

json::Value write_eye_swarm(const EyeSwarm &swarm) { return json::to_value(swarm); }

}  // namespace core::eyes
