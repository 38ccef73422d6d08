#pragma once
// The dial thread's body: rounds of dialling, one connection at a time, and
// back-off between rounds, until the client is stopped.
#include <memory>

#include "shared.hpp"
#include "show_link/driver/config.hpp"

namespace show_link::driver {

// Ends when a stop is requested (or a connect thread cannot start), after
// joining every thread it started; then closes the event queue.
void dial_loop(ClientConfig config, const std::shared_ptr<Shared>& shared, const std::shared_ptr<EventQueue>& events);

}  // namespace show_link::driver
