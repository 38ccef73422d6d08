// Sessions of a captions run against the fake speech service: the frames the
// client sends and how each kind of ending is told apart.
#include <gtest/gtest.h>

#include <algorithm>

#include "run_fixture.hpp"

namespace live_captions::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::uint8_t kText = ws::opcode::kText;
constexpr std::uint8_t kBinary = ws::opcode::kBinary;
constexpr std::uint8_t kClose = ws::opcode::kClose;
// The payload of a close frame is its code in network byte order: 0x03E8 is 1000, the normal
// closure of RFC 6455. No reason text follows, so two bytes are the whole payload.
const std::string kCloseNormal = {'\x03', '\xE8'};
const std::string kKeepAlive = R"({"type":"keepalive"})";

// The opcode alone does not decide: the start message and the keep-alives are text frames too, and
// only the empty one ends the audio.
bool is_end_of_audio(const Frame& frame) { return frame.opcode == kText && frame.payload.empty(); }

// Keeps the order of sending, so a test can compare the kept frames by index.
std::vector<Frame> of_kind(const std::vector<Frame>& frames, std::uint8_t opcode) {
  std::vector<Frame> kept;
  for (const auto& frame : frames)
    if (frame.opcode == opcode) kept.push_back(frame);
  return kept;
}

// The line's words, final ones first.
std::vector<Word> words_of(const Line& line) {
  std::vector<Word> words = line.finals;
  words.insert(words.end(), line.partials.begin(), line.partials.end());
  return words;
}

using SessionTest = RunTest;

TEST_F(SessionTest, StreamsAudioPublishesCaptionsAndClosesOnShutdown) {
  speech.script([](Connection& connection) {
    // Holds the tokens back until audio has arrived, so the captions answer a session that is
    // already streaming.
    connection.read_until([](const Frame& frame) { return frame.opcode == kBinary; });
    // One final and one open token, so one word comes from the line's finals and one from its
    // partials. The blank that leads the second token separates the words and is not part of the
    // word's text, as the check for "world" shows.
    connection.send(R"({"tokens":[{"text":"Hello","is_final":true,"start_ms":0,"end_ms":300},)"
                    R"({"text":" world","is_final":false,"start_ms":300,"end_ms":600}]})");
    connection.read_until(is_end_of_audio);
    connection.send(R"({"tokens":[],"finished":true})");
  });
  Captions captions = start();
  ASSERT_TRUE(reaches(captions, Status::live()));
  ASSERT_TRUE(eventually([&] { return words_of(captions.captions.latest().spoken).size() == 2; }));
  const auto words = words_of(captions.captions.latest().spoken);
  EXPECT_EQ(words[0].text, "Hello");
  EXPECT_EQ(words[1].text, "world");
  // Word ids run on from the final words into the open ones.
  EXPECT_EQ(words[1].id, words[0].id + 1);

  shutdown(std::move(captions));
  ASSERT_TRUE(speech.wait_frames([](const auto& frames) { return frames.back().opcode == kClose; }));
  const auto frames = speech.frames();
  // Start message, one audio frame, end of audio and close make four. Stopping here keeps the
  // indexes below inside the vector.
  ASSERT_GE(frames.size(), 4u);
  EXPECT_EQ(frames.front().opcode, kText);
  EXPECT_EQ(frames.front().payload, soniox::config_json(Config::default_config().options));
  EXPECT_EQ(frames[1].opcode, kBinary);
  EXPECT_EQ(frames[1].payload.size(), 640u);  // 20 ms of 16-bit audio at 16 kHz
  EXPECT_TRUE(is_end_of_audio(frames[frames.size() - 2]));
  // The first field is the number of the connection, counted from 0 across the test.
  EXPECT_EQ(frames.back(), (Frame{0, kClose, kCloseNormal}));
  EXPECT_EQ(speech.authorizations(), std::vector<std::string>{"Bearer key-1"});
  ASSERT_TRUE(speech.wait_closed(1));  // nothing of the run is left holding the connection
}

TEST_F(SessionTest, AudioIsCutIntoFramesOfAtMost64KiB) {
  audio->per_read = 100'000;  // 200,000 bytes of PCM in one tick
  Captions captions = start();
  // 200,000 bytes are three full frames of 65,536 (196,608 together) and a rest of 3,392. Later
  // ticks may add more binary frames, so the wait asks for at least four and only the first four
  // are compared.
  ASSERT_TRUE(speech.wait_frames([](const auto& frames) { return of_kind(frames, kBinary).size() >= 4; }));
  const auto binary = of_kind(speech.frames(), kBinary);
  const std::vector<std::size_t> sizes = {65536, 65536, 65536, 3392};
  for (std::size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(binary[i].payload.size(), sizes[i]) << i;
  shutdown(std::move(captions));
}

TEST_F(SessionTest, KeepAlivesGoOutOnlyAfterFiveSecondsWithoutAudio) {
  Captions captions = start();
  ASSERT_TRUE(reaches(captions, Status::live()));
  // 2 s in steps of 20 ms are 100 ticks with audio.
  run_for(*clock, seconds(2), milliseconds(20));  // audio flows: no keep-alive
  audio->per_read = 0;
  // Twelve silent seconds have room for keep-alives at about 5 s and 10 s; a third would be due
  // only at 15 s.
  run_for(*clock, seconds(12), milliseconds(20));
  audio->per_read = 320;
  // Five more ticks with audio, which bring the binary frames to at least 105. The wait below lets
  // them reach the service before the shutdown.
  run_for(*clock, milliseconds(100), milliseconds(20));
  ASSERT_TRUE(speech.wait_frames([](const auto& frames) { return of_kind(frames, kBinary).size() >= 105; }));
  shutdown(std::move(captions));

  // Between the last audio before the silence and the first after it: two
  // keep-alives, after about 250 and 500 silent ticks.
  const auto frames = speech.frames();
  std::vector<std::size_t> ticks_before_keep_alive;
  std::size_t binaries = 0;
  for (const auto& frame : frames) {
    if (frame.opcode == kBinary) ++binaries;
    // Notes how many audio frames went out before each keep-alive. Two equal numbers mean that no
    // audio was sent between the two.
    if (frame.opcode == kText && frame.payload == kKeepAlive) ticks_before_keep_alive.push_back(binaries);
  }
  ASSERT_EQ(ticks_before_keep_alive.size(), 2u);
  EXPECT_EQ(ticks_before_keep_alive[0], ticks_before_keep_alive[1]);  // no audio between them
  EXPECT_GE(binaries, 100u + 5u);
}

TEST_F(SessionTest, AStopWithoutAnswerEndsFiveSecondsLater) {
  // Without this the fake service answers the end of audio and the session would end before the
  // time limit is reached.
  speech.script([](Connection& connection) { connection.answer_end_of_audio = false; });
  Captions captions = start();
  ASSERT_TRUE(reaches(captions, Status::live()));
  // The shutdown cannot finish until the clock moves, and this thread has to move it, so the
  // shutdown runs on another one. It takes `captions` by reference, which therefore must stay
  // alive until `done.get()`.
  auto done = std::async(std::launch::async, [&] { shutdown(std::move(captions)); });
  ASSERT_TRUE(speech.wait_frames([](const auto& frames) { return !frames.empty() && is_end_of_audio(frames.back()); }));
  // The clock is moved only when the run sleeps on it. Advancing earlier could let the five
  // seconds be counted from the later time.
  EXPECT_TRUE(clock->wait_sleeping());
  clock->advance(milliseconds(4999));
  // The run must be asleep again before the frames are looked at, or the check could pass simply
  // because it came too early. 4,999 ms leave the limit one millisecond away.
  EXPECT_TRUE(clock->wait_sleeping());
  EXPECT_NE(speech.frames().back().opcode, kClose);
  clock->advance(milliseconds(1));
  ASSERT_TRUE(speech.wait_frames([](const auto& frames) { return frames.back().opcode == kClose; }));
  done.get();
  EXPECT_EQ(speech.frames().back(), (Frame{0, kClose, kCloseNormal}));
}

TEST_F(SessionTest, APingIsAnsweredWithItsPayload) {
  speech.script([](Connection& connection) {
    // Takes the start message, so the ping comes after the client's first frame.
    connection.read();
    connection.ping("8 bytes!");
  });
  Captions captions = start();
  ASSERT_TRUE(speech.wait_frames([](const auto& frames) { return !of_kind(frames, ws::opcode::kPong).empty(); }));
  EXPECT_EQ(of_kind(speech.frames(), ws::opcode::kPong)[0].payload, "8 bytes!");
  shutdown(std::move(captions));
}

// One reply of the service and the status it must lead to. `after_stop` sends it only after the
// end of audio, when the client is already closing.
struct EndCase {
  std::string name;
  std::string reply;
  bool after_stop;
  Status status;  // after the session
};

TEST_F(SessionTest, ServiceRepliesEndTheSessionByTheirKind) {
  // A 401, a 503 and an unasked "finished" lead to a new try after 500 ms, while 400 and 402 end
  // the run with the service's code. The same 400 after a stop counts as a plain stop.
  const std::vector<EndCase> cases = {
      {"401 while streaming", R"({"error_code":401,"error_message":"bad key"})", false, Status::retrying(500)},
      {"402 while streaming", R"({"error_code":402})", false, ended(EndKind::ServiceError, 402)},
      {"400 while streaming", R"({"error_code":400})", false, ended(EndKind::ServiceError, 400)},
      {"503 while streaming", R"({"error_code":503})", false, Status::retrying(500)},
      {"finished while streaming", R"({"tokens":[],"finished":true})", false, Status::retrying(500)},
      {"400 while closing", R"({"error_code":400})", true, ended(EndKind::Stopped)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Connections are numbered from 0, so the count so far is the number of the next one. The
    // service is shared by all cases, and this number picks out the frames of the current case.
    const int before = speech.connections();
    speech.script([c](Connection& connection) {
      connection.read();
      if (c.after_stop) connection.read_until(is_end_of_audio);
      connection.send(c.reply);
    });
    Captions captions = start();
    if (c.after_stop) {
      ASSERT_TRUE(reaches(captions, Status::live()));
      // Taken before `captions` is moved away, since the last status is read after the shutdown.
      auto status = captions.status;
      shutdown(std::move(captions));
      EXPECT_EQ(status.latest(), c.status);
    } else {
      ASSERT_TRUE(reaches(captions, c.status));
    }
    // The client must send exactly one close frame on this case's connection, whichever way the
    // session ended.
    ASSERT_TRUE(speech.wait_frames([&](const auto& frames) {
      return std::ranges::count_if(frames, [&](const Frame& frame) {
               return frame.connection == before && frame.opcode == kClose;
             }) == 1;
    }));
    // A run that is retrying would otherwise go on connecting into the next case. After a stop,
    // `captions` has already been moved from.
    if (!c.after_stop) shutdown(std::move(captions));
  }
}

TEST_F(SessionTest, ARejectedKeyIsDroppedAndTheNextSessionAudioTimeCountsTheGap) {
  speech.script([](Connection& connection) {
    connection.read();
    // A message that cannot be read does not end the session: the 401 after it is still acted on,
    // and the text is still recorded for replay.
    connection.send("not json");
    connection.send(R"({"error_code":401})");
  });
  Captions captions = start();
  ASSERT_TRUE(reaches(captions, Status::retrying(500)));
  audio->per_read = 8000;  // half a second captured during the pause
  // Passes exactly the retry pause, so the second connection is due.
  pass(*clock, milliseconds(500));
  ASSERT_TRUE(eventually([&] { return speech.connections() == 2; }));
  ASSERT_TRUE(reaches(captions, Status::live()));
  shutdown(std::move(captions));
  // The second connection carries another key, which shows that the refused one was not used
  // again.
  EXPECT_EQ(speech.authorizations(), (std::vector<std::string>{"Bearer key-1", "Bearer key-2"}));

  std::vector<replay::Event> events;
  while (auto event = replay->try_recv()) events.push_back(*event);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0], replay::Event(replay::SessionMarker{kWallAtStart, 0}));
  EXPECT_EQ(std::get<replay::Message>(events[1]).text, "not json");
  // The second session's audio time holds the first session's tick and what
  // was captured (and dropped) while reconnecting.
  const auto marker = std::find_if(events.begin() + 1, events.end(), [](const replay::Event& event) {
    return std::holds_alternative<replay::SessionMarker>(event);
  });
  ASSERT_NE(marker, events.end());
  const std::uint64_t delivered_before = audio->delivered;  // the run has ended: nothing more is read
  // At least the first session's tick of 20 ms and the pause of 500 ms.
  EXPECT_GE(std::get<replay::SessionMarker>(*marker).audio_ms, 20u + 500u);
  // At 16 kHz a millisecond is 16 samples, so the marker cannot lie beyond what the source has
  // handed out.
  EXPECT_LE(std::get<replay::SessionMarker>(*marker).audio_ms, delivered_before / 16);
}

}  // namespace
}  // namespace live_captions::testing
