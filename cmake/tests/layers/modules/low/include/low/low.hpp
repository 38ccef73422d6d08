#pragma once
// The fixture's lowest module.
namespace low {
template <typename T> struct Describe;
}  // namespace low
