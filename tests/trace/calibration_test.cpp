// SPDX-License-Identifier: Apache-2.0
// Typed lengths, the scale from one or two calibration lines, and the straightening angle.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "designer/trace/calibration.h"

namespace {

TEST(TypedLength, ReadsUnitsAndBareNumbers)
{
    const struct
    {
        const char* Text;
        double Metres; // < 0: refused
    } cases[] = {
        {"3600", 3.6},  // bare and above 100: millimetres
        {"3.6", 3.6},   // bare up to 100: metres
        {"100", 100},   // the edge stays metres
        {"101", 0.101}, // just above it is millimetres
        {"3.6 m", 3.6},    {"3.6m", 3.6},  {" 360 cm ", 3.6}, {"3600mm", 3.6},   {"3600 MM", 3.6},
        {"3,6 m", 3.6},    {".5 m", 0.5},  {"3.6米", 3.6},    {"3600毫米", 3.6}, {"360厘米", 3.6},
        {"360 公分", 3.6}, {"1 km", 1000}, {"1000 m", 1000},  {"1000.5 m", -1},  {"2 km", -1},
        {"0", -1},         {"0 mm", -1},   {"-3 m", -1},      {"", -1},          {"abc", -1},
        {"3.6 ft", -1},    {"3.6.1", -1},  {"1e3", -1},       {"m", -1},
    };
    // Bare numbers up to 100 read as metres and above it as millimetres, so 100 stays 100 m and
    // 101 becomes 0.101 m. Units m, cm, mm and km and the Chinese forms 米, 厘米, 公分 and 毫米 are
    // accepted, with or without spaces, and so are MM and a comma as the decimal mark. Results
    // above 1000 m, zero or negative lengths, unknown units and malformed numbers such as 1e3 are
    // refused.
    for (const auto& c : cases) {
        const TTypedLength l = ParseTypedLength(QString::fromUtf8(c.Text));
        if (c.Metres < 0) {
            EXPECT_FALSE(l.Ok()) << c.Text;
            EXPECT_FALSE(l.Error.isEmpty()) << c.Text;
        } else {
            ASSERT_TRUE(l.Ok()) << c.Text << ": " << l.Error.toStdString();
            EXPECT_NEAR(l.Metres, c.Metres, 1e-9) << c.Text;
        }
    }
}

TEST(Calibration, OneLineGivesTheSameScaleBothWays)
{
    const struct
    {
        const char* What;
        TCalibrationLine Line;
        double Ppm; // 0: refused
    } cases[] = {
        {"level", {{10, 10}, {293.46, 10}, 3.6}, 78.74},
        {"upright, drawn upwards", {{10, 300}, {10, 16.54}, 3.6}, 78.74},
        {"slanted", {{0, 0}, {300, 400}, 5}, 100},
        {"zero length", {{5, 5}, {5, 5}, 3.6}, 0},
        {"under a pixel", {{5, 5}, {5.5, 5.5}, 3.6}, 0},
        {"no length typed", {{0, 0}, {100, 0}, 0}, 0},
        {"beyond a kilometre", {{0, 0}, {100, 0}, 1001}, 0},
        {"not a number", {{0, 0}, {100, 0}, std::nan("")}, 0},
    };
    // The scale is the line's pixel length over its typed metres, used for both axes. 283.46 px
    // over 3.6 m gives 78.74 px/m whichever way the line is drawn, and the slanted 300, 400 line
    // is 500 px over 5 m, giving 100. Lines under a pixel (0.71 px here) and typed lengths that
    // are zero, above 1000 m or not a number give no scale.
    for (const auto& c : cases) {
        const TScale s = ScaleFromLine(c.Line);
        if (c.Ppm == 0) {
            EXPECT_FALSE(s.Ok()) << c.What;
            continue;
        }
        ASSERT_TRUE(s.Ok()) << c.What;
        EXPECT_NEAR(s.PixelsPerMetreX, c.Ppm, 0.01) << c.What;
        EXPECT_EQ(s.PixelsPerMetreX, s.PixelsPerMetreY) << c.What;
    }
}

TEST(Calibration, TwoLinesFindAStretchedPicture)
{
    // A picture at 80 px/m across and, squeezed or not, some scale down.
    auto lines = [](double ppmY) {
        // The first line is 400 px for 5 m, 80 px/m across; the second is 4 m drawn 4 × ppmY px
        // upright, so its scale is ppmY.
        return std::pair{TCalibrationLine{{0, 0}, {400, 0}, 5}, TCalibrationLine{{0, 0}, {0, 4 * ppmY}, 4}};
    };
    const struct
    {
        const char* What;
        double PpmY;
        bool Stretched;
    } cases[] = {
        {"square", 80, false},
        {"1.5 % off: within tolerance", 81.2, false},
        {"2.5 % off", 82, true},
        {"squeezed by a tenth", 72, true},
    };
    // Scales within the tolerance are averaged into one, so 80 and 81.2 give 80.6 on both axes;
    // 82, 2.5 % off, is kept apart as a stretch with each axis at its own scale.
    for (const auto& c : cases) {
        const auto [a, b] = lines(c.PpmY);
        const TScale s = ScaleFromLines(a, b);
        ASSERT_TRUE(s.Ok()) << c.What;
        EXPECT_EQ(s.Stretched, c.Stretched) << c.What;
        if (c.Stretched) {
            EXPECT_NEAR(s.PixelsPerMetreX, 80, 1e-6) << c.What;
            EXPECT_NEAR(s.PixelsPerMetreY, c.PpmY, 1e-6) << c.What;
        } else {
            EXPECT_NEAR(s.PixelsPerMetreX, (80 + c.PpmY) / 2, 1e-6) << c.What;
            EXPECT_EQ(s.PixelsPerMetreX, s.PixelsPerMetreY) << c.What;
        }
    }
    // Slanted lines on a stretched picture: both come out true with the scales found.
    const double kx = 90, ky = 70;
    // With 90 px/m across and 70 upright, d1 spans 3 m by 4 m, which is 5 m long, and d2 spans 6 m
    // by 8 m, which is 10 m long, so both typed lengths hold.
    const TCalibrationLine d1{{0, 0}, {3 * kx, 4 * ky}, 5}, d2{{0, 0}, {-6 * kx, 8 * ky}, 10};
    const TScale s = ScaleFromLines(d1, d2);
    // Both diagonals run the same way's mirror: their own scales agree, so this picture's stretch
    // cannot be seen from them.
    EXPECT_FALSE(s.Stretched);
    // A level 2 m line of 180 px fixes 90 across, and d1 then leaves 70 upright as the only scale
    // that makes its 5 m true.
    const TScale t = ScaleFromLines(d1, {{0, 0}, {2 * kx, 0}, 2});
    ASSERT_TRUE(t.Ok());
    EXPECT_TRUE(t.Stretched);
    EXPECT_NEAR(t.PixelsPerMetreX, kx, 1e-6);
    EXPECT_NEAR(t.PixelsPerMetreY, ky, 1e-6);
}

TEST(Calibration, TwoLinesAreRefusedWhenTheyCannotTellTheWaysApart)
{
    const TCalibrationLine level{{0, 0}, {400, 0}, 5};
    // The second line runs 300 by 40 px, about 7.6 degrees from level, too close to the first to
    // tell the axes apart.
    EXPECT_FALSE(ScaleFromLines(level, {{0, 10}, {300, 50}, 4}).Ok()) << "7.6 degrees apart";
    EXPECT_FALSE(ScaleFromLines(level, {{0, 0}, {0, 0}, 4}).Ok()) << "zero length";
    EXPECT_FALSE(ScaleFromLines(level, {{0, 0}, {0, 300}, 0}).Ok()) << "no length";
    // Lengths no scale can make true: a square's side and its diagonal given as equal.
    EXPECT_FALSE(ScaleFromLines({{0, 0}, {100, 0}, 1}, {{0, 0}, {100, 100}, 0.5}).Ok());
}

TEST(Straighten, TurnsTheLineToTheNearestOfLevelAndUpright)
{
    const struct
    {
        const char* What;
        QPointF A, B;
        double Degrees;
    } cases[] = {
        {"level", {0, 0}, {100, 0}, 0},
        {"down 2 degrees to the right", {0, 0}, {100, 100 * std::tan(2 * std::numbers::pi / 180)}, -2},
        {"up 2 degrees to the right", {0, 0}, {100, -100 * std::tan(2 * std::numbers::pi / 180)}, 2},
        {"drawn right to left", {100, 100 * std::tan(2 * std::numbers::pi / 180)}, {0, 0}, -2},
        {"nearly upright", {0, 0}, {100 * std::tan(3 * std::numbers::pi / 180), 100}, 3},
        {"45 degrees and a bit goes upright",
         {0, 0},
         {100, 110},
         90 - std::atan2(110, 100) * 180 / std::numbers::pi},
    };
    // The result is the turn in degrees that brings the line to level or upright, whichever is
    // nearer, with the sign following its slant. A line falling 2 degrees to the right gives -2
    // and a rising one gives +2, and drawing it the other way does not change the result. At 47.7
    // degrees the line is nearer upright, so the turn is 90 - 47.7 = 42.3.
    for (const auto& c : cases) {
        const auto angle = StraightenAngle(c.A, c.B);
        ASSERT_TRUE(angle) << c.What;
        EXPECT_NEAR(*angle, c.Degrees, 1e-9) << c.What;
    }
    // Lines of zero length or under a pixel long, about 0.54 px in the second call, give no angle.
    EXPECT_FALSE(StraightenAngle({3, 3}, {3, 3}));
    EXPECT_FALSE(StraightenAngle({3, 3}, {3.5, 3.2}));
}

} // namespace
