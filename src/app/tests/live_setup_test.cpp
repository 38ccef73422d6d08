// The LIVE Zovuzo set-up as a new user meets it on a machine without LIVE
// Zovuzo: from the main window's page the set-up starts, finds LIVE Zovuzo
// missing, keeps its resume file, opens the download page in the browser (a
// recording stand-in for xdg-open), runs the "ai" test with a 1080 x 1920
// clip, and the studio still ends promptly with the set-up waiting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "json/json.hpp"
#include "portrait_clip.hpp"
#include "studio_process.hpp"
#include "test_support/from_program.hpp"

namespace {

using namespace app_test;

// The listener is set up before the first start, or the early "detect" and "missing" events could
// pass unheard and `missing` would never resolve. Waiting for "missing" before the second start
// makes the value of `again` predictable. `phases` keeps growing until the return, so phases that
// come after "missing" may be in it too.
constexpr std::string_view kPageScript = R"(
const phases = [];
const missing = new Promise((resolve) => {
  zarnell.listen("tls-phase", ({ payload }) => {
    phases.push(payload.phase);
    if (payload.phase === "missing") resolve();
  });
});
const started = await zarnell.invoke("tls_setup_start");
await missing;
const again = await zarnell.invoke("tls_setup_start");
const resume = await zarnell.invoke("tls_setup_resume");
const action = await zarnell.invoke("tls_setup_action", { action: "get" });
const test = await zarnell.invoke("tls_test", { kind: "ai" });
return { started, again, phases, resume, action, test };
)";

// The result is JSON text, so a string keeps its quotes: a phase of missing comes back as
// "missing" with both quote marks. A value that is no object, or lacks the key, gives <absent>,
// which stays distinct from a key that is present and null.
std::string member(const json::Value& value, std::string_view key) {
  const json::Value* found = value.if_object() ? value.if_object()->find(key) : nullptr;
  return found ? json::to_text(*found) : "<absent>";
}

// The page hands its answers over with their keys in no fixed order.
std::string sorted(const std::string& text) {
  // Text that does not parse comes back behind a prefix, so the comparison fails and shows what
  // arrived.
  const auto value = json::parse(text, json::kSortedTree);
  return value ? json::to_text(*value) : "unreadable: " + text;
}

TEST(LiveSetup, ANewUserWithoutLiveZovuzoGetsTheDownloadPage) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("live-setup");
  studio.add_clip(fs::path(test_support::from_program(ZZ_CLIP_FIXTURES)) / kPortraitClip);
  const fs::path bin = studio.home() / "bin";
  const fs::path opened = studio.home() / "opened.txt";
  fs::create_directories(bin);
  // Each argument is appended on a line of its own, so one call with one address leaves exactly
  // that address and a newline. A second call or a further argument would make the file longer and
  // fail the exact comparison below.
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << opened.string() << "'\n";
  // A file written through a stream is not executable, and a search of PATH would pass over it to
  // the system's folders.
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);

  const fs::path script = studio.home() / "page-script.js";
  const fs::path answer_file = studio.home() / "page-answer.json";
  studio.start({"GTK_MODULES=" + test_support::from_program(ZZ_PAGE_DRIVER), "ZZ_PAGE_SCRIPT=" + script.string(),
                "ZZ_PAGE_ANSWER=" + answer_file.string(), "PATH=" + bin.string() + ":/usr/bin:/bin"});
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  // The script appears under its final name by a rename, so whoever polls for that name finds the
  // whole text and not a part of it.
  std::ofstream(studio.home() / "page-script.partial") << kPageScript;
  fs::rename(studio.home() / "page-script.partial", script);
  // A studio that dies ends the wait at once instead of after 90 s; the next assertion then tells
  // that apart from an answer.
  ASSERT_TRUE(wait_for([&] { return fs::exists(answer_file) || !studio.running(); }, 90s)) << studio.log_text();
  ASSERT_TRUE(fs::exists(answer_file)) << studio.log_text();

  const auto answer = json::parse(read_all(answer_file));
  ASSERT_TRUE(answer) << read_all(answer_file);
  EXPECT_EQ(member(*answer, "started"), R"("detect")");
  EXPECT_EQ(member(*answer, "again"), R"("missing")") << "a second start joins the running set-up";
  // Just the beginning is compared, since the set-up keeps running while the script goes on and
  // may report more phases.
  EXPECT_TRUE(member(*answer, "phases").starts_with(R"(["detect","missing")")) << member(*answer, "phases");
  const auto resume = json::parse(member(*answer, "resume"));
  ASSERT_TRUE(resume) << member(*answer, "resume");
  for (const auto& [key, value] : {std::pair{"phase", R"("missing")"}, std::pair{"version", R"("")"},
                                   std::pair{"backup", "null"}, std::pair{"pick", "null"}})
    EXPECT_EQ(member(*resume, key), value) << key;
  EXPECT_EQ(member(*answer, "action"), "null");
  EXPECT_EQ(sorted(member(*answer, "test")),
            R"({"consumer":false,"kind":"ai","onScreen":null,"pushed":true,"skipped":false})")
      << "the clip played, and no program reads the camera";

  EXPECT_TRUE(wait_for([&] { return read_all(opened) == "https://www.tiktok.com/studio/download\n"; }, 10s))
      << read_all(opened);
  // Looked for while the studio still runs, which shows that the resume file is written as the
  // set-up goes and not first at the exit.
  EXPECT_TRUE(wait_for([&] { return read_all(studio.data_dir() / "tls-setup.json").find("\"installing\"") !=
                                    std::string::npos; }, 10s));
  const auto status = studio.terminate();
  ASSERT_TRUE(status) << "the exit waits for no set-up";
  EXPECT_NE(read_all(studio.data_dir() / "tls-setup.json").find(R"("phase":"installing")"), std::string::npos)
      << "the next start resumes there";
}

}  // namespace
