// Backgrounds and shields made present against the fake media host: the
// catalogue lookup, the checks of every download, the download lock, the
// world fallback and the clip library path.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "base/files.hpp"
#include "json/parse.hpp"
#include "library/library.hpp"
#include "media_service.hpp"
#include "shell/app.hpp"
#include "stage/background.hpp"
#include "stage/stage.hpp"
#include "stage_output/media_fetch.hpp"
#include "stage_world/testing/zip_writer.hpp"
#include "stage_world/world.hpp"
#include "test_support/log_lines.hpp"
#include "token_store/testing/test_stores.hpp"

namespace stage {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing;
using Done = std::expected<void, api::ApiError>;

// Parentheses matter here: they ask for 2 << 20 = 2,097,152 copies of 'L', where braces would make
// a string of two characters.
const std::string kLoopBytes(2 << 20, 'L');  // big enough to arrive in many pieces
const Item kBigLoop = item_for("sunset", "loops/sunset.mp4", kLoopBytes);
const std::string kWorldBytes = stage_world::testing::with_scene({{.name = "sky.png", .data = "png"}});
const Item kWorld = item_for("city", "worlds/city.zip", kWorldBytes);

// Runs the real stage in a headless app whose web and media requests go to the fake host. The
// token store starts empty and no test here fills it, so whatever needs a token ends as signed
// out.
class Backgrounds : public api::testing::ServiceTest {
 protected:
  void SetUp() override {
    shell::Config config;
    config.identifier = "zz-stage-backgrounds";
    auto built = shell::Builder()
                     .manage(std::make_shared<library::Zovuzo>(make_api("https://api.zarnell.app"), tokens))
                     .manage(Stage::open(data))
                     .build_headless(config);
    ASSERT_TRUE(built) << built.error();
    app = std::move(*built);
  }
  void TearDown() override {
    fake.release();
    app.reset();
  }

  Stage& stage() { return app->state<Stage>(); }
  const fs::path& assets() { return stage().output().assets_folder(); }

  // The texts are pasted into the JSON unescaped, so they must not contain quotes or backslashes.
  // A failed assertion in here ends only this helper, not the calling test.
  void choose(const std::string& kind, const std::string& id) {
    ASSERT_TRUE(stage().change(
        *json::parse(R"({"monitor":{"background":{"kind":")" + kind + R"(","id":")" + id + R"("}}})")));
  }
  // Tests also call this after routing the same path to a 503, and count on the newer route
  // winning.
  void offer(const std::vector<Item>& loops, const std::vector<Item>& worlds = {}) {
    fake.route(kMediaHost, kBasePath + "catalog.json", serve(catalog_json(loops, worlds)));
  }
  void host(const Item& item, const std::string& bytes, int status = 200) {
    // Cuts the address down to the part from the media base path on. An address without that base
    // would make substr throw.
    fake.route(kMediaHost, item.url.substr(item.url.find(kBasePath)), serve(bytes, status));
  }
  // Answers `from` below the media base with a redirect to `to`.
  void redirect(const std::string& from, const std::string& to) {
    fake.route(kMediaHost, kBasePath + from, [to](const httplib::Request&, httplib::Response& response) {
      response.status = 302;
      response.set_header("Location", to);
    });
  }

  // Starts the task on the app's own runtime and returns at once, so a test can have several
  // running. An exception in the task comes out of the future's get().
  template <typename T>
  std::future<T> launch(boost::asio::awaitable<T> task) {
    return boost::asio::co_spawn(app->runtime().executor(), std::move(task), boost::asio::use_future);
  }
  template <typename T>
  T wait(boost::asio::awaitable<T> task) {
    auto done = launch(std::move(task));
    // Turns a hang into a test failure. A future from use_future does not block when destroyed, so
    // the throw really leaves this function.
    if (done.wait_for(60s) != std::future_status::ready) throw std::runtime_error("task hung");
    return done.get();
  }
  Done fetch() { return wait(background(*app)); }

  std::size_t requests_for(const std::string& target) const {
    std::size_t count = 0;
    // Each comparison adds 0 or 1. The target must match exactly.
    for (const auto& seen : fake.seen()) count += seen.target == target;
    return count;
  }
  std::size_t requests() const { return fake.seen().size(); }
  // A folder that does not exist gives an empty list instead of an exception, which the test for
  // failed downloads needs. Sorted because directory order is unspecified.
  std::vector<std::string> loop_files() {
    std::vector<std::string> names;
    std::error_code ignored;
    for (fs::directory_iterator it(assets() / "loops", ignored), end; !ignored && it != end; it.increment(ignored))
      names.push_back(it->path().filename().string());
    std::ranges::sort(names);
    return names;
  }
  void put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are on disk when the
    // helper returns.
    std::ofstream(file, std::ios::binary) << bytes;
  }

  std::shared_ptr<token_store::testing::MemoryStore> tokens = std::make_shared<token_store::testing::MemoryStore>();
  fs::path data = dir / "data";
  // The download percentages the output showed; the stage outlives none of them.
  std::mutex seen_mutex;
  std::vector<std::optional<std::uint8_t>> seen;
  // Declared after the list and its mutex: members are destroyed in reverse order, so the app goes
  // before what its callback writes to.
  std::unique_ptr<shell::App> app;
};

TEST_F(Backgrounds, NoneAndALoopOnDiskNeedNoNetwork) {
  choose("none", "");
  EXPECT_TRUE(fetch());
  choose("loop", "sunset");
  // The content matches no catalogue entry, and no catalogue is offered: a file under the right
  // name is enough.
  put(assets() / "loops" / "sunset.mp4", "on disk");
  EXPECT_TRUE(fetch());
  EXPECT_EQ(requests(), 0u);
}

TEST_F(Backgrounds, ALoopIsDownloadedCheckedAndPlacedWhileTheDownloadMoves) {
  stage_output::Output& output = stage().output();
  output.on_change([this, &output] {
    // The callback can run on a runtime thread while the test thread waits, so the list needs the
    // lock.
    std::lock_guard hold(seen_mutex);
    seen.push_back(output.state().download);
  });
  ASSERT_TRUE(stage().output().begin());
  offer({kBigLoop});
  host(kBigLoop, kLoopBytes);
  choose("loop", "sunset");
  ASSERT_TRUE(fetch());
  EXPECT_EQ(base::read_file(assets() / "loops" / "sunset.mp4"), kLoopBytes);
  // Exactly one name also proves that no partial file stays beside the finished loop.
  EXPECT_EQ(loop_files(), std::vector<std::string>{"sunset.mp4"});
  std::lock_guard hold(seen_mutex);
  // A value strictly between 0 and 100 must have been seen, which needs a body that arrives in
  // more than one piece.
  EXPECT_TRUE(std::ranges::any_of(seen, [](auto percent) { return percent && *percent > 0 && *percent < 100; }));
  // Once the loop is in place the percentage is gone rather than left at 100.
  EXPECT_EQ(stage().output().state().download, std::nullopt);
}

TEST_F(Backgrounds, AnIdMissingFromTheCatalogueIsGone) {
  offer({kBigLoop});
  // The empty id goes through the same lookup as an unknown one, unlike kind "none", which needs
  // no catalogue.
  for (const std::string id : {"dawn", ""}) {
    choose("loop", id);
    EXPECT_EQ(fetch(), std::unexpected(stage_output::gone())) << id;
  }
  // Two fetches, two catalogue requests: the catalogue is asked for again on each run.
  EXPECT_EQ(requests_for(kBasePath + "catalog.json"), 2u);
}

TEST_F(Backgrounds, SizesOutOfRangeAreRefusedWithoutARequest) {
  Item empty = item_for("empty", "loops/empty.mp4", "");
  Item huge = item_for("huge", "loops/huge.mp4", "x");
  // One byte above the limit, the smallest size that must be refused; the world below does the
  // same with its own limit.
  huge.size = stage_output::kMaxLoopBytes + 1;
  Item big_world = item_for("big", "worlds/big.zip", "x");
  big_world.size = stage_output::kMaxWorldBytes + 1;
  offer({empty, huge}, {big_world});
  for (const auto& [kind, id] : {std::pair{"loop", "empty"}, {"loop", "huge"}, {"world", "big"}}) {
    choose(kind, id);
    EXPECT_EQ(fetch(), std::unexpected(stage_output::unusable())) << id;
  }
  // If the total equals the catalogue requests, no media file was asked for.
  EXPECT_EQ(requests(), requests_for(kBasePath + "catalog.json"));
}

TEST_F(Backgrounds, RedirectsAreFollowedOnlyWithinTheMediaBase) {
  // The item is made from the same bytes the redirect target serves, so the download passes its
  // checks after the hop.
  const Item within = item_for("within", "loops/within.mp4", "moved bytes");
  const Item away = item_for("away", "loops/away.mp4", "x");
  const Item round = item_for("round", "loops/round.mp4", "x");
  offer({within, away, round});
  redirect("loops/within.mp4", media_base() + "moved/within.mp4");
  fake.route(kMediaHost, kBasePath + "moved/within.mp4", serve("moved bytes"));
  redirect("loops/away.mp4", "https://elsewhere.example/away.mp4");
  // Out to another host and back: refused at the hop that leaves.
  redirect("loops/round.mp4", "https://evil.example/back");
  // This route would lead back into the media base, so a check of the final address alone would
  // let the detour through.
  fake.route("evil.example", "/back", [](const httplib::Request&, httplib::Response& response) {
    response.status = 302;
    response.set_header("Location", media_base() + "moved/within.mp4");
  });

  choose("loop", "within");
  EXPECT_TRUE(fetch());
  EXPECT_EQ(base::read_file(assets() / "loops" / "within.mp4"), "moved bytes");
  for (const std::string id : {"away", "round"}) {
    choose("loop", id);
    EXPECT_EQ(fetch(), std::unexpected(stage_output::unusable())) << id;
  }
  // The error alone would not prove the rule: the bytes behind the "round" detour do not match its
  // item and would be refused anyway. That neither host was contacted shows that the hop itself
  // was stopped.
  EXPECT_FALSE(fake.saw_host("elsewhere.example"));
  EXPECT_FALSE(fake.saw_host("evil.example"));
  EXPECT_EQ(loop_files(), std::vector<std::string>{"within.mp4"});
}

TEST_F(Backgrounds, FailedDownloadsLeaveNoFileBehind) {
  // Offered in the catalogue but never hosted, so the request itself fails. That gives a different
  // error from a file that arrives and does not match.
  const Item missing = item_for("missing", "loops/missing.mp4", "x");
  const Item longer = item_for("longer", "loops/longer.mp4", "12345");
  const Item shorter = item_for("shorter", "loops/shorter.mp4", "12345");
  Item wrong = item_for("wrong", "loops/wrong.mp4", "12345");
  // Changes the first digit to one that surely differs and is still a hex digit: "3f" becomes
  // "0f", "0f" becomes "1f".
  wrong.sha256[0] = wrong.sha256[0] == '0' ? '1' : '0';
  offer({missing, longer, shorter, wrong});
  // Six bytes against the five in the catalogue; the next one serves four.
  host(longer, "123456");
  host(shorter, "1234");
  // The length is right here, so only the digest can give the file away.
  host(wrong, "12345");
  const std::pair<std::string, api::ApiError> cases[] = {
      {"missing", stage_output::not_downloaded()},
      {"longer", stage_output::unusable()},
      {"shorter", stage_output::unusable()},
      {"wrong", stage_output::unusable()},
  };
  for (const auto& [id, error] : cases) {
    choose("loop", id);
    EXPECT_EQ(fetch(), std::unexpected(error)) << id;
  }
  EXPECT_EQ(loop_files(), std::vector<std::string>{});
}

TEST_F(Backgrounds, ADigestInCapitalsMatches) {
  Item loud = item_for("loud", "loops/loud.mp4", "bytes");
  // Hex digits are plain ASCII, so toupper changes just a to f and the digest keeps its value.
  std::ranges::transform(loud.sha256, loud.sha256.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  offer({loud});
  host(loud, "bytes");
  choose("loop", "loud");
  EXPECT_TRUE(fetch());
}

TEST_F(Backgrounds, TwoRunsForTheSameLoopDownloadItOnce) {
  offer({kBigLoop});
  host(kBigLoop, kLoopBytes);
  choose("loop", "sunset");
  auto first = launch(background(*app));
  // Started before the first run is waited for, so the two can overlap. The later one has to find
  // the placed file instead of downloading again.
  auto second = launch(background(*app));
  // Checked before get(), which would otherwise block without limit on a hung task.
  ASSERT_EQ(first.wait_for(60s), std::future_status::ready);
  ASSERT_EQ(second.wait_for(60s), std::future_status::ready);
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(second.get());
  EXPECT_EQ(requests_for(kBasePath + "loops/sunset.mp4"), 1u);
}

TEST_F(Backgrounds, AWorldIsInstalledAndFallsBackToItsInstalledVersion) {
  choose("world", "city");
  // Neither a catalogue nor an installed world: the catalogue's error.
  fake.route(kMediaHost, kBasePath + "catalog.json", serve("", 503));
  // With nothing installed there is nothing to fall back on, so the catalogue's own error comes
  // through.
  EXPECT_EQ(fetch().error().code, "catalog_unreachable");

  offer({}, {kWorld});
  host(kWorld, kWorldBytes);
  ASSERT_TRUE(fetch());
  EXPECT_EQ(base::read_file(assets() / "worlds" / "city" / "sky.png"), "png");
  // The downloaded package is only a step on the way and must be gone after the install.
  EXPECT_FALSE(fs::exists(stage_world::beside(assets(), "city", "zip.part")));
  // Current: no second download.
  EXPECT_TRUE(fetch());
  EXPECT_EQ(requests_for(kBasePath + "worlds/city.zip"), 1u);

  fake.route(kMediaHost, kBasePath + "catalog.json", serve("", 503));
  // The same 503 that failed at the start is now no error, because the installed world can be
  // used.
  EXPECT_TRUE(fetch());
}

TEST_F(Backgrounds, APackageTheInstallerRefusesCannotBeUsed) {
  const std::string bytes = stage_world::testing::zip({{{.name = "Scene.json", .data = "{}"}}, {}});
  // Item and host share the same bytes, so size and digest agree and the refusal comes from the
  // installer.
  const Item odd = item_for("odd", "worlds/odd.zip", bytes);
  offer({}, {odd});
  host(odd, bytes);
  choose("world", "odd");
  EXPECT_EQ(fetch(), std::unexpected(stage_output::unusable()));
  EXPECT_FALSE(fs::exists(stage_world::beside(assets(), "odd", "zip.part")));
  // A refused package must leave neither its download nor a half-made world folder.
  EXPECT_FALSE(fs::exists(assets() / "worlds" / "odd"));
}

TEST_F(Backgrounds, ALibraryClipComesFromTheCacheWithoutTokenOrNetwork) {
  // A clip already in the library's cache is placed in the loops folder under its job id.
  put(data / "clips" / "job-1.mp4", "clip");
  choose("ai", "job-1");
  EXPECT_TRUE(fetch());
  EXPECT_EQ(base::read_file(assets() / "loops" / "job-1.mp4"), "clip");
  EXPECT_EQ(requests(), 0u);

  choose("ai", "job-2");
  // This clip is not cached, so it needs a token, and the store holds none.
  EXPECT_EQ(fetch().error().code, "signed_out");
}

TEST_F(Backgrounds, AChoiceOnlyInThePreviewIsNotFetched) {
  choose("none", "");
  // The preview names a loop while the stored choice stays "none". Only the stored choice is acted
  // on, so there is no request, not even for the catalogue.
  stage().set_preview(*json::parse(R"({"monitor":{"background":{"kind":"loop","id":"sunset"}}})"));
  EXPECT_TRUE(fetch());
  EXPECT_EQ(requests(), 0u);
}

// Shield runs give their failures only as a log line, so these tests compare the captured log; an
// empty text means success or nothing to do.
class Shields : public Backgrounds {
 protected:
  void choose_shield(const std::string& id) {
    ASSERT_TRUE(stage().change(*json::parse(R"({"monitor":{"nickname":{"shield":")" + id + R"("}}})")));
  }
  // What one run writes to the standard error stream.
  std::string run() {
    test_support::capture_log();
    wait(shield(*app));
    return test_support::captured_log();
  }
  std::vector<std::string> shield_files() {
    std::vector<std::string> names;
    // Throws when the folder does not exist, unlike loop_files, so call it only after a shield has
    // been placed. The names are unsorted, which is enough while one file is expected.
    for (const auto& entry : fs::directory_iterator(assets() / "shields"))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(Shields, NoShieldDoesNothingQuietly) {
  EXPECT_EQ(run(), "");
  choose_shield("");
  EXPECT_EQ(run(), "");
  // Set only in the preview, so it must cause neither a log line nor a folder.
  stage().set_preview(*json::parse(R"({"monitor":{"nickname":{"shield":"a.b"}}})"));
  EXPECT_EQ(run(), "");
  EXPECT_FALSE(fs::exists(assets() / "shields"));
}

TEST_F(Shields, CachedClipsArePlacedOneShieldAtATime) {
  put(data / "clips" / "first.mp4", "one");
  put(data / "clips" / "second.mp4", "two");
  choose_shield("first");
  EXPECT_EQ(run(), "");
  choose_shield("second");
  EXPECT_EQ(run(), "");
  // Placing the second shield removes the first, so the folder does not grow with each choice.
  EXPECT_EQ(shield_files(), std::vector<std::string>{"second.mp4"});
  EXPECT_EQ(base::read_file(assets() / "shields" / "second.mp4"), "two");
  // Present: nothing else is looked at, not even the cache.
  fs::remove(data / "clips" / "second.mp4");
  // With the cached clip gone, a new lookup would fail and log signed_out; silence shows that the
  // placed file was enough.
  EXPECT_EQ(run(), "");
  EXPECT_EQ(requests(), 0u);
}

TEST_F(Shields, SignedOutAndNotCachedIsOneLineWithTheCode) {
  choose_shield("elsewhere");
  // The whole captured text is compared, so a second line or a missing line end would fail too.
  EXPECT_EQ(run(), "stage shield failed: signed_out\n");
}

}  // namespace
}  // namespace stage
