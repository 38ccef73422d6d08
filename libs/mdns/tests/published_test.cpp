/*
 * Checks which records a published instance gives and which questions bring them out. Two sample
 * instances share a type and a host and differ in name and port, so the tests can tell what
 * belongs to an instance from what belongs to its host. Record order is part of what is checked,
 * through `types_of` or by index.
 */
#include "published.hpp"

#include <gtest/gtest.h>

#include "name_of.hpp"

namespace mdns {
namespace {

using mdns_test::name;

const Published kStudio{name("_zqlink._tcp.local."), name("Studio One._zqlink._tcp.local."), name("Studio-One.local."),
                        7000, Txt{{"v=1"}}};
const Published kSecond{name("_zqlink._tcp.local."), name("Second._zqlink._tcp.local."), name("Studio-One.local."),
                        7001, Txt{{"v=1"}}};
constexpr std::uint32_t kAddress = 0x0A4D0001;

std::vector<Type> types_of(const std::vector<Record>& records) {
  std::vector<Type> types;
  for (const auto& r : records) types.push_back(r.type());
  return types;
}

TEST(PublishedRecords, AnInstanceHasItsPointerServiceTextAndAddress) {
  const auto records = records_of(kStudio, kAddress);
  // The assertion stops the test when the list is shorter, so the indexing below stays in range.
  ASSERT_EQ(types_of(records), (std::vector<Type>{Type::Ptr, Type::Srv, Type::Txt, Type::A}));
  // The pointer alone goes without the flush flag: its name is the type, which other instances
  // share, and a flush would make listeners drop their pointers too. The other three names belong
  // to this instance or its host.
  EXPECT_EQ(records[0], (Record{kStudio.type, false, kOtherTtl, Ptr{kStudio.instance}}));
  EXPECT_EQ(records[1], (Record{kStudio.instance, true, kHostTtl, Srv{0, 0, 7000, kStudio.host}}));
  EXPECT_EQ(records[2], (Record{kStudio.instance, true, kOtherTtl, Txt{{"v=1"}}}));
  EXPECT_EQ(records[3], (Record{kStudio.host, true, kHostTtl, A{kAddress}}));
  // A goodbye is announced with TTL 0 on its records.
  for (const auto& record : goodbye_of(kStudio, kAddress)) EXPECT_EQ(record.ttl, 0u) << int(record.type());
}

TEST(PublishedRecords, QuestionsAboutOursGetTheWholeInstanceAndOthersNothing) {
  struct Case {
    const char* what;
    Question question;
    std::size_t answers;
  };
  // Any matching question brings all four records, so one answer is enough to resolve the
  // instance. Name and record type must both match: asking for an A record at the instance's name
  // gives nothing, as addresses belong to the host's name.
  const Case cases[] = {
      {"browse the type", {name("_zqlink._tcp.local."), Type::Ptr}, 4},
      {"the type in other letter case", {name("_ZQLINK._tcp.LOCAL."), Type::Ptr}, 4},
      {"the instance's service", {name("Studio One._zqlink._tcp.local."), Type::Srv}, 4},
      {"the instance's text", {name("studio one._zqlink._tcp.local."), Type::Txt}, 4},
      {"anything of the instance", {name("Studio One._zqlink._tcp.local."), Type::Any}, 4},
      {"the host's address", {name("Studio-One.local."), Type::A}, 4},
      {"a type we do not publish", {name("_stagelink._tcp.local."), Type::Ptr}, 0},
      {"another instance", {name("Other._zqlink._tcp.local."), Type::Srv}, 0},
      {"the instance's name with the wrong record type", {name("Studio One._zqlink._tcp.local."), Type::A}, 0},
      {"a host we are not", {name("elsewhere.local."), Type::A}, 0},
  };
  for (const auto& c : cases) {
    const auto answers = answers_to({kStudio}, {c.question}, kAddress);
    EXPECT_EQ(answers.size(), c.answers) << c.what;
  }
}

TEST(PublishedRecords, TwoInstancesOnOneHostShareItsAddressOnce) {
  const auto answers = answers_to({kStudio, kSecond}, {{name("_zqlink._tcp.local."), Type::Ptr}}, kAddress);
  // Four records for the first instance and three for the second make seven; the shared address is
  // not repeated.
  EXPECT_EQ(types_of(answers),
            (std::vector<Type>{Type::Ptr, Type::Srv, Type::Txt, Type::A, Type::Ptr, Type::Srv, Type::Txt}));
  // Several questions naming one instance still answer it once.
  EXPECT_EQ(answers_to({kStudio},
                       {{name("_zqlink._tcp.local."), Type::Ptr}, {name("Studio One._zqlink._tcp.local."), Type::Srv}},
                       kAddress)
                .size(),
            4u);
}

}  // namespace
}  // namespace mdns
