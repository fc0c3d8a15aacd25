// SPDX-License-Identifier: Apache-2.0
// The view on plan-like content: painting a 1280 x 800 viewport at zoom 100 at the plan's top-left,
// painting the whole plan zoomed to fit 1280 x 800, and GetAsBitmap of a whole plan. Peer:
// QGraphicsScene::render of the same content (path items for walls, rect items with a text child for
// rooms, pixmap items for pictures) into an image of the same size; our rows report
// peer_ratio = ours / peer.
#include <benchmark/benchmark.h>

#include "benchkit.h"

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/graphnode.h"
#include "platform/canvas.h"
#include "platform/host.h"

namespace {

constexpr int kViewW = 1280, kViewH = 800;

// --- Plan-like content -------------------------------------------------------------------------------
// Flats of 12 objects laid out in rows: six walls (2 to 5 points, pen width 4), four rooms with a
// one-character caption, two 32 x 32 pictures.

struct TWall
{
    std::vector<QPoint> points;
};
struct TRoom
{
    QRect rect;
    QString caption;
};
struct TPlan
{
    std::vector<TWall> walls;
    std::vector<TRoom> rooms;
    std::vector<QPoint> pictures;
};

// The flats are laid out at 1/shrink of their size: a whole plan of 10k objects at full size would be
// a picture beyond what may be exported.
TPlan MakePlan(int n, int shrink = 1)
{
    TPlan plan;
    const int flats = (n + 11) / 12;
    const int cols = std::max(1, static_cast<int>(std::sqrt(flats * 1.6)));
    static const QString kCaptions[] = {QStringLiteral("厅"), QStringLiteral("卧"), QStringLiteral("厨"),
                                        QStringLiteral("卫")};
    int made = 0;
    for (int f = 0; f < flats && made < n; ++f) {
        const int x = (f % cols) * 420, y = (f / cols) * 320;
        const std::vector<std::vector<QPoint>> walls = {
            {{x, y}, {x + 400, y}},
            {{x + 400, y}, {x + 400, y + 300}, {x, y + 300}},
            {{x, y + 300}, {x, y}},
            {{x + 200, y}, {x + 200, y + 140}, {x + 120, y + 140}},
            {{x + 200, y + 300}, {x + 200, y + 170}, {x + 300, y + 170}, {x + 300, y + 150}},
            {{x + 20, y + 150},
             {x + 100, y + 150},
             {x + 100, y + 220},
             {x + 160, y + 220},
             {x + 160, y + 280}},
        };
        for (int i = 0; i < 6 && made < n; ++i, ++made)
            plan.walls.push_back({walls[static_cast<size_t>(i)]});
        const QRect rooms[] = {{x + 10, y + 10, 180, 120},
                               {x + 210, y + 10, 180, 130},
                               {x + 10, y + 160, 90, 130},
                               {x + 210, y + 180, 180, 110}};
        for (int i = 0; i < 4 && made < n; ++i, ++made)
            plan.rooms.push_back({rooms[i], kCaptions[i]});
        for (int i = 0; i < 2 && made < n; ++i, ++made)
            plan.pictures.push_back({x + 240 + i * 60, y + 60});
    }
    if (shrink > 1) {
        for (TWall& w : plan.walls)
            for (QPoint& p : w.points)
                p /= shrink;
        for (TRoom& r : plan.rooms)
            r.rect = {r.rect.topLeft() / shrink, r.rect.size() / shrink};
        for (QPoint& p : plan.pictures)
            p /= shrink;
    }
    return plan;
}

// GetAsBitmap's plan: 10k objects at half size, a picture of about 7,500 x 3,800 pixels.
constexpr int kBitmapShrink = 2;

// A small plan symbol: a door swing on white.
QImage SymbolImage()
{
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(2, 30, 30, 30);
    p.drawArc(QRect(-26, 2, 56, 56), 0, 90 * 16);
    return img;
}

class TFixedHost : public TControlHost
{
public:
    void InvalidateClientRect(const TRect*) override {}
    TSize ClientSize() const override { return {kViewW, kViewH}; }
    void SetPointerOverride(TCursor) override {}
};

struct TOurs
{
    TFixedHost host;
    std::unique_ptr<TGraphControl> graph = std::make_unique<TGraphControl>();

    explicit TOurs(const TPlan& plan, bool captions = true)
    {
        TGraphControl& g = *graph;
        g.SetHost(&host);
        g.SetColor(clWhite);
        g.SetShowGrid(false); // the peer draws no grid
        TBitmap symbol(32, 32);
        {
            const QImage img = SymbolImage();
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const QRgb c = img.pixel(x, y);
                    symbol.SetPixel(x, y, RGBToColor(qRed(c), qGreen(c), qBlue(c)));
                }
        }
        g.BeginUpdate();
        for (const TWall& w : plan.walls) {
            TPoints pts;
            for (const QPoint& p : w.points)
                pts.emplace_back(p.x(), p.y());
            if (auto* link = g.InsertLink(pts)) {
                // A wall is a bare line, as the peer's path item is: no arrow head.
                link->SetEndStyle(TLinkBeginEndStyle::lsNone);
                link->Pen().SetWidth(4);
            }
        }
        for (const TRoom& r : plan.rooms) {
            auto* node = g.InsertNode({r.rect.left(), r.rect.top(), r.rect.left() + r.rect.width(),
                                       r.rect.top() + r.rect.height()});
            if (captions)
                node->SetText(r.caption.toStdU16String());
        }
        for (const QPoint& p : plan.pictures) {
            auto* node = g.InsertNode({p.x(), p.y(), p.x() + 32, p.y() + 32});
            node->Pen().SetStyle(TPenStyle::psClear);
            node->Background().Assign(&symbol);
        }
        g.EndUpdate();
    }
    ~TOurs() { graph->SetHost(nullptr); }
};

std::unique_ptr<QGraphicsScene> MakeScene(const TPlan& plan)
{
    auto scene = std::make_unique<QGraphicsScene>();
    QPen wallPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const TWall& w : plan.walls) {
        QPainterPath path(w.points.front());
        for (size_t i = 1; i < w.points.size(); ++i)
            path.lineTo(w.points[i]);
        scene->addPath(path, wallPen);
    }
    for (const TRoom& r : plan.rooms) {
        auto* item = scene->addRect(r.rect, QPen(Qt::black, 0), QBrush(Qt::white));
        auto* text = new QGraphicsSimpleTextItem(r.caption, item);
        const QRectF b = text->boundingRect();
        text->setPos(r.rect.center().x() - b.width() / 2, r.rect.center().y() - b.height() / 2);
    }
    const QPixmap symbol = QPixmap::fromImage(SymbolImage());
    for (const QPoint& p : plan.pictures)
        scene->addPixmap(symbol)->setPos(p);
    // The index is built from the event loop; let it be built, as in a running program.
    QCoreApplication::processEvents();
    scene->items(QPointF(1, 1));
    return scene;
}

using benchkit::Key;
using benchkit::PeerSeconds;
using benchkit::TimeLoop;

// --- Peer rows (registered first) -------------------------------------------------------------------

void BM_Peer_Viewport(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto scene = MakeScene(MakePlan(n));
    QImage image(kViewW, kViewH, QImage::Format_RGB32);
    PeerSeconds()[Key("viewport", n)] = TimeLoop(state, [&] {
        image.fill(Qt::white);
        QPainter p(&image);
        scene->render(&p, QRectF(0, 0, kViewW, kViewH), QRectF(0, 0, kViewW, kViewH), Qt::IgnoreAspectRatio);
    });
}

void BM_Peer_ZoomToFit(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto scene = MakeScene(MakePlan(n));
    QImage image(kViewW, kViewH, QImage::Format_RGB32);
    PeerSeconds()[Key("fit", n)] = TimeLoop(state, [&] {
        image.fill(Qt::white);
        QPainter p(&image);
        scene->render(&p, QRectF(0, 0, kViewW, kViewH), scene->itemsBoundingRect(), Qt::KeepAspectRatio);
    });
}

void BM_Peer_WholeBitmap(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto scene = MakeScene(MakePlan(n, kBitmapShrink));
    PeerSeconds()[Key("bitmap", n)] = TimeLoop(state, [&] {
        const QRectF b = scene->itemsBoundingRect();
        QImage image(static_cast<int>(b.width()) + 1, static_cast<int>(b.height()) + 1, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        scene->render(&p, QRectF(image.rect()), b, Qt::IgnoreAspectRatio);
        benchmark::DoNotOptimize(image.constBits());
    });
}

// --- Ours -------------------------------------------------------------------------------------------

void BM_Viewport(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TOurs ours(MakePlan(n));
    TBitmap bmp(kViewW, kViewH);
    auto canvas = CreateBitmapCanvas(bmp);
    const double per = TimeLoop(state, [&] { ours.graph->PaintWindow(*canvas, {0, 0, kViewW, kViewH}); });
    benchkit::SetPeerRatio(state, Key("viewport", n), per);
}

// What the captions cost: the same viewport with rooms that carry no caption (no peer).
void BM_ViewportNoCaptions(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TOurs ours(MakePlan(n), false);
    TBitmap bmp(kViewW, kViewH);
    auto canvas = CreateBitmapCanvas(bmp);
    TimeLoop(state, [&] { ours.graph->PaintWindow(*canvas, {0, 0, kViewW, kViewH}); });
}

void BM_ZoomToFit(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TOurs ours(MakePlan(n));
    ours.graph->ZoomGraph();
    state.counters["zoom"] = ours.graph->Zoom();
    TBitmap bmp(kViewW, kViewH);
    auto canvas = CreateBitmapCanvas(bmp);
    const double per = TimeLoop(state, [&] { ours.graph->PaintWindow(*canvas, {0, 0, kViewW, kViewH}); });
    benchkit::SetPeerRatio(state, Key("fit", n), per);
}

void BM_WholeBitmap(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TOurs ours(MakePlan(n, kBitmapShrink));
    const double per = TimeLoop(state, [&] {
        auto bmp = ours.graph->GetAsBitmap(ours.graph->Objects());
        benchmark::DoNotOptimize(bmp.get());
    });
    benchkit::SetPeerRatio(state, Key("bitmap", n), per);
}

} // namespace

BENCHMARK(BM_Peer_Viewport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_ZoomToFit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_WholeBitmap)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Viewport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewportNoCaptions)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomToFit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeBitmap)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchkit::RunWithQt(argc, argv);
}
