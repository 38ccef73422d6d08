#pragma once
// The set-up's step reports: each is appended to the set-up state's step log
// and told to the front end as "tls-progress".
#include <string_view>

#include "tls/vocabulary.hpp"

namespace shell {
class App;
}

namespace tls {

// Records the step change when the set-up state is registered (the log only
// grows), then emits "tls-progress" {"step", "status", "detail"} to every
// window; a failure to emit is ignored. Any thread.
void progress(shell::App& app, flow::Step step, flow::Status status, std::string_view detail);

}  // namespace tls
