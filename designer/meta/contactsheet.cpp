// SPDX-License-Identifier: Apache-2.0
#include "contactsheet.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <map>
#include <vector>

#include "icons.h"
#include "library.h"

namespace {

// The sheet's fixed width in pixels; every row of cells wraps at this width less kMargin, and only
// the height is measured to fit the content.
constexpr int kSheetWidth = 1100;
constexpr int kMargin = 20;
constexpr int kGap = 24;    // between cells
constexpr int kTextGap = 6; // between a picture and its caption
constexpr int kZoom = 3;    // icons are shown again at this size, pixels kept sharp

const QColor kBackground(0xe6, 0xe6, 0xe6);
const QColor kText(0x20, 0x20, 0x20);
const QColor kQuiet(0x70, 0x70, 0x70);

QFont SheetFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// One entry on the sheet: its images side by side, 8 px apart and aligned on their bottoms, then
// the caption and a quieter note beneath them.
struct TCell
{
    std::vector<QImage> Images; // side by side
    QString Caption;
    QString Note;
};

// Lays cells out in rows that wrap at the sheet's width; draws them when painter is given, and
// returns the height used below top either way.
class TFlow
{
public:
    TFlow(const QFont& caption, const QFont& note) : fCaption(caption), fNote(note) {}

    int Place(QPainter* p, int top, const std::vector<TCell>& cells) const
    {
        const QFontMetrics captionMetrics(fCaption);
        const QFontMetrics noteMetrics(fNote);
        // Each cell reserves a caption line and a note line, even when the note is empty, so
        // captions in a row line up.
        const int textHeight = captionMetrics.height() + noteMetrics.height();
        int x = kMargin;
        int y = top;
        int rowHeight = 0;
        for (const TCell& cell : cells) {
            int imagesWidth = 0;
            int imagesHeight = 0;
            for (const QImage& image : cell.Images) {
                // An 8 px gap goes before every image but the first: images 16 and 48 wide give 16
                // + 8 + 48 = 72.
                imagesWidth += image.width() + (imagesWidth ? 8 : 0);
                imagesHeight = std::max(imagesHeight, image.height());
            }
            // The cell is as wide as its widest part, so its caption and note fit their drawing
            // rectangles and never run into the next cell.
            const int width = std::max({imagesWidth, captionMetrics.horizontalAdvance(cell.Caption),
                                        noteMetrics.horizontalAdvance(cell.Note)});
            // A row wraps only when the cell is not already first in it, so a cell wider than the
            // sheet takes a row of its own instead of leaving an empty row.
            if (x > kMargin && x + width > kSheetWidth - kMargin) {
                x = kMargin;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            if (p) {
                int ix = x;
                for (const QImage& image : cell.Images) {
                    p->drawImage(QPoint(ix, y + imagesHeight - image.height()), image);
                    ix += image.width() + 8;
                }
                const int ty = y + imagesHeight + kTextGap;
                p->setPen(kText);
                p->setFont(fCaption);
                p->drawText(QRect(x, ty, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                            cell.Caption);
                p->setPen(kQuiet);
                p->setFont(fNote);
                p->drawText(QRect(x, ty + captionMetrics.height(), width, noteMetrics.height()),
                            Qt::AlignLeft | Qt::AlignTop, cell.Note);
            }
            // The row grows to its tallest cell; the next row starts that far down plus kGap.
            rowHeight = std::max(rowHeight, imagesHeight + kTextGap + textHeight);
            x += width + kGap;
        }
        // The result does not depend on top, so a measuring pass at 0 and a drawing pass at y give
        // the same height. With no cells it is 0.
        return y + rowHeight - top;
    }

private:
    QFont fCaption;
    QFont fNote;
};

struct TSection
{
    QString Title;
    std::vector<TCell> Cells;
    // Chooses the icon flow, with smaller caption and note fonts.
    bool Small; // icons: smaller captions
};

std::vector<TSection> Sections()
{
    // The map keeps the sections in category order 2, 3, 4. Pictures in any other category are
    // left off the sheet.
    const std::map<int, QString> categories = {{2, QStringLiteral("2  门窗,楼梯")},
                                               {3, QStringLiteral("3  床,桌柜,沙发")},
                                               {4, QStringLiteral("4  其它")}};
    std::vector<TSection> sections;
    for (const auto& [category, title] : categories) {
        TSection section{title, {}, false};
        for (const TLibraryPicture& picture : Library())
            if (picture.Category == category)
                section.Cells.push_back({{RenderPicture(picture)},
                                         picture.CaptionText(),
                                         QStringLiteral("%1  %2×%3 px  %4×%5 cm")
                                             .arg(picture.FileName())
                                             .arg(picture.Width())
                                             .arg(picture.Height())
                                             .arg(picture.WidthCm)
                                             .arg(picture.HeightCm)});
        sections.push_back(std::move(section));
    }
    TSection icons{QStringLiteral("图标  (100 %, 300 %)"), {}, true};
    for (const TIcon& icon : Icons()) {
        // Fast transformation repeats pixels rather than blending them, so a 16 px icon becomes a
        // crisp 48 px one.
        const QImage zoomed =
            icon.Image.scaled(icon.Image.size() * kZoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        icons.Cells.push_back({{icon.Image, zoomed}, icon.Label, icon.FileName});
    }
    sections.push_back(std::move(icons));
    return sections;
}

} // namespace

QImage ContactSheet()
{
    const std::vector<TSection> sections = Sections();
    const QFont title = SheetFont(16, true);
    const TFlow pictures(SheetFont(13), SheetFont(11));
    const TFlow icons(SheetFont(12), SheetFont(10));
    const int titleHeight = QFontMetrics(title).height() + 8;

    // Measure first, then draw at the same places.
    int height = kMargin;
    for (const TSection& section : sections)
        height +=
            titleHeight + (section.Small ? icons : pictures).Place(nullptr, 0, section.Cells) + 2 * kGap;

    // RGB888 carries no alpha, so the background fill is what shows behind the images and text.
    QImage sheet(kSheetWidth, height, QImage::Format_RGB888);
    sheet.fill(kBackground);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    int y = kMargin;
    for (const TSection& section : sections) {
        p.setPen(kText);
        p.setFont(title);
        p.drawText(QRect(kMargin, y, kSheetWidth - 2 * kMargin, titleHeight), Qt::AlignLeft | Qt::AlignTop,
                   section.Title);
        y += titleHeight;
        // Each section advances y exactly as in the measuring pass, so the last 2 * kGap becomes
        // the bottom margin.
        y += (section.Small ? icons : pictures).Place(&p, y, section.Cells) + 2 * kGap;
    }
    return sheet;
}
