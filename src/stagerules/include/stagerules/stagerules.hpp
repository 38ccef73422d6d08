#pragma once
// The stage rules: the rule records (records.hpp), events and firings
// (event.hpp), the engine with the live rule state and its cue sink
// (engine.hpp), and the raised-hands trigger (hands.hpp).
#include "stagerules/engine.hpp"
#include "stagerules/event.hpp"
#include "stagerules/hands.hpp"
#include "stagerules/records.hpp"
