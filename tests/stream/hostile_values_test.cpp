// SPDX-License-Identifier: Apache-2.0
// Values a document may not hold and pictures it may not decode. Widths, heights, margins and
// spacings are range-limited when read, as coordinates are, so that the 32-bit geometry they grow
// cannot overflow; values beyond the limits that the application sets itself still keep the geometry
// in range. The pixels a read decodes come out of one budget, charged before each picture is
// decoded. Under UndefinedBehaviorSanitizer any overflow on these paths fails the tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/graphnode.h"
#include "diagram/stream/pictureformat.h"
#include "diagram/stream/stream.h"
#include "platform/arith.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/picture.h"

namespace {

constexpr int kCoordinate = 1 << 28; // the largest coordinate a document may hold

std::vector<uint8_t> Save(TGraphControl& g)
{
    TMemoryStream s;
    g.SaveToStream(s);
    return s.TakeBytes();
}

void Load(TGraphControl& g, const std::vector<uint8_t>& bytes)
{
    TMemoryStream s(bytes);
    g.LoadFromStream(s);
}

// A greyscale baseline JPEG of that size whose scan holds no data: the decoder fills it grey. What
// a picture of any size costs in a document is this header (see tests/data/make_fixtures.py).
std::vector<uint8_t> JpegHeader(int width, int height)
{
    std::vector<uint8_t> j = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};
    j.insert(j.end(), 64, 1);
    const uint8_t frame[] = {0xFF,
                             0xC0,
                             0,
                             11,
                             8,
                             static_cast<uint8_t>(height >> 8),
                             static_cast<uint8_t>(height),
                             static_cast<uint8_t>(width >> 8),
                             static_cast<uint8_t>(width),
                             1,
                             1,
                             0x11,
                             0};
    j.insert(j.end(), std::begin(frame), std::end(frame));
    for (const uint8_t tableClass : {0x00, 0x10}) {
        const uint8_t table[] = {0xFF, 0xC4, 0, 20, tableClass, 1, 0, 0, 0, 0, 0,
                                 0,    0,    0, 0,  0,          0, 0, 0, 0, 0, 0};
        j.insert(j.end(), std::begin(table), std::end(table));
    }
    const uint8_t scan[] = {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0x3F, 0, 0xFF, 0xD9};
    j.insert(j.end(), std::begin(scan), std::end(scan));
    return j;
}

bool WithinExtent(const TRect& r)
{
    auto in = [](int32_t v) { return v >= -kExtentLimit && v <= kExtentLimit; };
    return in(r.Left) && in(r.Top) && in(r.Right) && in(r.Bottom);
}

struct HostileValues : ::testing::Test
{
    static void SetUpTestSuite() { TGraphControl::RegisterEngineClasses(); }
    void SetUp() override
    {
        const TRect far{-2 * kCoordinate, -2 * kCoordinate, 2 * kCoordinate, 2 * kCoordinate};
        G.GraphConstraints().SetBoundsRect(far);
        H.GraphConstraints().SetBoundsRect(far);
    }

    TGraphNode* Node(const TRect& r, const std::u16string& text = u"卧室")
    {
        TGraphNode* n = G.InsertNode(r);
        n->SetText(text);
        return n;
    }

    TGraphControl G, H;
};

TEST_F(HostileValues, EachLimitedValueLoadsAtItsLimitAndIsRefusedBeyondIt)
{
    using TSet = void (*)(HostileValues&, int);
    struct Case
    {
        const char* Path; // as the error names it
        int Limit;
        TSet Set;
        int (*Get)(const TGraphObject&);
    } cases[] = {
        {"Pen.Width", 1000,
         [](HostileValues& t, int v) {
             t.Node({0, 0, 40, 40})->Pen().SetWidth(v);
         },
         [](const TGraphObject& o) { return o.Pen().Width(); }},
        {"Font.Height", 65536,
         [](HostileValues& t, int v) {
             TGraphNode* n = t.Node({0, 0, 40, 40});
             n->SetParentFont(false);
             n->Font().SetHeight(v);
         },
         [](const TGraphObject& o) { return o.Font().Height(); }},
        {"Margin", kCoordinate,
         [](HostileValues& t, int v) {
             t.Node({0, 0, 40, 40})->SetMargin(v);
         },
         [](const TGraphObject& o) { return static_cast<const TGraphNode&>(o).Margin(); }},
        {"TextSpacing", kCoordinate,
         [](HostileValues& t, int v) {
             TGraphLink* l = t.G.InsertLink(TPoints{{0, 0}, {300, 0}});
             l->SetText(u"走廊");
             l->SetTextSpacing(v);
         },
         [](const TGraphObject& o) { return static_cast<const TGraphLink&>(o).TextSpacing(); }},
        // Percentages of the node's size; any of the four sides.
        {"BackgroundMargins", 1000,
         [](HostileValues& t, int v) {
             t.Node({0, 0, 40, 40})->SetBackgroundMargins({0, 0, 0, v});
         },
         [](const TGraphObject& o) { return static_cast<const TGraphNode&>(o).BackgroundMargins().Bottom; }},
        {"BackgroundMargins", 1000,
         [](HostileValues& t, int v) {
             t.Node({0, 0, 40, 40})->SetBackgroundMargins({v, 1, 2, 3});
         },
         [](const TGraphObject& o) { return static_cast<const TGraphNode&>(o).BackgroundMargins().Left; }},
    };
    for (const auto& c : cases) {
        for (const int value : {c.Limit, -c.Limit, c.Limit + 1, -c.Limit - 1}) {
            SCOPED_TRACE(std::string(c.Path) + " = " + std::to_string(value));
            G.Clear();
            H.Clear();
            c.Set(*this, value);
            const std::vector<uint8_t> document = Save(G);
            if (value >= -c.Limit && value <= c.Limit) {
                Load(H, document);
                ASSERT_EQ(H.Objects().Count(), 1);
                EXPECT_EQ(c.Get(*H.Objects().Items(0)), value);
                EXPECT_EQ(Save(H), document);
                continue;
            }
            try {
                Load(H, document);
                ADD_FAILURE() << "loaded";
            } catch (const EGraphStreamError& e) {
                EXPECT_EQ(e.what(), "Error reading TGraphStreamableObject.G." + std::string(c.Path) +
                                        ": Invalid property value");
            }
        }
    }
}

// Every limited value at its limit, at the far ends of the coordinate range: the document loads,
// its objects' areas stay in the engine's range, it saves back as it was and merges at any offset.
TEST_F(HostileValues, AtTheLimitsAtTheFarEndsTheGeometryStaysInRange)
{
    TGraphNode* n = Node({kCoordinate, kCoordinate, 2 * kCoordinate, 2 * kCoordinate});
    n->SetMargin(-kCoordinate);
    n->Pen().SetWidth(1000);
    n->SetParentFont(false);
    n->Font().SetHeight(-65536);
    TGraphNode* framed = Node({-kCoordinate, -kCoordinate, 0, 0});
    framed->Pen().SetStyle(TPenStyle::psInsideFrame);
    framed->Pen().SetWidth(-1000);
    framed->SetMargin(kCoordinate);
    for (const int spacing : {kCoordinate, -kCoordinate}) {
        TGraphLink* l = G.InsertLink(TPoints{{-kCoordinate, -kCoordinate}, {kCoordinate, kCoordinate}});
        l->Pen().SetWidth(1000);
        l->SetBeginStyle(TLinkBeginEndStyle::lsCircle);
        l->SetBeginSize(255);
        l->SetEndSize(255);
        l->SetText(u"走廊走廊走廊");
        l->SetTextSpacing(spacing);
    }
    const std::vector<uint8_t> document = Save(G);
    Load(H, document);
    EXPECT_EQ(Save(H), document);
    TMemoryStream again(document);
    H.MergeFromStream(again, INT32_MAX, INT32_MIN);
    ASSERT_EQ(H.Objects().Count(), 8);
    for (int i = 0; i < H.Objects().Count(); ++i) {
        const TGraphObject* o = H.Objects().Items(i);
        SCOPED_TRACE(i);
        EXPECT_TRUE(WithinExtent(o->VisualRect()));
        if (o->IsLink()) {
            const auto* l = static_cast<const TGraphLink*>(o);
            ASSERT_TRUE(l->TextRegion().has_value());
            EXPECT_TRUE(WithinExtent(l->TextRegion()->BoundingBox()));
        }
    }
}

// A caption turned by 45 degrees across the plan, long or in the largest font, loads at once: its
// region keeps a bounded number of bands instead of a rectangle a row, and still holds its middle.
TEST_F(HostileValues, ACaptionAcrossThePlanHasABoundedRegion)
{
    struct Case
    {
        const char* Name;
        std::u16string Text;
        int FontHeight;
    } cases[] = {
        {"2000 characters", std::u16string(2000, u'长'), 0},
        {"font height 65536", std::u16string(8, u'门'), 65536},
        {"font height -65536", std::u16string(8, u'门'), -65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        G.Clear();
        TGraphLink* l =
            G.InsertLink(TPoints{{-kCoordinate + 1, kCoordinate - 1}, {kCoordinate - 1, -kCoordinate + 1}});
        if (c.FontHeight != 0) {
            l->SetParentFont(false);
            l->Font().SetHeight(c.FontHeight);
        }
        l->SetText(c.Text);
        Load(H, Save(G));
        const auto* loaded = static_cast<const TGraphLink*>(H.Objects().Items(0));
        ASSERT_TRUE(loaded->TextRegion().has_value());
        const TRegion& r = *loaded->TextRegion();
        const TRect box = r.BoundingBox();
        EXPECT_GT(box.Width(), 8192);
        EXPECT_LE(r.Rects().size(), 3u * 4096 + 3);
        EXPECT_TRUE(r.ContainsPoint({box.Left + box.Width() / 2, box.Top + box.Height() / 2}));
    }
}

// The application may set any value; the areas it grows saturate instead of wrapping around.
TEST_F(HostileValues, ValuesBeyondTheLimitsSetByTheApplicationKeepTheGeometryInRange)
{
    struct Case
    {
        const char* Name;
        TGraphObject* (*Make)(HostileValues&);
    } cases[] = {
        {"caption inside a frame pen of the largest width",
         [](HostileValues& t) -> TGraphObject* {
             TGraphNode* n = t.Node({0, 0, 400, 400});
             n->Pen().SetStyle(TPenStyle::psInsideFrame);
             n->Pen().SetWidth(INT32_MAX);
             return n;
         }},
        {"caption margin of the largest value",
         [](HostileValues& t) -> TGraphObject* {
             TGraphNode* n = t.Node({kCoordinate, kCoordinate, 2 * kCoordinate, 2 * kCoordinate});
             n->SetMargin(INT32_MAX);
             return n;
         }},
        {"caption margin of the smallest value",
         [](HostileValues& t) -> TGraphObject* {
             TGraphNode* n = t.Node({kCoordinate, kCoordinate, 2 * kCoordinate, 2 * kCoordinate});
             n->SetMargin(INT32_MIN);
             return n;
         }},
        {"node with the widest pen far out",
         [](HostileValues& t) -> TGraphObject* {
             TGraphNode* n = t.Node({-2 * kCoordinate, 0, 2 * kCoordinate, 10});
             n->Pen().SetWidth(INT32_MAX);
             return n;
         }},
        {"circle end mark of the widest pen",
         [](HostileValues& t) -> TGraphObject* {
             TGraphLink* l = t.G.InsertLink(TPoints{{-kCoordinate, 0}, {kCoordinate, 0}});
             l->SetBeginStyle(TLinkBeginEndStyle::lsCircle);
             l->Pen().SetWidth(INT32_MAX);
             return l;
         }},
        {"arrows of the widest pen, with a caption",
         [](HostileValues& t) -> TGraphObject* {
             TGraphLink* l = t.G.InsertLink(TPoints{{0, 0}, {kCoordinate, kCoordinate}});
             l->SetBeginStyle(TLinkBeginEndStyle::lsArrow);
             l->SetText(u"门");
             l->Pen().SetWidth(INT32_MAX);
             return l;
         }},
        {"a link without points and a pen of the most negative width",
         [](HostileValues& t) -> TGraphObject* {
             TGraphLink* l = t.G.InsertLink(TPoints{{0, 0}, {10, 0}});
             l->Pen().SetWidth(-INT32_MAX);
             l->SetPolyline({});
             return l;
         }},
        {"caption spacing of the largest value",
         [](HostileValues& t) -> TGraphObject* {
             TGraphLink* l =
                 t.G.InsertLink(TPoints{{-kCoordinate, kCoordinate}, {kCoordinate, -kCoordinate}});
             l->SetText(u"走廊");
             l->SetTextSpacing(INT32_MAX);
             return l;
         }},
        {"caption spacing of the smallest value on a vertical segment",
         [](HostileValues& t) -> TGraphObject* {
             TGraphLink* l = t.G.InsertLink(TPoints{{kCoordinate, -kCoordinate}, {kCoordinate, kCoordinate}});
             l->SetText(u"走廊");
             l->SetTextSpacing(INT32_MIN);
             return l;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        G.Clear();
        const TGraphObject* o = c.Make(*this);
        EXPECT_TRUE(WithinExtent(o->VisualRect()));
        if (o->IsLink()) {
            const auto* l = static_cast<const TGraphLink*>(o);
            if (l->TextRegion()) {
                EXPECT_TRUE(WithinExtent(l->TextRegion()->BoundingBox()));
            }
            EXPECT_TRUE(WithinExtent({l->TextCenter(), l->TextCenter()}));
        }
    }
}

// What a read would refuse is not written: a plan whose pictures need more than the budget once
// decoded leaves its file as it was and stays modified. The nodes share one 2048 x 2048 bitmap
// (16 MB decoded), so sixteen of them fill the budget exactly and one more pixel is too much.
TEST_F(HostileValues, APlanWhosePicturesCouldNotBeReadAgainIsNotSaved)
{
    namespace fs = std::filesystem;
    const fs::path file =
        fs::temp_directory_path() / ("domiplan_pictures_" + std::to_string(getpid()) + ".fpd");
    Node({0, 0, 100, 100});
    G.SaveToFile(file);
    const std::vector<uint8_t> before = ReadFileBytes(file);

    const TBitmap big(2048, 2048);
    const TBitmap pixel(1, 1);
    std::vector<TGraphNode*> nodes;
    for (int i = 0; i < 16; ++i) {
        nodes.push_back(Node({i * 100, 200, i * 100 + 50, 250}));
        nodes.back()->Background().Assign(&big);
    }
    Node({0, 400, 10, 410})->Background().Assign(&pixel);
    ASSERT_TRUE(G.Modified());
    try {
        G.SaveToFile(file);
        ADD_FAILURE() << "saved";
    } catch (const EGraphInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "The pictures of the document need more than 256 MB of memory, so it could "
                               "not be opened again; it was not saved");
    }
    EXPECT_EQ(ReadFileBytes(file), before);
    EXPECT_TRUE(G.Modified());

    for (size_t i = 1; i < nodes.size(); ++i)
        nodes[i]->Background().SetGraphic(nullptr);
    G.SaveToFile(file);
    EXPECT_FALSE(G.Modified());
    H.LoadFromFile(file);
    EXPECT_EQ(H.Objects().Count(), G.Objects().Count());
    fs::remove(file);
}

TEST(PictureBudget, OneReadSharesOneBudgetAndEachPictureAloneHasAllOfIt)
{
    // Outside any read a picture is measured against the budget alone.
    EXPECT_NO_THROW(TPictureBudget::Charge(kPictureBudgetBytes));
    EXPECT_NO_THROW(TPictureBudget::Charge(kPictureBudgetBytes));
    EXPECT_THROW(TPictureBudget::Charge(kPictureBudgetBytes + 1), EGraphStreamError);
    {
        const TPictureBudget read;
        TPictureBudget::Charge(kPictureBudgetBytes - 8);
        {
            const TPictureBudget nested; // a read inside a read (a paste while loading) joins it
            TPictureBudget::Charge(4);
        }
        TPictureBudget::Charge(4);
        try {
            TPictureBudget::Charge(1);
            ADD_FAILURE() << "charged beyond the budget";
        } catch (const EGraphStreamError& e) {
            EXPECT_STREQ(e.what(), "The pictures of the document need more than 256 MB of memory");
        }
    }
    const TPictureBudget next;
    EXPECT_NO_THROW(TPictureBudget::Charge(kPictureBudgetBytes));
}

// The size a picture declares is judged before its pixels are allocated: by the document's budget,
// and by the decoder itself for a picture that does not come from a document.
TEST(PictureBudget, DeclaredSizesAreJudgedBeforeDecoding)
{
    struct Case
    {
        int Width, Height;
        bool Decodes;
    } cases[] = {
        {1, 1, true},
        {300, 200, true},
        {8193, 8192, false},
        {65500, 65500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        const std::vector<uint8_t> data = JpegHeader(c.Width, c.Height);
        TJPEGImage jpeg;
        if (c.Decodes) {
            jpeg.LoadFromBytes(data);
            EXPECT_EQ(jpeg.Width(), c.Width);
            EXPECT_EQ(jpeg.Height(), c.Height);
        } else {
            try {
                jpeg.LoadFromBytes(data);
                ADD_FAILURE() << "decoded";
            } catch (const EInvalidGraphic& e) {
                EXPECT_EQ(e.what(), "JPEG image is not valid: image of " + std::to_string(c.Width) + " x " +
                                        std::to_string(c.Height) + " is too large");
            }
            EXPECT_TRUE(jpeg.Empty());
        }
        // In a document's payload the budget comes first.
        TMemoryStream payload;
        payload.WriteByte(10);
        payload.Write("TJPEGImage", 10);
        payload.WriteInt32(static_cast<int32_t>(data.size()));
        payload.Write(data.data(), data.size());
        TPicture picture;
        if (c.Decodes) {
            LoadPicturePayload(picture, payload.Bytes());
            EXPECT_EQ(picture.Width(), c.Width);
        } else {
            EXPECT_THROW(LoadPicturePayload(picture, payload.Bytes()), EGraphStreamError);
            EXPECT_EQ(picture.Graphic(), nullptr);
        }
    }
}

} // namespace
