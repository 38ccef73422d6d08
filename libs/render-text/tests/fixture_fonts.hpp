#pragma once
// The committed fixture fonts (made by tests/data/make-fonts.py).
#include <cstdlib>
#include <filesystem>

inline std::filesystem::path fixture_fonts() { return std::filesystem::path(std::getenv("ZZ_TEST_DATA")) / "fonts"; }
