#pragma once
// What a responder publishes for a service instance and how it answers
// questions about it: plain data, no sockets.
#include <cstdint>
#include <vector>

#include "mdns/message.hpp"

namespace mdns {

struct Published {
  Name type;
  Name instance;  // the full name: the instance label, then the type
  Name host;
  std::uint16_t port = 0;
  Txt txt;
};

// Host names and SRV records live for two minutes, the rest for 75 minutes.
inline constexpr std::uint32_t kHostTtl = 120;
inline constexpr std::uint32_t kOtherTtl = 4500;

// The four records of an instance, its host's A record carrying `address`
// (a number: 10.0.0.1 is 0x0A000001).
std::vector<Record> records_of(const Published& service, std::uint32_t address);

// The same records with TTL 0: the instance is going away.
std::vector<Record> goodbye_of(const Published& service, std::uint32_t address);

// The records answering `questions`, each once, in the order the services and
// their records come; empty when none is ours.
std::vector<Record> answers_to(const std::vector<Published>& services, const std::vector<Question>& questions,
                               std::uint32_t address);

}  // namespace mdns
