// SPDX-License-Identifier: Apache-2.0
// THouseDesigner's palette on the left and the pen bar above the canvas.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "designer/palette.h"
#include "designer/planelements.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/planundo.h"
#include "designer/ui/texts.h"
#include "designer/ui/walldialog.h"
#include "designer/ui/windowtext.h"
#include "diagram/graphcontrol.h"
#include "platform/debug.h"
#include "widget/graphwidget.h"

// --- Palette -------------------------------------------------------------------------------------------

QWidget* THouseDesigner::BuildPalette()
{
    // The layout stacks every command-mode category's title and page first, then the tool box with
    // all other categories as pages. The box is added only after the loop, so a command-mode
    // category lands above the box wherever it sits in PaletteCategories().
    auto* palette = new QWidget;
    palette->setObjectName(QStringLiteral("Palette"));
    auto* stack = new QVBoxLayout(palette);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* box = new QToolBox;
    box->setObjectName(QStringLiteral("LeftButtons"));
    // One group spans the buttons of every category, the always-shown tools included. Checking any
    // palette button therefore unchecks the one checked before, whichever page it is on.
    auto* group = new QButtonGroup(palette);
    group->setExclusive(true);
    const auto categories = PaletteCategories();
    for (int c = 0; c < static_cast<int>(categories.size()); ++c) {
        const TPaletteCategory& cat = categories[c];
        auto* page = new QWidget;
        // Each page fades from its category's colour at the left to white. The style sheet keeps
        // the buttons themselves white, grey when checked or hovered.
        const QColor tint = ColorOf(cat.Color);
        page->setAutoFillBackground(true);
        page->setStyleSheet(
            QStringLiteral("QWidget { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, "
                           "stop:1 white); } QToolButton { background: white; border: none; "
                           "text-align: left; padding: 2px; } QToolButton:checked { background: "
                           "#E6E6E6; } QToolButton:hover { background: #F2F2F2; }")
                .arg(tint.name()));
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(2);
        for (int i = 0; i < static_cast<int>(cat.Items.size()); ++i) {
            const TPaletteItem& item = cat.Items[i];
            auto* button = new QToolButton;
            button->setText(PaletteText(item.Caption));
            button->setToolTip(PaletteText(item.Hint));
            button->setStatusTip(PaletteText(item.Hint));
            button->setAccessibleName(PaletteText(item.Hint));
            // Icons are found by position, not by name: item 3 of category 1 loads
            // "palette_1_3.png". Reordering categories or items in PaletteCategories() therefore
            // moves the icons with them.
            button->setIcon(Icon("palette_" + std::to_string(c) + "_" + std::to_string(i) + ".png"));
            button->setIconSize(QSize(16, 16));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setCheckable(true);
            group->addButton(button);
            // The category and item indexes are captured by value, so each button reports its own
            // position to PaletteClicked.
            connect(button, &QToolButton::clicked, this, [this, c, i] { PaletteClicked(c, i); });
            column->addWidget(button);
            // This map, keyed by (category, item), is what PaletteButton, ReportLayout and the
            // width measurement below walk through.
            fPaletteButtons[{c, i}] = button;
        }
        if (cat.Effect == TPaletteEffect::peCommandMode) {
            // The tools stay in sight whichever group is open: a drawing goes back to 选择 or 画线
            // without a click on their group first.
            auto* title = new QLabel(PaletteText(cat.Caption));
            title->setObjectName(QStringLiteral("ToolsTitle"));
            title->setContentsMargins(6, 3, 6, 3);
            stack->addWidget(title);
            stack->addWidget(page);
        } else {
            // The stretch packs a group's buttons at the top when the page is taller than they
            // are.
            column->addStretch(1);
            box->addItem(page, PaletteText(cat.Caption));
            // Maps a tool-box page index to its category index. If category 0 is the command-mode
            // one, page 0 is category 1. ReportLayout depends on this order matching the box's
            // pages.
            fGroupCategories.push_back(c);
        }
    }
    // Stretch factor 1 gives the tool box all the height the command-mode pages leave over.
    stack->addWidget(box, 1);
    fGroups = box;
    // Layout is reported only when the environment variable is set. The zero-delay timer lets the
    // newly opened page be laid out before its positions are read.
    if (qEnvironmentVariableIsSet("DOMIPLAN_REPORT_LAYOUT"))
        connect(box, &QToolBox::currentChanged, this,
                [this] { QTimer::singleShot(0, this, [this] { ReportLayout(); }); });
    // Long captions are never scrolled sideways: the column is as wide as its widest caption (in any
    // language), with room for a scroll bar where a group is taller than the window.
    for (auto* area : box->findChildren<QScrollArea*>())
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Palette buttons get 8 pixels on top of their size hint. The tool box's header buttons are
    // taken as they are.
    int widest = 0;
    for (const auto& [at, button] : fPaletteButtons)
        widest = std::max(widest, button->sizeHint().width() + 8);
    for (auto* tab : box->findChildren<QAbstractButton*>())
        widest = std::max(widest, tab->sizeHint().width());
    // Example: the widest caption needs 150 px and the style's scroll bar is 16 px, so the palette
    // is 150 + 16 + 4 = 170 px wide. It is never narrower than 129 px.
    const int scrollBar = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    palette->setFixedWidth(std::max(129, widest + scrollBar));
    return palette;
}

// Writes one "Layout: " line per item through DebugOutput, with positions in the designer window's
// coordinates. It returns at once unless the environment variable is set, even when called
// directly.
void THouseDesigner::ReportLayout() const
{
    if (!qEnvironmentVariableIsSet("DOMIPLAN_REPORT_LAYOUT"))
        return;
    // Maps the centre of a widget's own rectangle into the window's coordinates, so that every
    // reported point shares one origin.
    auto centre = [this](const QWidget* w) {
        const QPoint p = w->mapTo(this, w->rect().center());
        return QStringLiteral("%1 %2").arg(p.x()).arg(p.y());
    };
    auto line = [](const QString& text) { DebugOutput((QStringLiteral("Layout: ") + text).toStdString()); };
    // The canvas is reported by its client widget's top-left corner, not by its centre.
    const QPoint canvas = fCanvas->ClientWidget()->mapTo(this, QPoint(0, 0));
    line(QStringLiteral("canvas %1 %2").arg(canvas.x()).arg(canvas.y()));
    // Buttons on closed pages are hidden and skipped, so only the tools on screen are reported.
    for (const auto& [at, button] : fPaletteButtons)
        if (button->isVisible())
            line(QStringLiteral("tool %1-%2 ").arg(at.first).arg(at.second) + centre(button));
    // The headers are the tool box's own buttons, in the order of its groups.
    const auto headers = fGroups->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    // The loop stops at the shorter of the two lists, so a header without a known category is
    // never indexed past the end of fGroupCategories.
    for (int i = 0; i < std::min<int>(headers.size(), fGroupCategories.size()); ++i)
        line(QStringLiteral("group %1 ").arg(fGroupCategories[i]) + centre(headers[i]));
    // The last line of a report: which group is open.
    line(QStringLiteral("open %1").arg(fGroupCategories.at(fGroups->currentIndex())));
}

// Uses find rather than operator[], so an unknown pair gives nullptr and adds no entry to the map.
QToolButton* THouseDesigner::PaletteButton(int category, int item) const
{
    const auto it = fPaletteButtons.find({category, item});
    return it == fPaletteButtons.end() ? nullptr : it->second;
}

// The caption editor is closed and the undo state readied before the document acts on the click.
// Focus then returns to the canvas, so the next keys go to the drawing rather than to the palette
// button.
void THouseDesigner::PaletteClicked(int category, int item)
{
    HideCaptionEditor();
    fUndo->EnsureReady();
    Guarded([&] { fDocument->PaletteClick(category, item); });
    fCanvas->ClientWidget()->setFocus();
}

// --- Pen bar ---------------------------------------------------------------------------------------

QWidget* THouseDesigner::BuildPenBar()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("TopPanel"));
    panel->setFixedHeight(31);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    auto* pen = new QLabel;
    // The pen picture comes from the icon folder and is only decoration; it takes no clicks.
    pen->setPixmap(QPixmap(PathQ(fIconFolder / "pen.png")));
    pen->setFixedSize(24, 24);
    row->addWidget(pen);

    fLineWidth = new QButtonGroup(panel);
    fLineWidth->setExclusive(true);
    // QT_TR_NOOP only marks the captions for translation. tr() translates them when each button is
    // made.
    const char* captions[] = {QT_TR_NOOP("细"), QT_TR_NOOP("中"), QT_TR_NOOP("粗")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton;
        b->setText(tr(captions[i]));
        b->setToolTip(tr("划线的粗细"));
        b->setCheckable(true);
        b->setFixedHeight(25);
        b->setMinimumWidth(26);
        // The button id (0, 1 or 2) is the index later passed to SetLineWidthButton and
        // LineWidthOf.
        fLineWidth->addButton(b, i);
        row->addWidget(b);
    }
    // The current pen picks the first checked button: a width of 1 or less checks 0, 8 or more
    // checks 2, and anything between, such as 4, checks 1.
    fLineWidth->button(WallPenWidth <= 1 ? 0 : WallPenWidth >= 8 ? 2 : 1)->setChecked(true);
    // The pen of the walls drawn next, and of the selected walls as one step.
    connect(fLineWidth, &QButtonGroup::idClicked, this, [this](int id) {
        TPlanDocument::SetLineWidthButton(id);
        // Only the width reaches the selected walls; std::nullopt leaves their colour as it is.
        PenSelection(TPlanDocument::LineWidthOf(id), std::nullopt);
    });

    fPenColor = new QComboBox;
    fPenColor->setObjectName(QStringLiteral("PenColor"));
    fPenColor->setAccessibleName(tr("划线的颜色"));
    fPenColor->setToolTip(tr("划线的颜色"));
    fPenColor->setFixedHeight(22);
    const std::pair<const char*, QColor> colors[] = {
        {QT_TR_NOOP("黑色"), Qt::black},
        {QT_TR_NOOP("深灰"), QColor(64, 64, 64)},
        {QT_TR_NOOP("灰色"), Qt::gray},
        {QT_TR_NOOP("红色"), Qt::red},
        {QT_TR_NOOP("深红"), Qt::darkRed},
        {QT_TR_NOOP("绿色"), Qt::darkGreen},
        {QT_TR_NOOP("蓝色"), Qt::blue},
        {QT_TR_NOOP("深蓝"), Qt::darkBlue},
        {QT_TR_NOOP("棕色"), QColor(128, 64, 0)},
        {QT_TR_NOOP("橙色"), QColor(255, 128, 0)},
        {QT_TR_NOOP("紫色"), QColor(128, 0, 128)},
        {QT_TR_NOOP("白色"), Qt::white},
    };
    for (const auto& [name, color] : colors) {
        QPixmap swatch(12, 12);
        swatch.fill(color);
        // Each colour item keeps its QColor as item data. The custom row added next has none, and
        // that invalid data is how the handler recognises it.
        fPenColor->addItem(QIcon(swatch), tr(name), color);
    }
    fPenColor->addItem(tr("自定义..."));
    connect(fPenColor, &QComboBox::activated, this, [this](int index) {
        QColor c = fPenColor->itemData(index).value<QColor>();
        if (!fPenColor->itemData(index).isValid()) {
            // The colour dialog opens on the current wall colour. Cancelling returns an invalid
            // colour, and then neither the pen nor the selection changes.
            c = QColorDialog::getColor(ColorOf(static_cast<uint32_t>(WallPenColor)), this);
            if (!c.isValid())
                return;
        }
        // The pen for new walls is set first, then the selected walls are recoloured; both take
        // the colour converted by BgrOf.
        TPlanDocument::SetWallColor(BgrOf(c));
        PenSelection(std::nullopt, BgrOf(c));
    });
    row->addWidget(fPenColor);
    // A view option, not a property of the plan: nothing of it is stored.
    fLengthsButton = new QToolButton;
    fLengthsButton->setText(tr("尺寸"));
    fLengthsButton->setToolTip(tr("显示每段墙的长度"));
    fLengthsButton->setCheckable(true);
    fLengthsButton->setFixedHeight(25);
    // toggled fires for changes made in code as well as for clicks, so setting the button's check
    // state also applies the option.
    connect(fLengthsButton, &QToolButton::toggled, this, [this](bool on) { SetShowLengths(on); });
    row->addWidget(fLengthsButton);
    fAreasButton = new QToolButton;
    fAreasButton->setText(tr("面积"));
    fAreasButton->setToolTip(tr("在房间名称下显示使用面积"));
    fAreasButton->setCheckable(true);
    fAreasButton->setFixedHeight(25);
    connect(fAreasButton, &QToolButton::toggled, this, [this](bool on) { SetShowAreas(on); });
    row->addWidget(fAreasButton);
    row->addStretch(1);
    return panel;
}

// Indexes are the ids given in BuildPenBar (0 to 2); QButtonGroup returns nullptr for any other
// index.
QAbstractButton* THouseDesigner::LineWidthButton(int index) const
{
    return fLineWidth->button(index);
}

// --- Changing the walls drawn ------------------------------------------------------------------------

void THouseDesigner::PenSelection(std::optional<int> width, std::optional<uint32_t> color)
{
    // Exactly one of width and color is expected to be set. An undo step is committed only when at
    // least one wall changed, and it is named after the width when a width was given.
    fUndo->EnsureReady();
    int changed = 0;
    Guarded([&] { changed = fDocument->PenSelectedWalls(width, color); });
    if (changed > 0)
        CommitEdit(width ? tr("线条粗细") : tr("线条颜色"));
    fCanvas->ClientWidget()->setFocus();
}

void THouseDesigner::EditWall(TWallLine& wall)
{
    // A read-only plan opens no dialog at all.
    if (fDocument->IsReadonly())
        return;
    // The ID is kept because the wall can be deleted during the modal dialog; the wall is found
    // again by this ID afterwards rather than through the reference.
    const uint32_t id = wall.ID();
    TWallDialog dialog(wall.Polyline(), wall.Pen().Width(), this);
    // A scripted run gets the dialog through its hook instead of a modal exec().
    if (Scripted && Scripted->WallDialog)
        Scripted->WallDialog(dialog);
    else
        dialog.exec();
    // The wall may have gone while the dialog was open (a recovery, an undo by a key).
    auto* still = dynamic_cast<TWallLine*>(fCanvas->Graph().FindObjectByID(id));
    if (dialog.result() != QDialog::Accepted || !still)
        return;
    // A dialog accepted without any change to the points or the width leaves no undo step.
    if (dialog.Points() == still->Polyline() && dialog.PenWidth() == still->Pen().Width())
        return;
    fUndo->EnsureReady();
    // The reshape goes through the wall found again after the dialog, never through the reference
    // passed in.
    Guarded([&] { fDocument->ReshapeWall(*still, dialog.Points(), dialog.PenWidth()); });
    CommitEdit(tr("修改墙"));
}
