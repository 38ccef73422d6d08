/*
 * Compares a rendered picture, given as premultiplied RGBA, with a stored PNG and reports the
 * outcome as a googletest result. Goldens are stored with straight alpha, so they are
 * unpremultiplied on writing and premultiplied again after decoding. When ZZ_UPDATE_GOLDENS is 1,
 * the golden is rewritten and nothing is compared. Otherwise a mismatch leaves the actual picture
 * in the output folder, along with a picture of the differences if the sizes agreed.
 */
#include "test_support/golden.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "picture_decode/png_rgba.hpp"
#include "stage_overlay/draw/image.hpp"

namespace test_support {
namespace {

namespace fs = std::filesystem;
namespace png = picture_decode::png;

// A variable set to an empty string counts as unset.
fs::path env_path(const char* name, const fs::path& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? fs::path(value) : fallback;
}

// A file that cannot be opened gives an empty vector and no error, so it is left to the decoding
// to report it.
std::vector<std::uint8_t> read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_png(const fs::path& file, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels,
               bool premultiplied) {
  // pixels is the function's own copy, so this in-place change does not reach the caller's
  // picture.
  if (premultiplied) stage_overlay::draw::unpremultiply(pixels);
  auto encoded = png::encode(width, height, pixels);
  if (!encoded) return false;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(encoded->data()), static_cast<std::streamsize>(encoded->size()));
  return static_cast<bool>(out);
}

int channel_difference(const std::uint8_t* a, const std::uint8_t* b) {
  int worst = 0;
  for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a[c] - b[c]));
  return worst;
}

}  // namespace

::testing::AssertionResult matches_golden(const std::string& name, std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint8_t> premultiplied, Tolerance tolerance) {
  const fs::path golden = env_path("ZZ_TEST_DATA", "tests/data") / (name + ".png");
  const std::vector<std::uint8_t> actual(premultiplied.begin(), premultiplied.end());
  if (const char* update = std::getenv("ZZ_UPDATE_GOLDENS"); update && std::string(update) == "1") {
    if (!write_png(golden, width, height, actual, true))
      return ::testing::AssertionFailure() << "cannot write " << golden;
    return ::testing::AssertionSuccess() << "rewrote " << golden;
  }
  const fs::path out_dir = env_path("ZZ_TEST_OUTPUT", fs::temp_directory_path() / "zz-test-output");
  auto keep_actual = [&] { write_png(out_dir / (name + ".actual.png"), width, height, actual, true); };

  auto expected = png::decode(read_all(golden));
  if (!expected) {
    keep_actual();
    return ::testing::AssertionFailure() << "golden " << golden << ": " << expected.error();
  }
  // This has to come before the pixel loop, which uses offsets into the actual picture to index
  // the golden's bytes.
  if (expected->width != width || expected->height != height) {
    keep_actual();
    return ::testing::AssertionFailure() << "golden " << name << " is " << expected->width << "x" << expected->height
                                         << ", the picture " << width << "x" << height;
  }
  // In premultiplied form, colour hidden under zero alpha cannot count as a difference.
  stage_overlay::draw::premultiply(expected->bytes);

  std::vector<std::uint8_t> difference(actual.size());
  std::size_t beyond = 0;
  int worst = 0;
  for (std::size_t i = 0; i < actual.size(); i += 4) {
    const int d = channel_difference(&actual[i], &expected->bytes[i]);
    worst = std::max(worst, d);
    // A difference equal to the tolerance still passes; only a larger one counts.
    const bool bad = d > tolerance.levels;
    beyond += bad;
    // Red where beyond the tolerance, else a faint grey of the difference.
    const auto grey = static_cast<std::uint8_t>(std::min(255, 64 + d * 16));
    const std::uint8_t px[4] = {bad ? std::uint8_t{255} : grey, bad ? std::uint8_t{0} : grey,
                                bad ? std::uint8_t{0} : grey, 255};
    std::copy(px, px + 4, &difference[i]);
  }
  const std::size_t pixels = std::size_t{width} * height;
  // The share is a fraction of the whole picture: with 0.25, a 10x10 picture passes with 25 pixels
  // beyond the tolerance and fails with 26.
  if (static_cast<double>(beyond) <= tolerance.share * static_cast<double>(pixels)) return ::testing::AssertionSuccess();
  keep_actual();
  // The difference picture is opaque and already in straight colour, so it is not unpremultiplied.
  write_png(out_dir / (name + ".diff.png"), width, height, difference, false);
  return ::testing::AssertionFailure() << name << ": " << beyond << " of " << pixels << " pixels differ by more than "
                                       << tolerance.levels << " levels (worst " << worst << "); see " << out_dir;
}

}  // namespace test_support
