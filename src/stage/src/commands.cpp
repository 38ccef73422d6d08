/*
 * Turns the stage's snapshot and current track into JSON values; neither call changes the stage.
 */
#include "stage/commands.hpp"

#include "json/write_record.hpp"
#include "stage_overlay/battle.hpp"

namespace stage {

json::Value stage_state(const Stage& stage) { return json::to_value(stage.snapshot()); }

json::Value now_playing_get(const Stage& stage) { return stage_overlay::model::now_playing_value(stage.now_playing()); }

}  // namespace stage
