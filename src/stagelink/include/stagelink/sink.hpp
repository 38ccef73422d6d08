#pragma once
// The show link's cue sink for the stage rules. The show link is not in this
// build: no stage show machine is linked, so no cue goes anywhere.
#include "stagerules/stagerules.hpp"

namespace stagelink {

class StageLinkSink : public stagerules::CueSink {};

}  // namespace stagelink
