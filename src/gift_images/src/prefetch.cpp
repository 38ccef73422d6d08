#include "gift_images/prefetch.hpp"

namespace gift_images {

boost::asio::awaitable<void> prefetch(shell::App&) { co_return; }

void spawn(shell::App&, GiftImages& store, std::uint64_t id, std::optional<std::string>) { store.done(id); }

}  // namespace gift_images
