// SPDX-License-Identifier: Apache-2.0
#include "designer/plan/underlayrole.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"

namespace {

// Null until SetUnderlayDrawer installs one; while it is null, DrawUnderlay draws nothing.
std::atomic<TUnderlayDrawer> gDrawer{nullptr};

// Every character outside ASCII becomes '?', so a key or number holding one fails to match or to
// read and keeps its default.
std::string Ascii(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// Widens byte by byte, which maps each ASCII character that UnderlayHint builds to the same code
// unit.
std::u16string Wide(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Six significant digits: 78.74016 is written as 78.7402 and 1.5 as 1.5, so a value read back can
// differ after the sixth digit.
std::string Number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// A number of the C locale; none for anything else (a hint edited by hand).
std::optional<double> ReadNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole field must be used up, so "40%" or "40 " is refused, as are inf and nan.
    if (end != text.c_str() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

bool IsUnderlay(const TGraphObject* object)
{
    // Only the start of the hint counts, so whatever settings follow the role word don't matter; a
    // null object is no underlay.
    return object && object->InheritsFrom(&TFPImageNode::ClassInfo) &&
           object->Hint().starts_with(kUnderlayRole);
}

TGraphNode* FindUnderlay(const TGraphControl& graph)
{
    const TGraphObjectList& objects = graph.Objects();
    for (int i = 0; i < objects.Count(); ++i)
        if (IsUnderlay(objects.Items(i)))
            return static_cast<TGraphNode*>(objects.Items(i));
    return nullptr;
}

std::u16string UnderlayHint(const TUnderlaySettings& s)
{
    // Opacity is always written and clamped, so 5 is written as 10; turn and ppm are written only
    // when set, so default settings give just the role word and ";opacity=40".
    std::string text = ";opacity=" + std::to_string(std::clamp(s.OpacityPercent, 10, 100));
    if (s.TurnDegrees != 0)
        text += ";turn=" + Number(s.TurnDegrees);
    if (s.Calibrated())
        text += ";ppm=" + Number(s.PixelsPerMetreX) + "," + Number(s.PixelsPerMetreY);
    return std::u16string(kUnderlayRole) + Wide(text);
}

std::optional<TUnderlaySettings> ParseUnderlayHint(std::u16string_view hint)
{
    if (!hint.starts_with(kUnderlayRole))
        return std::nullopt;
    TUnderlaySettings s;
    const std::string rest = Ascii(hint.substr(kUnderlayRole.size()));
    size_t from = 0;
    // The tail ";opacity=40;turn=1.5" splits into "", "opacity=40" and "turn=1.5"; fields without
    // '=' are skipped, and a key seen twice keeps its last readable value.
    while (from <= rest.size()) {
        // With no ';' left, find gives npos and min turns it into the end, so the last field runs
        // to the end and from then passes the size, ending the loop.
        const size_t to = std::min(rest.find(';', from), rest.size());
        const std::string field = rest.substr(from, to - from);
        from = to + 1;
        const size_t eq = field.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = field.substr(0, eq), value = field.substr(eq + 1);
        if (key == "opacity") {
            // Rounded, then clamped: "4.6" becomes 5 and then 10, "250" becomes 100.
            if (auto v = ReadNumber(value))
                s.OpacityPercent = static_cast<int>(std::clamp(std::lround(*v), 10L, 100L));
        } else if (key == "turn") {
            if (auto v = ReadNumber(value); v && std::abs(*v) <= 360)
                s.TurnDegrees = *v;
        } else if (key == "ppm") {
            const size_t comma = value.find(',');
            auto x = ReadNumber(value.substr(0, comma));
            // With no comma, one number serves both axes ("ppm=80" gives 80,80); both are set only
            // if both pass, else calibration stays as it was.
            auto y = comma == std::string::npos ? x : ReadNumber(value.substr(comma + 1));
            if (x && y && *x > 0 && *y > 0 && *x < 1e6 && *y < 1e6) {
                s.PixelsPerMetreX = *x;
                s.PixelsPerMetreY = *y;
            }
        }
    }
    return s;
}

TUnderlaySettings UnderlaySettingsOf(const TGraphObject& underlay)
{
    // A hint of another role gives the default settings rather than none.
    return ParseUnderlayHint(underlay.Hint()).value_or(TUnderlaySettings{});
}

void SetUnderlayDrawer(TUnderlayDrawer drawer)
{
    gDrawer = drawer;
}

void DrawUnderlay(const TGraphNode& underlay, TCanvas& canvas)
{
    // One load, so the check and the call use the same pointer; the drawer's answer is not used
    // here.
    if (const TUnderlayDrawer drawer = gDrawer.load())
        drawer(underlay, canvas, UnderlaySettingsOf(underlay).OpacityPercent / 100.0);
}

// The flag is read before anything is hidden, so the destructor can put it back.
TUnderlayAside::TUnderlayAside(TGraphControl& graph) : fGraph(graph), fModified(graph.Modified())
{
    const TGraphObjectList& objects = graph.Objects();
    for (int i = 0; i < objects.Count(); ++i)
        if (TGraphObject* o = objects.Items(i); IsUnderlay(o) && o->Visible()) {
            // Kept by ID: each is looked up again in the destructor, and one removed meanwhile is
            // passed over.
            fHidden.push_back(o->ID());
            o->SetVisible(false);
        }
}

TUnderlayAside::~TUnderlayAside()
{
    for (uint32_t id : fHidden)
        if (TGraphObject* o = fGraph.FindObjectByID(id))
            o->SetVisible(true);
    // When nothing was hidden, the flag is left as it now stands.
    if (!fHidden.empty())
        fGraph.SetModified(fModified);
}
