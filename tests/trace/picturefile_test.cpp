// SPDX-License-Identifier: Apache-2.0
// Reading the underlay's picture: every format the agent may bring, a PDF page at a resolution that
// keeps a centimetre of the flat, and each kind of bad file answered by a message, small files made
// here.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "designer/trace/picturefile.h"

namespace {

// Draws a white picture with two black bars 4 px thick, one along the top from x 10 and one down
// the left from y 10, so a sampled pixel shows whether the content survived.
QImage Drawing(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(10, 10, w - 20, 4, Qt::black);
    p.fillRect(10, 10, 4, h - 20, Qt::black);
    return image;
}

// Each test gets its own temporary directory, which QTemporaryDir deletes when the fixture is
// destroyed; Path, Write, Save and Pdf all return paths inside it.
class PictureFileTest : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QString Write(const char* name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        // EXPECT rather than ASSERT, so a failed open is recorded but the path is still returned
        // to the caller's case table.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Path(name);
    }
    QString Save(const char* name, const QImage& image, const char* format) const
    {
        QImageWriter writer(Path(name), format);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        return Path(name);
    }
    // A PDF of pages A4 pages, a wall drawn 50 mm from the left edge.
    QString Pdf(const char* name, int pages) const
    {
        // At 72 dpi painter units are PDF points, and with zero margins (0, 0) is the page's own
        // top-left corner.
        QPdfWriter writer(Path(name));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        for (int i = 0; i < pages; ++i) {
            // Every page after the first needs newPage first, otherwise a blank trailing page
            // would be added.
            if (i)
                writer.newPage();
            p.fillRect(QRectF(0, 0, 141.7, 20), Qt::black); // 50 mm at 72 dpi
        }
        return Path(name);
    }

    QTemporaryDir dir;
};

TEST_F(PictureFileTest, ReadsEveryFormat)
{
    const QImage drawing = Drawing(120, 80);
    const struct
    {
        const char* Name;
        const char* Format;
        // Only the JPEG is expected to come back as a photo; the extensionless file must still
        // read, so the loader cannot rely on the name alone.
        TPictureSource Source;
    } cases[] = {
        {"plan.png", "png", TPictureSource::psDrawing},
        {"plan.jpg", "jpeg", TPictureSource::psPhoto},
        {"plan.bmp", "bmp", TPictureSource::psDrawing},
        {"plan.tiff", "tiff", TPictureSource::psDrawing},
        {"plan.webp", "webp", TPictureSource::psDrawing},
        {"plan-without-extension", "png", TPictureSource::psDrawing},
    };
    for (const auto& c : cases) {
        const TLoadedPicture p = LoadUnderlayPicture(Save(c.Name, drawing, c.Format));
        ASSERT_TRUE(p.Ok()) << c.Name << ": " << p.Error.toStdString();
        EXPECT_EQ(p.Image.size(), drawing.size()) << c.Name;
        EXPECT_EQ(p.Source, c.Source) << c.Name;
        // The drawn line is there, whatever the format did to its edges.
        EXPECT_LT(qGray(p.Image.pixel(50, 11)), 100) << c.Name;
        // (50, 40) lies below the top bar (rows 10 to 13) and right of the left bar (columns 10 to
        // 13), so it must stay white.
        EXPECT_GT(qGray(p.Image.pixel(50, 40)), 200) << c.Name;
    }
}

TEST_F(PictureFileTest, BadFilesAreAnsweredWithAMessage)
{
    QByteArray png;
    {
        // The buffer is scoped so it closes before the bytes are used.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        Drawing(200, 200).save(&buffer, "PNG");
    }
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        Drawing(400, 400).save(&buffer, "JPEG", 90);
    }
    // A PNG header claiming 20,000 x 20,000 pixels (400 megapixels) over the small picture's data.
    QByteArray huge = png;
    // In a PNG the IHDR width and height are big-endian at bytes 16 and 20; the chunk's CRC is
    // left unchanged.
    const char side[4] = {0, 0, 0x4E, 0x20};
    huge.replace(16, 4, side, 4);
    huge.replace(20, 4, side, 4);
    // The same of a BMP header (no checksum to give it away): 12,000 x 9,000 is 108 megapixels.
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        Drawing(20, 20).save(&buffer, "BMP");
    }
    const char width[4] = {static_cast<char>(0xE0), 0x2E, 0, 0}, height[4] = {0x28, 0x23, 0, 0};
    // In a BMP info header the width and height are little-endian at bytes 18 and 22.
    bmp.replace(18, 4, width, 4);
    bmp.replace(22, 4, height, 4);
    // Checked apart from the table so the wording of its message can be asserted.
    const TLoadedPicture tooLarge = LoadUnderlayPicture(Write("huge.bmp", bmp));
    EXPECT_TRUE(tooLarge.Error.contains(QLatin1String("256"))) << tooLarge.Error.toStdString();
    const struct
    {
        const char* What;
        QString Path;
    } cases[] = {
        {"missing", Path("nothing-here.png")},
        {"empty", Write("empty.png", {})},
        {"not a picture", Write("notes.png", "just some text, not a picture")},
        {"truncated PNG", Write("cut.png", png.left(png.size() / 2))},
        {"truncated JPEG", Write("cut.jpg", jpeg.left(jpeg.size() / 2))},
        {"400 megapixels claimed", Write("huge.png", huge)},
        {"a page past the end of a picture", Save("one.png", Drawing(50, 50), "png")},
        {"broken PDF", Write("broken.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog >>\n%%EOF")},
    };
    for (const auto& c : cases) {
        const TLoadedPicture p =
            LoadUnderlayPicture(c.Path, std::string_view(c.What).starts_with("a page") ? 2 : 1);
        EXPECT_FALSE(p.Ok()) << c.What;
        EXPECT_FALSE(p.Error.isEmpty()) << c.What;
        EXPECT_TRUE(p.Image.isNull()) << c.What;
    }
    // The untruncated JPEG loads, so the truncated case fails because it was cut, not because of
    // how it was encoded.
    EXPECT_TRUE(LoadUnderlayPicture(Write("whole.jpg", jpeg)).Ok()) << "the whole JPEG reads";
}

TEST_F(PictureFileTest, PdfPagesRenderKeepingACentimetreAPixel)
{
    const QString pdf = Pdf("plan.pdf", 2);
    const struct
    {
        const char* What;
        int Page;
        double Scale;
        double MinDpi;
        bool Ok;
    } cases[] = {
        {"scale unknown: 300 dpi", 1, 0, 300, true},
        {"1:100", 2, 100, 254, true},
        {"1:50", 1, 50, 127, true},
        {"page 3 of 2", 3, 0, 0, false},
        {"page 0", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        // A scale of 0 means unknown: the page renders at 300 dpi and no pixels-per-metre figure
        // is given.
        const TLoadedPicture p = LoadUnderlayPicture(pdf, c.Page, c.Scale);
        ASSERT_EQ(p.Ok(), c.Ok) << c.What << ": " << p.Error.toStdString();
        if (!c.Ok) {
            // Both out-of-range pages must name the document's page count of 2 in the error.
            EXPECT_TRUE(p.Error.contains(QLatin1String("2"))) << c.What << ": names the page count";
            continue;
        }
        EXPECT_EQ(p.Source, TPictureSource::psPdf);
        EXPECT_EQ(p.PageCount, 2);
        EXPECT_GE(p.Dpi, c.MinDpi) << c.What;
        // A4 is 210 mm wide.
        EXPECT_NEAR(p.Image.width(), 210 / 25.4 * p.Dpi, 3) << c.What;
        if (c.Scale > 0)
            EXPECT_NEAR(p.PixelsPerMetre, p.Dpi / 0.0254 / c.Scale, 1e-6) << c.What;
        else
            EXPECT_EQ(p.PixelsPerMetre, 0) << c.What;
        // The 50 mm bar ends where 50 mm of the page does; the page around it is white, not clear.
        const int end = static_cast<int>(50 / 25.4 * p.Dpi);
        EXPECT_LT(qGray(p.Image.pixel(end - 5, 5)), 100) << c.What;
        EXPECT_GT(qGray(p.Image.pixel(end + 5, 5)), 200) << c.What;
        EXPECT_GT(qGray(p.Image.pixel(end, p.Image.height() / 2)), 200) << c.What;
    }
}

// A PDF locked with a password: the standard security handler with check values no password opens.
QByteArray LockedPdf()
{
    // Offsets are recorded as each object is appended, because the xref table must give each
    // object's exact byte position. Object numbers i + 1 match the trailer's /Root 1 and /Encrypt
    // 4 references.
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const QByteArray objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Filter /Standard /V 1 /R 2 /P -44 /O <" + QByteArray(64, 'A') + "> /U <" + QByteArray(64, 'B') +
            "> >>",
    };
    for (int i = 0; i < 4; ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 5\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [<" + QByteArray(32, 'C') + "> <" +
           QByteArray(32, 'C') + ">] >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

TEST_F(PictureFileTest, LockedAndEmptyPdfsAreRefused)
{
    const TLoadedPicture locked = LoadUnderlayPicture(Write("locked.pdf", LockedPdf()));
    EXPECT_FALSE(locked.Ok());
    // A locked file must be told apart from other failures by the wording of its message.
    EXPECT_TRUE(locked.Error.contains(QStringLiteral("密码"))) << locked.Error.toStdString();

    // A well-formed catalog whose page tree has no kids and a count of 0, so it parses but has no
    // page to render.
    QByteArray empty = "%PDF-1.4\n";
    const qsizetype o1 = empty.size();
    empty += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const qsizetype o2 = empty.size();
    empty += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = empty.size();
    empty += "xref\n0 3\n0000000000 65535 f \n" + QByteArray::number(o1).rightJustified(10, '0') +
             " 00000 n \n" + QByteArray::number(o2).rightJustified(10, '0') +
             " 00000 n \ntrailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) +
             "\n%%EOF\n";
    const TLoadedPicture none = LoadUnderlayPicture(Write("empty.pdf", empty));
    EXPECT_FALSE(none.Ok());
    EXPECT_FALSE(none.Error.isEmpty());
}

} // namespace
