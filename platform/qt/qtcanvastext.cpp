// SPDX-License-Identifier: Apache-2.0
// Text on the Qt canvas: fonts, measuring, text in a rectangle and text at a point.
//
// Text is laid out in logical units with the font at its logical pixel size and drawn through a
// painter transform equal to the mapping, so measuring on a memory canvas and drawing at any zoom
// agree. Kerning is off, so the advance of a string (in Qt's 1/64 units, before rounding) is the sum
// of its pieces' advances, which the engine's wrapping relies on; the rounded widths do not add up.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "platform/errors.h"
#include "platform/qt/pictureimpl.h"
#include "platform/qt/qtcanvas.h"

namespace {

const QString kSansFace = QStringLiteral("WenQuanYi Micro Hei");
const QString kMonoFace = QStringLiteral("WenQuanYi Micro Hei Mono");

// Faces documents name that are usually not installed here; they always draw with the installed CJK
// face, so a plan measures the same on every machine whatever else is installed.
const char16_t* const kMappedSans[] = {u"Tahoma",
                                       u"MS Sans Serif",
                                       u"MS Shell Dlg",
                                       u"MS Shell Dlg 2",
                                       u"Microsoft Sans Serif",
                                       u"Arial",
                                       u"Verdana",
                                       u"Segoe UI",
                                       u"Times New Roman",
                                       u"宋体",
                                       u"新宋体",
                                       u"黑体",
                                       u"微软雅黑",
                                       u"楷体",
                                       u"仿宋",
                                       u"SimSun",
                                       u"NSimSun",
                                       u"SimHei",
                                       u"Microsoft YaHei",
                                       u"KaiTi",
                                       u"FangSong",
                                       u"System"};
const char16_t* const kMappedMono[] = {u"Courier New",    u"Courier",  u"Consolas",
                                       u"Lucida Console", u"Fixedsys", u"Terminal"};

QString ToQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

bool IsIn(const QString& name, const char16_t* const* list, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (name.compare(QString::fromUtf16(list[i]), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsCjk(char16_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0xAC00 && c <= 0xD7AF);
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

// "&x" shows x and "&&" shows "&", as menu captions do.
std::u16string StripPrefixes(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out += text[i];
    }
    return out;
}

std::vector<std::u16string> SplitLines(std::u16string_view text, bool singleLine)
{
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (singleLine)
                continue;
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
            continue;
        }
        lines.back() += c;
    }
    return lines;
}

std::u16string_view TrimRight(std::u16string_view s)
{
    while (!s.empty() && s.back() == u' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

void RequireGuiApplication()
{
    // A canvas made before the program's application would measure with no fonts at all, and quietly
    // making one here would hide which program owns it: say so instead.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw EPlatformError(
            "Drawing needs a QGuiApplication: the program makes one before its first canvas");
}

QString MapFontFace(const std::u16string& name, TFontPitch pitch)
{
    const QString face = ToQString(name).trimmed();
    const QString fallback = pitch == TFontPitch::fpFixed ? kMonoFace : kSansFace;
    if (IsIn(face, kMappedMono, std::size(kMappedMono)))
        return kMonoFace;
    if (face.isEmpty() || IsIn(face, kMappedSans, std::size(kMappedSans)))
        return fallback;
    return QFontDatabase::hasFamily(face) ? face : fallback;
}

QFont ToQFont(const TFont& font)
{
    QFont f(MapFontFace(font.Name(), font.Pitch()));
    f.setKerning(false);
    // Horizontal hinting would make widths depend on the rasteriser's version.
    f.setHintingPreference(QFont::PreferVerticalHinting);
    const bool plain =
        font.Quality() == TFontQuality::fqNonAntialiased || font.Quality() == TFontQuality::fqDraft;
    f.setStyleStrategy(plain ? QFont::NoAntialias : QFont::PreferAntialias);
    f.setBold(font.Style().Has(TFontStyle::fsBold));
    f.setItalic(font.Style().Has(TFontStyle::fsItalic));
    f.setUnderline(font.Style().Has(TFontStyle::fsUnderline));
    f.setStrikeOut(font.Style().Has(TFontStyle::fsStrikeOut));
    if (font.Pitch() == TFontPitch::fpFixed)
        f.setFixedPitch(true);
    constexpr int kMaxPixels = 10000;
    int pixels = 12; // height 0: a default size
    if (font.Height() < 0) {
        pixels = std::min(-static_cast<long long>(font.Height()), static_cast<long long>(kMaxPixels));
    } else if (font.Height() > 0) {
        // A positive height is the cell height: scale the em size so that ascent + descent match it.
        const int cell = std::min(font.Height(), kMaxPixels);
        f.setPixelSize(cell);
        const QFontMetrics fm(f);
        const int measured = std::max(1, fm.ascent() + fm.descent());
        pixels = std::max(1, (cell * cell + measured / 2) / measured);
    }
    f.setPixelSize(std::max(1, pixels));
    return f;
}

const QFont& TQtCanvas::CurrentFont()
{
    if (!fFontKey || !(*fFontKey == Font())) {
        fFontKey.emplace(Font());
        fQFont = ToQFont(Font());
        fFontApplied = false;
        fTextWidths.clear();
        fTextAdvances.clear();
        fTextLayouts.clear();
        fRawFont.reset();
    }
    return fQFont;
}

TSize TQtCanvas::TextExtent(std::u16string_view text)
{
    const QFont& font = CurrentFont();
    const QFontMetrics fm(font);
    if (fTextWidths.size() > kMaxCachedWidths)
        fTextWidths.clear();
    const auto [it, inserted] = fTextWidths.try_emplace(std::u16string(text), 0);
    if (inserted)
        it->second = fm.horizontalAdvance(ToQString(text));
    return {it->second, fm.height()};
}

int64_t TQtCanvas::TextAdvance(std::u16string_view text)
{
    const QFont& font = CurrentFont();
    if (fTextAdvances.size() > kMaxCachedWidths)
        fTextAdvances.clear();
    const auto [it, inserted] = fTextAdvances.try_emplace(std::u16string(text), 0);
    // QFontMetricsF answers Qt's fixed-point advance exactly; QFontMetrics rounds that same sum.
    if (inserted)
        it->second = std::llround(QFontMetricsF(font).horizontalAdvance(ToQString(text)) * 64);
    return it->second;
}

bool TQtCanvas::HasGlyph(char16_t ch)
{
    // The raw font is the face itself, without the fallbacks Qt would use for a missing glyph.
    const QFont& font = CurrentFont();
    if (!fRawFont)
        fRawFont = QRawFont::fromFont(font);
    return fRawFont->isValid() && fRawFont->supportsCharacter(QChar(ch));
}

namespace {

struct TLayoutLine
{
    std::u16string Text;
    int Width = 0;
};

// Measures with the font, remembering widths already measured in the canvas's cache (shaping a
// string costs far more than looking it up, and captions are measured again on every paint).
class TLineMeasurer
{
public:
    TLineMeasurer(const QFont& font, std::unordered_map<std::u16string, int>& widths)
        : fMetrics(font), fWidths(widths)
    {
    }
    int Width(std::u16string_view s) const
    {
        if (fWidths.size() > TQtCanvas::kMaxCachedWidths)
            fWidths.clear();
        const auto [it, inserted] = fWidths.try_emplace(std::u16string(s), 0);
        if (inserted)
            it->second = fMetrics.horizontalAdvance(ToQString(s));
        return it->second;
    }
    const QFontMetrics& Metrics() const { return fMetrics; }

private:
    QFontMetrics fMetrics;
    std::unordered_map<std::u16string, int>& fWidths;
};

// Greedy wrapping at spaces and between ideographs; a piece wider than the width stays whole.
std::vector<std::u16string> WrapLine(const std::u16string& line, int width, const TLineMeasurer& m)
{
    std::vector<std::u16string> out;
    const std::u16string_view s(line);
    auto isBreak = [&](size_t i) { // may a line end before position i?
        if (i >= s.size())
            return true;
        if (i == 0 || IsHighSurrogate(s[i - 1]))
            return false;
        return (s[i - 1] == u' ' && s[i] != u' ') || IsCjk(s[i - 1]) || IsCjk(s[i]);
    };
    size_t start = 0;
    while (start < s.size()) {
        size_t best = 0;
        for (size_t b = start + 1; b <= s.size(); ++b) {
            if (!isBreak(b))
                continue;
            if (m.Width(TrimRight(s.substr(start, b - start))) <= width || best == 0)
                best = b;
            if (m.Width(TrimRight(s.substr(start, b - start))) > width)
                break;
        }
        out.emplace_back(TrimRight(s.substr(start, best - start)));
        start = best;
        while (start < s.size() && s[start] == u' ')
            ++start;
    }
    if (out.empty())
        out.emplace_back();
    return out;
}

// The longest head of line that fits width with "..." after it ("..." alone when nothing fits).
std::u16string WithEndEllipsis(const std::u16string& line, int width, const TLineMeasurer& m)
{
    static const std::u16string kEllipsis = u"...";
    size_t lo = 0, hi = line.size(); // the answer lies in [lo, hi]
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (m.Width(line.substr(0, mid) + kEllipsis) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && IsHighSurrogate(line[lo - 1]))
        --lo;
    return line.substr(0, lo) + kEllipsis;
}

} // namespace

int TQtCanvas::DrawText(std::u16string& text, TRect& r, TTextFormats flags)
{
    using enum TTextFormat;
    const QFont& font = CurrentFont();
    const TLineMeasurer m(font, fTextWidths);
    const std::u16string shown = flags.Has(tfNoPrefix) ? text : StripPrefixes(text);
    const bool singleLine = flags.Has(tfSingleLine);
    const int width = r.Right - r.Left;

    std::vector<TLayoutLine> lines;
    bool shortened = false;
    for (auto& raw : SplitLines(shown, singleLine)) {
        std::vector<std::u16string> pieces;
        if (flags.Has(tfWordBreak) && !singleLine)
            pieces = WrapLine(raw, width, m);
        else
            pieces.push_back(std::move(raw));
        for (auto& piece : pieces) {
            int w = m.Width(piece);
            if (flags.Has(tfEndEllipsis) && w > width) {
                piece = WithEndEllipsis(piece, width, m);
                w = m.Width(piece);
                shortened = true;
            }
            lines.push_back({std::move(piece), w});
        }
    }
    if (shown.empty())
        lines.clear();
    if (shortened && flags.Has(tfModifyString) && flags.Has(tfEndEllipsis)) {
        std::u16string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                joined += u'\n';
            joined += lines[i].Text;
        }
        text = std::move(joined);
    }

    const int lineHeight = m.Metrics().height();
    const int blockHeight = lineHeight * static_cast<int>(lines.size());
    int widest = 0;
    for (const auto& l : lines)
        widest = std::max(widest, l.Width);
    if (flags.Has(tfCalcRect)) {
        r.Right = r.Left + widest;
        r.Bottom = r.Top + blockHeight;
        return blockHeight;
    }
    if (lines.empty())
        return 0;

    int y = r.Top;
    if (flags.Has(tfBottom))
        y = r.Bottom - blockHeight;
    else if (flags.Has(tfVerticalCenter))
        y = r.Top + (r.Bottom - r.Top - blockHeight) / 2;

    Prepare(nullptr);
    SetComposition(QPainter::CompositionMode_SourceOver);
    UseTransform(MappingTransform());
    ApplyFont(font);
    fPainter.setPen(QColor(ToQRgb(Font().Color())));
    fPainter.setLayoutDirection(flags.Has(tfRtlReading) ? Qt::RightToLeft : Qt::LeftToRight);
    fPainter.setRenderHint(QPainter::TextAntialiasing, !(font.styleStrategy() & QFont::NoAntialias));
    // The rectangle's clip is for this text only.
    const bool clipped = !flags.Has(tfNoClip);
    if (clipped) {
        fPainter.save();
        fPainter.setClipRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), Qt::IntersectClip);
    }
    const QColor background(ToQRgb(Brush().Color()));
    for (const auto& line : lines) {
        int x = r.Left;
        if (flags.Has(tfRight))
            x = r.Right - line.Width;
        else if (flags.Has(tfCenter))
            x = r.Left + (r.Right - r.Left - line.Width) / 2;
        const QRect cell(x, y, line.Width, lineHeight);
        if (BkMode() == TBkMode::bkOpaque)
            fPainter.fillRect(cell, background);
        DrawLine(cell, line.Text, flags.Has(tfRtlReading));
        y += lineHeight;
    }
    if (clipped)
        fPainter.restore();
    return blockHeight;
}

void TQtCanvas::DrawLine(const QRect& cell, const std::u16string& text, bool rightToLeft)
{
    // Laid out as QPainter::drawText lays out one left-aligned line at the top of its box, once per
    // text and font; shaping it again on every paint was the largest part of drawing a caption.
    // drawText turns tabs into spaces and mirrors the alignment for right-to-left reading, so those
    // lines go through it.
    if (rightToLeft || text.find(u'\t') != std::u16string::npos) {
        fPainter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                          ToQString(text));
        return;
    }
    auto it = fTextLayouts.find(text);
    if (it == fTextLayouts.end()) {
        if (fTextLayouts.size() >= kMaxCachedLayouts)
            fTextLayouts.clear();
        auto layout = std::make_unique<QTextLayout>(ToQString(text), fPainter.font());
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::ManualWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        option.setTextDirection(Qt::LeftToRight);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(cell.width());
            line.setPosition(QPointF(0, 0));
        }
        layout->endLayout();
        it = fTextLayouts.emplace(text, std::move(layout)).first;
    }
    const QTextLayout& layout = *it->second;
    if (layout.lineCount() > 0)
        layout.lineAt(0).draw(&fPainter, cell.topLeft());
}

void TQtCanvas::TextOut(TPoint p, std::u16string_view text)
{
    if (text.empty())
        return;
    const QFont& font = CurrentFont();
    const QFontMetrics fm(font);
    // The width and the laid-out line come from the caches the other text calls share: a plan
    // writes the same few texts (lengths, room names) many times over.
    const int w = TextExtent(text).cx;
    const int h = fm.height();
    int x = 0, y = 0;
    switch (TextAlign().Horz) {
    case THorzTextAlign::htaLeft:
        break;
    case THorzTextAlign::htaCenter:
        x = -(w / 2);
        break;
    case THorzTextAlign::htaRight:
        x = -w;
        break;
    }
    switch (TextAlign().Vert) {
    case TVertTextAlign::vtaTop:
        break;
    case TVertTextAlign::vtaBaseline:
        y = -fm.ascent();
        break;
    case TVertTextAlign::vtaBottom:
        y = -h;
        break;
    }

    Prepare(nullptr);
    SetComposition(QPainter::CompositionMode_SourceOver);
    // Escapements turn counter-clockwise; Qt's rotation turns clockwise on the screen.
    QTransform turn;
    turn.translate(p.X, p.Y);
    turn.rotate(-Font().Orientation() / 10.0);
    UseTransform(turn * MappingTransform());
    const QRect cell(x, y, w, h);
    if (BkMode() == TBkMode::bkOpaque || TextFlags().Has(TTextOutFlag::etoOpaque))
        fPainter.fillRect(cell, QColor(ToQRgb(Brush().Color())));
    ApplyFont(font);
    fPainter.setPen(QColor(ToQRgb(Font().Color())));
    fPainter.setLayoutDirection(TextFlags().Has(TTextOutFlag::etoRtlReading) ? Qt::RightToLeft
                                                                             : Qt::LeftToRight);
    fPainter.setRenderHint(QPainter::TextAntialiasing, !(font.styleStrategy() & QFont::NoAntialias));
    DrawLine(cell, std::u16string(text), TextFlags().Has(TTextOutFlag::etoRtlReading));
}
