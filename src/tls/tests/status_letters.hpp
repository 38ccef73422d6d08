#pragma once
// One-letter names of the step statuses, for tables of expected runs.
#include "tls/vocabulary.hpp"

namespace tls_test {

inline constexpr auto A = tls::flow::Status::Active;
inline constexpr auto D = tls::flow::Status::Done;
inline constexpr auto S = tls::flow::Status::Skipped;
inline constexpr auto F = tls::flow::Status::Failed;

}  // namespace tls_test
