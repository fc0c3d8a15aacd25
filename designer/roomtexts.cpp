// SPDX-License-Identifier: Apache-2.0
#include "designer/rooms.h"

#include <cmath>
#include <cstdio>
#include <utility>

// The texts of rooms and areas as the plan, the legend and fpdtool write them.

std::u16string NumberText(const char* format, double a, double b)
{
    // snprintf truncates anything past 63 characters. Each byte becomes one UTF-16 unit, which
    // reads correctly because the formats passed in this file produce only ASCII digits, signs,
    // points, spaces and letters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    std::u16string s;
    for (const char* c = buffer; *c; ++c)
        s.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return s;
}

namespace {

// Two decimals, rounded half to even on the hundredths.
double Hundredths(double v)
{
    // nearbyint follows the current rounding mode, to nearest even by default. The comparison
    // turns a negative zero into plain zero, so -0.004 gives 0 and prints "0.00" rather than
    // "-0.00".
    const double r = std::nearbyint(v * 100) / 100;
    return r == 0 ? 0 : r;
}

bool HasText(const std::u16string& text, const std::u16string& part)
{
    return text.find(part) != std::u16string::npos;
}

} // namespace

TPlanProblem MakeProblem(TPlanProblem::TKind kind, std::u16string_view messageTemplate,
                         std::vector<std::u16string> args, std::vector<uint32_t> ids)
{
    // Template and Args are kept as given so the window can translate the message again; Message
    // starts empty and is built below.
    TPlanProblem problem{kind, {}, std::move(ids), std::u16string(messageTemplate), std::move(args)};
    for (size_t i = 0; i < messageTemplate.size(); ++i) {
        const char16_t c = messageTemplate[i];
        // Only %1 to %9 are placeholders, each one digit long, so "%10" is argument 1 followed by
        // a literal "0". A "%" followed by anything else is copied as it is.
        if (c == u'%' && i + 1 < messageTemplate.size() && messageTemplate[i + 1] >= u'1' &&
            messageTemplate[i + 1] <= u'9') {
            const size_t n = static_cast<size_t>(messageTemplate[i + 1] - u'1');
            // A placeholder with no matching argument is dropped. For example, "%1 与 %2" with one
            // argument "A" gives "A 与 ".
            if (n < problem.Args.size())
                problem.Message += problem.Args[n];
            ++i;
        } else {
            problem.Message += c;
        }
    }
    return problem;
}

std::u16string AreaText(double squareMetres)
{
    return NumberText("%.2f", Hundredths(squareMetres)) + u" m²";
}

std::u16string SizeText(double widthMetres, double depthMetres)
{
    return NumberText("%.2f x %.2f m", Hundredths(widthMetres), Hundredths(depthMetres));
}

TRoomKind RoomKindOf(const std::u16string& name)
{
    // The order of the tests decides mixed names. 厨房 is a kitchen and not a bedroom because 厨 is
    // tested before 房, and 主卧卫生间 is a bathroom because 卫 is tested before 卧.
    if (HasText(name, u"阳"))
        return TRoomKind::rkBalcony;
    if (HasText(name, u"厨"))
        return TRoomKind::rkKitchen;
    if (HasText(name, u"卫") || HasText(name, u"厕") || HasText(name, u"浴") || HasText(name, u"洗手间"))
        return TRoomKind::rkBathroom;
    if (HasText(name, u"厅") || HasText(name, u"餐"))
        return TRoomKind::rkLiving;
    // A store room (储藏室, 储物间) is no bedroom, though it may be called 房.
    if (HasText(name, u"储"))
        return TRoomKind::rkOther;
    if (HasText(name, u"卧") || HasText(name, u"房"))
        return TRoomKind::rkBedroom;
    return TRoomKind::rkOther;
}

TLayoutCounts LayoutCountsOf(const std::vector<std::u16string>& names)
{
    TLayoutCounts c;
    for (const std::u16string& n : names)
        switch (RoomKindOf(n)) {
        case TRoomKind::rkBedroom:
            ++c.Bedrooms;
            break;
        case TRoomKind::rkLiving:
            ++c.Living;
            break;
        case TRoomKind::rkKitchen:
            ++c.Kitchens;
            break;
        case TRoomKind::rkBathroom:
            ++c.Bathrooms;
            break;
        case TRoomKind::rkBalcony:
            ++c.Balconies;
            break;
        case TRoomKind::rkOther:
            break;
        }
    return c;
}

std::u16string LayoutSummary(const TLayoutCounts& counts)
{
    // A kind the flat has none of is left out: a studio without a kitchen is "1室1厅", not "…0厨0卫".
    const std::pair<int, const char16_t*> parts[] = {{counts.Bedrooms, u"室"},
                                                     {counts.Living, u"厅"},
                                                     {counts.Kitchens, u"厨"},
                                                     {counts.Bathrooms, u"卫"}};
    std::u16string s;
    // The array fixes the order 室, 厅, 厨, 卫. Counts of zero or less are skipped.
    for (const auto& [count, kind] : parts)
        if (count > 0)
            s += NumberText("%.0f", count) + kind;
    // The balcony count goes after a space. For counts {3,2,1,1,1} the result is "3室2厅1厨1卫 阳台1",
    // and a plan with only a balcony gives "阳台1".
    if (counts.Balconies > 0)
        s += (s.empty() ? u"阳台" : u" 阳台") + NumberText("%.0f", counts.Balconies);
    return s;
}

std::u16string LayoutSummary(const std::vector<std::u16string>& names)
{
    return LayoutSummary(LayoutCountsOf(names));
}
