/*
 * Converts messages to and from the DNS wire format. Encoding runs through one Writer per message,
 * which remembers where names were written so that later ones can point back to them. Parsing runs
 * through one WireReader and yields either a whole message or nothing. Both directions handle the
 * same four record types; parsing steps over records of other types.
 */
#include "mdns/message.hpp"

#include <map>

#include "wire_reader.hpp"

namespace mdns {
namespace {

constexpr std::uint16_t kResponseFlag = 0x8000;
constexpr std::uint16_t kAuthoritativeFlag = 0x0400;
// The top bit of the class field has two meanings: in a question it asks for a unicast response,
// in a record it is the cache-flush flag.
constexpr std::uint16_t kTopClassBit = 0x8000;

// Builds one packet from its first byte. Offsets in the buffer serve as compression targets, so a
// Writer must not be shared between packets or start in the middle of one.
class Writer {
 public:
  void u8(std::uint8_t v) { out_.push_back(v); }
  void u16(std::uint16_t v) {
    // High byte first, the network order: 0x1234 becomes 12 34.
    u8(static_cast<std::uint8_t>(v >> 8));
    u8(static_cast<std::uint8_t>(v));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v >> 16));
    u16(static_cast<std::uint16_t>(v));
  }
  void bytes(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }

  // Writes the name, pointing at an earlier copy of its longest known suffix.
  void name(const Name& name) {
    // Tries the whole name first, then ever shorter suffixes. With "_http._tcp.local" written at
    // offset 12, "printer._http._tcp.local" becomes the byte 7, "printer" and the pointer 0xC00C.
    // The lookup ignores case, as key_of lowers it.
    for (std::size_t i = 0; i < name.labels.size(); ++i) {
      const Name suffix{{name.labels.begin() + static_cast<std::ptrdiff_t>(i), name.labels.end()}};
      const auto known = offsets_.find(key_of(suffix));
      if (known != offsets_.end()) {
        // A pointer ends the name, so the closing zero byte must not follow it.
        u16(static_cast<std::uint16_t>(0xC000 | known->second));
        return;
      }
      // A pointer has 14 bits for the offset, so a suffix starting at 0x4000 or later is written
      // but not remembered.
      if (out_.size() < 0x4000) offsets_.emplace(key_of(suffix), out_.size());
      u8(static_cast<std::uint8_t>(name.labels[i].size()));
      bytes(name.labels[i]);
    }
    u8(0);
  }

  std::size_t size() const { return out_.size(); }
  void patch_u16(std::size_t at, std::uint16_t v) {
    out_[at] = static_cast<std::uint8_t>(v >> 8);
    out_[at + 1] = static_cast<std::uint8_t>(v);
  }
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
  std::map<std::string, std::size_t> offsets_;
};

void write_data(Writer& w, const RecordData& data) {
  // The length is unknown until the data is written, since names may shrink to pointers. A zero
  // holds its place and is patched at the end: for an address with the field at 40, the size ends
  // at 46 and the length is 46 - 40 - 2 = 4.
  const std::size_t length_at = w.size();
  w.u16(0);
  std::visit(
      [&](const auto& d) {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, Ptr>) {
          w.name(d.target);
        } else if constexpr (std::is_same_v<T, Srv>) {
          w.u16(d.priority);
          w.u16(d.weight);
          w.u16(d.port);
          w.name(d.target);
        } else if constexpr (std::is_same_v<T, Txt>) {
          // An empty TXT record still holds one empty string (RFC 6763 6.1).
          if (d.strings.empty()) w.u8(0);
          for (const auto& s : d.strings) {
            // One byte holds the length, so longer strings are cut to 255 bytes; the length and
            // the text need the same limit or the reader would lose its place.
            w.u8(static_cast<std::uint8_t>(std::min<std::size_t>(s.size(), 255)));
            w.bytes(std::string_view(s).substr(0, 255));
          }
        } else {
          w.u32(d.address);
        }
      },
      data);
  w.patch_u16(length_at, static_cast<std::uint16_t>(w.size() - length_at - 2));
}

// Only the TXT case looks at `end`. The caller must check that reading stopped exactly there.
std::optional<RecordData> read_data(WireReader& r, Type type, std::size_t end) {
  switch (type) {
    case Type::Ptr: {
      auto target = r.name();
      if (!target) return std::nullopt;
      return Ptr{std::move(*target)};
    }
    case Type::Srv: {
      Srv srv;
      // Initializers in one declaration run from left to right, which is the order of the fields
      // on the wire.
      auto priority = r.u16(), weight = r.u16(), port = r.u16();
      auto target = r.name();
      if (!priority || !weight || !port || !target) return std::nullopt;
      srv.priority = *priority;
      srv.weight = *weight;
      srv.port = *port;
      srv.target = std::move(*target);
      return srv;
    }
    case Type::Txt: {
      Txt txt;
      while (r.offset() < end) {
        auto length = r.u8();
        if (!length) return std::nullopt;
        auto text = r.bytes(*length);
        if (!text) return std::nullopt;
        // Empty strings are dropped, so the lone zero byte written for an empty TXT record reads
        // back as an empty list.
        if (!text->empty()) txt.strings.push_back(std::move(*text));
      }
      return txt;
    }
    case Type::A: {
      auto address = r.u32();
      if (!address) return std::nullopt;
      return A{*address};
    }
    default:
      return std::nullopt;
  }
}

bool known_type(std::uint16_t type) {
  return type == static_cast<std::uint16_t>(Type::A) || type == static_cast<std::uint16_t>(Type::Ptr) ||
         type == static_cast<std::uint16_t>(Type::Txt) || type == static_cast<std::uint16_t>(Type::Srv);
}

}  // namespace

Type Record::type() const {
  // Indexed by the variant's alternative, so this order must follow that of RecordData; a new
  // alternative needs an entry at the same position.
  static constexpr Type kTypes[] = {Type::Ptr, Type::Srv, Type::Txt, Type::A};
  return kTypes[data.index()];
}

std::vector<std::uint8_t> encode(const Message& message) {
  Writer w;
  w.u16(message.id);
  w.u16(message.response ? kResponseFlag | kAuthoritativeFlag : 0);
  w.u16(static_cast<std::uint16_t>(message.questions.size()));
  // Records all go out as answers; the authority and additional counts that follow are zero.
  w.u16(static_cast<std::uint16_t>(message.records.size()));
  w.u16(0);
  w.u16(0);
  for (const auto& q : message.questions) {
    w.name(q.name);
    w.u16(static_cast<std::uint16_t>(q.type));
    w.u16(kClassIn | (q.unicast_response ? kTopClassBit : 0));
  }
  for (const auto& record : message.records) {
    w.name(record.name);
    w.u16(static_cast<std::uint16_t>(record.type()));
    w.u16(kClassIn | (record.cache_flush ? kTopClassBit : 0));
    w.u32(record.ttl);
    write_data(w, record.data);
  }
  return w.take();
}

std::optional<Message> parse(std::span<const std::uint8_t> packet) {
  WireReader r(packet);
  Message message;
  auto id = r.u16(), flags = r.u16(), qd = r.u16(), an = r.u16(), ns = r.u16(), ar = r.u16();
  // The last count read stands for all six fields: a packet shorter than the 12-byte header stops
  // here, before the others are dereferenced.
  if (!ar) return std::nullopt;
  message.id = *id;
  message.response = (*flags & kResponseFlag) != 0;
  // A question takes at least 5 bytes and a record at least 11: larger counts
  // cannot fit, and refusing them early bounds the work on hostile packets.
  const std::size_t records = std::size_t{*an} + *ns + *ar;
  // One question and two records, for example, need at least 5 + 22 = 27 bytes after the header.
  if (std::size_t{*qd} * 5 + records * 11 > r.remaining()) return std::nullopt;
  for (std::uint16_t i = 0; i < *qd; ++i) {
    auto name = r.name();
    auto type = r.u16(), klass = r.u16();
    if (!name || !klass) return std::nullopt;
    message.questions.push_back({std::move(*name), static_cast<Type>(*type), (*klass & kTopClassBit) != 0});
  }
  // The answer, authority and additional records follow one another in the same layout, so one
  // loop reads them and the section is not kept.
  for (std::size_t i = 0; i < records; ++i) {
    auto name = r.name();
    auto type = r.u16(), klass = r.u16();
    auto ttl = r.u32();
    auto length = r.u16();
    if (!name || !length || r.remaining() < *length) return std::nullopt;
    const std::size_t end = r.offset() + *length;
    // A record of another type is stepped over by its length, so it does not cost the rest of the
    // packet.
    if (!known_type(*type)) {
      r.skip(*length);
      continue;
    }
    auto data = read_data(r, static_cast<Type>(*type), end);
    // Catches data that is shorter or longer than declared, such as a TXT string running past its
    // record; reading on from there would misplace the records that follow.
    if (!data || r.offset() != end) return std::nullopt;
    message.records.push_back({std::move(*name), (*klass & kTopClassBit) != 0, *ttl, std::move(*data)});
  }
  return message;
}

}  // namespace mdns
