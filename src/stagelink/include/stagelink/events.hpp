#pragma once
// What the studio does with the link client's events: link states for the
// front end, acks, fired keys, catalogues, the show's beats and the rule
// events, and the pump thread that handles them one at a time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "show_link/driver/event.hpp"
#include "show_link/msg/status.hpp"
#include "stagelink/link.hpp"
#include "stagelink/secrets.hpp"
#include "stagelink/service.hpp"

namespace stagelink {

enum class LinkState : std::uint8_t { Off, Finding, Allow, Connected };

std::string_view state_text(LinkState state);

// {"state": "off" | "finding" | "allow" | "connected", "name": name}
json::Value status_payload(LinkState state, std::string_view name);
// The current link's status payload; "off" with an empty name without a link.
json::Value status(Service& service);
// {"id", "label", "linkable"} of one catalogue key.
json::Value catalog_payload(const show_link::msg::CatalogKey& key);

// Handles one event of the link client; the new link state when it changed.
// Runs only on the pump thread.
std::optional<LinkState> on_event(Link& link, Secrets& secrets, const Emit& emit,
                                  const show_link::driver::Event& event);

// The pump thread's body: handles each event, tells the front end every new
// state, and sends the studio status once a second, until the link stops or
// the client's queue closes. Waits at most 10 ms at a time.
void pump(std::shared_ptr<Link> link, std::shared_ptr<Secrets> secrets, std::shared_ptr<const Emit> emit,
          show_link::driver::Events events);

}  // namespace stagelink
