#pragma once
// Precondition checks of the kernels: a broken buffer size is a programming
// error and panics with the condition's text.
#include <cstddef>
#include <string_view>

namespace tinynet::kernels {

// Panics with `text` unless `ok`.
void require(bool ok, std::string_view text);

// Panics naming both lengths unless `actual` equals `expected`; `what` names
// the buffer ("length of x").
void require_len(std::string_view what, std::size_t actual, std::size_t expected);

// Panics naming both lengths unless `actual` is a whole number of `unit`s;
// `unit_name` names one ("row").
void require_whole(std::string_view what, std::size_t actual, std::string_view unit_name, std::size_t unit);

}  // namespace tinynet::kernels
