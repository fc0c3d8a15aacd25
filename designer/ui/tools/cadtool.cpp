// SPDX-License-Identifier: Apache-2.0
#include "designer/ui/tools/cadtool.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

#include "designer/cad/cadplan.h"
#include "designer/cad/dxfreader.h"
#include "designer/cad/dxfwriter.h"
#include "designer/plandocument.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/tools/proposaltool.h"
#include "designer/ui/tools/underlaytool.h"
#include "widget/graphwidget.h"

namespace {

std::u16string Translate(const std::u16string& text)
{
    // Handed to the CAD code as its translator: each text goes through the catalog under context
    // "Cad", keyed by its UTF-8, and comes back as UTF-16.
    return QCoreApplication::translate("Cad", QString::fromStdU16String(text).toUtf8().constData())
        .toStdU16String();
}

QString Text(const TCadMessage& message)
{
    return QString::fromStdU16String(CadMessageText(message, &Translate));
}

// The AutoCAD colour of a layer as the chooser shows it (the first nine; the rest grey).
QColor LayerColour(int index)
{
    static const QColor kColours[] = {Qt::black, Qt::red,     Qt::yellow, Qt::green,    Qt::cyan,
                                      Qt::blue,  Qt::magenta, Qt::black,  Qt::darkGray, Qt::lightGray};
    // The table has ten entries, for indexes 0 to 9; a negative or larger index gets grey.
    return index >= 0 && index < 10 ? kColours[index] : Qt::gray;
}

QString UnitName(double mm)
{
    // The comparisons are exact: only these millimetre counts get their own name, and any other
    // value falls through to the last one.
    if (mm == 1)
        return TCadTool::tr("毫米");
    if (mm == 10)
        return TCadTool::tr("厘米");
    if (mm == 100)
        return TCadTool::tr("分米");
    if (mm == 1000)
        return TCadTool::tr("米");
    if (mm == 25.4)
        return TCadTool::tr("英寸");
    return TCadTool::tr("英尺");
}

} // namespace

TCadTool::TCadTool(THouseDesigner& window) : QObject(&window), fWindow(window)
{
    fImport = new QAction(tr("导入 CAD…"), this);
    fImport->setObjectName(QStringLiteral("actCadImport"));
    fImport->setStatusTip(tr("从 DXF 图纸中识别墙体、门窗和房间名"));
    fExport = new QAction(tr("导出 CAD…"), this);
    fExport->setObjectName(QStringLiteral("actCadExport"));
    fExport->setStatusTip(tr("把户型图导出为 DXF 图纸（毫米）"));
    // The lambdas drop the bool that Import and Export answer.
    connect(fImport, &QAction::triggered, this, [this] { Import(); });
    connect(fExport, &QAction::triggered, this, [this] { Export(); });
    // Into 文件, before its last group (退出).
    for (QAction* a : window.menuBar()->actions()) {
        QMenu* menu = a->menu();
        if (!menu || menu->objectName() != QStringLiteral("文件"))
            continue;
        QAction* before = nullptr;
        const QList<QAction*> actions = menu->actions();
        // Searches from the end for the last separator; when the menu has none, before stays null
        // and the separator and both commands are appended at the end.
        for (qsizetype i = actions.size() - 1; i >= 0; --i)
            if (actions[i]->isSeparator()) {
                before = actions[i];
                break;
            }
        menu->insertSeparator(before);
        menu->insertAction(before, fImport);
        menu->insertAction(before, fExport);
    }
}

TCadTool::~TCadTool() = default;

void TCadTool::Tell(const QString& message, bool error)
{
    fLastMessage = message;
    fWindow.statusBar()->showMessage(message);
    if (!Scripted && error)
        QMessageBox::warning(&fWindow, tr("CAD 图纸"), message);
}

bool TCadTool::Import()
{
    QString path;
    // The outer optional says the dialog is scripted, the inner one whether it was cancelled; a
    // cancelled dialog ends the command with false.
    if (Scripted && Scripted->File) {
        if (!*Scripted->File)
            return false;
        path = **Scripted->File;
    } else {
        path = QFileDialog::getOpenFileName(&fWindow, tr("导入 CAD 图纸"), QString(),
                                            tr("DXF 图纸 (*.dxf *.DXF);;所有文件 (*)"));
        if (path.isEmpty())
            return false;
    }
    return ImportFile(path);
}

bool TCadTool::ImportFile(const QString& path)
{
    // Read on a thread of its own; the dialog shows the progress and its Cancel stops the read.
    std::atomic<double> done{0};
    std::atomic<bool> cancel{false}, finished{false};
    TDxfReadResult result;
    // The reader captures these locals by reference, so it must be joined before result is read or
    // the function returns. Its progress callback stores the share done (0 to 1) and answers false
    // once cancel is set, which asks the read to stop.
    std::thread reader([&] {
        result = ReadDxfFile(std::filesystem::path(path.toStdString()), {}, [&](double share) {
            done = share;
            return !cancel.load();
        });
        finished = true;
    });
    {
        QProgressDialog progress(tr("正在读取 %1…").arg(QFileInfo(path).fileName()), tr("取消"), 0, 100,
                                 &fWindow);
        progress.setWindowModality(Qt::WindowModal);
        // The dialog appears only when the read takes longer than 300 ms.
        progress.setMinimumDuration(300);
        QEventLoop loop;
        QTimer timer;
        timer.setInterval(30);
        // Every 30 ms the share becomes a percentage (0.42 gives 42), a Cancel click is passed to
        // the reader, and the loop ends once the reader has finished; after Cancel it still waits
        // for the reader to return.
        connect(&timer, &QTimer::timeout, &loop, [&] {
            progress.setValue(static_cast<int>(done.load() * 100));
            if (progress.wasCanceled())
                cancel = true;
            if (finished)
                loop.quit();
        });
        timer.start();
        loop.exec();
    }
    reader.join();
    if (!result.Ok()) {
        // A cancelled read is only reported, with no warning box; any other failure names the file
        // and warns.
        Tell(
            result.Cancelled
                ? Text(result.Error)
                : tr("无法导入 %1：%2。户型图没有改变。").arg(QFileInfo(path).fileName(), Text(result.Error)),
            !result.Cancelled);
        return false;
    }
    const TCadDrawing& drawing = *result.Drawing;

    // Which layers hold the walls.
    TCadImportOptions options;
    const std::vector<int> preset = DefaultWallLayers(drawing);
    // Scripted layer names the drawing does not have are skipped silently, and an empty list is
    // accepted here, unlike in the dialog.
    if (Scripted && Scripted->Layers) {
        if (!*Scripted->Layers)
            return false;
        for (const QString& name : **Scripted->Layers)
            if (const int i = drawing.LayerIndex(name.toStdU16String()); i >= 0)
                options.WallLayers.push_back(i);
    } else {
        QDialog dialog(&fWindow);
        dialog.setWindowTitle(tr("选择墙体图层"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(
            new QLabel(tr("勾选画墙线的图层（相距 6-50 厘米的成对平行线会成为墙体）："), &dialog));
        auto* list = new QListWidget(&dialog);
        list->setObjectName(QStringLiteral("CadLayers"));
        for (size_t i = 0; i < drawing.Layers.size(); ++i) {
            const TCadLayer& layer = drawing.Layers[i];
            QPixmap swatch(12, 12);
            swatch.fill(LayerColour(layer.Colour));
            auto* item = new QListWidgetItem(
                QIcon(swatch),
                QString::fromStdU16String(layer.Name) + (layer.On ? QString() : tr("（关闭）")), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            const bool wall = std::find(preset.begin(), preset.end(), static_cast<int>(i)) != preset.end();
            item->setCheckState(wall ? Qt::Checked : Qt::Unchecked);
            // The layer's index travels with its row, so ticked rows map back to drawing layers
            // whatever their order.
            item->setData(Qt::UserRole, static_cast<int>(i));
        }
        layout->addWidget(list);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->checkState() == Qt::Checked)
                options.WallLayers.push_back(list->item(row)->data(Qt::UserRole).toInt());
        if (options.WallLayers.empty()) {
            Tell(tr("没有选择墙体图层"), true);
            return false;
        }
    }

    // The units, when the flat's size says they are wrong.
    const TCadUnitsCheck units =
        CheckUnits(drawing, options.WallLayers.empty() ? preset : options.WallLayers);
    // The question is asked only when the size looks wrong and the check has a unit to suggest;
    // otherwise the drawing's own unit stands.
    if (!units.Plausible && units.SuggestedMillimetresPerUnit > 0) {
        bool use = false;
        if (Scripted && Scripted->UseSuggestedUnits) {
            use = *Scripted->UseSuggestedUnits;
        } else {
            use = QMessageBox::question(
                      &fWindow, tr("图纸单位"),
                      tr("按图纸的单位（%1）计，这套房约 %2 平方米，不像一套住宅。\n按%3读入吗？")
                          .arg(UnitName(units.MillimetresPerUnit))
                          .arg(units.AreaSquareMetres, 0, 'g', 3)
                          .arg(UnitName(units.SuggestedMillimetresPerUnit)),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
        }
        if (use)
            options.MillimetresPerUnit = units.SuggestedMillimetresPerUnit;
    }

    const TPlanProposal proposal = ProposePlan(drawing, options, &Translate);
    // What was found goes to the window's proposal tool to be accepted or rejected; nothing enters
    // the plan here.
    fWindow.UnderlayTool().Proposals().Show(proposal, QFileInfo(path).fileName());
    Tell(tr("%1：找到 %2 面墙、%3 个门窗、%4 个房间名；请接受或放弃")
             .arg(QFileInfo(path).fileName())
             .arg(proposal.Walls.size())
             .arg(proposal.Openings.size())
             .arg(proposal.Texts.size()),
         false);
    // True only when something was found; an empty proposal still goes through Show.
    return !proposal.Empty();
}

bool TCadTool::Export()
{
    QString path;
    bool r12 = false;
    if (Scripted && Scripted->File) {
        if (!*Scripted->File)
            return false;
        path = **Scripted->File;
        // A script that leaves R12 unset gets AutoCAD 2000.
        r12 = Scripted->R12.value_or(false);
    } else {
        const QString r2000 = tr("AutoCAD 2000 DXF (*.dxf)"), old = tr("AutoCAD R12 DXF (*.dxf)");
        QString filter = r2000;
        // filter starts as the 2000 entry, and the dialog writes the chosen entry back into it.
        path = QFileDialog::getSaveFileName(&fWindow, tr("导出 CAD 图纸"), QString(),
                                            r2000 + QStringLiteral(";;") + old, &filter);
        if (path.isEmpty())
            return false;
        // The format follows the chosen filter, not the file name.
        r12 = filter == old;
    }
    // The check ignores case, so "plan.DXF" is kept while "plan" becomes "plan.dxf".
    if (!path.endsWith(QStringLiteral(".dxf"), Qt::CaseInsensitive))
        path += QStringLiteral(".dxf");
    return ExportFile(path, r12);
}

bool TCadTool::ExportFile(const QString& path, bool r12)
{
    TDxfWriteOptions options;
    options.R12 = r12;
    const TCadMessage error = SavePlanDxf(fWindow.Canvas().Graph(), fWindow.Document().Openings(),
                                          std::filesystem::path(path.toStdString()), options);
    // An empty message means the file was written.
    if (!error.Empty()) {
        Tell(Text(error), true);
        return false;
    }
    Tell(tr("已导出 %1").arg(QFileInfo(path).fileName()), false);
    return true;
}
