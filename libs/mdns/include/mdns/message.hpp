#pragma once
// DNS messages as multicast DNS carries them (RFC 1035 with the mDNS bits of
// RFC 6762): the header, questions and the records the browser reads (PTR,
// SRV, TXT and A). Records of other types are skipped when reading.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace mdns {

// A domain name as its labels, without the empty root label. Labels are
// bytes: a dot inside a label is part of it, not a separator.
struct Name {
  std::vector<std::string> labels;

  // "Stage One._stagelink._tcp.local." with "." and "\" inside labels escaped
  // by "\" as service instance names are written.
  std::string to_text() const;
  // The reverse of `to_text`; none for an empty label or an unfinished escape.
  static std::optional<Name> from_text(std::string_view text);

  // DNS names compare without regard to ASCII case.
  friend bool operator==(const Name& a, const Name& b);
  // True when this name ends with `suffix` (or is it).
  bool ends_with(const Name& suffix) const;
};

// A stable form for map keys: the text of the name with ASCII lowered.
std::string key_of(const Name& name);

enum class Type : std::uint16_t { A = 1, Ptr = 12, Txt = 16, Srv = 33, Any = 255 };

inline constexpr std::uint16_t kClassIn = 1;

struct Question {
  Name name;
  Type type = Type::Ptr;
  // The QU bit: a unicast answer is wanted.
  bool unicast_response = false;

  friend bool operator==(const Question&, const Question&) = default;
};

struct Ptr {
  Name target;
  friend bool operator==(const Ptr&, const Ptr&) = default;
};
struct Srv {
  std::uint16_t priority = 0;
  std::uint16_t weight = 0;
  std::uint16_t port = 0;
  Name target;
  friend bool operator==(const Srv&, const Srv&) = default;
};
// The character-strings of a TXT record, each as it came.
struct Txt {
  std::vector<std::string> strings;
  friend bool operator==(const Txt&, const Txt&) = default;
};
// An IPv4 address as a number: 10.0.0.1 is 0x0A000001.
struct A {
  std::uint32_t address = 0;
  friend bool operator==(const A&, const A&) = default;
};

using RecordData = std::variant<Ptr, Srv, Txt, A>;

struct Record {
  Name name;
  // The cache-flush bit: this record replaces the others of its name and type.
  bool cache_flush = false;
  std::uint32_t ttl = 0;
  RecordData data;

  Type type() const;
  friend bool operator==(const Record&, const Record&) = default;
};

struct Message {
  std::uint16_t id = 0;
  bool response = false;
  std::vector<Question> questions;
  // Answers, authority and additional records in the order they came; the
  // browser treats all of them as answers.
  std::vector<Record> records;

  friend bool operator==(const Message&, const Message&) = default;
};

// The wire form, with names compressed against earlier ones.
std::vector<std::uint8_t> encode(const Message& message);

// Reads a whole packet. Every length, count and pointer is checked against the
// packet: pointer loops, labels over 63 bytes, names over 255 bytes, counts
// the packet cannot hold and bytes left over inside a record all give none,
// and so does any other fault: a malformed packet is dropped whole.
std::optional<Message> parse(std::span<const std::uint8_t> packet);

}  // namespace mdns
