/*
 * Checks a pack's header text, its file form and its frame access, using packs made in memory by
 * `memory_pack` and files put together byte by byte by `pack_file`. The header tests work on text
 * alone; the `PackFile` tests write or save a file in a scratch folder and then open it. A pack
 * made in memory decodes from `data` and can be saved, while an opened one keeps its first codes
 * in `data`, reads later ones from the file on demand and refuses to be saved. Errors about a file
 * begin with its path, errors about a frame with the clip's id.
 */
#include "show_trans/clip/pack.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "packs.hpp"
#include "test_support/temp_dir.hpp"

namespace {

using namespace show_trans::clip;
using namespace show_trans_test;
using show_trans::TransitionReason;
using testing::HasSubstr;
using testing::StartsWith;

// The quotes in the id make the writer escape them and the parser undo it. `accent` and `scale`
// stay at their defaults, which lets the first test see `scale` left out.
Header sample_header() {
  Header h;
  h.id = "swoosh \"1\"";
  h.reasons = {TransitionReason::CameraSwitch, TransitionReason::Random};
  h.mood = {"calm"};
  h.style = "ink";
  h.width = 8;
  h.height = 16;
  h.frames = 3;
  h.cover = 1;
  h.cover_end = 1;
  h.cover_ms = 17;
  return h;
}

TEST(PackHeader, IsWrittenCompactInItsKeyOrderWithScaleOnlyWhenNotOne) {
  Header h = sample_header();
  const std::string written = header_json(h);
  EXPECT_EQ(written,
            R"({"id":"swoosh \"1\"","reasons":["camera_switch","random"],"mood":["calm"],"style":"ink","width":8,)"
            R"("height":16,"frames":3,"cover":1,"cover_end":1,"cover_ms":17,"accent":false})");
  EXPECT_EQ(parse_header(written), h);
  // 0.1 has no exact float, so the text has to be the short form rather than the longer digits of
  // the stored value, and still parse back to the same float.
  h.scale = 0.1f;
  EXPECT_THAT(header_json(h), testing::EndsWith(R"("accent":false,"scale":0.1})"));
  EXPECT_EQ(parse_header(header_json(h))->scale, 0.1f);
}

TEST(PackHeader, ReadsKeysInAnyOrderWithDefaultsAndReasonSpellings) {
  // The text has spaces around it, an unknown key holding an array, and neither `accent` nor
  // `scale`. Reasons are also read as "CameraSwitch" and, with a space, "round end", besides the
  // "camera_switch" form that is written.
  const auto h = parse_header(
      R"( {"cover_ms":0,"frames":3,"extra":[1],"id":"a","reasons":["CameraSwitch","round end"],"mood":[],)"
      R"("style":"","width":2,"height":1,"cover":0,"cover_end":0}  )");
  ASSERT_TRUE(h) << h.error();
  EXPECT_FALSE(h->accent);
  EXPECT_EQ(h->scale, 1.0f);
  EXPECT_EQ(h->reasons, (std::vector{TransitionReason::CameraSwitch, TransitionReason::RoundEnd}));
}

TEST(PackHeader, RefusesWhatIsMissingRepeatedUnknownOrTrailing) {
  const std::string good = header_text(3);
  // Most cases are cut from the good text: starting at "reasons" leaves no id, and putting another
  // id before the whole body gives it twice. The last is one column over the limit: 8193 x 8192 x
  // 4 = 268468224 bytes.
  const std::string body = good.substr(1);  // without the opening brace
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"{" + body.substr(body.find(",\"reasons\"") + 1), "missing field `id`"},
      {"{\"id\":\"b\"," + body, "duplicate field `id`"},
      {"{\"reasons\":[\"camera_swap\"]," + body.substr(body.find(",\"mood\"") + 1) + "",
       "unknown reason \"camera_swap\""},
      {good + " x", "trailing characters"},
      {header_text(3, 0, 1), "\"width\" 0"},
      {header_text(3, 8193, 8192), "expected a frame of at most 268435456 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto h = parse_header(c.text);
    ASSERT_FALSE(h);
    EXPECT_THAT(h.error(), HasSubstr(c.error));
  }
}

class PackFile : public testing::Test {
 protected:
  test_support::TempDir dir;
  std::filesystem::path path = dir / "clip.stk";

  // Writes the bytes over the shared path and returns why opening failed. A pack that does open is
  // marked as a failure and gives an empty string, so no error is read from a result that has
  // none.
  std::string open_error(const std::vector<std::uint8_t>& bytes) {
    write_bytes(path, bytes);
    auto pack = Pack::open(path);
    EXPECT_FALSE(pack);
    return pack ? std::string() : pack.error();
  }
};

TEST_F(PackFile, DamagedFilesAreRefusedWithTheirPathAndWhy) {
  const std::string p = path.string();
  std::vector<std::uint8_t> other_magic = pack_file(header_text(0), {}, {});
  other_magic[3] = '2';
  EXPECT_EQ(open_error(other_magic), p + ": not a stinger pack");
  EXPECT_EQ(open_error({}), p + ": failed to fill whole buffer");

  // 30 frames said, 29 indexed: the entries are checked first.
  std::vector<RawEntry> entries(29, RawEntry{0, 4});
  // All 29 entries name the same 4 bytes, which are there, so only the count is wrong.
  EXPECT_EQ(open_error(pack_file(header_text(30), entries, {0, 0, 0, 0})),
            p + ": 29 frames in the index, header says 30");
  // The data has 4 bytes and the entry ends at 1 + 4 = 5.
  EXPECT_EQ(open_error(pack_file(header_text(1), {{1, 4}}, {0, 0, 0, 0})), p + ": index cut short");
  // Offset 2^64 - 3 plus length 8 wraps to 5 in 64 bits, so a plain sum would hide how far out the
  // entry lies.
  EXPECT_EQ(open_error(pack_file(header_text(1), {{~std::uint64_t{0} - 2, 8}}, {0, 0, 0, 0})),
            p + ": index cut short");
  auto no_index = pack_file(header_text(1), {}, {});
  // Leaves only half of the 4-byte entry count.
  no_index.resize(no_index.size() - 2);
  EXPECT_EQ(open_error(no_index), p + ": index cut short");
  // The index fits its data in this case and the next, so the refusal comes from the header's own
  // limits.
  EXPECT_EQ(open_error(pack_file(header_text(1, 0, 1), {{0, 4}}, {0, 0, 0, 0})),
            p + ": invalid value: \"width\" 0, expected at least 1");
  EXPECT_THAT(open_error(pack_file(header_text(1, 70000, 70000), {{0, 4}}, {0, 0, 0, 0})),
              StartsWith(p + ": invalid value: \"width\" 70000 by \"height\" 70000"));
  EXPECT_EQ(Pack::open(dir / "absent.stk").error(), (dir / "absent.stk").string() + ": No such file or directory");
}

TEST_F(PackFile, TwoFramesAreBothHeldInMemory) {
  const std::vector<Frame> frames = {numbered_frame(3, 2, 0), numbered_frame(3, 2, 9)};
  ASSERT_TRUE(memory_pack("two", frames, 3, 2).save(path));
  const auto pack = Pack::open(path);
  ASSERT_TRUE(pack) << pack.error();
  // The second code ends where `data` does: both codes are held and nothing beyond them.
  EXPECT_EQ(pack->data.size(), pack->index[1].offset + pack->index[1].length);
  std::vector<std::uint8_t> out;
  for (std::uint32_t k = 0; k < 2; ++k) {
    ASSERT_TRUE(pack->decode_into(k, out));
    EXPECT_EQ(out, frames[k]);
  }
}

TEST_F(PackFile, TenFramesHoldTheFirstFourAndReadTheRestFromTheFile) {
  std::vector<Frame> frames;
  // Seeds 20 apart with 15 pixels a frame keep the values of two frames from meeting, so a wrong
  // frame cannot pass for the right one: frame 7 runs from 140 to 154.
  for (std::uint8_t k = 0; k < 10; ++k) frames.push_back(numbered_frame(5, 3, static_cast<std::uint8_t>(k * 20)));
  const Pack made = memory_pack("ten", frames, 5, 3);
  ASSERT_TRUE(made.save(path));
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));
  const auto pack = Pack::open(path);
  ASSERT_TRUE(pack) << pack.error();
  EXPECT_EQ(pack->header, made.header);
  EXPECT_EQ(pack->index, made.index);
  // Codes lie back to back in index order, so the end of frame 3 is the size of the first four
  // together.
  EXPECT_EQ(pack->data.size(), made.index[3].offset + made.index[3].length);

  // Frame 7 on two threads at once, each through its own code buffer.
  std::vector<std::uint8_t> first, second;
  std::thread other([&] { EXPECT_TRUE(pack->decode_into(7, second)); });
  EXPECT_TRUE(pack->decode_into(7, first));
  // `second` belongs to the other thread until it has ended, so the join has to come before the
  // comparisons.
  other.join();
  EXPECT_EQ(first, frames[7]);
  EXPECT_EQ(second, frames[7]);
  EXPECT_EQ(pack->decode_into(10, first).error(), "ten: no frame 10");
  EXPECT_EQ(Pack::load_header(path), made.header);
}

TEST_F(PackFile, AnInMemoryEntryPastItsDataFails) {
  Pack pack = memory_pack("short", {numbered_frame(2, 1, 5)}, 2, 1);
  // The entry now ends one byte past `data`, and this pack has no file to read the rest from.
  pack.index[0].length += 1;
  std::vector<std::uint8_t> out;
  EXPECT_EQ(pack.decode_into(0, out).error(), "short: frame 0 past the data");
}

TEST_F(PackFile, ACodeThatDoesNotDecodeNamesTheClipAndFrame) {
  // The code is a head alone: skip 0, then 2 literal pixels that fit the row of 2 but do not
  // follow. Opening checks the index without decoding, so the error first appears in
  // `decode_into`.
  write_bytes(path, pack_file(header_text(1), {{0, 4}}, {0, 0, 2, 0}));
  const auto pack = Pack::open(path);
  ASSERT_TRUE(pack) << pack.error();
  std::vector<std::uint8_t> out;
  EXPECT_EQ(pack->decode_into(0, out).error(), "clip: frame 0: frame code is cut short");
}

TEST_F(PackFile, AnOpenedPackIsNotSavedAndNoFileIsTouched) {
  ASSERT_TRUE(memory_pack("a", {numbered_frame(2, 1, 1)}, 2, 1).save(path));
  const auto before = read_bytes(path);
  const auto pack = Pack::open(path);
  ASSERT_TRUE(pack);
  // The `data` of an opened pack need not be the whole clip, as the ten-frame test shows, so
  // saving is refused for its own path and for a new one alike.
  EXPECT_EQ(pack->save(path).error(), path.string() + ": an opened pack is not saved");
  EXPECT_EQ(pack->save(dir / "other.stk").error(), (dir / "other.stk").string() + ": an opened pack is not saved");
  EXPECT_EQ(read_bytes(path), before);
  // One entry in the folder means that neither "other.stk" nor a temporary file was left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(PackFile, AFailedSaveLeavesTheOldPackUnchanged) {
  ASSERT_TRUE(memory_pack("old", {numbered_frame(2, 1, 1)}, 2, 1).save(path));
  const auto before = read_bytes(path);
  const auto temporary = dir / "clip.stk.part";
  // A folder in its place makes opening the temporary file for writing fail whatever rights the
  // user has, so the save stops before the old pack is replaced.
  std::filesystem::create_directory(temporary);  // the temporary path cannot be written
  const auto saved = memory_pack("new", {numbered_frame(2, 1, 2)}, 2, 1).save(path);
  ASSERT_FALSE(saved);
  EXPECT_THAT(saved.error(), StartsWith(temporary.string() + ": "));
  EXPECT_EQ(read_bytes(path), before);
}

}  // namespace
