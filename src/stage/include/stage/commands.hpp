#pragma once
// The stage's front-end commands that only read its state.
#include "json/value.hpp"
#include "stage/stage.hpp"

namespace stage {

// stage_state: the snapshot.
json::Value stage_state(const Stage& stage);

// now_playing_get: the stored track as {"title", "artist"}, or null.
json::Value now_playing_get(const Stage& stage);

}  // namespace stage
