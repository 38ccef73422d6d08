/*
 * Checks the packet format from both sides: messages that are encoded and parsed must come back
 * equal, and packets built byte by byte must be read or refused as a whole. The round trips cannot
 * notice a mistake that writing and reading share, so the tests with literal bytes and an exact
 * packet size pin the format itself. Small helpers put together a header, names and tails, so that
 * a malformed case shows just the part that is wrong.
 */
#include "mdns/message.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "name_of.hpp"

namespace mdns {
namespace {

using mdns_test::name;

Message response_with(std::vector<Record> records) {
  Message message;
  message.id = 0;
  message.response = true;
  message.records = std::move(records);
  return message;
}

TEST(MdnsMessage, EveryRecordKindReadsBackAsWritten) {
  const Name instance = name("Stage\\.One._stagelink._tcp.local.");
  const std::vector<Record> kinds = {
      {name("_stagelink._tcp.local."), false, 4500, Ptr{instance}},
      {instance, true, 120, Srv{0, 0, 7422, name("stage-host.local.")}},
      {instance, true, 4500, Txt{{"name=Main Stage", "id=000102030a0b0cff", "flag", std::string("raw=\xff\x00", 6)}}},
      {name("stage-host.local."), true, 120, A{0x0A00000Au}},
  };
  // One record at a time first, so that a failure names its type; the message with all four
  // follows below, where later names can point back at earlier ones.
  for (const auto& record : kinds) {
    const Message message = response_with({record});
    EXPECT_EQ(parse(encode(message)), message) << static_cast<int>(record.type());
  }
  Message query;
  query.id = 7;
  // The two questions differ in their last member, so both of its values are read back.
  query.questions = {{name("_stagelink._tcp.local."), Type::Ptr, false}, {instance, Type::Srv, true}};
  EXPECT_EQ(parse(encode(query)), query);
  const Message all = response_with(kinds);
  EXPECT_EQ(parse(encode(all)), all);
}

TEST(MdnsMessage, RepeatedNamesAreCompressed) {
  const Name type = name("_stagelink._tcp.local.");
  const Message once = response_with({{type, false, 10, Ptr{name("A._stagelink._tcp.local.")}}});
  // The instance's name points at the type written before it: 1 + 1 label
  // byte + 2 pointer bytes instead of the whole name again.
  const auto bytes = encode(once);
  // 12 bytes of header, 23 for the type's name, 10 for type, class, TTL and data length, and 4 of
  // data make 49. The name takes its text's 22 characters plus one, since each dot stands for a
  // length byte and the root adds a zero.
  EXPECT_EQ(bytes.size(), 12u + (type.to_text().size() + 1) + 10 + (2 + 2));
}

TEST(MdnsMessage, NamesEscapeDotsInsideLabels) {
  // In the C++ literal every backslash is doubled: the text has one before the dot and two before
  // the x, and the label keeps the dot and a single backslash.
  const Name n = name("My\\.Stage\\\\x._stagelink._tcp.local.");
  ASSERT_EQ(n.labels.size(), 4u);
  EXPECT_EQ(n.labels[0], "My.Stage\\x");
  EXPECT_EQ(n.to_text(), "My\\.Stage\\\\x._stagelink._tcp.local.");
  EXPECT_EQ(name("STAGE._StageLink._TCP.local."), name("stage._stagelink._tcp.LOCAL."));
  // An empty label in the middle and a backslash with nothing after it are refused.
  EXPECT_FALSE(Name::from_text("a..b."));
  EXPECT_FALSE(Name::from_text("a\\"));
}

TEST(MdnsMessage, OtherRecordTypesAreSkipped) {
  std::vector<std::uint8_t> packet = {0, 0, 0x84, 0, 0, 0, 0, 2, 0, 0, 0, 0,
                                      // an AAAA record for the root name
                                      0, 0, 28, 0, 1, 0, 0, 0, 10, 0, 16};
  // The 16 data bytes must be stepped over by the record's stated length; otherwise the A record
  // after them would be read from the wrong place.
  packet.insert(packet.end(), 16, 0xfe);
  // then an A record for the root name
  const std::vector<std::uint8_t> a = {0, 0, 1, 0, 1, 0, 0, 0, 10, 0, 4, 10, 0, 0, 1};
  packet.insert(packet.end(), a.begin(), a.end());
  const auto message = parse(packet);
  ASSERT_TRUE(message);
  ASSERT_EQ(message->records.size(), 1u);
  // Address bytes 10, 0, 0, 1 become one number with the first byte highest.
  EXPECT_EQ(message->records[0].data, RecordData(A{0x0A000001u}));
}

// The 12 header bytes, marked as a response. Each count fills only the low byte of its field, so
// keep it at 255 or less.
std::vector<std::uint8_t> header(std::uint16_t questions, std::uint16_t answers) {
  return {0, 0, 0x84, 0, 0, static_cast<std::uint8_t>(questions), 0, static_cast<std::uint8_t>(answers), 0, 0, 0, 0};
}

// Declared in this namespace because lookup through the argument type would search only `std`. `a`
// is a copy, so the left operand stays unchanged.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// `label_length` goes out unchecked, which lets a case write an illegal one: 64 is 0x40, a
// reserved label kind. Five labels of 50 take 5 x 51 + 1 = 256 bytes, one over the limit. The
// closing zero is included.
std::vector<std::uint8_t> long_name(std::size_t labels, std::uint8_t label_length) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < labels; ++i) {
    out.push_back(label_length);
    out.insert(out.end(), label_length, 'a');
  }
  out.push_back(0);
  return out;
}

TEST(MdnsMessage, MalformedPacketsAreDroppedWhole) {
  // Type PTR and class IN complete a question, so that such a case fails for its name and not for
  // missing bytes.
  const std::vector<std::uint8_t> question_tail = {0, 12, 0, 1};
  // Offsets count from the packet's start, so the first name is at 12. The forward pointer's
  // target, 20, lies inside its 22-byte packet, leaving direction as the only reason to refuse it.
  // The SRV case states 7 data bytes: 6 go to priority, weight and port, leaving 1 for a target
  // that needs 5, though the packet does hold them.
  const struct {
    const char* what;
    std::vector<std::uint8_t> packet;
  } cases[] = {
      {"empty", {}},
      {"short header", {0, 0, 0x84, 0, 0}},
      {"a question count the packet cannot hold", header(200, 0)},
      {"a record count the packet cannot hold", header(0, 255) + long_name(1, 3)},
      {"a pointer to itself", header(1, 0) + std::vector<std::uint8_t>{0xC0, 12} + question_tail},
      // Only backward pointers are followed, which rules out every loop.
      {"a pointer forward", header(1, 0) + std::vector<std::uint8_t>{0xC0, 20} + question_tail + question_tail},
      {"a pointer outside the packet", header(1, 0) + std::vector<std::uint8_t>{0xFF, 0xFF} + question_tail},
      {"a label of 64 bytes", header(1, 0) + long_name(1, 64) + question_tail},
      {"a name of 256 bytes", header(1, 0) + long_name(5, 50) + question_tail},
      {"a label past the end", header(1, 0) + std::vector<std::uint8_t>{10, 'a', 'b'}},
      {"a name without its end", header(1, 0) + std::vector<std::uint8_t>{1, 'a'}},
      {"a question cut short", header(1, 0) + long_name(1, 3) + std::vector<std::uint8_t>{0, 12}},
      {"record data longer than the packet",
       header(0, 1) + std::vector<std::uint8_t>{0, 0, 1, 0, 1, 0, 0, 0, 10, 0, 200, 10, 0, 0, 1}},
      {"an A record of 3 bytes", header(0, 1) + std::vector<std::uint8_t>{0, 0, 1, 0, 1, 0, 0, 0, 10, 0, 3, 10, 0, 0}},
      {"an A record of 5 bytes",
       header(0, 1) + std::vector<std::uint8_t>{0, 0, 1, 0, 1, 0, 0, 0, 10, 0, 5, 10, 0, 0, 1, 2}},
      {"a TXT string past its record",
       header(0, 1) + std::vector<std::uint8_t>{0, 0, 16, 0, 1, 0, 0, 0, 10, 0, 3, 5, 'a', 'b', 'c', 'd', 'e'}},
      {"an SRV target past its record",
       header(0, 1) +
           std::vector<std::uint8_t>{0, 0, 33, 0, 1, 0, 0, 0, 10, 0, 7, 0, 0, 0, 0, 0x1C, 0xFE, 3, 'a', 'b', 'c', 0}},
      {"a reserved label kind", header(1, 0) + std::vector<std::uint8_t>{0x40, 'a', 0} + question_tail},
  };
  for (const auto& c : cases) EXPECT_FALSE(parse(c.packet)) << c.what;
  // The largest legal name still reads: four labels of 63 bytes take 255 bytes.
  EXPECT_TRUE(parse(header(1, 0) + long_name(3, 63) + std::vector<std::uint8_t>{61} +
                    std::vector<std::uint8_t>(61, 'b') + std::vector<std::uint8_t>{0} + question_tail));
}

}  // namespace
}  // namespace mdns
