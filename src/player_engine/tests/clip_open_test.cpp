/*
 * Tests the way of a clip from opening to decoded frames: a decoder that hands out an already
 * decoded first frame, the pass that opens queued Play commands, and the thread that decodes
 * ahead. Fake decoders follow a script of time stamps and failures, and a shared log counts what
 * was decoded and recycled. Frames are told apart by their first byte, which the tests expect to
 * be the frame's index.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "fake_decoder.hpp"
#include "player_engine/clips/ahead.hpp"
#include "player_engine/clips/open_clips.hpp"
#include "test_support/log_lines.hpp"

namespace player_engine {
namespace {

using testing::DecoderLog;
using testing::every;
using testing::FakeDecoder;
using testing::Script;

std::shared_ptr<FakeDecoder> decoder(Script script, std::shared_ptr<DecoderLog> log = std::make_shared<DecoderLog>()) {
  return std::make_shared<FakeDecoder>(std::move(script), std::move(log));
}

// Gives -1 for the end of the clip and for an error alike; the loops that must tell them apart
// check for the error first and use -2.
int first_byte(const ahead::Decoded& d) { return d && *d ? (**d).data[0] : -1; }

TEST(Primed, GivesItsFirstFrameExactlyOnceAndASeekForgetsIt) {
  auto inner = decoder(every(100, 3));
  vcam_core::DecodedFrame first = *inner->next_frame().value();
  Primed primed(inner, first);
  EXPECT_EQ(first_byte(primed.next_frame()), 0);
  EXPECT_EQ(first_byte(primed.next_frame()), 1);

  auto rewound = decoder(every(100, 3));
  // The decoder has already given frame 0 here. If the seek left the primed copy in place, the
  // reads below would give 0 twice instead of 0 and 1.
  Primed seeking(rewound, *rewound->next_frame().value());
  ASSERT_TRUE(seeking.seek(0));
  EXPECT_EQ(first_byte(seeking.next_frame()), 0);  // from the decoder, after the seek
  EXPECT_EQ(first_byte(seeking.next_frame()), 1);

  // No first frame stands for an empty clip: the result is a value holding no frame, which means
  // the end and not an error.
  Primed ended(decoder(Script{}), std::nullopt);
  auto end = ended.next_frame();
  ASSERT_TRUE(end.has_value());
  EXPECT_FALSE(end->has_value());
}

TEST(OpenClips, EveryPlayIsOpenedAndPrimedInOrderAndFailuresTravelInTheMedia) {
  // open_clips() runs on the test's own thread, so the input is filled and closed beforehand and
  // the output must have room for all five commands.
  CmdChannel in(kCommandCapacity), out(kCommandCapacity);
  auto log = std::make_shared<DecoderLog>();
  const Opener opener = [&](const std::filesystem::path& path) -> std::expected<DecoderPtr, std::string> {
    if (path == "/clips/bad.mp4") return std::unexpected(std::string("cannot open /clips/bad.mp4: no video"));
    // Opening succeeds but the first decode fails, so the error can only come from the priming
    // step.
    if (path == "/clips/broken.mp4") return decoder(Script{.pts = {0}, .error_at = 0});
    return decoder(every(100, 2), log);
  };
  ASSERT_TRUE(in.send(Play{.path = "a", .media = Unopened{"/clips/a.mp4"}}));
  ASSERT_TRUE(in.send(Stop{}));
  ASSERT_TRUE(in.send(Play{.path = "b", .media = Unopened{"/clips/bad.mp4"}}));
  ASSERT_TRUE(in.send(Play{.path = "c", .media = Unopened{"/clips/broken.mp4"}}));
  // This Play already carries an error: it must pass through unchanged, yet still counts among the
  // four log lines.
  ASSERT_TRUE(in.send(Play{.path = "d", .media = std::string("opened elsewhere failed")}));
  in.close();

  test_support::LogLines logged;
  open_clips(opener, in, out);
  const std::string err = logged.take();
  // One line for every Play, opened or failed.
  EXPECT_THAT(err, ::testing::MatchesRegex("(clip opened in [0-9]+ ms\n){4}"));

  auto a = std::get<Play>(*out.try_recv());
  auto& primed = std::get<DecoderPtr>(a.media);
  EXPECT_EQ(log->decoded.load(), 1);  // the first frame was decoded on this thread
  EXPECT_EQ(first_byte(primed->next_frame()), 0);
  EXPECT_TRUE(std::holds_alternative<Stop>(*out.try_recv()));
  EXPECT_EQ(std::get<std::string>(std::get<Play>(*out.try_recv()).media), "cannot open /clips/bad.mp4: no video");
  EXPECT_EQ(std::get<std::string>(std::get<Play>(*out.try_recv()).media), "boom");
  EXPECT_EQ(std::get<std::string>(std::get<Play>(*out.try_recv()).media), "opened elsewhere failed");
  EXPECT_TRUE(out.closed());
}

// Runs the decode-ahead body on a thread of its own, as the player does.
struct AheadRun {
  // Both channels are declared before the thread because members are built in that order, and the
  // thread uses them as soon as it starts.
  ahead::Results results{ahead::kResultCapacity};
  ahead::Buffers buffers;
  std::thread thread;
  AheadRun(std::shared_ptr<FakeDecoder> d, bool looping)
      : thread([this, d = std::move(d), looping] { ahead::run(*d, looping, results, buffers); }) {}
  ~AheadRun() {
    // Closed before the join, since the body may be blocked on a full channel or waiting for
    // buffers and would otherwise never end.
    results.close();
    buffers.close();
    thread.join();
  }
  std::vector<int> drain() {
    std::vector<int> got;
    while (auto r = results.recv()) got.push_back(r->has_value() ? first_byte(*r) : -2);
    return got;
  }
};

TEST(DecodeAhead, SendsFramesThenTheEndOrTheErrorAndStaysAtMostTwoAhead) {
  auto log = std::make_shared<DecoderLog>();
  {
    AheadRun run(decoder(every(100, 5), log), false);
    // Gives the thread time to run too far ahead. A slow machine only decodes less, so the upper
    // limit below still holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(log->decoded.load(), 3);  // two waiting in the channel, one waiting to be sent
    EXPECT_EQ(run.drain(), (std::vector<int>{0, 1, 2, 3, 4, -1}));
  }
  // Looping is on, yet the error must end the run: no rewind follows the -2.
  AheadRun failing(decoder(Script{.pts = {0, 1, 2}, .error_at = 1}), true);
  EXPECT_EQ(failing.drain(), (std::vector<int>{0, -2}));
}

TEST(DecodeAhead, ALoopRewindsAfterEachPassButNotAfterAnEmptyOne) {
  auto log = std::make_shared<DecoderLog>();
  // The rewinds after the first and second pass succeed and the one after the third fails. Each
  // pass sends its own end, so the list holds 0, 1, -1 three times before the -2.
  AheadRun run(decoder(Script{.pts = {0, 1}, .seek_fails_after = 2}, log), true);
  // Two passes, then the failed seek's error ends the thread.
  std::vector<int> got;
  while (auto r = run.results.recv()) got.push_back(r->has_value() ? first_byte(*r) : -2);
  EXPECT_EQ(got, (std::vector<int>{0, 1, -1, 0, 1, -1, 0, 1, -1, -2}));

  AheadRun empty(decoder(Script{}), true);
  EXPECT_EQ(empty.drain(), (std::vector<int>{-1}));  // ends instead of rewinding forever
}

TEST(DecodeAhead, KeepsTheDecoderUntilEveryLentBufferCameBack) {
  auto log = std::make_shared<DecoderLog>();
  base::ThreadKeeper threads;
  auto handle = std::make_unique<ahead::Ahead>(ahead::Ahead::start(threads, decoder(every(100, 2), log), false, true));
  std::vector<vcam_core::DecodedFrame> lent;
  // The frames are moved out and kept, so their buffers stay lent after the thread has sent
  // everything.
  while (auto r = handle->results().recv())
    if (*r && **r) lent.push_back(std::move(***r));
  ASSERT_EQ(lent.size(), 2u);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(log->dropped.load());  // the thread waits for the buffers still lent
  // Buffers go back through the handle, so this must come before the reset; the join comes last,
  // as the thread can finish only after both.
  for (auto& frame : lent) handle->give_back(std::move(frame));
  handle.reset();
  threads.join_all();
  // Joined once the handle went: the decoder is gone and every buffer was recycled.
  EXPECT_TRUE(log->dropped.load());
  EXPECT_EQ(log->recycled.load(), 2);
}

}  // namespace
}  // namespace player_engine
