// SPDX-License-Identifier: Apache-2.0
// The 3D view: walls at their true height from every direction, faces painted back to front, the
// openings and furniture where the plan has them, an empty plan, and two small golden pictures.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <map>
#include <set>

#include "bench/flats.h"
#include "designer/listing/view3d.h"
#include "designer/plan/openinggaps.h"
#include "designer/plandocument.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/view3dwindow.h"
#include "diagram/graphcontrol.h"
#include "widget/graphwidget.h"

namespace {

constexpr double kUnitsPerMetre = 50;

// A flat of two rooms, 12 m x 8 m between the walls' centre lines with 16 cm outer walls and an 8 cm
// partition; a door in the partition, a window in the top wall, a bay window standing out of the
// right wall, a double bed and a wardrobe in the bedroom, a sofa in the living room, each dropped from
// the palette as the user drops them.
class View3DTest : public ::testing::Test
{
protected:
    View3DTest() : doc(g, DESIGNER_FOLDER)
    {
        UseDrawingOpenings(DESIGNER_FOLDER);
        outer = Wall({{100, 100}, {700, 100}, {700, 500}, {100, 500}, {100, 100}}, 8);
        partition = Wall({{400, 100}, {400, 500}}, 4);
        Name(u"卧室", 250, 300);
        Name(u"客厅", 550, 300);
        door = Drop(2, 0, {400, 400});
        window = Drop(2, 4, {250, 100});
        bed = Drop(3, 1, {160, 160});
        wardrobe = Drop(3, 9, {260, 460});
        sofa = Drop(3, 4, {500, 440});
        bay = Drop(2, 5, {706, 260});
        areas = MeasurePlan(g);
    }

    TWallLine* Wall(TPoints points, int width)
    {
        auto* wall = static_cast<TWallLine*>(g.InsertLink(points, &TWallLine::ClassInfo));
        wall->Pen().SetWidth(width);
        return wall;
    }
    void Name(const std::u16string& text, int x, int y)
    {
        TGraphNode::CreateNew<TFPTextBoxNode>(&g, {x - 50, y - 20, x + 50, y + 20})->SetText(text);
    }
    TGraphNode* Drop(int category, int item, TPoint pt)
    {
        doc.PaletteClick(category, item);
        auto* node = static_cast<TGraphNode*>(doc.PendingElement());
        EXPECT_TRUE(doc.PlacePending(pt));
        return node;
    }

    TGraphControl g;
    TPlanDocument doc;
    TWallLine* outer = nullptr;
    TWallLine* partition = nullptr;
    TGraphNode* door = nullptr;
    TGraphNode* window = nullptr;
    TGraphNode* bed = nullptr;
    TGraphNode* wardrobe = nullptr;
    TGraphNode* sofa = nullptr;
    TGraphNode* bay = nullptr;
    TPlanAreas areas;
};

// The height range of a face.
std::pair<double, double> Heights(const TView3DFace& f)
{
    double lo = 1e300, hi = -1e300;
    for (const TView3DPoint& c : f.Corners)
        lo = std::min(lo, c.Z), hi = std::max(hi, c.Z);
    return {lo, hi};
}

// Where on the face the view ray through the target point meets it, as a depth (larger is nearer);
// none when the face is seen edge on.
std::optional<double> DepthAt(const TView3DProjection& p, const TView3DFace& f, QPointF at)
{
    const TView3DPoint& a = f.Corners[0];
    // Two more corners that span the face.
    for (size_t i = 1; i + 1 < f.Corners.size(); ++i) {
        const TView3DPoint& b = f.Corners[i];
        const TView3DPoint& c = f.Corners[i + 1];
        const QPointF sa = p.Map(a), u = p.Map(b) - sa, v = p.Map(c) - sa, d = at - sa;
        const double det = u.x() * v.y() - u.y() * v.x();
        if (std::abs(det) < 1e-6)
            continue;
        const double s = (d.x() * v.y() - d.y() * v.x()) / det, t = (u.x() * d.y() - u.y() * d.x()) / det;
        return p.Depth({a.X + s * (b.X - a.X) + t * (c.X - a.X), a.Y + s * (b.Y - a.Y) + t * (c.Y - a.Y),
                        a.Z + s * (b.Z - a.Z) + t * (c.Z - a.Z)});
    }
    return std::nullopt;
}

const double kAngles[] = {0, 45, 90, 135, 180, 225, 270, 315};

TEST_F(View3DTest, EveryWallStandsAtItsTrueHeightFromEachOfTheEightDirections)
{
    const struct
    {
        const char* What;
        double Tilt;
        double WallHeight;
        std::optional<double> Cut;
        double Height; // metres the walls stand
    } cases[] = {{"whole, default tilt", 35, 2.8, std::nullopt, 2.8},
                 {"steep view", 60, 2.8, std::nullopt, 2.8},
                 {"low walls", 20, 2.4, std::nullopt, 2.4},
                 {"cut at 1.2 m", 35, 2.8, 1.2, 1.2},
                 {"cut above the walls", 35, 2.8, 3.5, 2.8}};
    for (const auto& c : cases)
        for (const double angle : kAngles) {
            SCOPED_TRACE(std::string(c.What) + ", angle " + std::to_string(angle));
            TView3DOptions o;
            o.AngleDeg = angle;
            o.TiltDeg = c.Tilt;
            o.WallHeightM = c.WallHeight;
            o.CutHeightM = c.Cut;
            const TView3DScene scene = BuildView3D(g, areas, QRectF(0, 0, 800, 600), o);
            const double height = c.Height * kUnitsPerMetre;
            const double expected = height * scene.Projection.VerticalScale();
            EXPECT_NEAR(scene.Projection.VerticalScale(),
                        scene.Projection.Scale * std::sin(c.Tilt * M_PI / 180), 1e-9);
            std::map<uint32_t, int> sides, tops;
            for (const TView3DFace& f : scene.Faces) {
                if (f.Kind == TView3DFaceKind::fkWallTop &&
                    (f.SourceID == outer->ID() || f.SourceID == partition->ID())) {
                    ++tops[f.SourceID];
                    for (const TView3DPoint& corner : f.Corners)
                        EXPECT_NEAR(corner.Z, height, 1e-9);
                }
                if (f.Kind != TView3DFaceKind::fkWallSide ||
                    (f.SourceID != outer->ID() && f.SourceID != partition->ID()))
                    continue;
                ++sides[f.SourceID];
                ASSERT_EQ(f.Corners.size(), 4u);
                const auto [lo, hi] = Heights(f);
                EXPECT_NEAR(lo, 0, 1e-9);
                EXPECT_NEAR(hi, height, 1e-9);
                // Both upright edges: straight up on the picture, as long as the height.
                for (const auto& [bottom, top] : {std::pair{0, 3}, std::pair{1, 2}}) {
                    const QPointF edge = f.Screen[top] - f.Screen[bottom];
                    EXPECT_NEAR(edge.x(), 0, 1e-6);
                    EXPECT_NEAR(-edge.y(), expected, 1e-6);
                }
            }
            // The outer wall shows faces from every side; the partition shows its long side unless
            // it is seen end on.
            EXPECT_GE(sides[outer->ID()], 2);
            EXPECT_GE(tops[outer->ID()], 1);
            EXPECT_GE(tops[partition->ID()], 1);
            if (std::fmod(angle, 180) != 0) {
                EXPECT_GE(sides[partition->ID()], 1);
            }
        }
}

// Checks that wherever two faces cover the same spot of the picture, the one painted later is the
// nearer there; answers how many such spots it saw.
int ExpectBackToFront(const TView3DScene& scene)
{
    int overlaps = 0;
    for (size_t i = 0; i < scene.Faces.size(); ++i)
        for (size_t j = i + 1; j < scene.Faces.size(); ++j) {
            const TView3DFace& back = scene.Faces[i];
            const TView3DFace& front = scene.Faces[j];
            if (!back.Screen.boundingRect().intersects(front.Screen.boundingRect()))
                continue;
            const QRectF box = back.Screen.intersected(front.Screen).boundingRect();
            if (box.width() < 1.5 || box.height() < 1.5)
                continue;
            // A point well inside both (floors need not be convex).
            auto inBoth = [&](QPointF p) {
                for (const QPointF d : {QPointF(0, 0), QPointF(0.75, 0), QPointF(-0.75, 0), QPointF(0, 0.75),
                                        QPointF(0, -0.75)})
                    if (!back.Screen.containsPoint(p + d, Qt::OddEvenFill) ||
                        !front.Screen.containsPoint(p + d, Qt::OddEvenFill))
                        return false;
                return true;
            };
            std::optional<QPointF> inside;
            for (int k = 0; k < 81 && !inside; ++k) {
                const QPointF p(box.left() + box.width() * ((k % 9) + 0.5) / 9,
                                box.top() + box.height() * ((k / 9) + 0.5) / 9);
                if (inBoth(p))
                    inside = p;
            }
            if (!inside)
                continue;
            const auto dBack = DepthAt(scene.Projection, back, *inside);
            const auto dFront = DepthAt(scene.Projection, front, *inside);
            if (!dBack || !dFront)
                continue;
            ++overlaps;
            EXPECT_GE(*dFront, *dBack - 1e-6)
                << "face " << j << " (kind " << int(front.Kind) << ", source " << front.SourceID
                << ") painted after face " << i << " (kind " << int(back.Kind) << ", source " << back.SourceID
                << ") but behind it at " << inside->x() << ", " << inside->y();
        }
    return overlaps;
}

TEST_F(View3DTest, NearerFacesArePaintedAfterFartherOnesWhereTheyOverlap)
{
    for (const double tilt : {20.0, 35.0, 60.0})
        for (const double angle : {0.0, 30.0, 45.0, 90.0, 135.0, 200.0, 270.0, 315.0}) {
            SCOPED_TRACE("tilt " + std::to_string(tilt) + ", angle " + std::to_string(angle));
            TView3DOptions o;
            o.AngleDeg = angle;
            o.TiltDeg = tilt;
            // The view is full of faces over each other: the check saw them.
            EXPECT_GT(ExpectBackToFront(BuildView3D(g, areas, QRectF(0, 0, 600, 450), o)), 10);
        }
}

// Two flats of a tower floor side by side: walls meeting at corners and T-joints, stubs, door gaps,
// a balcony, walls of two widths, the flats' outer walls touching; seen from all around, cut or not.
TEST(View3D, ATowerFloorIsPaintedBackToFrontFromAllAround)
{
    TGraphControl g;
    FillTowerFloor(g, 2);
    const TPlanAreas areas = MeasurePlan(g);
    ASSERT_EQ(areas.Rooms.size(), 12u);
    for (const std::optional<double> cut : {std::optional<double>(), std::optional<double>(1.0)})
        for (double angle = 0; angle < 360; angle += 22.5) {
            SCOPED_TRACE("angle " + std::to_string(angle) + (cut ? ", cut" : ""));
            TView3DOptions o;
            o.AngleDeg = angle;
            o.CutHeightM = cut;
            EXPECT_GT(ExpectBackToFront(BuildView3D(g, areas, QRectF(0, 0, 800, 600), o)), 50);
        }
    if (const QByteArray dump = qgetenv("DOMIPLAN_VIEW3D_DUMP"); !dump.isEmpty())
        for (const double angle : kAngles) {
            TView3DOptions o;
            o.AngleDeg = angle;
            RenderView3D(g, areas, QSize(1420, 800), o)
                .save(QString::fromLocal8Bit(dump) + QStringLiteral("/tower_%1.png").arg(int(angle)));
        }
}

TEST_F(View3DTest, OpeningsAndFurnitureStandWhereThePlanHasThem)
{
    TView3DOptions o;
    const TView3DScene scene = BuildView3D(g, areas, QRectF(0, 0, 800, 600), o);
    std::map<uint32_t, std::set<double>> heights; // the tops of each source's blocks, in metres
    std::map<uint32_t, std::set<int>> kinds;
    for (const TView3DFace& f : scene.Faces) {
        kinds[f.SourceID].insert(int(f.Kind));
        if (f.Kind == TView3DFaceKind::fkWallTop || f.Kind == TView3DFaceKind::fkFurnitureTop)
            heights[f.SourceID].insert(std::round(Heights(f).second / kUnitsPerMetre * 100) / 100);
    }
    // The door: a threshold on the floor and a lintel from 2.1 m up to the top of the wall.
    EXPECT_TRUE(kinds[door->ID()].count(int(TView3DFaceKind::fkFloor)));
    EXPECT_EQ(heights[door->ID()], (std::set<double>{2.8}));
    // The window: a sill up to 0.9 m, glass, the lintel.
    EXPECT_TRUE(kinds[window->ID()].count(int(TView3DFaceKind::fkGlass)));
    EXPECT_EQ(heights[window->ID()], (std::set<double>{0.9, 2.8}));
    // The bay window: its seat in the wall's gap and standing out of the wall, glass round it, its
    // roof; all of it outside the wall's inner face.
    EXPECT_TRUE(kinds[bay->ID()].count(int(TView3DFaceKind::fkGlass)));
    EXPECT_EQ(heights[bay->ID()], (std::set<double>{0.45, 2.42, 2.8}));
    for (const TView3DFace& f : scene.Faces)
        if (f.SourceID == bay->ID()) {
            for (const TView3DPoint& c : f.Corners)
                EXPECT_GE(c.X, 700 - 4 - 1e-9);
        }
    // Furniture stands to its typical height, its top on its footprint.
    EXPECT_EQ(heights[bed->ID()], (std::set<double>{0.5}));
    EXPECT_EQ(heights[wardrobe->ID()], (std::set<double>{2.0}));
    EXPECT_EQ(heights[sofa->ID()], (std::set<double>{0.8}));
    for (const TView3DFace& f : scene.Faces)
        if (f.SourceID == bed->ID() && f.Kind == TView3DFaceKind::fkFurnitureTop) {
            const TRect r = bed->BoundsRect();
            for (const TView3DPoint& c : f.Corners) {
                EXPECT_GE(c.X, r.Left - 1e-9);
                EXPECT_LE(c.X, r.Right + 1e-9);
                EXPECT_GE(c.Y, r.Top - 1e-9);
                EXPECT_LE(c.Y, r.Bottom + 1e-9);
            }
        }
    // Both rooms' floors and labels, with their areas.
    EXPECT_EQ(scene.Labels.size(), 2u);
    // Each floats in the open top of its room, where nothing of the flat hides it.
    for (size_t i = 0; i < scene.Labels.size(); ++i) {
        EXPECT_FALSE(scene.Labels[i].Area.isEmpty());
        QPolygonF top;
        for (const TPlanPointF& p : areas.Rooms[i].Outline.Outer)
            top << scene.Projection.Map({p.X, p.Y, 2.8 * kUnitsPerMetre});
        EXPECT_TRUE(top.containsPoint(scene.Labels[i].At, Qt::OddEvenFill)) << i;
    }
    // Without furniture and labels, neither shows; cut at 1 m, the lintels go and the glass stops
    // at the cut.
    o.Furniture = false;
    o.Labels = false;
    o.CutHeightM = 1.0;
    const TView3DScene cut = BuildView3D(g, areas, QRectF(0, 0, 800, 600), o);
    EXPECT_TRUE(cut.Labels.empty());
    for (const TView3DFace& f : cut.Faces) {
        EXPECT_NE(f.SourceID, bed->ID());
        EXPECT_NE(f.SourceID, wardrobe->ID());
        EXPECT_LE(Heights(f).second, 1.0 * kUnitsPerMetre + 1e-9);
        if (f.SourceID == door->ID()) {
            EXPECT_EQ(f.Kind, TView3DFaceKind::fkFloor);
        }
    }
}

// The plan area of the tops of a source's blocks.
double TopArea(const TView3DScene& scene, uint32_t source)
{
    double area = 0;
    for (const TView3DFace& f : scene.Faces)
        if (f.SourceID == source && f.Kind == TView3DFaceKind::fkFurnitureTop)
            for (size_t i = 0; i < f.Corners.size(); ++i) {
                const TView3DPoint& a = f.Corners[i];
                const TView3DPoint& b = f.Corners[(i + 1) % f.Corners.size()];
                area += (a.X * b.Y - b.X * a.Y) / 2;
            }
    return std::abs(area);
}

TEST_F(View3DTest, WhereFurnitureOverlapsTheTallerPieceKeepsItsWholeBox)
{
    // The wardrobe (dropped after the bed) moved over the bed's foot by 20 units.
    const TRect b = bed->BoundsRect(), w = wardrobe->BoundsRect();
    const int width = w.Right - w.Left, depth = w.Bottom - w.Top;
    wardrobe->SetBoundsRect({b.Left, b.Bottom - 20, b.Left + width, b.Bottom - 20 + depth});
    const TView3DScene scene = BuildView3D(g, areas, QRectF(0, 0, 800, 600), TView3DOptions());
    EXPECT_NEAR(TopArea(scene, wardrobe->ID()), double(width) * depth, 1e-6);
    const double overlap = double(std::min(width, int(b.Right - b.Left))) * 20;
    EXPECT_NEAR(TopArea(scene, bed->ID()), double(b.Right - b.Left) * (b.Bottom - b.Top) - overlap, 1e-6);
    EXPECT_GT(ExpectBackToFront(scene), 10);
}

TEST_F(View3DTest, TheFlatFillsTheTargetWithinItsMargin)
{
    for (const QRectF target : {QRectF(0, 0, 800, 600), QRectF(50, 20, 300, 900), QRectF(0, 0, 2048, 1152)})
        for (const double angle : kAngles) {
            TView3DOptions o;
            o.AngleDeg = angle;
            const TView3DScene scene = BuildView3D(g, areas, target, o);
            const double margin = o.Margin * std::min(target.width(), target.height());
            const QRectF inner = target.adjusted(margin, margin, -margin, -margin);
            EXPECT_TRUE(inner.adjusted(-1, -1, 1, 1).contains(scene.Bounds)) << angle;
            // Touching two opposite sides of the room left for it.
            EXPECT_TRUE(std::abs(scene.Bounds.width() - inner.width()) < 1 ||
                        std::abs(scene.Bounds.height() - inner.height()) < 1)
                << angle;
        }
}

// A partition meeting a wall: the wall's face stays, whether the partition meets it in the middle,
// off it or at its end.
TEST(View3D, AWallFaceShowsBesideAPartitionMeetingIt)
{
    for (const int at : {300, 240, 104}) {
        SCOPED_TRACE(at);
        TGraphControl g;
        Wall(g, {{100, 100}, {500, 100}}, 8);
        Wall(g, {{at, 100}, {at, 300}}, 4);
        TView3DOptions o;
        o.AngleDeg = 0; // looking at the wall's face toward +y, the side the partition stands on
        const TView3DScene scene = BuildView3D(g, MeasurePlan(g), QRectF(0, 0, 600, 400), o);
        double shown = 0;
        for (const TView3DFace& f : scene.Faces)
            if (f.Kind == TView3DFaceKind::fkWallSide && f.Corners[0].Y == 104 && f.Corners[1].Y == 104)
                shown += std::abs(f.Corners[1].X - f.Corners[0].X);
        // The whole face, 408 units with the wall's square ends: the partition, in front of it,
        // covers its own stretch.
        EXPECT_NEAR(shown, 408, 1e-6);
        EXPECT_GE(ExpectBackToFront(scene), 1);
    }
}

TEST(View3D, AnEmptyPlanDrawsTheBackgroundOnly)
{
    TGraphControl g;
    TView3DOptions o;
    o.Background = QColor(0x12, 0x34, 0x56);
    const TPlanAreas areas = MeasurePlan(g);
    EXPECT_TRUE(BuildView3D(g, areas, QRectF(0, 0, 300, 200), o).Faces.empty());
    const QImage image = RenderView3D(g, areas, QSize(300, 200), o);
    ASSERT_EQ(image.size(), QSize(300, 200));
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            ASSERT_EQ(image.pixel(x, y), o.Background.rgb()) << x << ", " << y;
}

TEST(View3D, FurnitureHeightsComeFromTheLibraryAndWordsOfTheName)
{
    const struct
    {
        std::u16string Hint;
        std::optional<double> Height;
    } cases[] = {
        {u"双人床", 0.5},        {u"衣柜", 2.0},      {u"3人沙发", 0.8},      {u"餐桌", 0.75},
        {u"马桶", 0.45},         {u"儿童床", 0.5},    {u"门", std::nullopt},  {u"平窗(大)", std::nullopt},
        {u"方向", std::nullopt}, {u"", std::nullopt}, {u"照片", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(FurnitureHeightM(c.Hint), c.Height) << QString::fromStdU16String(c.Hint).toStdString();
}

// The picture compared with a committed one at a small size: each pixel within a few levels (the
// anti-aliasing of another build of Qt), and only a few beyond that.
void ExpectLikeGolden(const QImage& image, const QString& name)
{
    const QString file = QStringLiteral(DOMIPLAN_DATA_DIR "/view3d/") + name;
    if (qEnvironmentVariableIsSet("DOMIPLAN_WRITE_GOLDEN")) {
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_TRUE(image.convertToFormat(QImage::Format_RGB32).save(file));
    }
    const QImage golden = QImage(file).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(golden.isNull()) << file.toStdString();
    ASSERT_EQ(golden.size(), image.size());
    const QImage actual = image.convertToFormat(QImage::Format_RGB32);
    int off = 0;
    for (int y = 0; y < golden.height(); ++y)
        for (int x = 0; x < golden.width(); ++x) {
            const QRgb a = actual.pixel(x, y), b = golden.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            if (d > 24)
                ++off;
        }
    EXPECT_LE(off, golden.width() * golden.height() / 200) << name.toStdString();
}

TEST_F(View3DTest, PicturesMatchTheGoldenOnes)
{
    const struct
    {
        const char* File;
        double Angle, Tilt;
        std::optional<double> Cut;
    } cases[] = {{"flat_30_35.png", 30, 35, std::nullopt}, {"flat_225_50_cut.png", 225, 50, 1.2}};
    for (const auto& c : cases) {
        TView3DOptions o;
        o.AngleDeg = c.Angle;
        o.TiltDeg = c.Tilt;
        o.CutHeightM = c.Cut;
        o.Labels = false; // text depends on the fonts installed; the labels are checked above
        ExpectLikeGolden(RenderView3D(g, areas, QSize(320, 240), o), QString::fromLatin1(c.File));
    }
    if (const QByteArray dump = qgetenv("DOMIPLAN_VIEW3D_DUMP"); !dump.isEmpty())
        for (const double angle : kAngles) {
            TView3DOptions o;
            o.AngleDeg = angle;
            RenderView3D(g, areas, QSize(1024, 768), o)
                .save(QString::fromLocal8Bit(dump) + QStringLiteral("/flat_%1.png").arg(int(angle)));
        }
}

// Whether two pictures differ in more than a few pixels.
bool Differ(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return true;
    int off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            off += a.pixel(x, y) != b.pixel(x, y);
    return off > 50;
}

void Send(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

TEST_F(View3DTest, TheWindowTurnsWithTheMouseAndFollowsThePlan)
{
    TView3DWindow window(g);
    window.resize(480, 360);
    window.show();
    window.Refresh();
    const QImage first = window.Picture();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(Differ(first, QImage(first.size(), first.format())));

    // A drag 100 pixels right and 40 down turns the flat and lowers the eye.
    Send(window, QEvent::MouseButtonPress, {200, 200}, Qt::LeftButton);
    Send(window, QEvent::MouseMove, {250, 220}, Qt::LeftButton);
    Send(window, QEvent::MouseMove, {300, 240}, Qt::LeftButton);
    Send(window, QEvent::MouseButtonRelease, {300, 240}, Qt::NoButton);
    EXPECT_NEAR(window.Options().AngleDeg, 30 + 100 * 0.4, 1e-9);
    EXPECT_NEAR(window.Options().TiltDeg, 35 + 40 * 0.25, 1e-9);
    const QImage turned = window.Picture();
    EXPECT_TRUE(Differ(first, turned));
    // Moves without the button pressed leave it.
    Send(window, QEvent::MouseMove, {10, 10}, Qt::NoButton);
    EXPECT_NEAR(window.Options().AngleDeg, 70, 1e-9);

    // The tool bar turns by 45 degrees and cuts the walls.
    window.findChild<QAction*>(QStringLiteral("TurnRight"))->trigger();
    EXPECT_NEAR(window.Options().AngleDeg, 115, 1e-9);
    window.findChild<QAction*>(QStringLiteral("Cut"))->trigger();
    EXPECT_EQ(window.Options().CutHeightM, std::optional<double>(1.2));

    // A plan unchanged is not drawn again; a piece of furniture moved is.
    const QImage before = window.Picture();
    window.Refresh();
    EXPECT_EQ(window.Picture().constBits(), before.constBits());
    const TRect r = sofa->BoundsRect();
    sofa->SetBoundsRect({r.Left - 60, r.Top - 100, r.Right - 60, r.Bottom - 100});
    window.Refresh();
    EXPECT_TRUE(Differ(before, window.Picture()));
    if (const QByteArray dump = qgetenv("DOMIPLAN_VIEW3D_DUMP"); !dump.isEmpty())
        window.grab().save(QString::fromLocal8Bit(dump) + QStringLiteral("/window.png"));
}

TEST(View3DMenu, TheViewMenuOpensOneWindowOfThePlan)
{
    THouseDesigner designer(DESIGNER_FOLDER);
    FillTowerFloor(designer.Canvas().Graph(), 1);
    QAction* action = designer.findChild<QAction*>(QStringLiteral("actView3D"));
    ASSERT_NE(action, nullptr);
    // In the View menu, with the zoom.
    ASSERT_EQ(action->associatedObjects().size(), 1);
    auto* menu = dynamic_cast<QMenu*>(action->associatedObjects().front());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(designer.Action(TActionId::actViewZoomFit)));
    action->trigger();
    auto windows = [&] { return designer.findChildren<QWidget*>(QStringLiteral("View3DWindow")); };
    ASSERT_EQ(windows().size(), 1);
    auto* window = dynamic_cast<TView3DWindow*>(windows().front());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->Picture().isNull());
    action->trigger();
    EXPECT_EQ(windows().size(), 1);
    designer.Canvas().Graph().SetModified(false);
}

} // namespace
