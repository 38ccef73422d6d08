/*
 * Checks registrations on the caller's thread and hands them to the responder's thread as
 * commands. The set of published names changes under the mailbox's mutex together with the queue,
 * so duplicates are refused at once, without asking the thread. Shutdown only asks the thread to
 * stop and returns a future; the destructor also waits for it.
 */
#include "mdns/responder.hpp"

#include "responder_state.hpp"

namespace mdns {
namespace {

Txt txt_of(const std::vector<std::pair<std::string, std::string>>& properties) {
  Txt txt;
  for (const auto& [key, value] : properties) txt.strings.push_back(key + "=" + value);
  return txt;
}

}  // namespace

bool not_loopback(std::string_view, std::uint32_t address, bool) { return (address >> 24) != 127; }

std::expected<std::shared_ptr<Responder>, std::string> Responder::start(InterfacePredicate accept,
                                                                        ResponderOptions options) {
  auto state = std::make_shared<State>();
  state->accept = std::move(accept);
  state->options = options;
  if (auto started = state->mailbox.start("mdns-responder", [raw = state.get()] { run_responder(*raw); }); !started)
    return std::unexpected(started.error());
  return std::shared_ptr<Responder>(new Responder(std::move(state)));
}

Responder::Responder(std::shared_ptr<State> state) : state_(std::move(state)) {}

// The thread uses the state through a raw pointer, so it must have ended before this object's
// share is released.
Responder::~Responder() {
  shutdown();
  state_->mailbox.join();
}

std::expected<std::string, std::string> Responder::register_service(const ServiceInfo& info) {
  const auto type = Name::from_text(info.service_type);
  if (!type || type->labels.size() < 2) return std::unexpected("not a service type: " + info.service_type);
  const auto host = Name::from_text(info.host_name);
  if (!host || host->labels.empty()) return std::unexpected("not a host name: " + info.host_name);
  // Counts the raw bytes of a single label, before any escaping; a DNS label holds at most 63.
  if (info.instance.empty() || info.instance.size() > 63)
    return std::unexpected("an instance name must be 1 to 63 bytes: " + info.instance);
  // The instance name starts as a copy of the type and gets its label in front. The label is not
  // parsed, so "Office.1" stays one label and shows as "Office\.1" in the full name.
  Published service{*type, *type, *host, info.port, txt_of(info.properties)};
  service.instance.labels.insert(service.instance.labels.begin(), info.instance);
  const std::string full_name = service.instance.to_text();

  std::lock_guard lock(state_->mailbox.mutex());
  if (!state_->mailbox.open()) return std::unexpected(std::string("the mDNS responder has shut down"));
  if (!state_->published.insert(key_of(service.instance)).second)
    return std::unexpected("already published: " + full_name);
  state_->mailbox.push(RegisterCommand{std::move(service)});
  return full_name;
}

void Responder::unregister(std::string_view full_name) {
  const auto instance = Name::from_text(full_name);
  std::lock_guard lock(state_->mailbox.mutex());
  // An unknown or already removed name is ignored, so a second call does nothing. The name is free
  // again at once: a new registration queues behind this removal, and the goodbye goes out first.
  if (!instance || state_->published.erase(key_of(*instance)) == 0) return;
  state_->mailbox.push(UnregisterCommand{*instance});
}

std::shared_future<void> Responder::shutdown() { return state_->mailbox.stop(); }

}  // namespace mdns
