// The source thumbnails and the camera wall as the page reads them on the
// running studio: each call waits up to 200 ms for tiles newer than "after"
// and answers bytes the page decodes (nothing, or an 8-byte sequence, a
// 4-byte count and the tiles). This machine has no camera source, so a list
// that comes is empty.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "json/equal.hpp"
#include "json/json.hpp"
#include "studio_process.hpp"

namespace {

using namespace app_test;

constexpr const char* kScript = R"(
const read = async (command) => {
  const seen = [];
  for (let i = 0; i < 3; ++i) {
    const body = await zarnell.invoke(command, {after: 0});
    if (!(body instanceof ArrayBuffer)) return "not bytes";
    const ok = body.byteLength === 0 || (body.byteLength === 12 && new DataView(body).getUint32(8, true) === 0);
    seen.push(ok ? "ok" : `bad ${body.byteLength}`);
  }
  return seen.join(",");
};
return {thumbs: await read("source_thumbs"), wall: await read("wall_tiles")};
)";

TEST(SourceTiles, ThePageReadsTilesAsBytes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("source-tiles");
  studio.private_dirs(studio.data_dir());
  const std::optional<std::string> answer = run_page_script(studio, kScript);
  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(answer) << studio.log_text();
  ASSERT_TRUE(status);
  const auto result = json::parse(*answer);
  ASSERT_TRUE(result) << *answer;
  const auto expected = json::parse(R"({"thumbs": "ok,ok,ok", "wall": "ok,ok,ok"})");
  ASSERT_TRUE(expected);
  EXPECT_TRUE(json::equal_documents(*result, *expected)) << *answer << studio.log_text();
}

}  // namespace
