// SPDX-License-Identifier: Apache-2.0
// The underlay in the plan: stored as a locked picture element at the back whose hint carries its
// role and settings, read back by the ordinary document reader with picture and settings, placed,
// turned and calibrated so that plan units are true, and left out of everything but the window.
#include <gtest/gtest.h>

#include <QPainter>

#include "designer/plan/underlayrole.h"
#include "designer/planelements.h"
#include "designer/trace/underlay.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "diagram/stream/stream.h"
#include "platform/canvas.h"
#include "platform/picture.h"

namespace {

// A photo-like picture: grey paper with a black frame 20 px in.
QImage Photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 200, 190));
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 6));
    p.drawRect(20, 20, w - 40, h - 40);
    return image;
}

std::vector<uint8_t> Saved(TGraphControl& g)
{
    TMemoryStream s;
    g.SaveToStream(s);
    return s.TakeBytes();
}

class UnderlayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterPlanElements(); }
    TGraphControl g;
};

TEST_F(UnderlayTest, StoredAsALockedJpegPictureAtTheBack)
{
    TGraphLink::CreateNew<TWallLine>(&g, nullptr, {{10, 10}, {300, 10}}, nullptr);
    // 800 px at 80 px/m: 10 m, 500 units.
    TGraphNode& u = PutUnderlay(g, Photo(800, 600), 80, {40, 30});
    EXPECT_EQ(g.Objects().Items(0), &u) << "at the back";
    EXPECT_EQ(u.BoundsRect(), (TRect{40, 30, 540, 405}));
    EXPECT_EQ(u.Background().Graphic()->ClassName(), "TJPEGImage");
    EXPECT_FALSE(u.Options().Has(TGraphObjectOption::goSelectable));
    EXPECT_FALSE(u.NodeOptions().Has(TGraphNodeOption::gnoMovable));
    EXPECT_FALSE(u.NodeOptions().Has(TGraphNodeOption::gnoResizable));
    EXPECT_TRUE(IsUnderlay(&u));
    EXPECT_EQ(FindUnderlay(g), &u);
    EXPECT_EQ(UnderlaySettingsOf(u).OpacityPercent, 40);

    SetUnderlayOpacity(u, 25);
    TurnUnderlay(u, 90);
    const std::vector<uint8_t> bytes = Saved(g);
    // A 24-bit bitmap of the picture alone would be 1.4 MB.
    EXPECT_LT(bytes.size(), 200'000u);

    // Read back by the document reader: the same picture element, the settings in its hint.
    TGraphControl back;
    TMemoryStream in(bytes);
    back.LoadFromStream(in);
    TGraphNode* read = FindUnderlay(back);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(back.Objects().Items(0), read);
    EXPECT_EQ(read->BoundsRect(), u.BoundsRect());
    EXPECT_EQ(UnderlaySettingsOf(*read), UnderlaySettingsOf(u));
    EXPECT_EQ(UnderlaySettingsOf(*read).OpacityPercent, 25);
    EXPECT_DOUBLE_EQ(UnderlaySettingsOf(*read).TurnDegrees, 90);
    EXPECT_EQ(Saved(back), bytes) << "a byte-exact round trip";
    // What a reader that knows no underlay sees: a visible picture element showing a JPEG picture.
    EXPECT_TRUE(read->Visible());
    EXPECT_TRUE(read->NodeOptions().Has(TGraphNodeOption::gnoShowBackground));
    const TGraphic* picture = read->Background().Graphic();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->ClassName(), "TJPEGImage");
    EXPECT_EQ(picture->Width(), 600);
    EXPECT_EQ(picture->Height(), 800);
    const QImage pixels = UnderlayImage(*read);
    EXPECT_LT(qGray(pixels.pixel(300, 22)), 80) << "the frame turned with the picture";
}

TEST_F(UnderlayTest, LeftOutOfPicturesAndExports)
{
    TGraphNode& u = PutUnderlay(g, Photo(200, 200), 50, {0, 0});
    (void)u;
    TBitmap bitmap(200, 200);
    InstallUnderlayDrawer();
    g.Draw(*CreateBitmapCanvas(bitmap));
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ(bitmap.Pixel(x, y), clWhite) << x << "," << y;
}

TEST_F(UnderlayTest, CalibratingKeepsThePointUnderThePointer)
{
    TGraphNode& u = PutUnderlay(g, Photo(1000, 500), 0, {100, 100}, 0);
    EXPECT_FALSE(UnderlaySettingsOf(u).Calibrated());
    // Taken for 1:100 at 200 dpi until calibrated: 78.74 px/m.
    EXPECT_NEAR(u.BoundsRect().Right - u.BoundsRect().Left, 1000 * 50 / 78.74, 1);
    const QPointF keep(300, 200);
    const QPointF spot = PlanToPicture(u, keep);
    CalibrateUnderlay(u, 100, 90, keep);
    EXPECT_EQ(u.BoundsRect().Right - u.BoundsRect().Left, 500);
    EXPECT_EQ(u.BoundsRect().Bottom - u.BoundsRect().Top, 278);
    const QPointF again = PictureToPlan(u, spot);
    EXPECT_NEAR(again.x(), keep.x(), 0.6);
    EXPECT_NEAR(again.y(), keep.y(), 0.6);
    const TUnderlaySettings s = UnderlaySettingsOf(u);
    EXPECT_EQ(s.PixelsPerMetreX, 100);
    EXPECT_EQ(s.PixelsPerMetreY, 90);
    // The finder reads it stretched down to one scale, and its answer lands where the picture lies.
    double ppm = 0;
    const QImage picture = DetectionPicture(u, &ppm);
    EXPECT_EQ(ppm, 100);
    EXPECT_EQ(picture.size(), QSize(1000, 556));
    TPlanProposal found;
    found.Walls = {{{0, 0}, {500, 278}, 8, 1}};
    found.Openings = {{TProposedOpeningKind::pkDoor, {250, 139}, 45, 0, 1, 1, 1}};
    const TPlanProposal placed = PlacedProposal(u, found);
    const TRect b = u.BoundsRect();
    EXPECT_NEAR(placed.Walls[0].A.X, b.Left, 1e-9);
    EXPECT_NEAR(placed.Walls[0].A.Y, b.Top, 1e-9);
    EXPECT_NEAR(placed.Walls[0].B.X, b.Right, 0.5);
    EXPECT_NEAR(placed.Walls[0].B.Y, b.Bottom, 0.5);
    EXPECT_NEAR(placed.Openings[0].Centre.X, (b.Left + b.Right) / 2.0, 0.5);
}

TEST_F(UnderlayTest, TurningKeepsTheMiddleAndTheScale)
{
    TGraphNode& u = PutUnderlay(g, Photo(400, 200), 100, {100, 100});
    const TRect before = u.BoundsRect();
    TurnUnderlay(u, 30);
    const TRect after = u.BoundsRect();
    EXPECT_NEAR((after.Left + after.Right) / 2.0, (before.Left + before.Right) / 2.0, 1);
    EXPECT_NEAR((after.Top + after.Bottom) / 2.0, (before.Top + before.Bottom) / 2.0, 1);
    // 400 x 200 turned by 30 degrees holds 446 x 373 pixels, at 100 px/m half as many units.
    EXPECT_NEAR(after.Right - after.Left, 223, 1);
    EXPECT_NEAR(after.Bottom - after.Top, 187, 1);
    EXPECT_DOUBLE_EQ(UnderlaySettingsOf(u).TurnDegrees, 30);
    TurnUnderlay(u, -31.5);
    EXPECT_DOUBLE_EQ(UnderlaySettingsOf(u).TurnDegrees, -1.5);
}

TEST_F(UnderlayTest, OnlyOneUnderlayAndItGoesAway)
{
    PutUnderlay(g, Photo(100, 100), 50, {0, 0});
    TGraphNode& second = PutUnderlay(g, Photo(50, 50), 50, {0, 0});
    EXPECT_EQ(g.Objects().Count(), 1);
    EXPECT_EQ(FindUnderlay(g), &second);
    EXPECT_TRUE(RemoveUnderlay(g));
    EXPECT_EQ(FindUnderlay(g), nullptr);
    EXPECT_FALSE(RemoveUnderlay(g));
}

TEST(UnderlayHint, ReadsWhatItWroteAndForgivesHandEdits)
{
    TUnderlaySettings s;
    s.OpacityPercent = 65;
    s.TurnDegrees = -1.25;
    s.PixelsPerMetreX = 78.74;
    s.PixelsPerMetreY = 80.1;
    EXPECT_EQ(ParseUnderlayHint(UnderlayHint(s)), s);
    EXPECT_EQ(UnderlayHint(TUnderlaySettings{}), u"底图;opacity=40");

    const struct
    {
        const char16_t* Hint;
        bool Underlay;
        int Opacity;
        double Turn;
        double PpmX, PpmY;
    } cases[] = {
        {u"底图", true, 40, 0, 0, 0},
        {u"底图;opacity=5", true, 10, 0, 0, 0},
        {u"底图;opacity=500", true, 100, 0, 0, 0},
        {u"底图;opacity=abc;turn=2", true, 40, 2, 0, 0},
        {u"底图;turn=1e9", true, 40, 0, 0, 0},
        {u"底图;ppm=80", true, 40, 0, 80, 80},
        {u"底图;ppm=80,-3", true, 40, 0, 0, 0},
        {u"底图;ppm=,;;=;turn=", true, 40, 0, 0, 0},
        {u"底图;unknown=1;opacity=70", true, 70, 0, 0, 0},
        {u"门", false, 0, 0, 0, 0},
        {u"", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseUnderlayHint(c.Hint);
        ASSERT_EQ(parsed.has_value(), c.Underlay);
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->OpacityPercent, c.Opacity);
        EXPECT_EQ(parsed->TurnDegrees, c.Turn);
        EXPECT_EQ(parsed->PixelsPerMetreX, c.PpmX);
        EXPECT_EQ(parsed->PixelsPerMetreY, c.PpmY);
    }
}

} // namespace
