// The engine's thread: one poll loop over its sockets and the wake-up
// descriptor, sending the browse queries and feeding answers to the cache.
#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "browse_cache.hpp"
#include "engine_state.hpp"
#include "link_socket.hpp"

namespace mdns {
namespace {

// Continuous querying (RFC 6762 5.2): the first interval is one second and
// each next one doubles, up to an hour.
constexpr Clock::duration kFirstInterval = std::chrono::seconds(1);
constexpr Clock::duration kLongestInterval = std::chrono::minutes(60);

struct Browse {
  Name type;
  EventChannel events;
  Clock::time_point next_query;
  Clock::duration interval = kFirstInterval;
};

class Runner {
 public:
  explicit Runner(Engine::State& state)
      : state_(state), cache_(state.options.cache_capacity, state.options.address_wait) {}

  void run() {
    while (take_commands()) {
      const auto now = Clock::now();
      if (now >= next_interface_read_) read_interfaces(now);
      send_questions(now);
      std::vector<TypedEvent> events;
      cache_.tick(now, events);
      deliver(events);
      wait();
    }
    for (auto& [key, browse] : browses_) end(browse);
  }

 private:
  // Applies waiting commands; false once shutdown is asked.
  bool take_commands() {
    std::deque<Command> commands;
    const bool running = state_.mailbox.take(commands);
    for (auto& command : commands) {
      if (auto* browse = std::get_if<BrowseCommand>(&command)) {
        browse->events->send(SearchStarted{browse->type.to_text()});
        cache_.add_type(browse->type);
        browses_.emplace(key_of(browse->type), Browse{browse->type, browse->events, Clock::now()});
      } else {
        const Name& type = std::get<StopBrowseCommand>(command).type;
        const auto found = browses_.find(key_of(type));
        if (found == browses_.end()) continue;
        end(found->second);
        cache_.remove_type(type);
        browses_.erase(found);
      }
    }
    return running;
  }

  static void end(Browse& browse) {
    browse.events->send(SearchStopped{browse.type.to_text()});
    browse.events->close();
  }

  // Opens sockets for accepted addresses that appeared and closes those of
  // addresses gone or no longer accepted.
  void read_interfaces(Clock::time_point now) {
    next_interface_read_ = now + state_.options.interface_refresh;
    // A new network hears the browsed types at once.
    for (const std::size_t opened : refresh_links(links_, state_.accept)) send(links_[opened], browse_questions());
  }

  std::vector<Question> browse_questions() const {
    std::vector<Question> questions;
    for (const auto& [key, browse] : browses_) questions.push_back({browse.type, Type::Ptr, false});
    return questions;
  }

  void send_questions(Clock::time_point now) {
    std::vector<Question> questions;
    for (auto& [key, browse] : browses_) {
      if (browse.next_query > now) continue;
      questions.push_back({browse.type, Type::Ptr, false});
      browse.next_query = now + browse.interval;
      browse.interval = std::min(browse.interval * 2, kLongestInterval);
    }
    for (auto& question : cache_.refresh_questions(now))
      if (std::ranges::find(questions, question) == questions.end()) questions.push_back(std::move(question));
    for (const auto& link : links_) send(link, questions);
  }

  static void send(const Link& link, const std::vector<Question>& questions) {
    if (questions.empty()) return;
    Message query;
    query.questions = questions;
    send_to_group(link.fd.get(), encode(query));
  }

  void deliver(std::vector<TypedEvent>& events) {
    for (auto& event : events) {
      const auto browse = browses_.find(event.type_key);
      if (browse != browses_.end()) browse->second.events->send(std::move(event.event));
    }
  }

  void wait() {
    Clock::time_point until = next_interface_read_;
    for (const auto& [key, browse] : browses_) until = std::min(until, browse.next_query);
    if (const auto deadline = cache_.next_deadline()) until = std::min(until, *deadline);
    wait_links(state_.mailbox.wake_fd(), links_, until, [this](const Link& link) { read_link(link); });
  }

  void read_link(const Link& link) {
    while (auto received = receive(link.fd.get())) {
      // Each socket hears its own interface only.
      if (received->interface_index != link.where.index) continue;
      const auto message = parse(received->bytes);
      // Records in queries are the asker's known answers, not news.
      if (!message || !message->response) continue;
      std::vector<TypedEvent> events;
      cache_.take(message->records, Clock::now(), events);
      deliver(events);
    }
  }

  Engine::State& state_;
  BrowseCache cache_;
  std::vector<Link> links_;
  std::map<std::string, Browse> browses_;
  Clock::time_point next_interface_read_{};
};

}  // namespace

void run_engine(Engine::State& state) { Runner(state).run(); }

}  // namespace mdns
