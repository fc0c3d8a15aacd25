// SPDX-License-Identifier: Apache-2.0
// Copying and pasting through the real clipboard of the offscreen platform: the native payload's round
// trip into the same graph and into another, what copying leaves alone, and payloads that are not ours
// or are hostile.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/graphnode.h"
#include "diagram/stream/memoryhandlestream.h"
#include "diagram/stream/streamerrors.h"
#include "platform/clipboard.h"

namespace {

class ClipboardTest : public ::testing::Test
{
protected:
    // Engine classes are registered once for the suite; the clipboard is cleared before each test
    // so no test's payload reaches the next.
    static void SetUpTestSuite() { TGraphControl::RegisterEngineClasses(); }
    void SetUp() override { QGuiApplication::clipboard()->clear(); }

    static std::vector<uint8_t> Save(TGraphControl& g)
    {
        TMemoryStream s;
        g.SaveToStream(s);
        return s.TakeBytes();
    }
    // Puts raw bytes on the clipboard under the native format name only; the clipboard takes
    // ownership of the QMimeData.
    static void PutOnClipboard(const QByteArray& bytes)
    {
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(TGraphControl::NativeClipboardFormat.data()), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

TEST_F(ClipboardTest, PastingIntoTheSameGraphPutsCopiesOverTheOriginalsAndReconnectsLinks)
{
    TGraphControl g;
    TGraphNode* a = g.InsertNode({10, 10, 60, 40});
    TGraphNode* b = g.InsertNode({100, 10, 150, 40});
    TGraphLink* link = g.InsertLink(a, b);
    ASSERT_NE(link, nullptr);
    // Only the link and its source are copied: the pasted link keeps b's identifier at its target.
    a->SetSelected(true);
    link->SetSelected(true);
    // Passing true copies only the selected objects, as the test with nothing selected shows;
    // passing false copies the whole graph.
    g.CopyToClipboard(true);

    ASSERT_TRUE(g.PasteFromClipboard());
    // Three objects plus two pasted ones make five: a's copy is at index 3 and the link's copy at
    // 4.
    ASSERT_EQ(g.Objects().Count(), 5);
    auto* a2 = g.Objects().Items(3);
    auto* link2 = dynamic_cast<TGraphLink*>(g.Objects().Items(4));
    ASSERT_NE(link2, nullptr);
    EXPECT_EQ(a2->BoundsRect(), a->BoundsRect());
    // The copy stands where a stands but gets a new identifier.
    EXPECT_NE(a2->ID(), a->ID());
    EXPECT_EQ(link2->Source(), a2);
    EXPECT_EQ(link2->Target(), b);
    // The pasted objects, and only they, are selected, the last pasted first.
    ASSERT_EQ(g.SelectedObjects().Count(), 2);
    EXPECT_EQ(g.SelectedObjects().Items(0), link2);
    EXPECT_EQ(g.SelectedObjects().Items(1), a2);
    // A paste marks the graph modified.
    EXPECT_TRUE(g.Modified());
}

TEST_F(ClipboardTest, PastingIntoAnotherGraphGivesTheSameDocument)
{
    TGraphControl g;
    TGraphNode* a = g.InsertNode({10, 10, 60, 40});
    a->SetText(u"卧室");
    TGraphNode* b = g.InsertNode({100, 10, 150, 40});
    g.InsertLink(a, b);
    g.CopyToClipboard(false);

    TGraphControl other;
    ASSERT_TRUE(other.PasteFromClipboard());
    // The graph pasted into an empty one saves to the same bytes as the graph it came from.
    EXPECT_EQ(Save(other), Save(g));
}

TEST_F(ClipboardTest, NothingToCopyOrNothingOfOursLeavesThingsAsTheyWere)
{
    TGraphControl g;
    g.InsertNode({10, 10, 60, 40});
    QGuiApplication::clipboard()->setText(QStringLiteral("客厅"));
    g.CopyToClipboard(true); // nothing selected
    // With nothing selected, copying leaves the text already on the clipboard alone.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("客厅"));

    const auto before = Save(g);
    // Text is not a native payload, so paste returns false and the graph saves unchanged.
    EXPECT_FALSE(g.PasteFromClipboard());
    EXPECT_EQ(Save(g), before);
}

TEST_F(ClipboardTest, AHostilePayloadRaisesItsReadErrorAndAddsNothing)
{
    TGraphControl g;
    TGraphNode* a = g.InsertNode({10, 10, 60, 40});
    a->SetSelected(true);
    g.CopyToClipboard(true);
    // This is the native payload of the single selected node.
    const QByteArray good = QGuiApplication::clipboard()->mimeData()->data(
        QString::fromLatin1(TGraphControl::NativeClipboardFormat.data()));
    ASSERT_FALSE(good.isEmpty());

    struct Case
    {
        const char* Name;
        QByteArray Payload;
    };
    QByteArray lyingCount = good;
    lyingCount[0] = '\x7f'; // claims far more objects than the bytes hold
    // The bytes of good after its first four are appended to it, and the first byte is set to 3.
    QByteArray twoThenCut = good + good.mid(4);
    twoThenCut[0] = '\x03'; // the third object is missing
    const Case cases[] = {
        {"lying count", lyingCount},
        {"truncated", good.left(good.size() - 3)},
        {"last of several cut off", twoThenCut},
    };
    for (const auto& c : cases) {
        const auto before = Save(g);
        PutOnClipboard(c.Payload);
        // Each bad payload throws, and the graph still saves to the same bytes with its one
        // object, so nothing from a failed paste stays.
        EXPECT_THROW(g.PasteFromClipboard(), EGraphStreamError) << c.Name;
        EXPECT_EQ(Save(g), before) << c.Name;
        EXPECT_EQ(g.Objects().Count(), 1) << c.Name;
    }
}

TEST_F(ClipboardTest, PictureFormatsOfferSvgAndAnImage)
{
    TGraphControl g;
    g.InsertNode({10, 10, 60, 40});
    g.SetClipboardFormats({TGraphClipboardFormat::cfNative, TGraphClipboardFormat::cfMetafile,
                           TGraphClipboardFormat::cfBitmap});
    g.CopyToClipboard(false);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QString::fromLatin1(TGraphControl::NativeClipboardFormat.data())));
    EXPECT_TRUE(data->data(QStringLiteral("image/svg+xml")).contains("<svg"));
    ASSERT_TRUE(data->hasImage());
    const QImage image = qvariant_cast<QImage>(data->imageData());
    // The image of node {10, 10, 60, 40}, which is 50 by 30, comes out one pixel larger each way:
    // 51 by 31.
    EXPECT_EQ(image.size(), QSize(51, 31));
}

TEST(MemoryHandleStream, GrowsInBlocksAndLeavesTheHolderExactlyTheBytesWritten)
{
    TMemHandle handle;
    {
        TMemoryHandleStream s;
        s.WriteInt32(7);
        ASSERT_NE(s.Handle(), nullptr);
        // Writing four bytes allocates one whole block.
        EXPECT_EQ(s.Handle()->size(), TMemoryHandleStream::kBlockStep);
        std::vector<uint8_t> big(TMemoryHandleStream::kBlockStep, 1);
        s.Write(big.data(), big.size());
        // Writing one more block of bytes grows the buffer to two blocks.
        EXPECT_EQ(s.Handle()->size(), 2 * TMemoryHandleStream::kBlockStep);
        handle = s.Handle();
    }
    // Once the stream is destroyed, the holder keeps exactly the bytes written: 4 + kBlockStep.
    EXPECT_EQ(handle->size(), 4 + TMemoryHandleStream::kBlockStep);

    // Wrapping an existing holder gives a stream over its bytes, read from the start.
    TMemoryHandleStream wrapped(handle);
    EXPECT_EQ(wrapped.Size(), handle->size());
    EXPECT_EQ(wrapped.ReadInt32(), 7);
    {
        TMemoryHandleStream released(handle);
        // With ReleaseHandle set, destroying the stream empties the holder it wrapped.
        released.ReleaseHandle = true;
    }
    EXPECT_TRUE(handle->empty());
}

} // namespace
