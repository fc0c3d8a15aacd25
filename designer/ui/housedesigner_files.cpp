// SPDX-License-Identifier: Apache-2.0
// THouseDesigner's file commands, the window's own events and the recovery copies.
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

#include "designer/plan/underlayrole.h"
#include "designer/ui/designersettings.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/listingdialog.h"
#include "designer/ui/planundo.h"
#include "designer/ui/recovery.h"
#include "designer/ui/texts.h"
#include "designer/ui/windowtext.h"
#include "diagram/errors.h"
#include "diagram/graphcontrol.h"
#include "diagram/stream/stream.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/qt/qtcanvas.h"
#include "widget/graphwidget.h"

// --- Files ---------------------------------------------------------------------------------------

namespace {

// The largest plan the window reads: Documents/MaxSizeMB in the settings, 1024 MB unless set there.
// Read at each opening, so a changed setting needs no restart.
void ApplyDocumentSizeLimit(TGraphControl& graph)
{
    graph.DocumentSizeLimit = DocumentSizeLimitSetting(QSettings());
}

} // namespace

TPlanPrompt::TAnswer THouseDesigner::AskSaveChanges()
{
    if (Scripted && Scripted->SaveChanges)
        return *Scripted->SaveChanges;
    const auto button = QMessageBox::question(this, AppTitleText(), tr("设计已被修改, 是否保存?"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return button == QMessageBox::Yes  ? TAnswer::Yes
           : button == QMessageBox::No ? TAnswer::No
                                       : TAnswer::Cancel;
}

std::optional<std::filesystem::path> THouseDesigner::AskSavePath()
{
    if (Scripted && Scripted->SavePath)
        return *Scripted->SavePath;
    // A plan opened read-only is saved as a copy beside it.
    const std::filesystem::path file = fDocument->FileName();
    const QString suggested = fDocument->IsReadonly() && !file.empty()
                                  ? PathQ(file.parent_path() / file.stem()) + tr("-副本.fpd")
                                  : tr("未命名.fpd");
    const QString name = QFileDialog::getSaveFileName(this, tr("保存户型图为"), suggested,
                                                      tr("户型图文件 (*.fpd);;All Files (*)"));
    if (name.isEmpty())
        return std::nullopt;
    return PathOf(name);
}

void THouseDesigner::TellReadOnlyKept(const std::filesystem::path& path)
{
    const QString text =
        tr("“%1”是以只读方式打开的，不会被覆盖。请用另一个文件名保存。").arg(PathQ(path.filename()));
    statusBar()->showMessage(text, 10000);
    if (!Scripted)
        QMessageBox::information(this, AppTitleText(), text);
}

void THouseDesigner::UpdateTitle()
{
    // The modified mark follows the plan's name ("卧室.fpd* - 户型图设计器").
    QString title = TitleText(*fDocument);
    const qsizetype nameEnd = title.lastIndexOf(QStringLiteral(" - "));
    title.insert(nameEnd > 0 ? nameEnd : title.size(), QStringLiteral("[*]"));
    setWindowTitle(title);
    setWindowModified(fCanvas->Graph().Modified());
}

bool THouseDesigner::KeepWork()
{
    fUndo->Commit(tr("编辑"));
    if (!fDocument->IsGraphSaved(*this))
        return false;
    // Saved just now, or unchanged: the stack's place is the plan on disk.
    if (!fCanvas->Graph().Modified())
        fUndo->SetSaved();
    return true;
}

void THouseDesigner::LoadDocument(const std::filesystem::path& path, bool readOnly)
{
    fUndo->Commit(tr("编辑"));
    fUndo->Suspend();
    ApplyDocumentSizeLimit(fCanvas->Graph());
    try {
        fDocument->Load(path, readOnly);
    } catch (const std::exception& e) {
        // The plan came back as it was; its steps still hold.
        fUndo->Rebase();
        // Which file, what is wrong with it and that nothing changed, in the interface language.
        throw std::runtime_error(OpenErrorText(e, path).toStdString());
    } catch (...) {
        fUndo->Rebase();
        throw;
    }
    fUndo->Reset();
    fListingTitle.clear();
    fListingArea.clear();
    Autosave(); // the plan on disk needs no copy
    UpdateTitle();
}

void THouseDesigner::FileNew()
{
    Guarded([this] {
        fUndo->Commit(tr("编辑"));
        if (fDocument->New(*this)) {
            fUndo->Reset();
            fListingTitle.clear();
            fListingArea.clear();
            Autosave();
            UpdateTitle();
        }
    });
}

void THouseDesigner::FileOpen()
{
    Guarded([this] {
        if (!KeepWork())
            return;
        std::optional<std::pair<std::filesystem::path, bool>> chosen;
        if (Scripted && Scripted->OpenPath) {
            chosen = *Scripted->OpenPath;
        } else {
            // The platform dialog has no read-only choice; ours carries one.
            QFileDialog dialog(this, tr("Open Graph"), QString(), tr("户型图 (*.fpd);;All Files (*)"));
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            auto* readOnly = new QCheckBox(tr("以只读方式打开"));
            if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
                grid->addWidget(readOnly, grid->rowCount(), 0, 1, -1);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return;
            chosen = std::make_pair(PathOf(dialog.selectedFiles().front()), readOnly->isChecked());
        }
        if (!chosen)
            return;
        LoadDocument(chosen->first, chosen->second);
    });
}

void THouseDesigner::FileSave()
{
    // When writing fails the error shows and the title stays as it was.
    Guarded([this] {
        fUndo->Commit(tr("编辑"));
        if (fDocument->Save(*this)) {
            fUndo->SetSaved();
            Autosave(); // removes the copy
        }
        UpdateTitle();
    });
}

void THouseDesigner::FileExport()
{
    Guarded([this] {
        std::optional<std::pair<std::filesystem::path, int>> chosen;
        if (Scripted && Scripted->ExportPath) {
            chosen = *Scripted->ExportPath;
        } else {
            const QStringList filters = {tr("JPEG 文件 (*.jpg)"), tr("位图文件 (*.bmp)"),
                                         tr("All Files (*)")};
            QString selected = filters.front();
            const QString name = QFileDialog::getSaveFileName(this, tr("保存户型图为"), tr("未命名.jpg"),
                                                              filters.join(QStringLiteral(";;")), &selected);
            if (name.isEmpty())
                return;
            chosen = std::make_pair(PathOf(name), static_cast<int>(filters.indexOf(selected)) + 1);
        }
        if (!chosen)
            return;
        std::filesystem::path written;
        try {
            written = fDocument->Export(chosen->first, chosen->second);
        } catch (const EGraphPictureTooLarge& e) {
            // The engine's words are English; the user is told in the interface language, with a way out.
            throw std::runtime_error(
                tr("户型图太大，无法导出为一张图片：它会有 %1 x %2 像素，最多 16384 x 16384 像素、"
                   "256 MB。请用“导出房源图片”按尺寸导出。")
                    .arg(e.Width)
                    .arg(e.Height)
                    .toStdString());
        }
        statusBar()->showMessage(tr("已导出 %1").arg(PathQ(written)), 5000);
    });
}

void THouseDesigner::FileListing()
{
    Guarded([this] {
        const std::filesystem::path file = fDocument->FileName();
        TListingDialog dialog(fCanvas->Graph(), file.empty() ? QString() : PathQ(file.stem()), this);
        TListingOptions typed = dialog.Options();
        typed.Title = fListingTitle;
        typed.BuildingArea = fListingArea;
        dialog.SetOptions(typed);
        if (Scripted && Scripted->ListingDialog)
            Scripted->ListingDialog(dialog);
        else
            dialog.exec();
        fListingTitle = dialog.Options().Title;
        fListingArea = dialog.Options().BuildingArea;
    });
}

void THouseDesigner::FilePrint()
{
    Guarded([this] {
        // Fitted to the page, as ever, or to scale over as many sheets as it takes.
        std::optional<TScalePrintOptions> scale;
        const std::filesystem::path file = fDocument->FileName();
        if (Scripted && Scripted->PrintScale) {
            scale = *Scripted->PrintScale;
        } else if (!Scripted) {
            const QStringList choices = {tr("适合页面"), tr("1:50，A4"), tr("1:50，A3"), tr("1:100，A4"),
                                         tr("1:100，A3")};
            bool ok = false;
            const QString choice =
                QInputDialog::getItem(this, tr("打印"), tr("比例"), choices, 0, false, &ok);
            if (!ok)
                return;
            const auto i = choices.indexOf(choice);
            if (i > 0)
                scale = TScalePrintOptions{i <= 2 ? 50 : 100, i % 2 == 1 ? QPageSize::A4 : QPageSize::A3, {}};
        }
        if (scale && !file.empty())
            scale->Title = PathQ(file.filename());
        QPrinter printer(QPrinter::HighResolution);
        if (Scripted && Scripted->PrintToPdf) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(PathQ(*Scripted->PrintToPdf));
        } else {
            QPrintDialog dialog(&printer, this);
            if (dialog.exec() != QDialog::Accepted)
                return;
        }
        if (scale)
            PrintToScale(fCanvas->Graph(), printer, *scale);
        else
            PrintOn(printer);
    });
}

void THouseDesigner::PrintOn(QPrinter& printer)
{
    printer.setDocName(AppTitleText());
    QPainter painter(&printer);
    if (!painter.isActive())
        throw std::runtime_error("The printer could not start the page");
    // The painter's origin is the top-left of the printable area.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    TQtCanvas canvas(painter, page.size());
    const TUnderlayAside aside(fCanvas->Graph());
    // The page less 50 pixels on every side.
    fCanvas->Graph().Print(canvas, {50, 50, page.width() - 50, page.height() - 50});
}

void THouseDesigner::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (fShownOnce)
        return;
    fShownOnce = true;
    // Pastes are held to the limit of the documents opened from the start.
    ApplyDocumentSizeLimit(fCanvas->Graph());
    DebugOutput(u"FormShow: FileToLoad=" + fFileToLoad.u16string());
    if (!fFileToLoad.empty())
        Guarded([this] { LoadDocument(fFileToLoad, false); });
    // Offered once the window stands on the screen.
    QTimer::singleShot(0, this, [this] {
        ReportLayout();
        OfferRecovery();
    });
}

void THouseDesigner::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Leaving the window for another program is a moment to keep a copy.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        Autosave();
}

// --- Recovery copies --------------------------------------------------------------------------------

void THouseDesigner::StartRecovery(const QString& folder)
{
    delete fRecovery;
    delete fAutosave;
    fAutosavedGeneration = 0;
    fRecovery = new TRecoveryKeeper(folder, this);
    fRecovery->OnWriteFailed = [this](const QString& reason) {
        const QString text = tr("无法写入恢复副本：%1\n设计仍在内存中，请尽快保存。").arg(reason);
        statusBar()->showMessage(text.section(QLatin1Char('\n'), 0, 0), 10000);
        if (Scripted)
            return;
        // Not in the way of the work: the box does not block the window.
        auto* box = new QMessageBox(QMessageBox::Warning, AppTitleText(), text, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    };
    fAutosave = new QTimer(this);
    fAutosave->setInterval(RecoveryIntervalSetting(QSettings()) * 1000);
    connect(fAutosave, &QTimer::timeout, this, [this] { Autosave(); });
    fAutosave->start();
}

void THouseDesigner::Autosave()
{
    if (!fRecovery)
        return;
    TGraphControl& g = fCanvas->Graph();
    if (!g.Modified()) {
        // Saved, or undone back to what is saved: no copy is needed.
        if (fAutosavedGeneration != 0)
            fRecovery->Remove();
        fAutosavedGeneration = 0;
        return;
    }
    if (GestureUnderWay() || (fAutosavedGeneration == fUndo->Generation() && !fUndo->Pending()))
        return;
    // The bytes are taken here, where the plan lives; the file is written on the keeper's thread.
    TMemoryStream bytes;
    g.SaveToStream(bytes);
    g.SetModified(true); // saving to memory is not saving the plan
    fAutosavedGeneration = fUndo->Generation();
    fRecovery->Write(bytes.TakeBytes(), PathQ(fDocument->FileName()));
}

void THouseDesigner::OfferRecovery()
{
    if (!fRecovery)
        return;
    for (const TRecoveryKeeper::TLeftCopy& copy : fRecovery->LeftCopies()) {
        const QString name = copy.DocumentPath.isEmpty() ? tr("未命名") : copy.DocumentPath;
        const QString when = QLocale().toString(copy.SavedAt.toLocalTime(), QLocale::ShortFormat);
        bool restore = false;
        if (Scripted && Scripted->RestoreCopy) {
            restore = *Scripted->RestoreCopy;
        } else {
            QMessageBox box(QMessageBox::Question, AppTitleText(),
                            tr("户型图设计器上次没有正常退出。\n找到“%1”的恢复副本（%2）。").arg(name, when),
                            QMessageBox::NoButton, this);
            QPushButton* yes = box.addButton(tr("恢复"), QMessageBox::AcceptRole);
            box.addButton(tr("放弃"), QMessageBox::RejectRole);
            box.setDefaultButton(yes);
            box.exec();
            restore = box.clickedButton() == yes;
        }
        if (!restore) {
            fRecovery->Discard(copy);
            continue;
        }
        try {
            ApplyDocumentSizeLimit(fCanvas->Graph());
            fDocument->Recover(
                TGraphControl::ReadDocumentFile(PathOf(copy.CopyPath), fCanvas->Graph().DocumentSizeLimit),
                PathOf(copy.DocumentPath));
        } catch (const std::exception& e) {
            const QString aside = fRecovery->MoveAside(copy);
            if (!Scripted)
                QMessageBox::warning(this, AppTitleText(),
                                     tr("恢复副本无法读取：%1\n它已移到 %2")
                                         .arg(ReadErrorText(e, PathOf(copy.CopyPath)), aside));
            continue;
        }
        fRecovery->Discard(copy);
        fUndo->Reset();
        fUndo->MarkUnsaved();
        UpdateTitle();
        // This run keeps its own copy of the recovered plan from now on.
        Autosave();
        // One plan at a time: copies of other runs wait for the next start.
        break;
    }
}

void THouseDesigner::closeEvent(QCloseEvent* event)
{
    HideCaptionEditor();
    // Closing asks about unsaved changes as opening does: an afternoon's plan is not lost to a click.
    bool mayClose = true;
    Guarded([&] { mayClose = KeepWork(); });
    if (mayClose) {
        // A clean end: the copy goes with the plan.
        if (fRecovery)
            fRecovery->Remove();
        event->accept();
    } else {
        event->ignore();
    }
}
