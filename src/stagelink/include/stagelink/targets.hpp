#pragma once
// The addresses the link client dials each round, best first: a Stage machine
// on this computer, then the discovered machines (the pinned one's before the
// others'), then the addresses where the pinned machine was reached before.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "show_link/advertise/browser.hpp"
#include "show_link/crypto/key.hpp"
#include "show_link/net/address.hpp"

namespace stagelink {

inline constexpr std::uint16_t kStagePort = 7422;

// The discovery of the running link, when it runs.
struct FinderSlot {
  std::mutex mutex;
  std::optional<show_link::advertise::Browser> browser;
};

// The pinned Stage machine's key, when one is pinned.
struct StageKeySlot {
  std::mutex mutex;
  std::optional<show_link::crypto::Key> key;
};

// The dial list from its inputs. `own_v4`: the studio's own IPv4 address in
// host byte order, when known; each machine's addresses are ordered by
// whether they are on its Wi-Fi list (those last), then by the bits they share
// with `own_v4` (more first). Repeats keep their first place.
std::vector<show_link::net::Address> order_targets(const std::vector<show_link::advertise::Found>& found,
                                                   const std::optional<show_link::crypto::Key>& pinned,
                                                   std::optional<std::uint32_t> own_v4,
                                                   const std::vector<show_link::net::Address>& remembered);

// The IPv4 address this computer would send from towards the outside world,
// in host byte order; none without a route. Sends nothing.
std::optional<std::uint32_t> own_ipv4();

// The function the link client calls once per dial round. `remembered_file`
// is none when the application data folder is unknown.
std::function<std::vector<show_link::net::Address>()> make_targets(std::optional<std::filesystem::path> remembered_file,
                                                                   std::shared_ptr<FinderSlot> finder,
                                                                   std::shared_ptr<StageKeySlot> stage_key);

}  // namespace stagelink
