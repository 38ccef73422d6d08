// The scene store: which file is current, what a file reads as, how a list is
// saved, and what reaches the compose loop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "base/files.hpp"
#include "json/write_record.hpp"
#include "scenes/clean.hpp"
#include "scenes/store.hpp"
#include "studio_data.hpp"

namespace {

namespace fs = std::filesystem;
using namespace scenes_test;
using scenes::Item;
using scenes::Scene;
using scenes::SceneList;

void write_text(const fs::path& path, std::string_view text) {
  // The stream does not make folders itself, so they come first. The file is closed at the end of
  // the next statement, which puts the text on disk before the function returns.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  // A file that is not there gives 0, which equals none of the expected modes, so the check fails
  // instead of passing by accident.
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

using StoreFiles = StudioData;

TEST(AccountKey, IsTheDigestOfTheTrimmedLowerCaseEmailAndTikTokName) {
  const std::string key = scenes::account_key({"ann@example.com", "äbc"});
  EXPECT_EQ(key, "3f45c9a84b89c197e59237e78968f1bd08f4ae3a82eece3f79891d9d0aadc751");
  // Trimming also takes the no-break space and the em space, and lower case covers letters beyond
  // ASCII, such as Ä. Different spellings of one account thus lead to one file.
  EXPECT_EQ(scenes::account_key({" \tAnn@Example.COM\u00A0", "\u2003ÄBC\n"}), key);
  EXPECT_NE(scenes::account_key({"ann@example.com", ""}), key);
}

TEST_F(StoreFiles, TheMarkerNamesTheFileUntilTheFirstAccountStatus) {
  const fs::path scenes = data_dir() / "scenes";
  const std::string upper(64, 'A');
  struct Case {
    const char* what;
    std::optional<std::string> marker;
    std::string stem;
  };
  // A usable marker is 64 hex digits in either case, and its spelling goes into the file name
  // unchanged. A line end is trimmed; one digit short or a letter beyond f falls back to the guest
  // file.
  const Case cases[] = {
      {"no marker", std::nullopt, "guest"},
      {"upper-case hex, as written", upper, upper},
      {"with a line end", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n",
       "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"},
      {"63 digits", std::string(63, 'a'), "guest"},
      {"not hex", std::string(64, 'g'), "guest"},
  };
  for (const Case& c : cases) {
    // Clears the marker of the case before, so that a case without one really runs without one.
    fs::remove(scenes / "last-account");
    if (c.marker) write_text(scenes / "last-account", *c.marker);
    EXPECT_EQ(scenes::file_in(data_dir(), scenes::NotYetKnown{}), scenes / (c.stem + ".json")) << c.what;
    // A known guest gets the guest file whatever the marker says; the marker counts while the
    // account is not yet known.
    EXPECT_EQ(scenes::file_in(data_dir(), scenes::Guest{}), scenes / "guest.json") << c.what;
  }
  // A key that is already known is used as the file's stem without the test for hex digits.
  EXPECT_EQ(scenes::file_in(data_dir(), std::string("k")), scenes / "k.json");
}

TEST_F(StoreFiles, FollowingAnAccountMarksItAndPublishesItsScenes) {
  const std::string key = scenes::account_key({"ann@example.com", ""});
  const fs::path account_file = data_dir() / "scenes" / (key + ".json");
  // The file has to be there before the switch, as following the account is what reads and
  // publishes it.
  write_text(account_file, R"([{"id":"mine","name":"Mine"}])");
  const std::uint64_t before = scenes::store_of(app())->generation();

  // Written with blanks and capitals, the address still has to give the key worked out above.
  scenes::follow(app(), scenes::Account{" ANN@example.com ", ""});
  // The marker holds the bare key, with no line end after it.
  EXPECT_EQ(base::read_file(data_dir() / "scenes" / "last-account"), key);
  EXPECT_EQ(scenes::file(app()), account_file);
  EXPECT_EQ(scenes::store_of(app())->generation(), before + 1);
  ASSERT_TRUE(scenes::store_of(app())->shown("mine"));
  EXPECT_EQ(scenes::store_of(app())->shown("mine")->name, "Mine");

  scenes::follow(app(), std::nullopt);  // a signed-out status
  EXPECT_FALSE(fs::exists(data_dir() / "scenes" / "last-account"));
  EXPECT_EQ(scenes::file(app()), guest_file());
  // Going back to the guest publishes the guest's list, here empty, so the account's scene is no
  // longer shown.
  EXPECT_FALSE(scenes::store_of(app())->shown("mine"));

  scenes::follow(app(), scenes::Account{"ann@example.com", ""});
  const std::uint64_t followed = scenes::store_of(app())->generation();
  scenes::sign_out(app());  // switches without publishing
  EXPECT_FALSE(fs::exists(data_dir() / "scenes" / "last-account"));
  EXPECT_EQ(scenes::file(app()), guest_file());
  EXPECT_EQ(scenes::store_of(app())->generation(), followed);
  EXPECT_TRUE(scenes::store_of(app())->shown("mine"));
}

TEST_F(StoreFiles, WithoutADataFolderNothingIsSaved) {
  // A plain file stands where the data home should be, so no folder can be made below it. The
  // application is already built, so the failure also shows that the place is looked up again at
  // the call.
  write_text(temp().path() / "not-a-folder", "x");
  ::setenv("XDG_DATA_HOME", (temp().path() / "not-a-folder").c_str(), 1);
  EXPECT_EQ(scenes::file(app()), std::unexpected(std::string(scenes::kSaveFailed)));
  // The edit's pair is its result and whether to save. Here it asks for a save, and the caller
  // gets the failure instead of the result 1.
  const auto edited = scenes::edit_file(app(), [](SceneList&) { return std::pair(1, true); });
  EXPECT_EQ(edited, std::unexpected(std::string(scenes::kSaveFailed)));
}

TEST_F(StoreFiles, AFileThatCannotBeUsedReadsAsTheEmptyList) {
  const fs::path path = guest_file();
  // Valid JSON that is two bytes over the limit, the brackets around the blanks. An empty list
  // from it can come from the size alone, not from the syntax.
  const std::string big_valid = "[" + std::string(scenes::kMaxFileBytes, ' ') + "]";
  // In turn: no text, an object instead of a list, an item without kind, text after the list, and
  // a byte that cannot occur in UTF-8.
  const char* cases[] = {"", "{}", "[{\"id\":\"s\",\"items\":[{\"id\":\"i\"}]}]", "[{\"id\":\"s\"}] x", "\xff"};
  EXPECT_EQ(scenes::load_from(path), SceneList{}) << "no file";
  for (const char* text : cases) {
    write_text(path, text);
    EXPECT_EQ(scenes::load_from(path), SceneList{}) << text;
  }
  write_text(path, big_valid);
  EXPECT_EQ(scenes::load_from(path), SceneList{}) << "over 4 MiB";
  write_text(path, "[{\"id\":\"s\"},{\"id\":\"s\"}] \n");
  EXPECT_EQ(scenes::load_from(path), (SceneList{{.id = "s"}})) << "cleaned, trailing white space allowed";
}

TEST_F(StoreFiles, ASavedListReadsBackCleanedFromAPrivateFile) {
  // Each value out of range shows one rule of the cleaning: x goes from -5 to -1, w from 0 to 0.01
  // and rot from 720 to 360. The repeated id and the id with a blank are dropped, and the unknown
  // "theme" stays.
  SceneList list = list_of(R"([{"id":"a","name":"A","items":[{"id":"i","kind":"text","w":0,"x":-5,"rot":720,
      "locked":false,"hidden":false,"props":{"text":"hi"}}],"theme":"dark"},{"id":"a"},{"id":"bad id"}])");
  ASSERT_TRUE(scenes::save_to(guest_file(), list));
  EXPECT_EQ(base::read_file(guest_file()),
            R"([{"id":"a","name":"A","items":[{"id":"i","kind":"text","x":-1.0,"y":0.0,"w":0.01,"h":1.0,)"
            R"("rot":360.0,"hidden":false,"props":{"text":"hi"}}],"theme":"dark"}])");
  // Reading the file back gives the same list as cleaning in memory, so nothing is lost on the way
  // through the text.
  EXPECT_EQ(scenes::load_from(guest_file()), scenes::clean(list));
  EXPECT_EQ(mode_of(guest_file()), 0600u);
  EXPECT_EQ(mode_of(guest_file().parent_path()), 0700u);
}

// One scene whose one item carries enough text to make the written list exactly `bytes` long.
SceneList list_of_size(std::size_t bytes) {
  Item item{.id = "i", .kind = "text"};
  // Measures the item as it stands at each call, since the lambda holds it by reference.
  const auto length = [&] { return json::write(SceneList{{.id = "s", .items = {item}}}).size(); };
  // Both pads go in empty before the first measurement, so filling them later adds just the length
  // of their text.
  item.props.set("pad0", "");
  item.props.set("pad1", "");
  const std::size_t bare = length();
  item.props.set("k00000", std::string(2048, 'a'));
  // The cost of one more entry: 2048 letters and 12 bytes for the comma, key, colon and quotes,
  // 2060 in all. It is the same for each entry because the keys are padded to five digits.
  const std::size_t step = length() - bare;
  const std::size_t count = (bytes - bare) / step;
  // Starts at 1 because k00000 is already in place.
  for (std::size_t i = 1; i < count; ++i) item.props.set(fmt::format("k{:05}", i), std::string(2048, 'a'));
  const std::size_t rest = bytes - bare - count * step;
  // Spreads what is left, less than one entry, over the two pads: 7 bytes become 3 and 4. Neither
  // pad gets longer than the other entries' text.
  item.props.set("pad0", std::string(rest / 2, 'b'));
  item.props.set("pad1", std::string(rest - rest / 2, 'b'));
  SceneList list{{.id = "s", .items = {item}}};
  // Checks the arithmetic above, as the tests at the limit mean nothing when the size is off by
  // one byte.
  EXPECT_EQ(json::write(list).size(), bytes);
  return list;
}

TEST_F(StoreFiles, AListOverFourMebibytesIsRefusedAndTheOldFileStays) {
  write_text(guest_file(), R"([{"id":"old"}])");
  EXPECT_EQ(scenes::save_to(guest_file(), list_of_size(scenes::kMaxFileBytes + 1)),
            std::unexpected(std::string(scenes::kTooBig)));
  EXPECT_EQ(base::read_file(guest_file()), R"([{"id":"old"}])");
  // A list of exactly the limit is accepted, so the bound itself is still allowed.
  EXPECT_TRUE(scenes::save_to(guest_file(), list_of_size(scenes::kMaxFileBytes)));
  EXPECT_EQ(scenes::load_from(guest_file()).size(), 1u);
}

TEST_F(StoreFiles, AnUnreadableFileIsKeptAsideBeforeASaveReplacesIt) {
  // The item lacks its kind, so the file cannot be read as a list although it is valid JSON.
  write_text(guest_file(), R"([{"id":"s","items":[{"id":"i"}]}])");
  ASSERT_TRUE(scenes::save_to(guest_file(), {{.id = "new"}}));
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(guest_file().parent_path()))
    if (entry.path().filename().string().starts_with("guest.json.bad-")) aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  // The copy put aside holds the old bytes unchanged, so the user's scenes can still be recovered
  // from it.
  EXPECT_EQ(base::read_file(aside[0]), R"([{"id":"s","items":[{"id":"i"}]}])");
  ASSERT_TRUE(scenes::save_to(guest_file(), {{.id = "newer"}}));  // a readable file is simply replaced
  // The two entries are the guest file and the one copy put aside; the second save added neither a
  // copy nor a leftover file.
  EXPECT_EQ(std::distance(fs::directory_iterator(guest_file().parent_path()), fs::directory_iterator()), 2);
}

TEST_F(StoreFiles, PublishingRaisesTheGenerationAndShownGivesACopy) {
  const std::uint64_t before = scenes::store_of(app())->generation();
  // The whole list counts as one publication, and of two scenes with the same id the first is the
  // one shown.
  scenes::store_of(app())->publish({{.id = "a", .name = "first"}, {.id = "b"}, {.id = "a", .name = "second"}});
  EXPECT_EQ(scenes::store_of(app())->generation(), before + 1);
  EXPECT_EQ(scenes::store_of(app())->shown("a")->name, "first");
  EXPECT_FALSE(scenes::store_of(app())->shown("A"));
  scenes::store_of(app())->publish({});
  EXPECT_FALSE(scenes::store_of(app())->shown("a"));
}

// Show-mode edits racing each other and the page: no edit is lost, and no
// list older than the file is ever published.
TEST_F(StoreFiles, EditsFromTwoThreadsAreNeverLost) {
  // Sets up both scenes through an edit, which publishes them as well. Writing the file directly
  // would leave the store behind it, and the first check in the threads would fail.
  ASSERT_TRUE(scenes::edit_file(app(), [](SceneList& list) {
    list = {{.id = "a"}, {.id = "b"}};
    return std::pair(0, true);
  }));
  const auto add_items = [&](std::string scene_id) {
    for (int i = 0; i < 30; ++i) {
      const auto edited = scenes::edit_file(app(), [&](SceneList& list) {
        // Holds only if saving and publishing are finished before the other thread's edit begins;
        // a gap between them would show up here as an older scene.
        for (const Scene& scene : list) EXPECT_EQ(scenes::store_of(app())->shown(scene.id), scene) << "published as the file holds it";
        // The list is read afresh for each edit, so the scene is looked up by id each time. Both
        // scenes exist from the set-up, so the search finds one.
        Scene& mine = *std::ranges::find(list, scene_id, &Scene::id);
        mine.items.push_back({.id = fmt::format("{}{}", scene_id, i), .kind = "text"});
        return std::pair(i, true);
      });
      EXPECT_EQ(edited, i);
    }
  };
  std::jthread first(add_items, "a");
  std::jthread second(add_items, "b");
  // Both threads have to be done before the file is read; leaving the join to the destructors
  // would put it after the checks.
  first.join();
  second.join();
  const SceneList stored = scenes::load_from(guest_file());
  ASSERT_EQ(stored.size(), 2u);
  // An edit built on an outdated list would write over the other thread's items and leave fewer
  // than 30.
  EXPECT_EQ(stored[0].items.size(), 30u);
  EXPECT_EQ(stored[1].items.size(), 30u);
  EXPECT_EQ(scenes::store_of(app())->shown("a"), stored[0]);
  EXPECT_EQ(scenes::store_of(app())->shown("b"), stored[1]);
}

}  // namespace
