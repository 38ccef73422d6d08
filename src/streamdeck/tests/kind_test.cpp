/*
 * Pins down the model table and the bytes exchanged with each model. The tests look a model up by
 * USB ids or number, then feed it input reports or compare the reports it builds byte for byte.
 * Image tests go in two steps, as a caller would: image_plan turns a key and an image size into
 * the key to send and the report sizes, and image_reports cuts the image up with those values. The
 * tests share no state.
 */
#include "streamdeck/kind.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace streamdeck {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Dereferences without a check, so the number must be below Kind::kCount; from_number(17) is
// already empty.
Kind kind(std::uint8_t number) { return *Kind::from_number(number); }

// The length is the whole report's, header included. A length below the size of the given bytes
// would cut them off.
Bytes with_zeros(Bytes start, std::size_t length) {
  start.resize(length, 0);
  return start;
}

TEST(KindTest, FromIdsKnowsTheSeventeenProductsOfTheVendorOnly) {
  struct Case {
    std::uint16_t vendor, product;
    std::optional<std::uint8_t> kind;
  };
  const Case cases[] = {
      {0x0FD9, 0x0060, 0},  {0x0FD9, 0x006D, 1},  {0x0FD9, 0x0063, 2},  {0x0FD9, 0x006C, 3},
      {0x0FD9, 0x008F, 4},  {0x0FD9, 0x0080, 5},  {0x0FD9, 0x00A5, 6},  {0x0FD9, 0x0090, 7},
      {0x0FD9, 0x00B3, 8},  {0x0FD9, 0x009A, 9},  {0x0FD9, 0x0086, 10}, {0x0FD9, 0x0084, 11},
      {0x0FD9, 0x00C6, 12}, {0x0FD9, 0x00B8, 13}, {0x0FD9, 0x00B9, 14}, {0x0FD9, 0x00E4, 15},
      {0x0FD9, 0x00BA, 16}, {0x0FD9, 0x0061, {}}, {0x0FD8, 0x0060, {}}, {0x0000, 0x0080, {}},
  };
  for (const Case& c : cases) {
    const auto found = Kind::from_ids(c.vendor, c.product);
    // Tests whether a number is expected, not its value: kind 0 is a present optional and takes
    // the first branch.
    if (c.kind) {
      ASSERT_TRUE(found) << std::hex << c.vendor << ":" << c.product;
      EXPECT_EQ(found->number(), *c.kind);
      EXPECT_EQ(found->model().product_id, c.product);
    } else {
      EXPECT_FALSE(found) << std::hex << c.vendor << ":" << c.product;
    }
  }
  EXPECT_FALSE(Kind::from_number(17));
}

TEST(KindTest, ModelTableHoldsEachModelsLayout) {
  // The page keys are the last two keys of every model but the pedal.
  for (std::uint8_t n = 0; n < Kind::kCount; ++n) {
    const Model& model = kind(n).model();
    // The pedal pages with keys 0 and 2, which are not neighbours, so the rule of the last two
    // keys cannot hold for it.
    if (n == 10) continue;
    EXPECT_EQ(model.back_key, model.keys - 2) << int(n);
    EXPECT_EQ(model.next_key, model.keys - 1) << int(n);
    ASSERT_TRUE(model.face) << int(n);
  }
  const Model& pedal = kind(10).model();
  EXPECT_EQ(pedal.name, "Stream Deck Pedal");
  EXPECT_FALSE(pedal.face);
  EXPECT_EQ(pedal.back_key, 0);
  EXPECT_EQ(pedal.next_key, 2);

  const std::set<std::uint8_t> first_generation{0, 2, 7, 8, 13};
  for (std::uint8_t n = 0; n < Kind::kCount; ++n)
    EXPECT_EQ(kind(n).generation(), first_generation.contains(n) ? 1 : 2) << int(n);

  EXPECT_EQ(kind(0).model().face, (FaceSpec{72, 0, 2, false}));
  EXPECT_EQ(kind(2).model().face, (FaceSpec{80, 1, 1, false}));
  EXPECT_EQ(kind(3).model().face, (FaceSpec{96, 0, 2, true}));
  EXPECT_EQ(kind(11).model().face, (FaceSpec{120, 0, 0, true}));
  EXPECT_EQ(kind(12).model().face, (FaceSpec{120, 2, 0, true}));
  EXPECT_EQ(kind(12).model().keys, 36);
  EXPECT_EQ(kind(12).model().source_slots, 7);
  EXPECT_EQ(kind(9).model().name, "Stream Deck Neo");
  EXPECT_EQ(kind(16).model().name, "Stream Deck XL Module");
}

TEST(KindTest, ParseKeys) {
  struct Case {
    const char* what;
    std::uint8_t kind;
    Bytes report;
    std::optional<std::uint64_t> keys;
  };
  // A key byte of 0xFF counts as pressed just as 1 does. Data byte 0 is column 0 of a row of five,
  // which mirrors to column 4 and so sets bit 4.
  Bytes kind0_first_byte = with_zeros({0x01, 0xFF}, 16);
  Bytes kind0_key5 = with_zeros({0x01}, 16);
  kind0_key5[1 + 9] = 1;  // data byte 9: second row, rightmost column read first
  // Four header bytes and fifteen key bytes make the 19; all fifteen pressed give the mask 0x7FFF.
  Bytes kind5_all = with_zeros({0x01, 0x00, 0x0F, 0x00}, 19);
  std::fill(kind5_all.begin() + 4, kind5_all.end(), 1);
  Bytes kind2_beyond = with_zeros({0x01}, 12);
  std::fill(kind2_beyond.begin() + 1, kind2_beyond.end(), 1);  // 11 key bytes for a 6-key model
  // An empty optional and 0 mean different things: the first is not a key report at all, the
  // second is a key report with no key down. A report may end early once its kind can be told, and
  // the keys it does not reach count as up. On second-generation kinds a nonzero second byte marks
  // another control, so its data must not be read as keys.
  const Case cases[] = {
      {"kind 0 reads its columns right to left", 0, kind0_first_byte, 1u << 4},
      {"kind 0 second row", 0, kind0_key5, 1u << 5},
      {"kind 5 first key", 5, with_zeros({0x01, 0x00, 0x0F, 0x00, 0x01}, 19), 1u << 0},
      {"kind 5 all keys", 5, kind5_all, 0x7FFF},
      {"kind 11 other control", 11, with_zeros({0x01, 0x01, 0x08, 0x00, 0x01}, 12), std::nullopt},
      {"kind 11 key report", 11, {0x01, 0x00, 0x08, 0x00, 0x01}, 1u << 0},
      {"kind 12 one byte", 12, {0x01}, std::nullopt},
      {"kind 3 short report", 3, {0x01, 0x00, 0x20}, 0},
      {"kind 5 report cut after two keys", 5, {0x01, 0x00, 0x0F, 0x00, 0x00, 0x01}, 1u << 1},
      {"report id 0", 5, with_zeros({0x00, 0x00, 0x0F, 0x00, 0x01}, 19), std::nullopt},
      {"empty report", 5, {}, std::nullopt},
      {"no bit above the key count", 2, kind2_beyond, 0x3F},
      {"generation 1 header is one byte", 2, {0x01, 0x00, 0x01}, 1u << 1},
  };
  for (const Case& c : cases) EXPECT_EQ(kind(c.kind).parse_keys(c.report), c.keys) << c.what;
}

TEST(KindTest, ResetAndBrightnessReports) {
  struct Case {
    const char* what;
    Bytes report;
    Bytes expected;
  };
  // Values over 100 are capped, for both generations. The comparison covers the full length, so
  // the zero padding to 17 bytes (generation 1) or 32 bytes (generation 2) is checked too.
  const Case cases[] = {
      {"brightness 80, kind 3", kind(3).brightness_report(80), with_zeros({0x03, 0x08, 0x50}, 32)},
      {"brightness 150 is 100", kind(5).brightness_report(150), with_zeros({0x03, 0x08, 100}, 32)},
      {"brightness, generation 1", kind(2).brightness_report(150),
       with_zeros({0x05, 0x55, 0xAA, 0xD1, 0x01, 100}, 17)},
      {"reset, kind 13", kind(13).reset_report(), with_zeros({0x0B, 0x63}, 17)},
      {"reset, kind 14", kind(14).reset_report(), with_zeros({0x03, 0x02}, 32)},
      {"reset, pedal", kind(10).reset_report(), with_zeros({0x03, 0x02}, 32)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.report, c.expected) << c.what;
}

TEST(KindTest, ReportStringKeepsPrintableBytesUpToTheFirstZero) {
  // The unprintable 0x07 is skipped without ending the text, while the zero ends it, so the D
  // after it is lost.
  EXPECT_EQ(report_string(Bytes{'A', 'B', 0x07, 'C', 0x00, 'D'}), "ABC");
  // Both ends of the kept range are included: 0x20 and 0x7E stay, their outer neighbours 0x1F and
  // 0x7F go.
  EXPECT_EQ(report_string(Bytes{0x7F, 0x1F, 0x20, 0x7E}), " ~");
  EXPECT_EQ(report_string(Bytes{}), "");
}

TEST(KindTest, TextReportsReadFromTheirStartToWhatCameBack) {
  Bytes serial = with_zeros({0x06, 0x0C, 'A', 'L', '1', '2'}, 32);
  // The last argument is how many bytes came back. Serial text starts at offset 2, so 6 bytes
  // leave the four characters AL12.
  EXPECT_EQ(text_report(kSerialReport, serial, 6), "AL12");
  EXPECT_EQ(text_report(kSerialReport, serial, 32), "AL12");  // stops at the first zero
  EXPECT_EQ(text_report(kSerialReport, serial, 1), "");       // shorter than the start
  // Firmware text starts later, at offset 6, so 10 returned bytes hold four characters. The bytes
  // before it are not text and must not leak into the result.
  Bytes firmware = with_zeros({0x05, 0x0C, 0xFE, 0x90, 0x31, 0x55, '1', '.', '0', '1'}, 40);
  EXPECT_EQ(text_report(kFirmwareReport, firmware, 10), "1.01");
  EXPECT_EQ(text_report(kFirmwareReport, firmware, 33), "");  // more than a text report holds
}

TEST(KindTest, ImageReportsOfAMiniFace) {
  const Kind mini = kind(2);
  // 80 x 80 pixels of 3 bytes are 19200, and the 54 header bytes of a BMP make it 19254.
  const Bytes face(19254, 0xAB);  // an 80-pixel BMP
  const auto plan = mini.image_plan(3, face.size());
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->key, 3);
  const auto reports = mini.image_reports(plan->key, face, plan->payload, plan->header_length, plan->report_length);
  // Each report carries 1024 - 16 = 1008 image bytes; 19 full ones take 19152 and leave 102 for
  // the twentieth.
  ASSERT_EQ(reports.size(), 20u);
  for (std::size_t page = 0; page < reports.size(); ++page) {
    const Bytes& report = reports[page];
    const bool last = page == 19;
    ASSERT_EQ(report.size(), 1024u);
    // Pages count from 0 here, the fifth byte is set on the last page only, and the key goes out
    // one higher than its index: key 3 as 4.
    EXPECT_EQ(Bytes(report.begin(), report.begin() + 6), (Bytes{0x02, 0x01, std::uint8_t(page), 0x00, last, 4}));
    EXPECT_EQ(Bytes(report.begin() + 6, report.begin() + 16), Bytes(10, 0));
    const std::size_t payload = last ? 102 : 1008;
    EXPECT_EQ(std::count(report.begin() + 16, report.end(), 0xAB), std::ptrdiff_t(payload)) << page;
    EXPECT_EQ(std::count(report.begin() + 16 + payload, report.end(), 0), std::ptrdiff_t(1008 - payload));
  }
}

TEST(KindTest, ImageReportsOfTheFirstModelAreTwoHalvesToTheMirroredKey) {
  const Kind first = kind(0);
  Bytes face(15606);
  // The values run from 1 to 251 and are never zero, so padding cannot pass for image data. As 251
  // does not divide 7803, the two halves differ and swapping them would show.
  for (std::size_t i = 0; i < face.size(); ++i) face[i] = std::uint8_t(i % 251 + 1);
  struct Case {
    std::uint8_t key, sent_as;
  };
  // Each row of five is mirrored: key 5 is row 1, column 0 and goes out as column 4, which is 9.
  // The middle column, as in key 7, maps to itself.
  for (const Case c : {Case{0, 4}, Case{5, 9}, Case{4, 0}, Case{14, 10}, Case{7, 7}}) {
    const auto plan = first.image_plan(c.key, face.size());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->key, c.sent_as) << int(c.key);
    const auto reports = first.image_reports(plan->key, face, plan->payload, plan->header_length, plan->report_length);
    ASSERT_EQ(reports.size(), 2u);
    Bytes joined;
    for (std::size_t page = 0; page < 2; ++page) {
      const Bytes& report = reports[page];
      ASSERT_EQ(report.size(), 8191u);
      // Unlike the Mini, this model counts pages from 1, while the last-page byte is still 0 and
      // then 1. The mirrored key is again sent one higher.
      EXPECT_EQ(Bytes(report.begin(), report.begin() + 6),
                (Bytes{0x02, 0x01, std::uint8_t(page + 1), 0x00, std::uint8_t(page), std::uint8_t(c.sent_as + 1)}));
      // The header is 16 bytes and half the image 7803; what follows in the 8191-byte report is
      // filler and is left out of the joined image.
      joined.insert(joined.end(), report.begin() + 16, report.begin() + 16 + 7803);
    }
    EXPECT_EQ(joined, face);
  }
  // Even a one-byte image is sent with a payload of at least one byte.
  EXPECT_EQ(first.image_plan(0, 1)->payload, 1u);
}

TEST(KindTest, LongImageReportHeaders) {
  const Kind xl = kind(3);
  // Exactly one payload, 1024 - 8 = 1016 bytes, so a full report must also be marked as the last,
  // with no empty one after it.
  const Bytes face(1016, 0x5A);
  const auto plan = xl.image_plan(31, face.size());
  ASSERT_TRUE(plan);
  auto reports = xl.image_reports(plan->key, face, plan->payload, plan->header_length, plan->report_length);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].size(), 1024u);
  // The length is sent low byte first: 1016 is 0x03F8, hence 0xF8, 0x03. The page number in the
  // last two bytes has the same order.
  EXPECT_EQ(Bytes(reports[0].begin(), reports[0].begin() + 8), (Bytes{0x02, 0x07, 31, 1, 0xF8, 0x03, 0, 0}));

  // This is 257 full payloads and one byte more, giving 258 reports. That takes the page number
  // past 255, so its high byte is used: page 256 reads 0, 1 and page 257 reads 1, 1 with a length
  // of 1.
  const Bytes longer(1017 + 1016 * 256, 0x5A);
  reports = xl.image_reports(2, longer, 1016, 8, 1024);
  ASSERT_EQ(reports.size(), 258u);
  EXPECT_EQ(Bytes(reports[256].begin(), reports[256].begin() + 8), (Bytes{0x02, 0x07, 2, 0, 0xF8, 0x03, 0, 1}));
  EXPECT_EQ(Bytes(reports[257].begin(), reports[257].begin() + 8), (Bytes{0x02, 0x07, 2, 1, 1, 0, 1, 1}));
}

TEST(KindTest, NoImageReports) {
  // An empty image gives no reports at all, rather than one report with an empty payload.
  EXPECT_TRUE(kind(3).image_reports(0, {}, 1016, 8, 1024).empty());
  EXPECT_TRUE(kind(0).image_reports(4, {}, 1, 16, 8191).empty());
  EXPECT_FALSE(kind(10).image_plan(0, 100));  // the pedal has no key images
}

}  // namespace
}  // namespace streamdeck
