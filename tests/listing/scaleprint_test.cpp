// SPDX-License-Identifier: Apache-2.0
// Printing to scale: the grid of pages a plan takes at 1:50 and 1:100 on A4 and A3, the orientation
// with fewer sheets, and the PDF the printer writes read back by poppler's tools (page count, paper,
// captions) and measured: a wall of 5 m is 10 cm on paper at 1:50.
#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "designer/listing/scaleprint.h"
#include "designer/planelements.h"
#include "diagram/graphcontrol.h"

namespace {

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A flat 20 m x 6 m: 1000 x 300 units, so its picture is 1001 x 301.
void FillLongFlat(TGraphControl& g)
{
    TGraphLink::CreateNew<TWallLine>(&g, nullptr, {{0, 0}, {1000, 0}, {1000, 300}, {0, 300}, {0, 0}},
                                     nullptr);
}

} // namespace

TEST(ScalePrint, ThePlanIsSplitOverAsFewSheetsAsTheScaleAllows)
{
    TGraphControl g;
    FillLongFlat(g);
    struct TCase
    {
        int Denominator;
        QPageSize::PageSizeId Paper;
        QPageLayout::Orientation Orientation;
        int Columns, Rows;
    };
    // At 1:50 the flat is 400.4 x 120.4 mm; at 1:100 200.2 x 60.2 mm. A sheet's frame is the paper
    // less 10 mm all round and 12 mm for the caption: A4 190 x 265 (277 x 178 across), A3 277 x 388
    // (400 x 265 across).
    const TCase cases[] = {
        {50, QPageSize::A4, QPageLayout::Landscape, 2, 1},
        {100, QPageSize::A4, QPageLayout::Landscape, 1, 1},
        {50, QPageSize::A3, QPageLayout::Portrait, 2, 1}, // 400.4 mm misses A3 across by 0.4 mm
        {100, QPageSize::A3, QPageLayout::Portrait, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Denominator) + (c.Paper == QPageSize::A4 ? " A4" : " A3"));
        const TScalePrintPages pages = PlanScalePrint(g, {c.Denominator, c.Paper, {}});
        EXPECT_EQ(pages.Orientation, c.Orientation);
        EXPECT_EQ(pages.Columns, c.Columns);
        EXPECT_EQ(pages.Rows, c.Rows);
    }
    TGraphControl empty;
    EXPECT_EQ(PlanScalePrint(empty, {}).Count(), 0);
}

TEST(ScalePrint, PagesOfThePdfCarryTheirPartAtTrueSize)
{
    QTemporaryDir dir;
    TGraphControl g;
    FillLongFlat(g);
    // A tall plan as well, so pages go down too: 1000 x 800 units at 1:50 is 400 x 320 mm, four sheets across
    // (six upright).
    TGraphLink::CreateNew<TWallLine>(&g, nullptr, {{0, 300}, {0, 800}, {1000, 800}}, nullptr);
    const QString pdf = dir.filePath(QStringLiteral("plan.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    EXPECT_EQ(PrintToScale(g, printer, {50, QPageSize::A4, QStringLiteral("幸福路 8 号")}), 4);

    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n")))) << info.toStdString();
    // A4 across: 842 x 595 points.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))))
        << info.toStdString();
    const QString words = RunTool(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-f"), QStringLiteral("4"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(words.contains(QStringLiteral("比例 1:50"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("第 4 / 4 页（第 2 行，第 2 列）"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("幸福路 8 号"))) << words.toStdString();

    // The first page at 254 ppi (10 pixels a millimetre). Down its middle, inside the frame, two
    // walls cross: the top one (y = 0) and the one dividing the flat (y = 300 units): 300 units at
    // 1:50 are 120 mm, 1200 pixels apart.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page-1.png")));
    ASSERT_FALSE(page.isNull());
    ASSERT_NEAR(page.width(), 2970, 2);
    std::vector<double> walls; // the middles of the dark runs
    int runStart = -1;
    const int frameBottom = 2100 - 100 - 120;
    for (int y = 0; y <= frameBottom; ++y) {
        const bool dark = y < frameBottom && qGray(page.pixel(1500, y)) < 128;
        if (dark && runStart < 0)
            runStart = y;
        if (!dark && runStart >= 0) {
            walls.push_back((runStart + y - 1) / 2.0);
            runStart = -1;
        }
    }
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_NEAR(walls[1] - walls[0], 1200, 3);
    // The top wall lies just under the frame's top edge (10 mm).
    EXPECT_NEAR(walls[0], 100, 20);
    // The right wall (x = 1000 units, 400 mm) is on the second page: right of the first's frame
    // (which ends at 287 mm) the first page is white.
    for (int y = 100; y < frameBottom; y += 50)
        EXPECT_GT(qGray(page.pixel(2880, y)), 200) << y;
}
