// SPDX-License-Identifier: Apache-2.0
// Flats drawn in CAD programs' ways (written by ezdxf: GBK and UTF-8 texts, mm, cm and m, R12 to
// 2010, nested turned mirrored furniture blocks, bulged polylines) come in as walls, a door, a window
// and room names that make the right rooms; and the plans the writer exports come back the same.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "bench/flats.h"
#include "designer/cad/cadplan.h"
#include "designer/cad/dxfreader.h"
#include "designer/cad/dxfwriter.h"
#include "designer/openings.h"
#include "designer/plan/proposal.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
#include "diagram/graphcontrol.h"
#include "platform/unicode.h"
#include "tests/cad/cadkit.h"

namespace {

const TOpeningLibrary& Library()
{
    static const TOpeningLibrary library{DESIGNER_FOLDER};
    return library;
}

TPlanProposal Propose(const std::filesystem::path& file, double mm = 0)
{
    const TDxfReadResult r = ReadDxfFile(file);
    EXPECT_TRUE(r.Ok()) << Utf16ToUtf8(CadMessageText(r.Error));
    if (!r.Ok())
        return {};
    TCadImportOptions options;
    options.MillimetresPerUnit = mm;
    return ProposePlan(*r.Drawing, options);
}

std::map<std::u16string, double> RoomAreas(const TGraphControl& g)
{
    std::map<std::u16string, double> areas;
    for (const TRoomInfo& r : MeasurePlan(g).Rooms)
        areas[r.Name] = r.Area;
    return areas;
}

std::map<std::u16string, double> Apply(const TPlanProposal& p, TGraphControl& g)
{
    g.BeginUpdate();
    ApplyProposal(g, p, Library());
    g.EndUpdate();
    return RoomAreas(g);
}

// The 8 x 6 m flat of make_drawings.py: two rooms of 3.82 x 5.76 m between 24 cm outer walls and a
// 12 cm partition, a door in the partition, a window in the bottom wall.
TEST(CadImport, FlatsAsCadProgramsWriteThem)
{
    if (!cadkit::HavePython())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    RegisterPlanElements();
    const std::filesystem::path folder = cadkit::Drawings();
    struct TCase
    {
        const char* File;
        double Mm; // the units given by the agent; 0: the file's
    } cases[] = {{"flat_gbk.dxf", 0},
                 {"flat_utf8_cm.dxf", 0},
                 {"flat_r12_m.dxf", 1000},
                 {"flat_unitless_m.dxf", 1000}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const TPlanProposal p = Propose(folder / c.File, c.Mm);
        ASSERT_EQ(p.Walls.size(), 5u);
        std::vector<double> thick;
        for (const TProposedWall& w : p.Walls)
            thick.push_back(w.Thickness);
        std::sort(thick.begin(), thick.end());
        EXPECT_EQ(thick, (std::vector<double>{6, 12, 12, 12, 12}));
        ASSERT_EQ(p.Openings.size(), 2u);
        int doors = 0, windows = 0;
        for (const TProposedOpening& o : p.Openings) {
            if (o.Kind == TProposedOpeningKind::pkDoor) {
                ++doors;
                EXPECT_NEAR(o.Width, 45, 0.01); // 90 cm
                EXPECT_NEAR(std::abs(o.Angle), 90, 0.01);
            } else if (o.Kind == TProposedOpeningKind::pkWindow) {
                ++windows;
                EXPECT_NEAR(o.Width, 75, 0.01); // 1.5 m
            }
        }
        EXPECT_EQ(doors, 1);
        EXPECT_EQ(windows, 1);
        TGraphControl g;
        const auto areas = Apply(p, g);
        ASSERT_EQ(areas.size(), 2u);
        EXPECT_NEAR(areas.at(u"卧室"), 3.82 * 5.76, 0.01);
        EXPECT_NEAR(areas.at(u"客厅"), 3.82 * 5.76, 0.01);
    }
}

TEST(CadImport, UnitsQuestionedWhenTheFlatsSizeIsUnlikely)
{
    if (!cadkit::HavePython())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::filesystem::path folder = cadkit::Drawings();
    struct TCase
    {
        const char* File;
        bool Plausible;
        double Suggested;
    } cases[] = {{"flat_gbk.dxf", true, 0},
                 {"flat_utf8_cm.dxf", true, 0},
                 {"flat_unitless_m.dxf", false, 1000},
                 {"flat_r12_m.dxf", false, 1000}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const TDxfReadResult r = ReadDxfFile(folder / c.File);
        ASSERT_TRUE(r.Ok());
        const TCadUnitsCheck check = CheckUnits(*r.Drawing, DefaultWallLayers(*r.Drawing));
        EXPECT_EQ(check.Plausible, c.Plausible) << check.AreaSquareMetres;
        EXPECT_EQ(check.SuggestedMillimetresPerUnit, c.Suggested);
    }
}

TEST(CadImport, WallLayersByName)
{
    struct TCase
    {
        const char16_t* Name;
        bool Wall;
    } cases[] = {{u"WALL", true},   {u"A-WALL", true},    {u"墙体", true},       {u"QIANG", true},
                 {u"0-墙线", true}, {u"wall_2", true},    {u"WALLPAPER", false}, {u"A-DOOR", false},
                 {u"家具", false},  {u"Defpoints", false}};
    for (const TCase& c : cases)
        EXPECT_EQ(WallLikeLayerName(c.Name), c.Wall) << Utf16ToUtf8(c.Name);
}

TEST(CadImport, RoomWords)
{
    struct TCase
    {
        const char16_t* Text;
        const char16_t* Name; // nullptr: no room
    } cases[] = {{u"主卧", u"主卧"},      {u"客厅\n25.3m²", u"客厅"}, {u"卫生间 4.2㎡", u"卫生间"},
                 {u"书房(9.6)", u"书房"}, {u"BEDROOM 2", u"卧室"},    {u"Kitchen", u"厨房"},
                 {u"3600", nullptr},      {u"A户型", nullptr},        {u"沙发", nullptr},
                 {u"", nullptr}};
    for (const TCase& c : cases) {
        std::u16string name;
        EXPECT_EQ(RoomNameOf(c.Text, name), c.Name != nullptr) << Utf16ToUtf8(c.Text);
        if (c.Name) {
            EXPECT_EQ(name, c.Name);
        }
    }
}

// The 20,000-entity floor: read within the budget, every flat's walls and names found.
TEST(CadImport, LargeFloor)
{
    if (!cadkit::HavePython())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::filesystem::path folder = cadkit::Drawings(true);
    const TDxfReadResult r = ReadDxfFile(folder / "floor_20000.dxf");
    ASSERT_TRUE(r.Ok());
    EXPECT_GE(r.Drawing->EntitiesRead, 20000u);
    const TPlanProposal p = ProposePlan(*r.Drawing);
    // 130 flats of five walls, two rooms, a door and a window each.
    const size_t flats = p.Texts.size() / 2;
    EXPECT_GE(flats, 100u);
    EXPECT_EQ(p.Openings.size(), 2 * flats);
    TDxfBudget small;
    small.MaxEntities = 10000;
    EXPECT_FALSE(ReadDxfFile(folder / "floor_20000.dxf", small).Ok());
}

// Every centre-line point of one set of walls lies on a wall of the other of the same width, within
// 1 mm (0.05 units), the other's ends carried on by half its width as its body is (two walls end to
// end and one wall through are the same wall).
void ExpectSameWalls(const TGraphControl& a, const TGraphControl& b)
{
    struct TSeg
    {
        TPoint A, B;
        int Width;
    };
    const auto segs = [](const TGraphControl& g) {
        std::vector<TSeg> out;
        for (int i = 0; i < g.Objects().Count(); ++i) {
            const TGraphObject* o = g.Objects().Items(i);
            if (!o->InheritsFrom(&TWallLine::ClassInfo))
                continue;
            const TPoints& p = static_cast<const TGraphLink*>(o)->Polyline();
            for (size_t k = 0; k + 1 < p.size(); ++k)
                out.push_back({p[k], p[k + 1], o->Pen().Width()});
        }
        return out;
    };
    const auto covered = [](const std::vector<TSeg>& from, const std::vector<TSeg>& on) {
        for (const TSeg& s : from) {
            const double len = std::hypot(s.B.X - s.A.X, s.B.Y - s.A.Y);
            for (double t = 0; t <= len; t += std::max(1.0, len / 50)) {
                const double x = s.A.X + (s.B.X - s.A.X) * t / len, y = s.A.Y + (s.B.Y - s.A.Y) * t / len;
                bool found = false;
                for (const TSeg& o : on) {
                    const double dx = o.B.X - o.A.X, dy = o.B.Y - o.A.Y, l = std::hypot(dx, dy);
                    if (l == 0 || o.Width != s.Width)
                        continue;
                    const double along = ((x - o.A.X) * dx + (y - o.A.Y) * dy) / l;
                    const double across = std::abs((x - o.A.X) * dy - (y - o.A.Y) * dx) / l;
                    if (across <= 0.05 && along >= -o.Width / 2.0 - 0.05 && along <= l + o.Width / 2.0 + 0.05)
                        found = true;
                }
                if (!found)
                    return ::testing::AssertionFailure()
                           << "no wall at " << x << "," << y << " width " << s.Width;
            }
        }
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(covered(segs(a), segs(b)));
    EXPECT_TRUE(covered(segs(b), segs(a)));
}

// Two flats side by side, their outer walls back to back: three rooms each with door gaps, T-joints, a
// slanted wall across a corner and a balcony.
void TwoFlats(TGraphControl& g)
{
    for (int x : {0, 408}) {
        Wall(g, {{x, 0}, {x + 400, 0}, {x + 400, 300}, {x, 300}, {x, 0}}, 8);
        Wall(g, {{x + 200, 0}, {x + 200, 120}}, 4);
        Wall(g, {{x + 200, 170}, {x + 200, 300}}, 4);
        Wall(g, {{x + 200, 150}, {x + 320, 150}}, 4);
        Wall(g, {{x + 360, 150}, {x + 400, 150}}, 4);
        Wall(g, {{x + 340, 300}, {x + 400, 240}}, 4);
        Wall(g, {{x + 40, 300}, {x + 40, 360}, {x + 160, 360}, {x + 160, 300}}, 4);
        Name(g, u"卧室", x + 100, 150);
        Name(g, u"客厅", x + 280, 225);
        Name(g, u"厨房", x + 300, 75);
        Name(g, u"阳台", x + 100, 330);
    }
}

TEST(CadExport, RoundTripGivesTheSameWallsAndRooms)
{
    RegisterPlanElements();
    for (bool r12 : {false, true}) {
        SCOPED_TRACE(r12 ? "R12" : "2000");
        TGraphControl plan;
        TwoFlats(plan);
        const std::string dxf = PlanToDxf(plan, Library(), {r12});
        const TDxfReadResult r = ReadDxf(dxf);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(r.Drawing->CodePage, "ANSI_936");
        EXPECT_EQ(r.Drawing->Version, r12 ? "AC1009" : "AC1015");
        const TPlanProposal p = ProposePlan(*r.Drawing);
        TGraphControl back;
        Apply(p, back);
        ExpectSameWalls(plan, back);
        if (::testing::Test::HasFailure()) {
            // Both plans kept for a look with fpdtool.
            plan.SaveToFile(cadkit::Scratch() / "roundtrip-before.fpd");
            back.SaveToFile(cadkit::Scratch() / "roundtrip-after.fpd");
            cadkit::WriteFile(cadkit::Scratch() / "roundtrip.dxf", dxf);
        }
        const TPlanAreas before = MeasurePlan(plan), after = MeasurePlan(back);
        ASSERT_EQ(before.Rooms.size(), after.Rooms.size());
        std::multimap<std::u16string, double> a, b;
        for (const TRoomInfo& room : before.Rooms)
            a.insert({room.Name, room.Area});
        for (const TRoomInfo& room : after.Rooms)
            b.insert({room.Name, room.Area});
        auto ib = b.begin();
        for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib) {
            EXPECT_EQ(ia->first, ib->first);
            EXPECT_NEAR(ia->second, ib->second, 0.005) << Utf16ToUtf8(ia->first);
        }
        EXPECT_NEAR(before.UsableArea, after.UsableArea, 0.01);
    }
}

// What ezdxf (an independent reader) says of the export: no audit errors, every entity on one of our
// layers, the walls' faces in millimetres, the room names and areas as written.
TEST(CadExport, EzdxfAuditsAndReadsIt)
{
    if (!cadkit::HavePython())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    RegisterPlanElements();
    TGraphControl plan;
    FillTowerFloor(plan, 1);
    // A door in the partition between the bedrooms and the living room, a window in the top wall and
    // a piece of furniture.
    TFPImageNode* door = TGraphNode::CreateNew<TFPImageNode>(&plan, {230, 210, 275, 255});
    door->SetHint(u"门");
    if (const TBitmap* picture = Library().Picture(u"门"))
        door->Background().Assign(picture);
    SeatOpening(*door, NearestWall(plan, {250, 230}, 20), {250, 230}, Library());
    TGraphNode::CreateNew<TFPImageNode>(&plan, {100, 300, 150, 400})->SetHint(u"双人床");
    for (bool r12 : {false, true}) {
        SCOPED_TRACE(r12 ? "R12" : "2000");
        const std::filesystem::path file = cadkit::Scratch() / (r12 ? "export12.dxf" : "export.dxf");
        ASSERT_TRUE(SavePlanDxf(plan, Library(), file, {r12}).Empty());
        const std::filesystem::path scriptFile = cadkit::Scratch() / "audit.py";
        cadkit::WriteFile(scriptFile, R"PY(
import sys, ezdxf, math
doc = ezdxf.readfile(sys.argv[1])
audit = doc.audit()
print("errors", len(audit.errors))
layers = {"WALL", "DOOR", "WINDOW", "TEXT", "AREA", "FURNITURE", "DIMENSION"}
msp = doc.modelspace()
print("off-layer", sum(1 for e in msp if e.dxf.layer not in layers))
print("units", doc.header.get("$INSUNITS"))
walls = [e for e in msp.query("LINE[layer=='WALL']")]
print("longest", round(max(math.hypot(e.dxf.end.x - e.dxf.start.x, e.dxf.end.y - e.dxf.start.y) for e in walls)))
print("texts", " ".join(sorted(t.dxf.text for t in msp.query("TEXT[layer=='TEXT']"))))
print("areas", len(msp.query("TEXT[layer=='AREA']")))
print("dims", len(msp.query("DIMENSION")))
print("doors", len(msp.query("INSERT[layer=='DOOR']")))
print("furniture", len(msp.query("*[layer=='FURNITURE']")))
)PY");
        const std::string script = std::string(CAD_PYTHON) + " " + scriptFile.string() + " " + file.string();
        std::string out;
        ASSERT_EQ(cadkit::Run(script, &out), 0) << out;
        EXPECT_NE(out.find("errors 0\n"), std::string::npos) << out;
        EXPECT_NE(out.find("off-layer 0\n"), std::string::npos) << out;
        EXPECT_NE(out.find("units 4\n"), std::string::npos) << out;
        // The longest wall, the bottom one from x 190 to 500, is 310 units = 6.2 m; its faces run on by
        // half its 16 cm at either end.
        EXPECT_NE(out.find("longest 6360\n"), std::string::npos) << out;
        EXPECT_NE(out.find(Utf16ToUtf8(u"texts 主卧 卫生间 厨房 客厅 次卧 阳台\n")), std::string::npos)
            << out;
        EXPECT_NE(out.find("areas 6\n"), std::string::npos) << out;
        EXPECT_NE(out.find("dims 12\n"), std::string::npos) << out;
        EXPECT_NE(out.find("doors 1\n"), std::string::npos) << out;
        EXPECT_NE(out.find("furniture 1\n"), std::string::npos) << out;
    }
}

// Where FillTowerFloor's plan lies on a page LibreCAD fitted it to: its dark extent, the plan
// spanning 508 x 468 units from (-4, -4).
struct TPageFit
{
    double X0 = 0, Y0 = 0, Sx = 0, Sy = 0;
    bool Found() const { return Sx > 0.1 && Sy > 0.1; }
    QPointF Pixel(double ux, double uy) const { return {X0 + (ux + 4) * Sx, Y0 + (uy + 4) * Sy}; }
    QPointF Units(int x, int y) const { return {(x - X0) / Sx - 4, (y - Y0) / Sy - 4}; }
};

TPageFit FitOnPage(const QImage& image)
{
    int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 <= x0 + 50 || y1 <= y0 + 50)
        return {};
    return {double(x0), double(y0), (x1 - x0) / 508.0, (y1 - y0) / 468.0};
}

// LibreCAD's renderer draws the export: the walls dark where they run, the rooms light inside.
TEST(CadExport, LibreCadRendersIt)
{
    if (std::string(CAD_LIBRECAD).empty())
        GTEST_SKIP() << "librecad is not installed";
    RegisterPlanElements();
    TGraphControl plan;
    FillTowerFloor(plan, 1);
    const std::filesystem::path dxf = cadkit::Scratch() / "render.dxf",
                                pdf = cadkit::Scratch() / "render.pdf";
    ASSERT_TRUE(SavePlanDxf(plan, Library(), dxf).Empty());
    std::string out;
    ASSERT_EQ(cadkit::Run("cd " + cadkit::Scratch().string() + " && QT_QPA_PLATFORM=offscreen timeout 120 " +
                              CAD_LIBRECAD + " dxf2pdf -a -m -o " + pdf.string() + " " + dxf.string(),
                          &out),
              0)
        << out;
    const std::filesystem::path png = cadkit::Scratch() / "render";
    ASSERT_EQ(cadkit::Run("pdftoppm -png -r 50 -singlefile " + pdf.string() + " " + png.string(), &out), 0)
        << out;
    QImage image(QString::fromStdString(png.string() + ".png"));
    ASSERT_FALSE(image.isNull());
    // The drawing is fitted to the page: the outer walls' bands are dark, the middle of the living
    // room light.
    const TPageFit fit = FitOnPage(image);
    ASSERT_TRUE(fit.Found());
    const auto at = [&](double ux, double uy) {
        const QPointF p = fit.Pixel(ux, uy);
        return qGray(image.pixel(std::clamp(int(p.x()), 0, image.width() - 1),
                                 std::clamp(int(p.y()), 0, image.height() - 1)));
    };
    EXPECT_LT(at(125, 0), 100);   // the top wall over the bedroom
    EXPECT_LT(at(500, 300), 100); // the right wall
    EXPECT_GT(at(420, 330), 200); // inside the living room
}

// LibreCAD's own stroke fonts have no simplified Chinese, so the test gives it a "standard" font that
// has: LibreCAD's, with the characters asked for added as their outlines in a Chinese font, filled with
// strokes. Answers the HOME that makes LibreCAD find it (or the one without the characters).
std::filesystem::path LibreCadHome(const std::string& name, const QString& chinese)
{
    const std::filesystem::path home = cadkit::Scratch() / name, fonts = home / ".librecad" / "fonts";
    std::filesystem::create_directories(fonts);
    const std::filesystem::path system =
        std::filesystem::path(CAD_LIBRECAD).parent_path().parent_path() / "share/librecad/fonts/standard.lff";
    std::ifstream in(system);
    std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(font.empty()) << system;
    QFont face("WenQuanYi Micro Hei");
    face.setPixelSize(100);
    const double scale = 11.0 / 100; // a capital is 9 units high in LibreCAD's fonts
    for (const QChar c : chinese) {
        QPainterPath path;
        path.addText(0, 0, face, QString(c));
        const QList<QPolygonF> outlines = path.simplified().toSubpathPolygons();
        font += QString("\n[%1] %2\n").arg(c.unicode(), 4, 16, QChar('0')).arg(c).toStdString();
        const QRectF box = path.boundingRect();
        for (double y = box.top() + 0.5; y < box.bottom(); y += 2) {
            std::vector<double> xs;
            for (const QPolygonF& o : outlines)
                for (qsizetype i = 0; i + 1 < o.size(); ++i)
                    if ((o[i].y() <= y) != (o[i + 1].y() <= y))
                        xs.push_back(o[i].x() +
                                     (y - o[i].y()) * (o[i + 1].x() - o[i].x()) / (o[i + 1].y() - o[i].y()));
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                font += QString("%1,%2;%3,%2\n")
                            .arg(xs[i] * scale, 0, 'f', 2)
                            .arg(-y * scale, 0, 'f', 2)
                            .arg(xs[i + 1] * scale, 0, 'f', 2)
                            .toStdString();
        }
    }
    cadkit::WriteFile(fonts / "standard.lff", font);
    return home;
}

QImage LibreCadPicture(const std::filesystem::path& dxf, const std::filesystem::path& home)
{
    std::string out;
    const std::filesystem::path pdf = std::filesystem::path(dxf).replace_extension(".pdf");
    std::filesystem::remove(pdf);
    EXPECT_EQ(cadkit::Run("cd " + dxf.parent_path().string() + " && HOME=" + home.string() +
                              " QT_QPA_PLATFORM=offscreen timeout 120 " + CAD_LIBRECAD +
                              " dxf2pdf -a -m -o " + pdf.string() + " " + dxf.string(),
                          &out),
              0)
        << out;
    const std::filesystem::path png = std::filesystem::path(dxf).replace_extension("");
    EXPECT_EQ(cadkit::Run("pdftoppm -png -r 100 -singlefile " + pdf.string() + " " + png.string(), &out), 0)
        << out;
    return QImage(QString::fromStdString(png.string() + ".png"));
}

// The room names come out of LibreCAD as the characters they are: its reading of our GBK text gives the
// code points the test's font has (a wrong decoding meets no glyph there and draws nothing or thin
// Latin strokes), and the filled characters stand where the rooms' names are.
TEST(CadExport, LibreCadShowsTheChineseRoomNames)
{
    if (std::string(CAD_LIBRECAD).empty())
        GTEST_SKIP() << "librecad is not installed";
    RegisterPlanElements();
    TGraphControl plan;
    FillTowerFloor(plan, 1);
    const std::filesystem::path dxf = cadkit::Scratch() / "names.dxf";
    ASSERT_TRUE(SavePlanDxf(plan, Library(), dxf).Empty());
    const QImage plain = LibreCadPicture(dxf, LibreCadHome("lc-plain", ""));
    const QImage named =
        LibreCadPicture(dxf, LibreCadHome("lc-chinese", QString::fromUtf8("主卧次客厅厨房卫生间阳台")));
    ASSERT_FALSE(plain.isNull());
    ASSERT_EQ(plain.size(), named.size());
    // Where the plan is: fitted as in the picture without the characters.
    const TPageFit fit = FitOnPage(plain);
    ASSERT_TRUE(fit.Found());
    static const struct
    {
        const char* Name;
        int X, Y;
    } kNames[] = {{"主卧", 125, 100}, {"次卧", 125, 300},  {"客厅", 375, 300},
                  {"厨房", 315, 75},  {"卫生间", 440, 75}, {"阳台", 125, 430}};
    // The ink the characters added: in a window about each name, and nowhere else.
    std::vector<int> inside(std::size(kNames), 0);
    int outside = 0;
    for (int y = 0; y < named.height(); ++y)
        for (int x = 0; x < named.width(); ++x) {
            if (qGray(named.pixel(x, y)) >= 128 || qGray(plain.pixel(x, y)) < 128)
                continue;
            const QPointF u = fit.Units(x, y);
            const double ux = u.x(), uy = u.y();
            bool counted = false;
            for (size_t i = 0; i < std::size(kNames); ++i)
                if (std::abs(ux - kNames[i].X) < 35 && std::abs(uy - kNames[i].Y) < 25) {
                    ++inside[i];
                    counted = true;
                }
            outside += counted ? 0 : 1;
        }
    for (size_t i = 0; i < std::size(kNames); ++i)
        EXPECT_GT(inside[i], 60 * static_cast<int>(std::strlen(kNames[i].Name) / 3)) << kNames[i].Name;
    EXPECT_LT(outside, 20);
}

} // namespace
