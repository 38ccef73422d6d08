#pragma once
// The fixture's highest module, over the two others.
#include <vector>

#include "low/low.hpp"
#include "mid/mid.hpp"
