// The captions as the overlay thread paints them into a real-size overlay
// frame in the default box, at full strength and half way through the fade,
// written as PNG files (over grey, as on the camera) to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "caption_out/output.hpp"
#include "caption_render/layout.hpp"
#include "caption_render/render.hpp"
#include "test_support/png_file.hpp"

namespace caption_out {
namespace {

// A fixed start in microseconds. The output and the test's own view both get it, so their words
// are timed alike.
constexpr std::uint64_t kT = 1'700'000'000'000'000;

// Splits the text at whitespace into final words with rising ids. The sixteen spoken words take
// ids 0 to 15 and the translated ones start at 100, so no id occurs twice.
live_captions::Line line_of(std::string_view text, std::uint64_t first_id) {
  live_captions::Line line;
  // The braces matter: with round brackets this would declare a function instead of a stream.
  std::istringstream words{std::string(text)};
  std::uint64_t id = first_id;
  for (std::string word; words >> word;) line.finals.push_back({word, id++, {}, {}, 0, 0});
  return line;
}

// The premultiplied frame over opaque grey, as RGBA rows for a PNG file.
std::vector<std::uint8_t> over_grey(const std::vector<std::uint8_t>& frame) {
  std::vector<std::uint8_t> rows(frame.size());
  for (std::size_t i = 0; i < frame.size(); i += 4) {
    // The colour is already multiplied by its alpha, so only the grey is scaled. Black at alpha
    // 153 keeps 102 of 255, and 112 * 102 / 255 gives a grey of 44.
    const unsigned keep = 255 - frame[i + 3];
    for (std::size_t c = 0; c < 3; ++c) rows[i + c] = static_cast<std::uint8_t>(frame[i + c] + 0x70 * keep / 255);
    rows[i + 3] = 255;
  }
  return rows;
}

// Writes into the folder named by ZZ_TEST_OUTPUT, or the system's temporary folder when that is
// not set, and creates the folder if needed.
void save(const std::vector<std::uint8_t>& frame, const std::string& name) {
  const char* folder = std::getenv("ZZ_TEST_OUTPUT");
  const std::filesystem::path dir = folder ? folder : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(dir);
  const auto png = test_support::encode_png({kWidth, kHeight, PNG_COLOR_TYPE_RGB_ALPHA, 8, over_grey(frame)});
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    static_cast<std::streamsize>(png.size()));
  std::cout << "wrote " << (dir / name).string() << "\n";
}

// Reads the fourth byte of an RGBA pixel. There is no bounds check, so x and y must lie inside the
// frame.
std::uint8_t alpha_at(const std::vector<std::uint8_t>& frame, std::int32_t x, std::int32_t y) {
  return frame[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4 + 3];
}

TEST(Picture, TwoSpokenAndTwoTranslatedLinesInTheDefaultBoxThenHalfFaded) {
  Output output;
  output.open_view(1);
  live_captions::CaptionState state;
  state.spoken = line_of("thank you all so much for the roses tonight, this one goes out to everybody here", 0);
  state.translated = line_of("muchas gracias a todos por las rosas esta noche, esta va para todos", 100);
  output.show(1, state, kT);

  // The plan the paint draws: two lines in each block.
  caption_render::CaptionView view;
  // The output does not hand out its plan, so the test computes one from the same words, ids, time
  // and default box. The pixel checks below hold only while these inputs match what was shown.
  std::vector<caption_render::WordIn> spoken, translated;
  for (const auto& w : state.spoken.finals) spoken.push_back({w.text, w.id});
  for (const auto& w : state.translated.finals) translated.push_back({w.text, w.id});
  view.update(spoken, translated, kT);
  const auto placed = default_box().placed();
  ASSERT_TRUE(placed);
  const auto plan = caption_render::layout::layout(view, placed->rect, placed->style.lines, placed->style.show,
                                                   placed->style);
  ASSERT_TRUE(plan && plan->spoken && plan->translated);
  // A height of twice the text size means the sentence wrapped onto exactly two lines.
  EXPECT_EQ(plan->spoken->box.height, 2 * static_cast<std::int32_t>(plan->spoken->size));
  EXPECT_EQ(plan->translated->box.height, 2 * static_cast<std::int32_t>(plan->translated->size));

  // Words carry their own times, so the pause is counted from the later of the two last words.
  const std::uint64_t latest = view.spoken.back().at > view.translated.back().at ? view.spoken.back().at
                                                                                    : view.translated.back().at;
  std::vector<std::uint8_t> full, faded;
  // One second after the last word nothing has faded yet; at 5.3 seconds half the strength is
  // left.
  output.paint(full, kWidth, kHeight, latest + 1'000'000);
  output.paint(faded, kWidth, kHeight, latest + 5'300'000);
  ASSERT_EQ(full.size(), caption_render::kFrameBytes);
  save(full, "captions_default_box.png");
  save(faded, "captions_default_box_5300ms.png");

  // The box's left margin, beside the words: the black at 60 %, then half of it.
  const caption_render::layout::Rect box = plan->spoken->box;
  const std::int32_t x = box.x + 6, y = box.y + box.height / 2;
  EXPECT_NEAR(alpha_at(full, x, y), 153, 1);
  // Half of 153 falls between two byte values, so the tolerance accepts 76 and 77.
  EXPECT_NEAR(alpha_at(faded, x, y), 76.5, 1);
  EXPECT_EQ(alpha_at(full, 540, 300), 0) << "nothing outside the box";
  // Counts pixels by their red byte, from the top of the spoken block to the bottom of the
  // translated one. The black background adds no red, so only the words can pass 200. The width of
  // 972 is 0.9 of 1080.
  std::size_t bright = 0;
  for (std::int32_t row = box.y; row < plan->translated->box.y + plan->translated->box.height; ++row)
    for (std::int32_t col = box.x; col < box.x + 972; ++col)
      if (full[(static_cast<std::size_t>(row) * kWidth + static_cast<std::size_t>(col)) * 4] > 200) ++bright;
  EXPECT_GT(bright, 5'000u) << "white words";
}

}  // namespace
}  // namespace caption_out
