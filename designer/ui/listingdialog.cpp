// SPDX-License-Identifier: Apache-2.0
#include "designer/ui/listingdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "diagram/graphcontrol.h"

namespace {

// Previews are scaled to fit within 440 x 330. The label is 2 px larger for its 1 px border.
constexpr QSize kPreviewBox(440, 330);

// Converts through std::string, so the path text passes through the platform's narrow encoding.
QString PathQ(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

std::filesystem::path PathOf(const QString& s)
{
    return std::filesystem::path(s.toStdString());
}

// The preset combo's rows.
enum TPresetRow { prFourThree, prWide, prLongest, prCustomSize, prCustomDpi };

// All of the dialog's settings live under one group; "Logo", for example, becomes "Listing/Logo".
QString SettingsKey(const char* name)
{
    return QStringLiteral("Listing/") + QLatin1String(name);
}

} // namespace

// The plan's areas are measured once here and reused by every preview and export, so the plan is
// not re-measured while the dialog is open. Controls must exist before LoadSettings fills them.
// The last call draws the first preview at once instead of waiting for the timer.
TListingDialog::TListingDialog(TGraphControl& graph, const QString& baseName, QWidget* parent)
    : QDialog(parent), fGraph(graph), fBaseName(baseName.isEmpty() ? tr("户型图") : baseName)
{
    setWindowTitle(tr("导出房源图片"));
    fAreas = MeasurePlan(graph);
    // Changed restarts this single-shot timer, so a burst of edits, such as typing a title,
    // produces one preview 150 ms after the last keystroke.
    fPreviewTimer = new QTimer(this);
    fPreviewTimer->setSingleShot(true);
    fPreviewTimer->setInterval(150);
    connect(fPreviewTimer, &QTimer::timeout, this, [this] { UpdatePreview(); });
    BuildControls();
    LoadSettings();
    UpdatePreview();
}

TListingDialog::~TListingDialog() = default;

void TListingDialog::BuildControls()
{
    auto* options = new QWidget;
    auto* form = new QFormLayout(options);
    form->setContentsMargins(0, 0, 0, 0);

    fPreset = new QComboBox;
    // The row order must match TPresetRow, which Options, SetOptions and SettingsOptions all use
    // as indexes.
    fPreset->addItems({tr("1024 x 768（4:3，不带标志）"), tr("1420 x 800"), tr("长边 2048"), tr("自定义尺寸"),
                       tr("自定义分辨率（1:100）")});
    form->addRow(tr("尺寸"), fPreset);
    auto* sizeRow = new QHBoxLayout;
    fWidth = new QSpinBox;
    fHeight = new QSpinBox;
    for (QSpinBox* box : {fWidth, fHeight}) {
        // Out-of-range sizes can be typed: the picture then says why it is refused.
        box->setRange(1, 99999);
        box->setSuffix(QStringLiteral(" px"));
    }
    // These match SettingsOptions' defaults for a custom size, and LoadSettings may replace them.
    fWidth->setValue(1600);
    fHeight->setValue(1200);
    sizeRow->addWidget(fWidth);
    sizeRow->addWidget(new QLabel(QStringLiteral("x")));
    sizeRow->addWidget(fHeight);
    form->addRow(QString(), sizeRow);
    fDpi = new QSpinBox;
    fDpi->setRange(10, 9999);
    fDpi->setValue(300);
    fDpi->setSuffix(QStringLiteral(" ppi"));
    form->addRow(tr("分辨率"), fDpi);

    fTitle = new QLineEdit;
    fTitle->setPlaceholderText(tr("地址，例如 幸福路 8 号 3 单元 502"));
    form->addRow(tr("标题"), fTitle);
    fBuildingArea = new QLineEdit;
    fBuildingArea->setPlaceholderText(tr("按房本填写，原样显示"));
    form->addRow(tr("建筑面积"), fBuildingArea);

    fLegend = new QCheckBox(tr("图例（房间尺寸与面积）"));
    fScaleBar = new QCheckBox(tr("比例尺"));
    fNorthArrow = new QCheckBox(tr("指北针"));
    fFurniture = new QCheckBox(tr("显示家具"));
    auto* shows = new QVBoxLayout;
    for (QCheckBox* box : {fLegend, fScaleBar, fNorthArrow, fFurniture}) {
        // Every box starts checked. LoadSettings then sets them from the stored or default
        // options.
        box->setChecked(true);
        shows->addWidget(box);
    }
    form->addRow(tr("显示"), shows);
    fView = new QComboBox;
    // Row 0 is the plan and row 1 the 3D view, as Options and SetOptions map them.
    fView->addItems({tr("平面图"), tr("立体图")});
    form->addRow(tr("视图"), fView);
    auto* viewRow = new QHBoxLayout;
    fAngle = new QComboBox;
    // Eight directions, every 45 degrees: the flat turned clockwise by so much.
    for (int a = 0; a < 360; a += 45)
        fAngle->addItem(QStringLiteral("%1°").arg(a), a);
    fTilt = new QSpinBox;
    fTilt->setRange(0, 80);
    fTilt->setValue(35);
    fTilt->setSuffix(QStringLiteral("°"));
    viewRow->addWidget(new QLabel(tr("方向")));
    viewRow->addWidget(fAngle, 1);
    viewRow->addWidget(new QLabel(tr("俯角")));
    viewRow->addWidget(fTilt, 1);
    form->addRow(QString(), viewRow);

    fStyle = new QComboBox;
    // Rows are cast straight to TListingStyle. Row 2 is the drafting style that Changed checks.
    fStyle->addItems(
        {tr("黑白"), tr("彩色（按房间类型浅色填充）"), tr("制图风格（尺寸线，墙体，门窗图例）")});
    form->addRow(tr("样式"), fStyle);
    auto* draftRow = new QHBoxLayout;
    fRoomFill = new QComboBox;
    // In the order of TRoomFill.
    fRoomFill->addItems({tr("地面浅色"), tr("无填充"), tr("地板与地砖")});
    fWallFill = new QComboBox;
    // Row 1 means hatched walls; any other row is read as solid.
    fWallFill->addItems({tr("墙体涂黑"), tr("墙体斜线")});
    draftRow->addWidget(fRoomFill, 1);
    draftRow->addWidget(fWallFill, 1);
    form->addRow(tr("制图"), draftRow);
    auto* draftChecks = new QHBoxLayout;
    fRoomAreas = new QCheckBox(tr("房间内标注面积"));
    fTitleBlock = new QCheckBox(tr("图框与标题栏"));
    draftChecks->addWidget(fRoomAreas);
    draftChecks->addWidget(fTitleBlock);
    form->addRow(QString(), draftChecks);
    // The default disclaimer is whatever a default TListingOptions carries.
    fDisclaimer = new QLineEdit(TListingOptions().Disclaimer);
    form->addRow(tr("免责声明"), fDisclaimer);

    auto* logoRow = new QHBoxLayout;
    fBranded = new QCheckBox(tr("标志"));
    fBranded->setChecked(true);
    fLogoName = new QLabel(tr("（无）"));
    fLogoName->setMinimumWidth(120);
    auto* chooseLogo = new QPushButton(tr("选择…"));
    auto* clearLogo = new QPushButton(tr("清除"));
    logoRow->addWidget(fBranded);
    logoRow->addWidget(fLogoName, 1);
    logoRow->addWidget(chooseLogo);
    logoRow->addWidget(clearLogo);
    form->addRow(tr("公司标志"), logoRow);

    auto* batchRow = new QHBoxLayout;
    fBatchPlan = new QCheckBox(tr("平面图"));
    fBatch3D = new QCheckBox(tr("立体图"));
    batchRow->addWidget(fBatchPlan);
    batchRow->addWidget(fBatch3D);
    batchRow->addStretch(1);
    form->addRow(tr("全部导出"), batchRow);

    auto* formatRow = new QHBoxLayout;
    fFormat = new QComboBox;
    // Rows are cast to TListingFormat and must stay in its order. Row 1, JPEG, is the only one
    // that enables the quality box.
    fFormat->addItems(
        {QStringLiteral("PNG"), QStringLiteral("JPEG"), tr("PDF（矢量，300 ppi）"), tr("SVG（矢量）")});
    fQuality = new QSpinBox;
    fQuality->setRange(1, 100);
    fQuality->setValue(90);
    fQuality->setPrefix(tr("质量 "));
    formatRow->addWidget(fFormat, 1);
    formatRow->addWidget(fQuality);
    form->addRow(tr("格式"), formatRow);

    fPreview = new QLabel;
    fPreview->setFixedSize(kPreviewBox + QSize(2, 2));
    fPreview->setAlignment(Qt::AlignCenter);
    fPreview->setStyleSheet(QStringLiteral("QLabel { background: #d8d8d8; border: 1px solid #a0a0a0; }"));
    fSizeLabel = new QLabel;
    fMessage = new QLabel;
    fMessage->setWordWrap(true);
    fMessage->setMaximumWidth(kPreviewBox.width());
    auto* right = new QVBoxLayout;
    right->addWidget(fPreview);
    right->addWidget(fSizeLabel);
    right->addWidget(fMessage);
    right->addStretch(1);

    auto* row = new QHBoxLayout;
    row->addWidget(options, 1);
    row->addLayout(right);

    auto* buttons = new QDialogButtonBox;
    // Close emits rejected, which is wired to reject() and ends in done().
    fExport = buttons->addButton(tr("导出…"), QDialogButtonBox::ActionRole);
    fExportAll = buttons->addButton(tr("全部导出…"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fExport, &QPushButton::clicked, this, [this] { ExportOne(); });
    connect(fExportAll, &QPushButton::clicked, this, [this] { ExportAll(); });
    connect(chooseLogo, &QPushButton::clicked, this, [this] { ChooseLogo(); });
    connect(clearLogo, &QPushButton::clicked, this, [this] { ClearLogo(); });

    auto* column = new QVBoxLayout(this);
    column->addLayout(row, 1);
    column->addWidget(buttons);

    // Every control feeds Changed, which updates which controls are enabled and reschedules the
    // preview.
    for (QComboBox* box : {fPreset, fStyle, fFormat, fRoomFill, fWallFill, fView, fAngle})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    for (QSpinBox* box : {fWidth, fHeight, fDpi, fQuality, fTilt})
        connect(box, &QSpinBox::valueChanged, this, [this] { Changed(); });
    for (QLineEdit* edit : {fTitle, fBuildingArea, fDisclaimer})
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
    for (QCheckBox* box : {fLegend, fScaleBar, fNorthArrow, fFurniture, fBranded, fRoomAreas, fTitleBlock,
                           fBatchPlan, fBatch3D})
        connect(box, &QCheckBox::toggled, this, [this] { Changed(); });
}

void TListingDialog::Changed()
{
    // SetOptions sets many controls, each emitting a signal. fLoading mutes them all, and
    // SetOptions calls Changed once when it is done.
    if (fLoading)
        return;
    const int preset = fPreset->currentIndex();
    fWidth->setEnabled(preset == prCustomSize);
    fHeight->setEnabled(preset == prCustomSize);
    fDpi->setEnabled(preset == prCustomDpi);
    // Index 1 is JPEG, the only format with a quality setting.
    fQuality->setEnabled(fFormat->currentIndex() == 1);
    // Some sites refuse branded pictures: the 4:3 preset never carries the logo.
    fBranded->setEnabled(preset != prFourThree);
    const bool plan = fView->currentIndex() == 0;
    // Drafting needs the plan view and style row 2. In the 3D view the style box itself is
    // disabled.
    const bool drafting = plan && fStyle->currentIndex() == 2;
    fAngle->setEnabled(!plan);
    fTilt->setEnabled(!plan);
    fStyle->setEnabled(plan);
    for (QWidget* w : std::initializer_list<QWidget*>{fRoomFill, fWallFill, fRoomAreas})
        w->setEnabled(drafting);
    fPreviewTimer->start();
}

// Only the active preset's own controls are read: the width and height for a custom size, the
// resolution for a custom resolution. Fields not set here keep the defaults of TListingOptions.
TListingOptions TListingDialog::Options() const
{
    TListingOptions o;
    switch (fPreset->currentIndex()) {
    case prFourThree:
        o.Preset = TListingPreset::lp1024x768;
        break;
    case prWide:
        o.Preset = TListingPreset::lp1420x800;
        break;
    case prLongest:
        o.Preset = TListingPreset::lpLongest2048;
        break;
    case prCustomSize:
        o.Preset = TListingPreset::lpCustom;
        o.CustomSize = QSize(fWidth->value(), fHeight->value());
        break;
    // This covers prCustomDpi, and also an index of -1 when the combo has no current row.
    default:
        o.Preset = TListingPreset::lpCustom;
        o.Dpi = fDpi->value();
        break;
    }
    o.Title = fTitle->text();
    o.BuildingArea = fBuildingArea->text();
    o.Legend = fLegend->isChecked();
    o.ScaleBar = fScaleBar->isChecked();
    o.NorthArrow = fNorthArrow->isChecked();
    o.Furniture = fFurniture->isChecked();
    // The clamp keeps an index of -1 or an unexpected row inside the enum's three values.
    o.Style = static_cast<TListingStyle>(std::clamp(fStyle->currentIndex(), 0, 2));
    o.RoomFill = static_cast<TRoomFill>(std::clamp(fRoomFill->currentIndex(), 0, 2));
    o.WallFill = fWallFill->currentIndex() == 1 ? TWallFill::wfHatched : TWallFill::wfSolid;
    o.RoomAreas = fRoomAreas->isChecked();
    o.TitleBlock = fTitleBlock->isChecked();
    o.View = fView->currentIndex() == 1 ? TListingView::lv3D : TListingView::lvPlan;
    o.ViewAngle = fAngle->currentData().toDouble();
    o.ViewTilt = fTilt->value();
    o.BatchPlan = fBatchPlan->isChecked();
    o.Batch3D = fBatch3D->isChecked();
    o.Disclaimer = fDisclaimer->text();
    o.Logo = fLogo;
    o.Branded = fBranded->isChecked();
    o.Format = static_cast<TListingFormat>(std::clamp(fFormat->currentIndex(), 0, 3));
    o.JpegQuality = fQuality->value();
    return o;
}

// A custom preset with an empty size and a positive resolution selects the resolution row; any
// other custom preset selects the size row. For example, size 0 x 0 with Dpi 300 gives
// prCustomDpi.
void TListingDialog::SetOptions(const TListingOptions& o)
{
    fLoading = true;
    switch (o.Preset) {
    case TListingPreset::lp1024x768:
        fPreset->setCurrentIndex(prFourThree);
        break;
    case TListingPreset::lp1420x800:
        fPreset->setCurrentIndex(prWide);
        break;
    case TListingPreset::lpLongest2048:
        fPreset->setCurrentIndex(prLongest);
        break;
    case TListingPreset::lpCustom:
        fPreset->setCurrentIndex(o.CustomSize.isEmpty() && o.Dpi > 0 ? prCustomDpi : prCustomSize);
        break;
    }
    // An empty size or a zero resolution leaves the spin boxes as they were, so a value entered
    // earlier is kept.
    if (!o.CustomSize.isEmpty()) {
        fWidth->setValue(o.CustomSize.width());
        fHeight->setValue(o.CustomSize.height());
    }
    if (o.Dpi > 0)
        fDpi->setValue(o.Dpi);
    fTitle->setText(o.Title);
    fBuildingArea->setText(o.BuildingArea);
    fLegend->setChecked(o.Legend);
    fScaleBar->setChecked(o.ScaleBar);
    fNorthArrow->setChecked(o.NorthArrow);
    fFurniture->setChecked(o.Furniture);
    fStyle->setCurrentIndex(static_cast<int>(o.Style));
    fRoomFill->setCurrentIndex(static_cast<int>(o.RoomFill));
    fWallFill->setCurrentIndex(o.WallFill == TWallFill::wfHatched ? 1 : 0);
    fRoomAreas->setChecked(o.RoomAreas);
    fTitleBlock->setChecked(o.TitleBlock);
    fView->setCurrentIndex(o.View == TListingView::lv3D ? 1 : 0);
    // The nearest of the eight directions.
    const double angle = std::isfinite(o.ViewAngle) ? std::fmod(o.ViewAngle, 360.0) : 0.0;
    // Examples: 100° gives lround(2.22) = 2, which is 90°. 350° rounds to 8, which wraps to 0°.
    // -30° gives lround(-0.67) = -1, which (-1 + 8) % 8 turns into row 7, 315°. A non-finite angle
    // gives 0°.
    const int turn = ((static_cast<int>(std::lround(angle / 45.0)) % 8) + 8) % 8;
    fAngle->setCurrentIndex(turn);
    fTilt->setValue(
        std::isfinite(o.ViewTilt) ? static_cast<int>(std::lround(std::clamp(o.ViewTilt, 0.0, 80.0))) : 35);
    fBatchPlan->setChecked(o.BatchPlan);
    fBatch3D->setChecked(o.Batch3D);
    fDisclaimer->setText(o.Disclaimer);
    fLogo = o.Logo;
    // The label shows only the file name; its tooltip holds the full path.
    fLogoName->setText(fLogo.empty() ? tr("（无）") : QFileInfo(PathQ(fLogo)).fileName());
    fLogoName->setToolTip(PathQ(fLogo));
    fBranded->setChecked(o.Branded);
    fFormat->setCurrentIndex(static_cast<int>(o.Format));
    fQuality->setValue(o.JpegQuality);
    // fLoading is cleared before Changed, since Changed returns at once while it is set.
    fLoading = false;
    Changed();
}

void TListingDialog::UpdatePreview()
{
    // Stopping the timer drops a pending preview when this is called directly, as ChooseLogo and
    // ClearLogo do.
    fPreviewTimer->stop();
    const TListingOptions o = Options();
    // A failure to load the logo, size the picture or paint it clears the preview, disables Export
    // and shows the exception text in red.
    try {
        const QImage logo = LoadListingLogo(o);
        const QSize size = ListingSize(fGraph, fAreas, o);
        // The full-size layout is painted scaled by f, which never exceeds 1. For 2048 x 1536, f =
        // min(1, 440/2048, 330/1536) ≈ 0.215, giving a 440 x 330 preview. Smaller pictures are
        // never enlarged.
        const double f = std::min(
            {1.0, double(kPreviewBox.width()) / size.width(), double(kPreviewBox.height()) / size.height()});
        // max(1, …) keeps a very thin picture from making an empty image.
        QImage preview(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f)),
                       QImage::Format_RGB32);
        {
            // The painter lives in its own block, so painting has ended before the image is stored
            // and shown.
            QPainter painter(&preview);
            painter.scale(f, f);
            PaintListing(painter, size, fGraph, fAreas, o, logo);
        }
        fPreviewImage = preview;
        fPreview->setPixmap(QPixmap::fromImage(preview));
        fSizeLabel->setText(tr("%1 x %2 像素").arg(size.width()).arg(size.height()));
        fExport->setEnabled(true);
        // Only one message fits. A plan without rooms outranks area problems, and the area message
        // depends on whether the legend is on.
        if (!fAreas.HasRooms())
            ShowMessage(tr("平面图中没有封闭的房间：图片不显示面积。"), false);
        else if (!fAreas.Problems.empty() && o.Legend)
            ShowMessage(tr("面积核对发现问题，已写在图例中。"), false);
        else if (!fAreas.Problems.empty())
            ShowMessage(tr("面积核对发现问题；打开图例可在图片中写出。"), false);
        else
            ShowMessage(QString(), false);
    } catch (const std::exception& e) {
        fPreviewImage = QImage();
        fPreview->setPixmap(QPixmap());
        fSizeLabel->clear();
        fExport->setEnabled(false);
        ShowMessage(QString::fromUtf8(e.what()), true);
    }
}

QString TListingDialog::Message() const
{
    return fMessage->text();
}

void TListingDialog::ShowMessage(const QString& text, bool error)
{
    fMessage->setText(text);
    // Only an error is coloured. Any other message clears the style sheet so the earlier red goes
    // away.
    fMessage->setStyleSheet(error ? QStringLiteral("QLabel { color: #b00000; }") : QString());
}

// Returns the single file written, or an empty list when nothing was chosen or saving failed. A
// scripted path and filter replace the file dialog.
std::vector<std::filesystem::path> TListingDialog::ExportOne()
{
    TListingOptions o = Options();
    std::optional<std::filesystem::path> chosen;
    TListingFormat filter = o.Format;
    if (Scripted && Scripted->SavePath) {
        chosen = *Scripted->SavePath;
        filter = Scripted->SaveFilter.value_or(o.Format);
    } else {
        // In the order of TListingFormat.
        const QStringList filters = {tr("PNG 图片 (*.png)"), tr("JPEG 图片 (*.jpg *.jpeg)"),
                                     tr("PDF 文件 (*.pdf)"), tr("SVG 文件 (*.svg)")};
        // The dialog opens with the current format's filter selected. After it closes, the filter
        // the user left selected is read back.
        QString selected = filters.value(static_cast<int>(o.Format));
        const QString suggested = fBaseName + QLatin1Char('.') + ExtensionOf(o.Format);
        const QString name = QFileDialog::getSaveFileName(this, tr("导出房源图片"), suggested,
                                                          filters.join(QStringLiteral(";;")), &selected);
        if (!name.isEmpty())
            chosen = PathOf(name);
        if (filters.contains(selected))
            filter = static_cast<TListingFormat>(filters.indexOf(selected));
    }
    if (!chosen)
        return {};
    // The file name's extension says the format when it names one; a name typed without one gets the
    // chosen type's, as the plan's save adds ".fpd".
    if (!ListingFormatOf(*chosen, o.Format)) {
        // For example, a typed name "flat" with the JPEG filter is saved as JPEG, with JPEG's
        // extension added.
        o.Format = filter;
        *chosen += (QLatin1Char('.') + ExtensionOf(filter)).toStdString();
    }
    try {
        // The message shows the exception text, and settings are saved only after a successful
        // export.
        SaveListing(fGraph, fAreas, o, *chosen);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()), true);
        return {};
    }
    SaveSettings();
    ShowMessage(tr("已导出 %1").arg(PathQ(*chosen)), false);
    return {*chosen};
}

std::vector<std::filesystem::path> TListingDialog::ExportAll()
{
    std::optional<std::filesystem::path> folder;
    if (Scripted && Scripted->Folder) {
        folder = *Scripted->Folder;
    } else {
        const QString name = QFileDialog::getExistingDirectory(this, tr("全部导出到文件夹"));
        if (!name.isEmpty())
            folder = PathOf(name);
    }
    if (!folder)
        return {};
    // Options are read after the folder is chosen, so the settings saved later are the ones in
    // force for this export.
    TListingOptions o = Options();
    // Vector formats are for print; the sites take PNG or JPEG.
    if (o.Format != TListingFormat::lfJpeg)
        o.Format = TListingFormat::lfPng;
    // The range starts at 0 to 1 until the first callback gives the real count. Minimum duration 0
    // shows the dialog at once, and window modality blocks this dialog while exporting.
    QProgressDialog progress(tr("正在导出房源图片…"), tr("取消"), 0, 1, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    std::vector<std::filesystem::path> files;
    try {
        // Each callback updates the bar and processes events so Cancel can be clicked. Returning
        // false tells the batch to stop.
        files = SaveListingBatch(fGraph, fAreas, o, *folder, fBaseName, [&](int done, int count) {
            progress.setMaximum(count);
            progress.setValue(done);
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()), true);
        // If the batch throws, files was never assigned, so an empty list is returned.
        return files;
    }
    SaveSettings();
    ShowMessage(tr("已导出 %1 个文件到 %2").arg(files.size()).arg(PathQ(*folder)), false);
    return files;
}

// The picker opens in the current logo's folder. The file is test-loaded first, so a file that
// cannot be loaded never replaces the current logo.
void TListingDialog::ChooseLogo()
{
    std::optional<std::filesystem::path> chosen;
    if (Scripted && Scripted->Logo) {
        chosen = *Scripted->Logo;
    } else {
        const QString name =
            QFileDialog::getOpenFileName(this, tr("选择公司标志"), PathQ(fLogo.parent_path()),
                                         tr("图片 (*.png *.jpg *.jpeg *.bmp *.gif *.svg)"));
        if (!name.isEmpty())
            chosen = PathOf(name);
    }
    if (!chosen)
        return;
    TListingOptions probe;
    probe.Logo = *chosen;
    try {
        LoadListingLogo(probe);
    } catch (const std::exception& e) {
        // The logo that was there stays.
        ShowMessage(QString::fromUtf8(e.what()), true);
        return;
    }
    TListingOptions o = Options();
    o.Logo = *chosen;
    // Choosing a logo also switches branding on.
    o.Branded = true;
    // SetOptions starts the preview timer through Changed. The direct UpdatePreview below draws at
    // once and stops that timer.
    SetOptions(o);
    // The logo path is stored here at once, apart from SaveSettings, which never writes it.
    QSettings().setValue(SettingsKey("Logo"), PathQ(*chosen));
    UpdatePreview();
}

void TListingDialog::ClearLogo()
{
    TListingOptions o = Options();
    o.Logo.clear();
    SetOptions(o);
    // Removing the key makes SettingsOptions read an empty path the next time.
    QSettings().remove(SettingsKey("Logo"));
    UpdatePreview();
}

void TListingDialog::SaveSettings() const
{
    const TListingOptions o = Options();
    QSettings s;
    // The spin box values are stored whatever the preset, so switching back to a custom row
    // restores them. The preset is stored as its row index, which is what SettingsOptions reads.
    s.setValue(SettingsKey("Preset"), fPreset->currentIndex());
    s.setValue(SettingsKey("Width"), fWidth->value());
    s.setValue(SettingsKey("Height"), fHeight->value());
    s.setValue(SettingsKey("Dpi"), fDpi->value());
    s.setValue(SettingsKey("Legend"), o.Legend);
    s.setValue(SettingsKey("ScaleBar"), o.ScaleBar);
    s.setValue(SettingsKey("NorthArrow"), o.NorthArrow);
    s.setValue(SettingsKey("Furniture"), o.Furniture);
    // This colour switch is what SettingsOptions falls back on when no Style key exists.
    s.setValue(SettingsKey("Colour"), o.Style == TListingStyle::lsColour);
    s.setValue(SettingsKey("Style"), static_cast<int>(o.Style));
    s.setValue(SettingsKey("RoomFill"), static_cast<int>(o.RoomFill));
    s.setValue(SettingsKey("Hatched"), o.WallFill == TWallFill::wfHatched);
    s.setValue(SettingsKey("RoomAreas"), o.RoomAreas);
    s.setValue(SettingsKey("TitleBlock"), o.TitleBlock);
    s.setValue(SettingsKey("View3D"), o.View == TListingView::lv3D);
    s.setValue(SettingsKey("ViewAngle"), o.ViewAngle);
    s.setValue(SettingsKey("ViewTilt"), o.ViewTilt);
    s.setValue(SettingsKey("BatchPlan"), o.BatchPlan);
    s.setValue(SettingsKey("Batch3D"), o.Batch3D);
    s.setValue(SettingsKey("Disclaimer"), o.Disclaimer);
    s.setValue(SettingsKey("Branded"), o.Branded);
    s.setValue(SettingsKey("Format"), static_cast<int>(o.Format));
    s.setValue(SettingsKey("Quality"), o.JpegQuality);
}

void TListingDialog::LoadSettings()
{
    SetOptions(SettingsOptions(QSettings()));
}

// Missing keys take defaults. A missing or unknown preset row gives the "longest side 2048"
// preset.
TListingOptions TListingDialog::SettingsOptions(const QSettings& s)
{
    TListingOptions o;
    const int preset = s.value(SettingsKey("Preset"), int(prLongest)).toInt();
    switch (preset) {
    case prFourThree:
        o.Preset = TListingPreset::lp1024x768;
        break;
    case prWide:
        o.Preset = TListingPreset::lp1420x800;
        break;
    case prCustomSize:
        o.Preset = TListingPreset::lpCustom;
        o.CustomSize =
            QSize(s.value(SettingsKey("Width"), 1600).toInt(), s.value(SettingsKey("Height"), 1200).toInt());
        break;
    case prCustomDpi:
        o.Preset = TListingPreset::lpCustom;
        o.Dpi = s.value(SettingsKey("Dpi"), 300).toInt();
        break;
    default:
        o.Preset = TListingPreset::lpLongest2048;
        break;
    }
    o.Legend = s.value(SettingsKey("Legend"), true).toBool();
    o.ScaleBar = s.value(SettingsKey("ScaleBar"), true).toBool();
    o.NorthArrow = s.value(SettingsKey("NorthArrow"), true).toBool();
    o.Furniture = s.value(SettingsKey("Furniture"), true).toBool();
    o.Style =
        s.value(SettingsKey("Colour"), false).toBool() ? TListingStyle::lsColour : TListingStyle::lsMono;
    // Settings of older versions know only the colour switch.
    if (s.contains(SettingsKey("Style")))
        o.Style = static_cast<TListingStyle>(std::clamp(s.value(SettingsKey("Style")).toInt(), 0, 2));
    // A missing room fill defaults to row 2, floors and tiles.
    o.RoomFill = static_cast<TRoomFill>(std::clamp(s.value(SettingsKey("RoomFill"), 2).toInt(), 0, 2));
    o.WallFill = s.value(SettingsKey("Hatched"), false).toBool() ? TWallFill::wfHatched : TWallFill::wfSolid;
    o.RoomAreas = s.value(SettingsKey("RoomAreas"), true).toBool();
    o.TitleBlock = s.value(SettingsKey("TitleBlock"), false).toBool();
    o.View = s.value(SettingsKey("View3D"), false).toBool() ? TListingView::lv3D : TListingView::lvPlan;
    // Settings are a file anyone may edit: numbers out of range (or none at all) fall back.
    const double angle = s.value(SettingsKey("ViewAngle"), 30.0).toDouble();
    // fmod keeps the sign, so -90 stays -90. SetOptions then maps it to 270°.
    o.ViewAngle = std::isfinite(angle) ? std::fmod(angle, 360.0) : 30.0;
    const double tilt = s.value(SettingsKey("ViewTilt"), 35.0).toDouble();
    o.ViewTilt = std::isfinite(tilt) ? std::clamp(tilt, 0.0, 80.0) : 35.0;
    o.BatchPlan = s.value(SettingsKey("BatchPlan"), true).toBool();
    o.Batch3D = s.value(SettingsKey("Batch3D"), false).toBool();
    o.Disclaimer = s.value(SettingsKey("Disclaimer"), o.Disclaimer).toString();
    o.Branded = s.value(SettingsKey("Branded"), true).toBool();
    o.Format = static_cast<TListingFormat>(std::clamp(s.value(SettingsKey("Format"), 0).toInt(), 0, 3));
    o.JpegQuality = std::clamp(s.value(SettingsKey("Quality"), 90).toInt(), 1, 100);
    // A missing key gives an empty path, which means no logo.
    o.Logo = PathOf(s.value(SettingsKey("Logo")).toString());
    return o;
}

void TListingDialog::done(int result)
{
    // Stopping the timer keeps a pending preview from being drawn after the dialog has closed.
    fPreviewTimer->stop();
    QDialog::done(result);
}
