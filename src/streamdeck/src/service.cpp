#include "streamdeck/service.hpp"

namespace streamdeck {

std::shared_ptr<DeckService> start(shell::App&) { return std::make_shared<DeckService>(); }

}  // namespace streamdeck
