#pragma once
// The runner's thirteen hooks as the running studio answers them.
#include <filesystem>
#include <memory>
#include <optional>

#include "base/clock.hpp"
#include "streamdeck/shared.hpp"

namespace shell {
class App;
}

namespace streamdeck::service {

// `clips` is the clips folder as start found it (none: no posters); ticks
// count from `started` on `clock`.
Hooks studio_hooks(shell::App& app, std::optional<std::filesystem::path> clips, std::shared_ptr<base::Clock> clock,
                   base::Clock::Instant started);

}  // namespace streamdeck::service
