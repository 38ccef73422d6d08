/*
 * Checks the preview commands against a real player whose launcher is a counting stub, and the
 * picture readers against a bare slot. The fixture shares one control object with the players it
 * makes, so tests read the flags directly while the commands change them. The remaining tests need
 * no player: they fill a slot by hand and check the bytes, the JPEG form and the waiting.
 */
#include "player_setup_preview/preview_commands.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "base/thread.hpp"
#include "json/write.hpp"

namespace player_setup_preview {
namespace engine = ::player_engine;
namespace setup = ::player::setup;
namespace {

using namespace std::chrono_literals;

class Previews : public ::testing::Test {
 protected:
  std::unique_ptr<engine::Player> make_player(bool can_launch) {
    engine::PlayerShared shared;
    shared.ctl = ctl_;
    engine::Player::Launcher launcher;
    // Without this the launcher stays an empty function, which is how a test gets a player that
    // cannot start.
    if (can_launch)
      launcher = [this](engine::Player&) {
        ++launches_;
        return std::make_shared<engine::CmdChannel>(engine::kCommandCapacity);
      };
    return std::make_unique<engine::Player>(engine::Hooks{}, shared, launcher);
  }
  void fill(engine::Player& player, std::uint64_t seq) { player.shared().preview_frame->set({seq, {1, 2, 3}}); }

  std::shared_ptr<setup::CameraCtl> ctl_ = std::make_shared<setup::CameraCtl>(std::nullopt);
  int launches_ = 0;
};

TEST_F(Previews, ShowingThePreviewStartsThePipeline) {
  auto player = make_player(true);
  auto info = preview_visible(*player, true);
  ASSERT_TRUE(info);
  EXPECT_EQ(json::to_text(*info), R"({"camera_name":"Zarnell Zovuzo"})");
  EXPECT_TRUE(ctl_->preview_shown.load());
  EXPECT_EQ(launches_, 1);
  // The second viewer goes through the same `open`, which must not launch again while the first
  // launch's channel is in use.
  ASSERT_TRUE(bar_frames(*player, true));
  EXPECT_EQ(launches_, 1) << "already running";
}

TEST_F(Previews, APipelineThatCannotStartFailsButTheFlagStays) {
  auto player = make_player(false);
  auto refused = bar_frames(*player, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "play_failed");
  // The flag is stored before the player is opened, so the refusal does not take it back.
  EXPECT_TRUE(ctl_->bar_shown.load());
}

TEST_F(Previews, ThePreviewSlotEmptiesOnlyWhenNothingShowsIt) {
  auto player = make_player(true);
  ASSERT_TRUE(preview_visible(*player, true));
  ASSERT_TRUE(bar_frames(*player, true));
  ctl_->set_viewing(std::string("s1"));
  // Number 5 marks the picture: it must outlive hiding the preview, as the bar flag is still up,
  // and go to 0 when the bar is hidden too.
  fill(*player, 5);
  ASSERT_TRUE(preview_visible(*player, false));
  EXPECT_EQ(ctl_->viewing(), std::nullopt) << "hiding the preview forgets the viewed source";
  EXPECT_EQ(player->shared().preview_frame->get().seq, 5u) << "the bar still shows";
  ASSERT_TRUE(bar_frames(*player, false));
  EXPECT_EQ(player->shared().preview_frame->get().seq, 0u);
  // Nobody notifies this signal, so the call runs out its 1 ms and returns the empty body.
  base::Notify quiet;
  EXPECT_TRUE(preview_frame(*player->shared().preview_frame, 0, quiet, 1ms).empty());
}

TEST(FrameAfter, DiffersNotGreater) {
  engine::FrameSlot slot;
  EXPECT_FALSE(frame_after(slot, 0)) << "empty";
  // Two different non-zero bytes in the number show the byte order: 0x0203 must come out as 3,
  // then 2.
  slot.set({0x0203, {9, 8}});
  EXPECT_FALSE(frame_after(slot, 0x0203));
  EXPECT_EQ(frame_after(slot, 0), (std::vector<std::uint8_t>{3, 2, 0, 0, 0, 0, 0, 0, 9, 8}));
  EXPECT_TRUE(frame_after(slot, 0x9999)) << "a larger number still differs";
}

// The JPEG form keeps the picture's number in front and carries a JPEG file a
// small part of the pixels' size; what is not a whole preview (nothing newer,
// a picture of another size) is given back untouched.
TEST(PreviewFrame, TheJpegFormKeepsTheNumberAndShrinksOnlyWholePreviews) {
  engine::FrameSlot slot;
  std::vector<std::uint8_t> pixels(engine::kPreviewBytes);
  // Every fourth byte is 255; the other three in a group share a value that grows by one every 270
  // groups, so bytes 1080 to 1082 are 1. Such slow changes compress well, which the size check
  // below relies on.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i / 4 / 270);
  slot.set({0x0102, pixels});
  const auto wire = engine::jpeg_wire(*frame_after(slot, 0));
  // Twelve is the number's 8 bytes plus the two-byte marks at a JPEG's start and end. Stopping
  // here keeps the iterator ranges below inside the buffer.
  ASSERT_GT(wire.size(), 12u);
  EXPECT_EQ(std::vector<std::uint8_t>(wire.begin(), wire.begin() + 10),
            (std::vector<std::uint8_t>{2, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0xD8}));  // the number, then a JPEG's start
  EXPECT_EQ(std::vector<std::uint8_t>(wire.end() - 2, wire.end()), (std::vector<std::uint8_t>{0xFF, 0xD9}));
  EXPECT_LT(wire.size(), engine::kPreviewBytes / 10);

  EXPECT_TRUE(engine::jpeg_wire({}).empty());
  slot.set({7, {1, 2, 3, 4}});
  EXPECT_EQ(engine::jpeg_wire(*frame_after(slot, 0)), *frame_after(slot, 0));
}

TEST(PreviewFrame, WaitsForTheNextPictureOrGivesNothing) {
  engine::FrameSlot slot;
  base::Notify published;
  slot.set({4, {1}});
  const auto start = std::chrono::steady_clock::now();
  // The caller already holds picture 4 and nobody notifies, so the full 40 ms must pass.
  EXPECT_TRUE(preview_frame(slot, 4, published, 40ms).empty());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);

  auto publisher = base::spawn_thread("publisher", [&] {
    std::this_thread::sleep_for(10ms);
    // Stored before the signal, so the look that follows the wakeup finds it; the 5 s below is a
    // ceiling, not the expected time.
    slot.set({5, {2}});
    published.notify();
  });
  ASSERT_TRUE(publisher);
  EXPECT_EQ(preview_frame(slot, 4, published, 5s), (std::vector<std::uint8_t>{5, 0, 0, 0, 0, 0, 0, 0, 2}));
  // The thread uses `slot` and `published` by reference, so it must end before they go. The check
  // above is an EXPECT so that a failure still reaches this join.
  publisher->join();
}

}  // namespace
}  // namespace player_setup_preview
