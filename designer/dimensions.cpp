// SPDX-License-Identifier: Apache-2.0
#include "designer/dimensions.h"

#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

#include "designer/planelements.h"
#include "designer/planscale.h"
#include "diagram/graphcontrol.h"
#include "platform/canvas.h"

void DrawWallLengths(TGraphControl& graph, TCanvas& canvas)
{
    // Logical units per device pixel.
    const double textScale =
        static_cast<double>(std::max(1, canvas.WindowExt().cx)) / std::max(1, canvas.ViewportExt().cx);
    const int level = canvas.SaveDC();
    TFont& font = canvas.Font();
    font.SetHeight(-std::max(1, static_cast<int>(std::lround(12 * textScale))));
    font.SetColor(0x505050);
    canvas.SetBkMode(TBkMode::bkTransparent);
    // The text stands on the side away from the middle of the plan: outside the rooms it bounds.
    const TRect bounds = graph.GraphBounds();
    const double cx = (bounds.Left + bounds.Right) / 2.0, cy = (bounds.Top + bounds.Bottom) / 2.0;
    // Only the walls whose lengths can reach the area being painted.
    TRect area = canvas.ClipBox();
    const int reach = static_cast<int>(std::lround(60 * textScale));
    area = {area.Left - reach, area.Top - reach, area.Right + reach, area.Bottom + reach};
    struct TLabel
    {
        int Orientation;
        bool Above;
        TPoint At;
        std::u16string Text;
    };
    std::vector<TLabel> labels;
    const TGraphObjectList& objects = graph.Objects();
    for (int i = 0; i < objects.Count(); ++i) {
        TGraphObject* o = objects.Items(i);
        const TRect& v = o->VisualRect();
        if (v.Right < area.Left || v.Left > area.Right || v.Bottom < area.Top || v.Top > area.Bottom)
            continue;
        if (!o->Showing() || !o->InheritsFrom(&TWallLine::ClassInfo))
            continue;
        const TPoints& points = static_cast<TGraphLink*>(o)->Polyline();
        const double gap = o->Pen().Width() / 2.0 + 3 * textScale;
        for (size_t k = 1; k < points.size(); ++k) {
            const TPoint a = points[k - 1], b = points[k];
            const double length = SegmentLength(a, b);
            if (length < 1)
                continue;
            const double dx = (b.X - a.X) / length, dy = (b.Y - a.Y) / length;
            const double mx = (a.X + b.X) / 2.0, my = (a.Y + b.Y) / 2.0;
            double nx = -dy, ny = dx;
            if (nx * (mx - cx) + ny * (my - cy) < 0) {
                nx = -nx;
                ny = -ny;
            }
            // Upright text along the segment, its foot towards the wall.
            double angle = std::atan2(dy, dx) * 180 / std::numbers::pi;
            if (angle > 90)
                angle -= 180;
            else if (angle <= -90)
                angle += 180;
            // The foot faces the wall when the text stands on the side its "up" points to.
            const double upX = std::sin(angle * std::numbers::pi / 180),
                         upY = -std::cos(angle * std::numbers::pi / 180);
            const bool above = upX * nx + upY * ny > 0;
            labels.push_back(
                {static_cast<int>(std::lround(-angle * 10)),
                 above,
                 {static_cast<int>(std::lround(mx + nx * gap)), static_cast<int>(std::lround(my + ny * gap))},
                 LengthText(length)});
        }
    }
    // Written grouped by direction: a plan's walls run in few directions, and each change of the
    // font's orientation costs the canvas a new font.
    std::stable_sort(labels.begin(), labels.end(), [](const TLabel& x, const TLabel& y) {
        return std::tie(x.Orientation, x.Above) < std::tie(y.Orientation, y.Above);
    });
    for (const TLabel& l : labels) {
        if (l.Orientation != font.Orientation())
            font.SetOrientation(l.Orientation);
        canvas.SetTextAlign(TTextAlign{THorzTextAlign::htaCenter,
                                       l.Above ? TVertTextAlign::vtaBottom : TVertTextAlign::vtaTop});
        canvas.TextOut(l.At, l.Text);
    }
    canvas.RestoreDC(level);
}
