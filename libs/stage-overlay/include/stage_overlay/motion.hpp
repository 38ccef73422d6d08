#pragma once
// Keeping the overlay's motion continuous while battle states arrive as whole
// new records: `carry_motion` writes time anchors into each new state's
// `extra` maps ("sinceMs" on the battle, "scoreFrom" and "scoreAtMs" on its
// teams) and the readers turn them into what a frame shows at a moment.
// Times are wall-clock milliseconds as 64-bit floats.
#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/kind.hpp"

namespace stage_overlay::motion {

// A roll or an entrance takes this long.
inline constexpr double kSettleMs = 280;

// The entrance curve for t ms after a start: 0 up to the start, then a
// critically damped approach reaching 1 after 280 ms (single precision).
float entrance(double t);

// Writes the anchors into `next` before it replaces `previous`.
void carry_motion(const model::BattleState* previous, model::BattleState& next, double now_ms);

// The score the team's number shows at `now_ms`.
double shown_score(const model::Team& team, double now_ms);
// True while the team's score is still rolling.
bool rolling(const model::Team& team, double now_ms);
// True while an element of `kind` is still making its entrance: scores for
// 280 ms from the battle's start, timers 60 ms and MVP lists 120 ms later.
bool entering(const model::BattleState* battle, const model::Kind& kind, double now_ms);

}  // namespace stage_overlay::motion
