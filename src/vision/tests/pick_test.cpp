/*
 * Checks which of several detected faces is followed next. pick weighs two things: nearness to the
 * previous face, which keeps the choice steady, and area, which lets a clearly larger face take
 * over. Without a previous face, or with none near it, the largest wins.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "vision/face/face.hpp"

namespace {

using vision::face::Face;
using vision::face::pick;

// A square-ish face of the given area at (x, y).
Face at(float x, float y, float area, float h = 0.2f) { return Face{x, y, area / h, h, 0.9f}; }

TEST(Pick, ChoosesAmongFaces) {
  const Face previous = at(0.5f, 0.5f, 0.04f);
  const Face a = at(0.5f, 0.5f, 0.04f);    // where the previous face was
  const Face b7 = at(0.1f, 0.1f, 0.07f);   // elsewhere, less than twice a's area
  const Face b9 = at(0.1f, 0.1f, 0.09f);   // elsewhere, more than twice a's area
  const Face twin = at(0.9f, 0.9f, 0.04f);
  const Face a_near = at(0.53f, 0.5f, 0.04f);
  struct Case {
    const char* name;
    std::vector<Face> faces;
    std::optional<Face> previous;
    std::optional<Face> expected;
  };
  // Against a's area of 0.04, b7 is 0.07 / 0.04 = 1.75 times as large and loses, while b9 at 2.25
  // times takes over. a_near is 0.03 away and a is at distance 0, so a wins between them.
  const Case cases[] = {
      {"no faces", {}, previous, std::nullopt},
      {"no previous: the largest", {a, b7}, std::nullopt, b7},
      {"equal areas, no previous: the later", {a, twin}, std::nullopt, twin},
      {"the near face stays against less than twice its area", {a, b7}, previous, a},
      {"twice the area takes over", {a, b9}, previous, b9},
      {"the nearest of two near faces", {a_near, a}, previous, a},
      {"no near face: the largest", {b7, twin}, previous, b7},
  };
  for (const Case& c : cases) EXPECT_EQ(pick(c.faces, c.previous), c.expected) << c.name;
}

TEST(Pick, TheSearchRadiusIsThePreviousHeightButAtLeast005) {
  const Face small_previous{0.5f, 0.5f, 0.01f, 0.01f, 1};
  const Face within{0.54f, 0.5f, 0.01f, 0.01f, 1};
  const Face beyond{0.56f, 0.5f, 0.01f, 0.01f, 1};
  const Face larger_elsewhere{0.1f, 0.1f, 0.012f, 0.012f, 1};  // less than twice `within`
  // The height 0.01 is raised to a radius of 0.05, so a face 0.04 away is near and one 0.06 away
  // is not. The larger face has 1.44 times the area, too little to take over from a near one.
  EXPECT_EQ(pick(std::vector{within, larger_elsewhere}, small_previous), within);
  EXPECT_EQ(pick(std::vector{beyond, larger_elsewhere}, small_previous), larger_elsewhere);

  const Face tall_previous{0.5f, 0.5f, 0.1f, 0.3f, 1};
  const Face at_025{0.75f, 0.5f, 0.1f, 0.3f, 1};
  const Face larger_than_at_025{0.1f, 0.1f, 0.25f, 0.2f, 1};  // less than twice its area
  // A distance of 0.25 is inside the height 0.3 but outside the width 0.1, so this shows that the
  // height sets the radius. The other face has 0.05 / 0.03 = 1.67 times the area.
  EXPECT_EQ(pick(std::vector{at_025, larger_than_at_025}, tall_previous), at_025);
}

}  // namespace
