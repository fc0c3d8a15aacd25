#include "designer/roomlabels.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"

TRoomLabels::TRoomLabels(const TGraphControl& graph) : fMeasurer(std::make_unique<TRoomMeasurer>(graph)) {}

TRoomLabels::~TRoomLabels() = default;

bool TRoomLabels::Draw(TCanvas& canvas, bool areas, bool sizes)
{
    fAreas = fMeasurer->Areas();
    std::u16string drawn;
    // Logical units per device pixel.
    const double textScale =
        static_cast<double>(std::max(1, canvas.WindowExt().cx)) / std::max(1, canvas.ViewportExt().cx);
    const int height = std::max(1, static_cast<int>(std::lround(12 * textScale)));
    const int line = std::max(1, static_cast<int>(std::lround(14 * textScale)));
    const int level = canvas.SaveDC();
    TFont& font = canvas.Font();
    font.SetHeight(-height);
    font.SetOrientation(0);
    font.SetColor(0x8B4513); // a dark blue, apart from the grey wall lengths
    canvas.SetBkMode(TBkMode::bkTransparent);
    canvas.SetTextAlign(TTextAlign{THorzTextAlign::htaCenter, TVertTextAlign::vtaTop});
    for (const TRoomInfo& room : fAreas.Rooms) {
        TPoint at{static_cast<int>(std::lround(room.LabelAt.X)),
                  static_cast<int>(std::lround(room.LabelAt.Y))};
        const std::u16string lines[2] = {areas ? AreaText(room.Area) : std::u16string(),
                                         sizes ? SizeText(room.Width, room.Depth) : std::u16string()};
        // A room drawn too small on the screen to hold its lines (the plan zoomed far out) goes
        // without: they would cover its neighbours.
        double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
        for (const TPlanPointF& p : room.Outline.Outer) {
            left = std::min(left, p.X);
            right = std::max(right, p.X);
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
        size_t longest = 0, count = 0;
        for (const std::u16string& text : lines)
            if (!text.empty()) {
                longest = std::max(longest, text.size());
                ++count;
            }
        if ((right - left) / textScale < 7.0 * longest || (bottom - top) / textScale < 14.0 * (count + 1))
            continue;
        for (const std::u16string& text : lines) {
            if (text.empty())
                continue;
            canvas.TextOut(at, text);
            drawn += text + u'@' + std::u16string(1, static_cast<char16_t>(at.X & 0xFFFF)) +
                     std::u16string(1, static_cast<char16_t>(at.Y & 0xFFFF)) + u'\n';
            at.Y += line;
        }
    }
    canvas.RestoreDC(level);
    drawn += ProblemText();
    const bool changed = drawn != fDrawn;
    fDrawn = std::move(drawn);
    return changed;
}

std::u16string TRoomLabels::ProblemText() const
{
    std::u16string text;
    for (const TPlanProblem& p : fAreas.Problems)
        text += (text.empty() ? u"" : u"；") + p.Message;
    return text;
}
