// The live preview as the main window's page reads it: one streamed answer
// (`preview_stream`) carrying each new picture of a playing clip as a JPEG
// file behind its sequence number, the numbers rising; a page that goes
// (reloaded) ends its stream, and the studio feeds only the new page's.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <string>

#include <fmt/format.h>

#include "json/json.hpp"
#include "page_answer.hpp"
#include "studio_process.hpp"
#include "test_support/from_program.hpp"

namespace {

using namespace app_test;

// Plays the clip, then reads six pictures of the stream: whether their
// numbers rise, and whether each is a whole JPEG file behind its 8-byte
// number. The stream is
// left open: the page's going must end it.
std::string read_script(const fs::path& clip) {
  return fmt::format(R"(
await zarnell.invoke("player_play", {{path: {}, looping: true}});
await zarnell.invoke("preview_visible", {{visible: true}});
const seqs = [];
let whole = true;
await new Promise((resolve, reject) => {{
  const opened = zarnell.stream("preview_stream", {{}}, (buffer) => {{
    // Pictures that come in before the script goes on after the sixth are not read.
    if (seqs.length === 6) return;
    const bytes = new Uint8Array(buffer);
    const n = bytes.length;
    if (n < 12 || bytes[8] !== 0xFF || bytes[9] !== 0xD8 || bytes[n - 2] !== 0xFF || bytes[n - 1] !== 0xD9) whole = false;
    seqs.push(Number(new DataView(buffer).getBigUint64(0, true)));
    if (seqs.length === 6) resolve();
  }});
  opened.done.then(() => reject("the stream ended"), reject);
}});
const rising = seqs.every((seq, i) => i === 0 || seq > seqs[i - 1]);
return {{count: seqs.length, rising, whole, seqs: rising ? "rising" : seqs.join(" ")}};
)",
                     json::to_text(json::Value(clip.string())));
}

struct Streams {
  int opened = 0;
  int ended = 0;
  int open_now = -1;  // as the last line gave it
};

Streams streams_in(const std::string& log) {
  static const std::regex line("preview stream (opened|ended)[^;\n]*; (\\d+) open");
  Streams found;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
    ((*it)[1] == "opened" ? found.opened : found.ended)++;
    found.open_now = std::stoi((*it)[2]);
  }
  return found;
}

TEST(PreviewStream, ThePagePicturesComeInOrderAndItsStreamEndsWithIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("preview-stream");
  const fs::path clip = studio.add_clip(fs::path(test_support::from_program(ZZ_CLIP_FIXTURES)) / "portrait-3s.mp4");
  studio.start(studio.page_driver_env());
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();

  const auto answer = studio.run_page_script(read_script(clip));
  ASSERT_TRUE(answer) << studio.log_text();
  EXPECT_EQ(sorted(*answer), sorted(R"({"count":6,"rising":true,"whole":true,"seqs":"rising"})")) << studio.log_text();

  // The test's stream and the page's own are fed; once the page is loaded
  // again, only the new page's is.
  const Streams before = streams_in(studio.log_text());
  ASSERT_GE(before.open_now, 1) << studio.log_text();
  fs::remove(studio.home() / "page-answer.json");
  ASSERT_TRUE(studio.run_page_script("setTimeout(() => location.reload(), 100); return null;"));
  EXPECT_TRUE(wait_for(
      [&] {
        const Streams now = streams_in(studio.log_text());
        return now.ended >= before.ended + before.open_now && now.open_now == 1;
      },
      kHang))
      << studio.log_text();

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
