// The page's scene commands on a data folder of their own.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include <fmt/format.h>

#include "base/files.hpp"
#include "json/write.hpp"
#include "scenes/commands.hpp"
#include "scenes/store.hpp"
#include "studio_data.hpp"

namespace {

namespace fs = std::filesystem;
using namespace scenes_test;
using scenes::SceneList;

using SceneCommands = StudioData;

// A success becomes its JSON text and a failure its message after "failure ", so one comparison
// checks both the outcome and the content. No JSON text starts with that word, so the two cannot
// be mistaken for each other.
std::string text_of(const scenes::Answer& answer) { return answer ? json::to_text(*answer) : "failure " + answer.error(); }

// Without a name the body carries no name header at all, which is a different input from an empty
// name. The header's own spelling can be varied too.
shell::Body raw(std::string_view bytes, std::optional<std::string> name, std::string header = "x-name") {
  shell::RawBody body{{bytes.begin(), bytes.end()}, {{"Content-Type", "application/octet-stream"}}};
  if (name) body.headers.push_back({std::move(header), std::move(*name)});
  return body;
}

// The sample's SHA-256, worked out apart from the studio.
constexpr std::string_view kPicture = "not really a PNG";
// Tied to the bytes of kPicture: the tests build the expected paths from it, so the two have to
// change together.
constexpr std::string_view kPictureDigest = "9d243875ccf8e0cf70d797323c36fd79dc5d0e4a369fa3d29940f598636f3fb5";

TEST_F(SceneCommands, LoadWithoutAFileGivesAndPublishesTheEmptyList) {
  // Puts a scene in the store first, so that its absence afterwards shows that the load replaced
  // the published list.
  scenes::store_of(app())->publish({{.id = "stale"}});
  EXPECT_EQ(text_of(scenes::scenes_load(app())), "[]");
  EXPECT_FALSE(scenes::store_of(app())->shown("stale"));
}

TEST_F(SceneCommands, SaveStoresTheCleanedListAndPublishesIt) {
  const std::uint64_t before = scenes::store_of(app())->generation();
  // Two scenes share the id "a": the first one stays and the second is dropped. A save has no
  // value to give, hence "null".
  EXPECT_EQ(text_of(scenes::scenes_save(app(), list_of(R"([{"id":"a","name":"one"},{"id":"a","name":"two"}])"))),
            "null");
  EXPECT_EQ(scenes::store_of(app())->generation(), before + 1);
  EXPECT_EQ(scenes::store_of(app())->shown("a")->name, "one");
  EXPECT_EQ(text_of(scenes::scenes_load(app())), R"([{"id":"a","name":"one","items":[]}])");
}

TEST_F(SceneCommands, ShowLookMakesTheShowSceneOnceAndNeedsRoom) {
  // The answer holds the scene's id and whether the list was changed; the second call finds the
  // scene and changes nothing.
  EXPECT_EQ(text_of(scenes::scenes_show_look(app())), R"(["show",true])");
  EXPECT_EQ(text_of(scenes::scenes_show_look(app())), R"(["show",false])");
  ASSERT_TRUE(scenes::store_of(app())->shown("show"));
  EXPECT_EQ(scenes::store_of(app())->shown("show")->items.size(), 4u);

  SceneList full;
  // The save replaces the whole list, so the Show scene made above is gone and a new one would be
  // the fifty-first.
  for (int i = 0; i < 50; ++i) full.push_back({.id = fmt::format("s{}", i)});
  ASSERT_TRUE(scenes::scenes_save(app(), full));
  const auto saved = base::read_file(guest_file());
  EXPECT_EQ(text_of(scenes::scenes_show_look(app())), "failure " + std::string(scenes::kNoRoomForShow));
  EXPECT_EQ(base::read_file(guest_file()), saved);
}

TEST_F(SceneCommands, MediaIsStoredUnderItsDigestWithAPictureOrVideoExtension) {
  struct Case {
    std::optional<std::string> name;
    std::string want;  // the stored extension, or empty for the refusal
    std::string header = "x-name";
  };
  // The extension comes from the text after the last dot, in lower case. A name without a stem,
  // with a letter outside ASCII or with a control character is refused even when it seems to end
  // well.
  const Case cases[] = {
      {"Photo.PNG", "png"},  {"clip.MOV", "mov"},          {"/home/u/a.b.webm", "webm"}, {"shot.JpEg", "jpeg"},
      {"notes.txt", ""},     {std::nullopt, ""},           {"Fotó.png", ""},             {".png", ""},
      {"png", ""},           {"movie.mp4\x7f", ""},        {"X.GIF", "gif", "X-Name"},   {"x.webp\t", ""},
  };
  for (const Case& c : cases) {
    // The bytes are the same in each case, so the digest stays fixed and the stored names differ
    // in their extension alone.
    const auto answer = scenes::scenes_media_add(app(), raw(kPicture, c.name, c.header));
    if (c.want.empty()) {
      EXPECT_EQ(text_of(answer), "failure " + std::string(scenes::kPickMedia)) << c.name.value_or("no header");
      continue;
    }
    const fs::path stored = data_dir() / "scenes" / "media" / fmt::format("{}.{}", kPictureDigest, c.want);
    EXPECT_EQ(text_of(answer), json::to_text(json::Value(stored.string()))) << *c.name;
    EXPECT_EQ(base::read_file(stored), kPicture);
  }
  EXPECT_EQ(text_of(scenes::scenes_media_add(app(), shell::JsonBody{R"({"x":1})"})),
            "failure " + std::string(scenes::kPickMedia));
  // A good name does not help an empty body.
  EXPECT_EQ(text_of(scenes::scenes_media_add(app(), raw("", "empty.png"))),
            "failure " + std::string(scenes::kPickMedia));
}

TEST_F(SceneCommands, TheSameMediaTwiceIsWrittenOnce) {
  const auto first = scenes::add_media(app(), {reinterpret_cast<const std::uint8_t*>(kPicture.data()), kPicture.size()}, "png");
  ASSERT_TRUE(first) << first.error();
  struct stat info {};
  ASSERT_EQ(::stat(first->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  // Sets the file's time back a year, so that a second write would show as a newer time.
  fs::last_write_time(*first, long_ago);
  EXPECT_EQ(scenes::add_media(app(), {reinterpret_cast<const std::uint8_t*>(kPicture.data()), kPicture.size()}, "png"),
            first);
  EXPECT_EQ(fs::last_write_time(*first), long_ago);
  // One entry in the folder means neither a second copy nor a leftover part file.
  EXPECT_EQ(std::distance(fs::directory_iterator(first->parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SceneCommands, AFailedStoreLeavesNoPartFile) {
  const fs::path media = data_dir() / "scenes" / "media";
  fs::create_directories(media / fmt::format("{}.gif", kPictureDigest));  // the name is taken by a folder
  const auto stored =
      scenes::add_media(app(), {reinterpret_cast<const std::uint8_t*>(kPicture.data()), kPicture.size()}, "gif");
  EXPECT_EQ(stored, std::unexpected(std::string(scenes::kSaveFailed)));
  EXPECT_FALSE(fs::exists(media / fmt::format("{}.part", kPictureDigest)));
}

TEST_F(SceneCommands, MediaOverOneGibibyteIsRefused) {
  // Pages that are never touched: the size alone is looked at.
  const std::size_t size = scenes::kMaxMediaBytes + 1;
  // MAP_NORESERVE asks for address space without setting swap aside, so a range of one byte over
  // the limit costs next to nothing.
  void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(bytes, MAP_FAILED);
  const auto stored = scenes::add_media(app(), {static_cast<const std::uint8_t*>(bytes), size}, "mp4");
  ::munmap(bytes, size);
  EXPECT_EQ(stored, std::unexpected(std::string(scenes::kMediaTooBig)));
  // The refusal comes before the disk is touched: not even the media folder is made.
  EXPECT_FALSE(fs::exists(data_dir() / "scenes" / "media"));
}

}  // namespace
