// SPDX-License-Identifier: Apache-2.0
// THouseDesigner: the one window of Domiplan. A thin shell: the palette and the commands come from
// their tables (designer/palette.h, designer/actions.h), the plan and its commands from TPlanDocument;
// the window lays the controls out, asks the user through its dialogs and wires the canvas's events.
#pragma once

#include <QCoreApplication>
#include <QIcon>
#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "designer/actions.h"
#include "designer/listing/scaleprint.h"
#include "designer/plandocument.h"

class GraphWidget;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBox;
class QToolButton;
class QTimer;
class TListingDialog;
class TPlanUndo;
class TRecoveryKeeper;
class TUnderlayTool;
class TCadTool;
class TWallTool;

class THouseDesigner : public QMainWindow, private TPlanPrompt
{
    // Texts of the window are looked up under the context "THouseDesigner".
    Q_DECLARE_TR_FUNCTIONS(THouseDesigner)

public:
    // iconFolder holds the tool bar's and the palette's icons.
    explicit THouseDesigner(std::filesystem::path programFolder, QWidget* parent = nullptr);
    ~THouseDesigner() override;

    TPlanDocument& Document() { return *fDocument; }
    // Zooms so that the rectangle (graph units) shows whole, with a little room around it.
    void ShowWhole(const TRect& bounds);
    GraphWidget& Canvas() { return *fCanvas; }
    // The 面积 and 尺寸 labels and the measure behind them.
    const class TRoomLabels& RoomLabels() const { return *fRoomLabels; }
    QAction* Action(TActionId id) const;
    // The status bar's zoom box: the zoom in percent, typed or chosen, following the wheel.
    QComboBox* ZoomBox() const { return fZoomBox; }
    // What the About box says: the program's name and version.
    QString AboutText() const;
    QToolButton* PaletteButton(int category, int item) const;
    QAbstractButton* LineWidthButton(int index) const;
    QLineEdit* CaptionEditor() const { return fLabelEdit; }
    // The "尺寸" view option: every wall segment's length written along it.
    void SetShowLengths(bool on);
    bool ShowLengths() const { return fShowLengths; }
    // The "面积" view option: each room's area written under its name (尺寸 adds its width x depth).
    void SetShowAreas(bool on);
    bool ShowAreas() const { return fShowAreas; }
    TPlanUndo& Undo() { return *fUndo; }
    TWallTool& WallTool() { return *fWallTool; }
    // The underlay, its calibration and the walls found in it (designer/ui/tools/underlaytool.h).
    TUnderlayTool& UnderlayTool() { return *fUnderlayTool; }
    TCadTool& CadTool() { return *fCadTool; }

    // The document named on the command line, loaded when the window first shows ("" for none).
    void SetFileToLoad(const std::filesystem::path& path) { fFileToLoad = path; }
    // Runs the update rules of the actions now (the window also runs them when idle).
    void UpdateActions();
    // The window title from the document.
    void UpdateTitle();

    // Dialog answers for tests: when set, the dialogs are not shown and these are used instead.
    struct TScriptedAnswers
    {
        std::optional<TAnswer> SaveChanges;
        std::optional<std::optional<std::filesystem::path>> SavePath;
        std::optional<std::optional<std::pair<std::filesystem::path, bool>>> OpenPath;  // path, read-only
        std::optional<std::optional<std::pair<std::filesystem::path, int>>> ExportPath; // path, filter
        // The printer set-up is skipped and the plan printed into this PDF file.
        std::optional<std::filesystem::path> PrintToPdf;
        // The print's scale (asked only when nothing is scripted): nullopt inside for the plan fitted
        // to the page, else 1:50 or 1:100 on A4 or A3 over as many sheets as it takes.
        std::optional<std::optional<TScalePrintOptions>> PrintScale;
        // Runs instead of the listing dialog's exec(), with the dialog the window made.
        std::function<void(TListingDialog&)> ListingDialog;
        // The answer to the offer of a recovery copy (true: 恢复).
        std::optional<bool> RestoreCopy;
        // Runs instead of the wall dialog's exec(): sets its cells and accepts or rejects it.
        std::function<void(class TWallDialog&)> WallDialog;
    };
    TScriptedAnswers* Scripted = nullptr;

    // The commands of the File menu.
    void FileNew();
    void FileOpen();
    void FileSave();
    void FileExport();
    void FilePrint();
    // 导出房源图片: the listing picture dialog.
    void FileListing();

    // Makes what changed since the last step a step of its own, named for what the user did; nothing
    // while a gesture or a palette element is still under way.
    void CommitEdit(const QString& name);
    // Hands a copy of the plan to the recovery keeper when it changed since the last copy (nothing
    // during a drag); removes the copy when the plan is saved.
    void Autosave();
    // Offers the recovery copies that runs which did not end cleanly left behind.
    void OfferRecovery();
    TRecoveryKeeper* Recovery() const { return fRecovery; }
    // Keeps the recovery copies in folder instead of the user's data folder (tests).
    void StartRecovery(const QString& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // TPlanPrompt.
    TAnswer AskSaveChanges() override;
    std::optional<std::filesystem::path> AskSavePath() override;
    void TellReadOnlyKept(const std::filesystem::path& path) override;

    void BuildActions();
    void BuildToolBar();
    // The menu bar from the command table: each command in its menu, in its order.
    void BuildMenus();
    // The pen bar's width or colour given to the selected walls, as one step.
    void PenSelection(std::optional<int> width, std::optional<uint32_t> color);
    // The wall dialog of a double-clicked wall; what it holds when accepted is one step.
    void EditWall(class TWallLine& wall);
    void BuildZoomBox();
    // Zoom in (1) or out (-1) by the wheel's step about the middle of the view.
    void ZoomStep(int direction);
    void ShowZoom();
    void ShowHelp();
    void ShowAbout();
    QWidget* BuildPalette();
    // Where the canvas, the palette's visible buttons and its group headers lie in the window, on the
    // debug channel when DOMIPLAN_REPORT_LAYOUT is set (end-to-end tests press them where they are).
    void ReportLayout() const;
    QWidget* BuildPenBar();
    void WireCanvas();
    void Execute(TActionId id);
    void PaletteClicked(int category, int item);
    void ShowCaptionEditor(class TGraphObject* object);
    void HideCaptionEditor();
    // Runs a command, showing its error in a message box (the window carries on).
    void Guarded(const std::function<void()>& command);
    QIcon Icon(const std::string& name) const;
    void PrintOn(class QPrinter& printer);

    std::filesystem::path fProgramFolder;
    std::filesystem::path fIconFolder;
    std::filesystem::path fFileToLoad;
    bool fShownOnce = false;
    GraphWidget* fCanvas = nullptr;
    std::unique_ptr<TPlanDocument> fDocument;
    // The listing picture's address and 建筑面积 as last typed for the plan in the window, offered
    // again at the next export (a new or opened plan starts without them).
    QString fListingTitle, fListingArea;
    std::map<TActionId, QAction*> fActions;
    std::map<std::pair<int, int>, QToolButton*> fPaletteButtons;
    QToolBox* fGroups = nullptr;       // the palette's folding groups
    std::vector<int> fGroupCategories; // the palette category of each group
    QButtonGroup* fLineWidth = nullptr;
    QComboBox* fPenColor = nullptr;
    QLineEdit* fLabelEdit = nullptr;
    QLabel* fLinkLabel = nullptr;
    QComboBox* fZoomBox = nullptr;
    QToolButton* fLengthsButton = nullptr;
    bool fShowLengths = false;
    QToolButton* fAreasButton = nullptr;
    bool fShowAreas = false;
    std::unique_ptr<class TRoomLabels> fRoomLabels;
    QString fRoomProblems; // what the status bar was last told about the rooms
    // Drawing walls: the length beside the pointer, typed lengths, the snap marker, the hint.
    TWallTool* fWallTool = nullptr;
    TUnderlayTool* fUnderlayTool = nullptr;
    TCadTool* fCadTool = nullptr;
    QTimer* fIdle = nullptr;
    TPlanUndo* fUndo = nullptr;
    TRecoveryKeeper* fRecovery = nullptr;
    QTimer* fAutosave = nullptr;
    uint64_t fAutosavedGeneration = 0; // the plan's generation in the last copy; 0 for none
    // What the press under way is doing, for the name of its step.
    QString fGestureName;
    bool Dragging() const; // a drag on the canvas, or a mouse button held
    bool GestureUnderWay() const;
    void CommitGesture();
    void UndoOrRedo(bool redo);
    // The unsaved-changes question before the plan is given up; false when the user cancelled.
    bool KeepWork();
    void LoadDocument(const std::filesystem::path& path, bool readOnly);
};
