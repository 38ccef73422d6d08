#pragma once
// The committed fixture fonts (made by tests/data/make-fonts.py).
#include <filesystem>

#include "test_support/test_data.hpp"

inline std::filesystem::path fixture_fonts() { return test_support::test_data() / "fonts"; }
