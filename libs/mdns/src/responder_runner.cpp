// The responder's thread: one poll loop over its sockets and the wake-up
// descriptor, announcing registrations, answering queries and saying goodbye.
#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "link_socket.hpp"
#include "responder_state.hpp"

namespace mdns {
namespace {

using Clock = std::chrono::steady_clock;

// A registration is announced this many times (RFC 6762 8.3 asks for at least two).
constexpr int kAnnouncements = 2;
// Answers to a query from another port than 5353 go back to it alone, with
// short lifetimes (RFC 6762 6.7).
constexpr std::uint32_t kLegacyTtl = 10;

// A registered service and its announcement schedule. Once the count reaches 0 the entry is only
// used to answer queries, greet new links and say goodbye.
struct Entry {
  Published service;
  int announcements_left = kAnnouncements;
  Clock::time_point next_announcement;
};

// Links keep network byte order, while the A records are built from a plain number.
std::uint32_t address_of(const Link& link) { return ntohl(link.where.address); }

void multicast(const Link& link, std::vector<Record> records) {
  Message message;
  message.response = true;
  message.records = std::move(records);
  send_to_group(link.fd.get(), encode(message));
}

// Lives on the responder's thread alone, so the links and entries need no lock; commands reach it
// through the mailbox.
class ResponderRunner {
 public:
  explicit ResponderRunner(Responder::State& state) : state_(state) {}

  // Interfaces are read before announcing so that the first pass already has sockets to send on.
  // The goodbyes come after the loop, while the links are still open.
  void run() {
    while (take_commands()) {
      const auto now = Clock::now();
      if (now >= next_interface_read_) read_interfaces(now);
      announce(now);
      wait();
    }
    for (const auto& entry : entries_) say_goodbye(entry.service);
  }

 private:
  // Applies waiting commands; false once shutdown is asked.
  bool take_commands() {
    std::deque<ResponderCommand> commands;
    // Commands taken along with the stop request are still applied below, so a service
    // unregistered just before shutdown gets its goodbye.
    const bool running = state_.mailbox.take(commands);
    for (auto& command : commands) {
      if (auto* registration = std::get_if<RegisterCommand>(&command)) {
        // Due immediately: the first announcement goes out in this same pass, unless shutdown has
        // been asked.
        entries_.push_back({std::move(registration->service), kAnnouncements, Clock::now()});
      } else {
        const Name& instance = std::get<UnregisterCommand>(command).instance;
        const auto found = std::ranges::find_if(entries_, [&](const Entry& e) { return e.service.instance == instance; });
        if (found == entries_.end()) continue;
        // Must precede the erase, which destroys the service that the goodbye is built from.
        say_goodbye(found->service);
        entries_.erase(found);
      }
    }
    return running;
  }

  void read_interfaces(Clock::time_point now) {
    // Set before the refresh, so an address whose socket could not be opened is retried after a
    // full interval and not on every pass.
    next_interface_read_ = now + state_.options.interface_refresh;
    // A network that appears hears what is published at once.
    for (const std::size_t opened : refresh_links(links_, state_.accept))
      for (const auto& entry : entries_) multicast(links_[opened], records_of(entry.service, address_of(links_[opened])));
  }

  // Sends each due entry on every link, with that link's own address in the A record. A round
  // counts even when there are no links; a link that opens later is served by read_interfaces.
  void announce(Clock::time_point now) {
    for (auto& entry : entries_) {
      if (entry.announcements_left == 0 || entry.next_announcement > now) continue;
      for (const auto& link : links_) multicast(link, records_of(entry.service, address_of(link)));
      --entry.announcements_left;
      // Counted from now and not from the planned time, so a late pass does not push two
      // announcements together.
      entry.next_announcement = now + state_.options.announce_gap;
    }
  }

  void say_goodbye(const Published& service) const {
    for (const auto& link : links_) multicast(link, goodbye_of(service, address_of(link)));
  }

  // Sleeps until the next interface read or the earliest pending announcement. Finished entries
  // are left out, since their past times would end each wait at once. A new command ends the wait
  // through the wake-up descriptor.
  void wait() {
    Clock::time_point until = next_interface_read_;
    for (const auto& entry : entries_)
      if (entry.announcements_left > 0) until = std::min(until, entry.next_announcement);
    wait_links(state_.mailbox.wake_fd(), links_, until, [this](const Link& link) { read_link(link); });
  }

  // Empties the link's socket, answering each query as it comes. The services are copied once for
  // the whole batch; entries cannot change meanwhile, as commands are applied only between waits.
  void read_link(const Link& link) {
    std::vector<Published> services;
    for (const auto& entry : entries_) services.push_back(entry.service);
    while (auto received = receive(link.fd.get())) {
      // The socket is bound to the wildcard address, so it can also get packets that came in on
      // another interface; answering those would give out the wrong address. A cut packet, with
      // index 0, is dropped here too.
      if (received->interface_index != link.where.index) continue;
      const auto query = parse(received->bytes);
      // Answers, ours looped back included, are not questions.
      if (!query || query->response) continue;
      auto answers = answers_to(services, query->questions, address_of(link));
      if (answers.empty()) continue;
      // A sender on port 5353 is taken for an mDNS peer, and the answer goes to the whole group so
      // that others can cache it as well.
      if (received->source_port == kPort) {
        multicast(link, std::move(answers));
        continue;
      }
      Message reply;
      // An ordinary DNS resolver matches a reply by its id and question, so both are repeated.
      reply.id = query->id;
      reply.response = true;
      reply.questions = query->questions;
      // Lowers the usual 120 and 4500 seconds to 10, as such a resolver does not follow later
      // announcements or goodbyes.
      for (auto& record : answers) record.ttl = std::min(record.ttl, kLegacyTtl);
      reply.records = std::move(answers);
      send_to(link.fd.get(), encode(reply), received->source_address, received->source_port);
    }
  }

  Responder::State& state_;
  std::vector<Link> links_;
  std::vector<Entry> entries_;
  // Starts at the clock's epoch, so the first pass finds the read already due.
  Clock::time_point next_interface_read_{};
};

}  // namespace

void run_responder(Responder::State& state) { ResponderRunner(state).run(); }

}  // namespace mdns
