// The layout arithmetic of the front end: rounding, scaling to the screen's font, centring on
// the desktop, and alignment.
#include <gtest/gtest.h>

#include "vcl/Geometry.h"

namespace lindavar {
namespace {

TEST(MulDivRoundTest, RoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  };
  // 463 * 14 / 12 is 540.17 and gives 540, while 1 * 18 / 12 is 1.5 and gives 2. The negative rows
  // matter because font heights can be negative: -29 * 144 / 96 is -43.5 and must give -44, the
  // mirror of the positive result.
  const Case cases[] = {{463, 14, 12, 540}, {504, 14, 12, 588},  {19, 14, 12, 22},
                        {1, 18, 12, 2},     {-12, 120, 96, -15}, {-29, 144, 96, -44},
                        {5, 1, 2, 3},       {-5, 1, 2, -3},      {7, 12, 12, 7}};
  for (const Case& test : cases) {
    EXPECT_EQ(MulDivRound(test.a, test.b, test.c), test.expected)
        << test.a << " * " << test.b << " / " << test.c;
  }
}

TEST(ScalingTest, DesignHoldsWhenTheFontMeasuresTwelvePixels) {
  const Scaling same(12);
  EXPECT_EQ(same(Rect{10, 31, 384, 20}), (Rect{10, 31, 384, 20}));
  const Scaling larger(15);
  // Each field is scaled by 15/12 and rounded by itself: 10 becomes 12.5 and then 13, 31 becomes
  // 38.75 and then 39.
  EXPECT_EQ(larger(Rect{10, 31, 384, 20}), (Rect{13, 39, 480, 25}));
  EXPECT_EQ(Scaling(0)(463), 463);  // an unmeasurable font keeps the design
}

// Rounding lets several screen lengths share one design length, so Unscale is checked by its two
// bounds instead of fixed values. With a font of 15, a design length of 9 scales to 11 and 10
// scales to 13, so both 12 and 13 on the screen need 10.
TEST(ScalingTest, UnscaleGivesTheLeastDesignLengthThatReachesTheMeasure) {
  for (int measured : {8, 11, 12, 13, 15, 16, 18, 24, 29, 36}) {
    const Scaling scale(measured);
    for (int screen = 1; screen <= 600; ++screen) {
      const int design = scale.Unscale(screen);
      ASSERT_GE(scale(design), screen) << measured << " " << screen;      // never cut short
      ASSERT_LT(scale(design - 1), screen) << measured << " " << screen;  // and no longer
    }
  }
  EXPECT_EQ(Scaling(12).Unscale(72), 72);
  EXPECT_EQ(Scaling(15).Unscale(0), 0);
}

TEST(FontHeightAtDpiTest, ScalesByTheResolution) {
  EXPECT_EQ(FontHeightAtDpi(12, 96), 12);
  EXPECT_EQ(FontHeightAtDpi(12, 120), 15);
  EXPECT_EQ(FontHeightAtDpi(29, 144), 44);
}

TEST(DesktopCentreTest, CentresOnTheWholeDesktopAndNeverBeforeItsStart) {
  struct Case {
    const char* name;
    Rect desktop;
    int width, height;
    Point expected;
  };
  // Half of 1280 - 469 is 405.5 and is cut to 405. Left of the primary screen the start is added,
  // -1280 + 1045.5 = -234.5, and the result still goes down, to -235, not towards zero. A window
  // larger than the desktop would get a negative offset and is held at the desktop's start.
  const Case cases[] = {
      {"one screen", {0, 0, 1280, 1024}, 469, 537, {405, 243}},
      {"rounds down", {0, 0, 1281, 1025}, 470, 538, {405, 243}},
      {"two screens side by side", {0, 0, 2560, 1024}, 469, 537, {1045, 243}},
      {"screen left of the primary", {-1280, 0, 2560, 1024}, 469, 537, {-235, 243}},
      {"larger than the desktop", {0, 0, 400, 300}, 469, 537, {0, 0}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(DesktopCentre(test.desktop, test.width, test.height), test.expected) << test.name;
  }
}

TEST(AlignChildrenTest, BottomBarFirstThenTheClientFillsTheRest) {
  const std::vector<AlignedChild> children = {
      {TAlign::alBottom, {0, 485, 463, 19}},
      {TAlign::alClient, {0, 0, 463, 485}},
      {TAlign::alNone, {10, 31, 384, 20}},
  };
  const std::vector<Rect> placed = AlignChildren(540, 588, children);
  ASSERT_EQ(placed.size(), 3u);
  // Only the bar's height of 19 survives from its design bounds: its top is 588 - 19 = 569 and its
  // width is the area's. The client then gets the 569 above it. Results keep the order of the
  // children passed in.
  EXPECT_EQ(placed[0], (Rect{0, 569, 540, 19}));
  EXPECT_EQ(placed[1], (Rect{0, 0, 540, 569}));
  EXPECT_EQ(placed[2], (Rect{10, 31, 384, 20}));
}

TEST(AlignChildrenTest, TopAndBottomStackAndAnOverfullAreaLeavesNothing) {
  const std::vector<AlignedChild> children = {
      {TAlign::alTop, {0, 0, 0, 30}},
      {TAlign::alTop, {0, 0, 0, 20}},
      {TAlign::alBottom, {0, 0, 0, 70}},
      {TAlign::alClient, {}},
  };
  const std::vector<Rect> placed = AlignChildren(100, 100, children);
  EXPECT_EQ(placed[0], (Rect{0, 0, 100, 30}));
  EXPECT_EQ(placed[1], (Rect{0, 30, 100, 20}));
  // The two top children leave 50 of the 100, yet the bottom one keeps its full height of 70 and
  // overlaps the second. The client's height would be -20 and is held at 0, at the top edge of 50.
  EXPECT_EQ(placed[2], (Rect{0, 30, 100, 70}));
  EXPECT_EQ(placed[3], (Rect{0, 50, 100, 0}));
}

}  // namespace
}  // namespace lindavar
