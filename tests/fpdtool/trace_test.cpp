// SPDX-License-Identifier: Apache-2.0
// fpdtool trace: a drawn plan picture becomes a plan of walls, a door and a window; the scale given
// or calibrated from a line; a photo's page rectified first; the picture kept as the underlay when
// asked; bad input refused with a message and nothing written.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/fpdtool/fpdtoolrun.h"

namespace fs = std::filesystem;

namespace {

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// 1:100 at 200 dpi.
constexpr double kPpm = 78.74;

// A flat of two rooms, 6 m x 4 m between the outer walls' centre lines (24 cm), a 12 cm partition
// at 3.5 m with a 90 cm door (leaf and arc), a 1.5 m window in the top wall, on white, at offset
// (1 m, 1 m).
QImage Plan()
{
    QImage image(int(8 * kPpm), int(6 * kPpm), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kPpm, kPpm);
    p.translate(1, 1);
    const auto wall = [&](double x0, double y0, double x1, double y1) {
        p.fillRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)), Qt::black);
    };
    wall(-0.12, -0.12, 1.5, 0.12); // top, left of the window
    wall(3.0, -0.12, 6.12, 0.12);  // top, right of it
    wall(-0.12, 3.88, 6.12, 4.12); // bottom
    wall(-0.12, -0.12, 0.12, 4.12);
    wall(5.88, -0.12, 6.12, 4.12);
    wall(3.44, 0, 3.56, 1.5); // partition above the door
    wall(3.44, 2.4, 3.56, 4); // and below it
    p.setPen(QPen(Qt::black, 1.5 / kPpm));
    p.setBrush(Qt::NoBrush);
    for (double y : {-0.11, 0.0, 0.11})
        p.drawLine(QPointF(1.5, y), QPointF(3.0, y));
    // The door hinged at the partition's lower jamb, swinging into the right room.
    p.drawLine(QPointF(3.56, 2.4), QPointF(4.46, 2.4));
    p.drawArc(QRectF(3.56 - 0.9, 2.4 - 0.9, 1.8, 1.8), 0, 90 * 16);
    return image;
}

class FpdtoolTrace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTmp.isValid());
        fPlan = Path("plan.png");
        ASSERT_TRUE(Plan().save(fPlan));
    }
    QString Path(const char* name) const { return fTmp.filePath(name); }

    QTemporaryDir fTmp;
    QString fPlan;
};

TEST_F(FpdtoolTrace, WritesThePlanOfTheWallsFound)
{
    const QString out = Path("plan.fpd");
    const TRun run = Fpdtool({"trace", fPlan, out, "--scale", QString::number(kPpm), "--json"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(run.Err.empty()) << run.Err;
    EXPECT_GE(Count(run.Out, "\"thickness\""), 5);
    EXPECT_EQ(Count(run.Out, "\"kind\": \"door\""), 1);
    EXPECT_EQ(Count(run.Out, "\"kind\": \"window\""), 1);
    EXPECT_NE(run.Out.find("\"confidence\""), std::string::npos);
    // The plan holds walls (joined into polylines where they meet), the door and the window as
    // ordinary elements, and no underlay.
    const TRun dump = Fpdtool({"dump", out});
    ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
    EXPECT_GE(Count(dump.Out, "TWallLine"), 1);
    EXPECT_EQ(Count(dump.Out, "TJPEGImage"), 0);
    EXPECT_NE(dump.Out.find("门"), std::string::npos);
    EXPECT_NE(dump.Out.find("平窗"), std::string::npos);

    // Calibrated from a line over the bottom wall (6.24 m outside to outside) instead: the same walls.
    const QString calibrated = Path("calibrated.fpd");
    const double y = 5.12 * kPpm, x0 = 0.88 * kPpm, x1 = 7.12 * kPpm;
    const TRun again = Fpdtool({"trace", fPlan, calibrated, "--json", "--calibrate",
                                QString("%1,%2,%3,%2,6.24").arg(x0).arg(y).arg(x1)});
    ASSERT_EQ(again.ExitCode, 0) << again.Err;
    EXPECT_EQ(Count(again.Out, "\"thickness\""), Count(run.Out, "\"thickness\""));

    // With the underlay: the picture goes into the plan too.
    const QString withUnderlay = Path("underlay.fpd");
    ASSERT_EQ(
        Fpdtool({"trace", fPlan, withUnderlay, "--scale", QString::number(kPpm), "--underlay"}).ExitCode, 0);
    const TRun dumped = Fpdtool({"dump", withUnderlay});
    EXPECT_EQ(Count(dumped.Out, "TJPEGImage"), 1);
    EXPECT_EQ(Count(dumped.Out, "TWallLine"), Count(dump.Out, "TWallLine"));
}

TEST_F(FpdtoolTrace, APhotosPageIsMadeFlatFirst)
{
    // The plan on a sheet lying on a dark table, seen at a slant.
    const QImage plan = Plan();
    QImage photo(1200, 950, QImage::Format_RGB32);
    photo.fill(QColor(60, 50, 40));
    const QPolygonF sheet = {QPointF(200, 100), QPointF(1000, 100), QPointF(1100, 850), QPointF(100, 850)};
    QTransform warp;
    const QRectF page(plan.rect());
    ASSERT_TRUE(QTransform::quadToQuad(
        QPolygonF({page.topLeft(), page.topRight(), page.bottomRight(), page.bottomLeft()}), sheet, warp));
    {
        QPainter p(&photo);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(warp);
        p.drawImage(0, 0, plan);
    }
    const QString file = Path("photo.png");
    ASSERT_TRUE(photo.save(file));
    // Calibrated on the flat page: it comes out 1000 x 757 px for the 8 m x 6 m page.
    const TRun run = Fpdtool({"trace", file, Path("photo.fpd"), "--json", "--corners",
                              "200,100,1000,100,1100,850,100,850", "--calibrate", "0,0,1000,0,8"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_GE(Count(run.Out, "\"thickness\""), 5);
    EXPECT_EQ(Count(run.Out, "\"kind\": \"door\""), 1);
}

TEST_F(FpdtoolTrace, RefusesBadInputAndWritesNothing)
{
    QImage blank(600, 400, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QString blankFile = Path("blank.png");
    ASSERT_TRUE(blank.save(blankFile));
    const QString corrupt = Path("corrupt.png");
    {
        std::ofstream f(corrupt.toStdString(), std::ios::binary);
        f << "\x89PNG\r\n\x1a\n this is not the rest of a picture";
    }
    const QString scale = QString::number(kPpm);
    const struct
    {
        const char* Name;
        QStringList Args;
        int Exit;
        const char* Says;
    } cases[] = {
        {"no scale", {fPlan}, 2, "--scale or --calibrate"},
        {"scale and calibration", {fPlan, "--scale", scale, "--calibrate", "0,0,100,0,1"}, 2, "one of them"},
        {"scale of 0", {fPlan, "--scale", "0"}, 2, "--scale"},
        {"calibration line of no length", {fPlan, "--calibrate", "10,10,10,10,3"}, 2, "no length"},
        {"length 0", {fPlan, "--calibrate", "0,0,100,0,0"}, 2, "1 km"},
        {"length beyond 1 km", {fPlan, "--calibrate", "0,0,100,0,1001"}, 2, "1 km"},
        {"crossed corners", {fPlan, "--scale", scale, "--corners", "0,0,100,100,100,0,0,100"}, 2, "convex"},
        {"three corners", {fPlan, "--scale", scale, "--corners", "0,0,100,0,100,100"}, 2, "--corners"},
        {"page 0", {fPlan, "--scale", scale, "--page", "0"}, 2, "--page"},
        {"no such file", {Path("missing.png"), "--scale", scale}, 1, "missing.png"},
        {"corrupt picture", {corrupt, "--scale", scale}, 1, "corrupt.png"},
        {"no walls", {blankFile, "--scale", scale}, 1, "blank.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString out = Path("out.fpd");
        QStringList args = {"trace"};
        args << c.Args.front() << out << c.Args.mid(1);
        const TRun run = Fpdtool(args);
        EXPECT_EQ(run.ExitCode, c.Exit);
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(out.toStdString()));
    }
}

} // namespace
