// SPDX-License-Identifier: Apache-2.0
#include "designer/ui/walldialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "designer/plandocument.h"
#include "designer/planscale.h"

namespace {

// Plan units to the two-decimal metre text shown in each cell.
QString MetresText(double units)
{
    return QString::number(MetresOf(units), 'f', 2);
}

// Whole centimetres per plan unit. The spin box uses it as its minimum and its step, so one step
// is one unit.
constexpr int kCentimetres = static_cast<int>(CentimetresPerUnit);

} // namespace

// Works on a copy. The segment's end moves along its direction to units from its start, and every
// later point moves by the same offset, so the rest keeps its shape. Example:
// (0,0),(100,0),(100,50), segment 0, units 150 gives end (150,0), dx = 50, so (150,50).
TPoints WithSegmentLength(TPoints points, int segment, double units)
{
    if (segment < 0 || segment + 1 >= static_cast<int>(points.size()))
        return points;
    const TPoint from = points[segment], to = points[segment + 1];
    const double length = SegmentLength(from, to);
    // A zero-length segment has no direction; the points come back unchanged.
    if (length <= 0)
        return points;
    const TPoint end{static_cast<int32_t>(std::lround(from.X + (to.X - from.X) / length * units)),
                     static_cast<int32_t>(std::lround(from.Y + (to.Y - from.Y) / length * units))};
    const int dx = end.X - to.X, dy = end.Y - to.Y;
    for (size_t i = static_cast<size_t>(segment) + 1; i < points.size(); ++i)
        points[i] = {points[i].X + dx, points[i].Y + dy};
    return points;
}

// Accepts a comma as the decimal point and an optional trailing "m", so "2,5 m" reads as 2.5. It
// then rounds metres × 100 / CentimetresPerUnit to whole units. Negative values pass, since
// coordinates may be negative.
std::optional<int> UnitsOfMetresText(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.endsWith(QLatin1Char('m')))
        t = t.chopped(1).trimmed();
    bool ok = false;
    const double metres = t.toDouble(&ok);
    // Rejects text that reads as infinity or NaN, and magnitudes beyond 10000 m, before rounding
    // to int.
    if (!ok || !std::isfinite(metres) || std::abs(metres) > 10000)
        return std::nullopt;
    return static_cast<int>(std::lround(metres * 100.0 / CentimetresPerUnit));
}

TWallDialog::TWallDialog(const TPoints& points, int penWidth, QWidget* parent)
    : QDialog(parent), fPoints(points)
{
    setWindowTitle(tr("墙的尺寸"));
    auto* column = new QVBoxLayout(this);
    auto* note = new QLabel(tr("各点的位置和每段墙的长度（米）。改长度时，后面的点沿墙的方向移动。"));
    note->setWordWrap(true);
    column->addWidget(note);

    fTable = new QTableWidget(static_cast<int>(points.size()), 3);
    fTable->setObjectName(QStringLiteral("WallPoints"));
    fTable->setHorizontalHeaderLabels({tr("X (m)"), tr("Y (m)"), tr("到下一点的长度 (m)")});
    // The three columns share the width: points and lengths read alike.
    fTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    fTable->setAccessibleName(tr("墙的各点和各段长度"));
    column->addWidget(fTable, 1);
    // itemChanged also fires for Fill's own setText calls; the fFilling flag turns those away.
    connect(fTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { CellEdited(item); });

    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(new QLabel(tr("粗细:")));
    fWidthButtons = new QButtonGroup(this);
    // QT_TR_NOOP only marks the names for translation; tr translates them below. A button's id i
    // stands for TPlanDocument::LineWidthOf(i).
    const char* names[] = {QT_TR_NOOP("细"), QT_TR_NOOP("中"), QT_TR_NOOP("粗")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(tr(names[i]));
        fWidthButtons->addButton(b, i);
        widthRow->addWidget(b);
    }
    fWidth = new QSpinBox;
    fWidth->setRange(kCentimetres, 200);
    fWidth->setSingleStep(kCentimetres);
    fWidth->setSuffix(QStringLiteral(" cm"));
    fWidth->setAccessibleName(tr("墙的宽度"));
    fWidth->setValue(penWidth * kCentimetres);
    widthRow->addWidget(new QLabel(tr("宽度:")));
    widthRow->addWidget(fWidth);
    widthRow->addStretch(1);
    column->addLayout(widthRow);
    // An exclusive group cannot be left with no button checked, so exclusivity is turned off while
    // all buttons are cleared.
    auto checkWidthButton = [this] {
        for (int i = 0; i < 3; ++i)
            if (TPlanDocument::LineWidthOf(i) == PenWidth()) {
                fWidthButtons->button(i)->setChecked(true);
                return;
            }
        // A width of its own: none of the three.
        fWidthButtons->setExclusive(false);
        for (QAbstractButton* b : fWidthButtons->buttons())
            b->setChecked(false);
        fWidthButtons->setExclusive(true);
    };
    // Setting the value fires valueChanged, and checkWidthButton then checks the same preset
    // again.
    connect(fWidthButtons, &QButtonGroup::idClicked, this,
            [this](int id) { fWidth->setValue(TPlanDocument::LineWidthOf(id) * kCentimetres); });
    connect(fWidth, &QSpinBox::valueChanged, this, checkWidthButton);
    checkWidthButton();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    Fill();
    resize(460, 300);
}

int TWallDialog::PenWidth() const
{
    // Widths are kept in whole units.
    return std::max(1, static_cast<int>(std::lround(fWidth->value() / CentimetresPerUnit)));
}

void TWallDialog::Fill()
{
    fFilling = true;
    const int n = static_cast<int>(fPoints.size());
    for (int i = 0; i < n; ++i) {
        const TPoint p = fPoints[i];
        const QString cells[] = {MetresText(p.X), MetresText(p.Y),
                                 i + 1 < n ? MetresText(SegmentLength(p, fPoints[i + 1])) : QString()};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem* item = fTable->item(i, c);
            // Items are made on the first Fill only; later Fills just rewrite their text.
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                fTable->setItem(i, c, item);
            }
            item->setText(cells[c]);
            // The last point has no segment after it.
            if (c == colLength && i + 1 == n)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
    }
    fTable->setVerticalHeaderLabels([n] {
        QStringList rows;
        for (int i = 0; i < n; ++i)
            rows << QString::number(i + 1);
        return rows;
    }());
    fFilling = false;
}

void TWallDialog::CellEdited(QTableWidgetItem* item)
{
    if (fFilling)
        return;
    const int row = item->row();
    const std::optional<int> units = UnitsOfMetresText(item->text());
    // Only values that could be read are taken. X and Y take any value; a length must be positive,
    // and WithSegmentLength then moves the points after the segment.
    if (units && row < static_cast<int>(fPoints.size())) {
        switch (item->column()) {
        case colX:
            fPoints[row].X = *units;
            break;
        case colY:
            fPoints[row].Y = *units;
            break;
        case colLength:
            if (*units > 0)
                fPoints = WithSegmentLength(fPoints, row, *units);
            break;
        }
    }
    // What could not be read goes back to what it was; what could shows as it was taken.
    Fill();
}
