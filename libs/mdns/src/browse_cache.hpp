#pragma once
// The records that answer the engine's own questions (the browsed types, their
// instances and the instances' hosts), kept for their TTLs, and the instances
// they resolve. Pure state: the engine's thread feeds it packets and the time.
#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mdns/events.hpp"
#include "mdns/message.hpp"

namespace mdns {

using Clock = std::chrono::steady_clock;

// An event and the key (`key_of`) of the browsed type it belongs to.
struct TypedEvent {
  std::string type_key;
  BrowseEvent event;
};

class BrowseCache {
 public:
  // `capacity`: records kept at most; `address_wait`: how long a resolved
  // instance waits for its host's A records before it is reported without.
  BrowseCache(std::size_t capacity, Clock::duration address_wait);

  void add_type(const Name& type);
  // Forgets the type, its instances and their records.
  void remove_type(const Name& type);

  // The records of one received packet.
  void take(const std::vector<Record>& records, Clock::time_point now, std::vector<TypedEvent>& out);
  // Expiry and the end of address waits.
  void tick(Clock::time_point now, std::vector<TypedEvent>& out);
  // Questions for records at 80, 85, 90 and 95 % of their TTL (RFC 6762 5.2),
  // and for the parts of announced instances still missing.
  std::vector<Question> refresh_questions(Clock::time_point now);
  // The next time `tick` or `refresh_questions` has work; none when idle.
  std::optional<Clock::time_point> next_deadline() const;

  std::size_t size() const;

 private:
  struct Held {
    Clock::time_point received;
    std::uint32_t ttl = 0;
    int refreshes = 0;  // refresh questions already asked

    Clock::time_point expires() const { return received + std::chrono::seconds(ttl); }
    Clock::time_point refresh_due() const;
  };
  struct Instance {
    std::string type_key;
    Name name;
    Held ptr;
    std::optional<Srv> srv;
    Held srv_held;
    std::optional<Txt> txt;
    Held txt_held;
    std::optional<Clock::time_point> complete_since;  // SRV and TXT both known
    std::optional<ServiceResolved> reported;
    // Its missing parts, and its host's addresses, are asked for once.
    bool asked = false;
    bool asked_address = false;
  };
  struct Host {
    std::map<std::uint32_t, Held> addresses;
    std::vector<std::uint32_t> order;  // addresses in order of arrival
  };

  void take_ptr(const Record& record, Clock::time_point now, std::vector<TypedEvent>& out);
  void take_instance_record(const Record& record, Clock::time_point now, std::vector<TypedEvent>& out);
  void take_address(const Record& record, Clock::time_point now, std::set<std::string>& flushed);
  void drop_instance(const std::string& key, std::vector<TypedEvent>& out);
  void report(Instance& instance, Clock::time_point now, std::vector<TypedEvent>& out);
  Host* host_of(const Instance& instance);
  bool room() const { return size() < capacity_; }
  void drop_unused_hosts();

  std::size_t capacity_;
  Clock::duration address_wait_;
  std::map<std::string, Name> types_;
  std::map<std::string, Instance> instances_;
  std::map<std::string, Host> hosts_;
};

}  // namespace mdns
