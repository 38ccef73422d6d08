#pragma once
// The shared test writers, under the name this module's tests use.
#include "character/testing/pack_writer.hpp"

namespace character_test {
using namespace character::testing;
}  // namespace character_test
