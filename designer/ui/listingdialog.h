// SPDX-License-Identifier: Apache-2.0
// 导出房源图片: the dialog that makes listing pictures of the plan. The options on the left, a live
// preview of the picture on the right (drawn by the same function as the files), 导出 for one file
// and 全部导出 for every preset, branded and not, into a folder. The logo is chosen once and kept in
// the settings; so are the other choices, for the next plan.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QImage>

#include <filesystem>
#include <optional>
#include <vector>

#include "designer/listing/listing.h"
#include "designer/rooms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class TGraphControl;

class TListingDialog : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(TListingDialog)

public:
    // baseName names the files (the plan's file name without its extension, or 户型图).
    TListingDialog(TGraphControl& graph, const QString& baseName, QWidget* parent = nullptr);
    ~TListingDialog() override;

    // Answers of the file dialogs for tests: when set, the dialogs are not shown and these are used
    // (nullopt inside: the user cancelled).
    struct TScriptedAnswers
    {
        std::optional<std::optional<std::filesystem::path>> SavePath;
        // The file type chosen beside the name (else the format box's).
        std::optional<TListingFormat> SaveFilter;
        std::optional<std::optional<std::filesystem::path>> Folder;
        std::optional<std::optional<std::filesystem::path>> Logo;
    };
    TScriptedAnswers* Scripted = nullptr;

    // The options as the controls have them, and the controls set from options.
    TListingOptions Options() const;
    void SetOptions(const TListingOptions& options);
    const TPlanAreas& Areas() const { return fAreas; }

    // Draws the preview now (it is otherwise drawn shortly after a change). The picture and the
    // message under it.
    void UpdatePreview();
    const QImage& PreviewImage() const { return fPreviewImage; }
    QString Message() const;

    // The buttons: one picture into a file the user names; every preset into a folder. Answer the
    // files written (none when cancelled or failed; the message says why).
    std::vector<std::filesystem::path> ExportOne();
    std::vector<std::filesystem::path> ExportAll();
    // 选择标志: asks for the picture, checks it and keeps it in the settings.
    void ChooseLogo();
    void ClearLogo();
    // The options the dialog starts from: what the user chose last, as the settings keep it.
    static TListingOptions SettingsOptions(const class QSettings& settings);

protected:
    void done(int result) override;

private:
    void BuildControls();
    void Changed();
    void ShowMessage(const QString& text, bool error);
    void SaveSettings() const;
    void LoadSettings();

    TGraphControl& fGraph;
    QString fBaseName;
    TPlanAreas fAreas;
    std::filesystem::path fLogo;
    QImage fPreviewImage;

    QComboBox* fPreset = nullptr;
    QSpinBox* fWidth = nullptr;
    QSpinBox* fHeight = nullptr;
    QSpinBox* fDpi = nullptr;
    QLineEdit* fTitle = nullptr;
    QLineEdit* fBuildingArea = nullptr;
    QCheckBox* fLegend = nullptr;
    QCheckBox* fScaleBar = nullptr;
    QCheckBox* fNorthArrow = nullptr;
    QCheckBox* fFurniture = nullptr;
    QCheckBox* fBranded = nullptr;
    QComboBox* fStyle = nullptr;
    QComboBox* fRoomFill = nullptr;
    QComboBox* fWallFill = nullptr;
    QCheckBox* fRoomAreas = nullptr;
    QCheckBox* fTitleBlock = nullptr;
    QComboBox* fView = nullptr;
    QComboBox* fAngle = nullptr;
    QSpinBox* fTilt = nullptr;
    QCheckBox* fBatchPlan = nullptr;
    QCheckBox* fBatch3D = nullptr;
    QLineEdit* fDisclaimer = nullptr;
    QLabel* fLogoName = nullptr;
    QComboBox* fFormat = nullptr;
    QSpinBox* fQuality = nullptr;
    QLabel* fPreview = nullptr;
    QLabel* fMessage = nullptr;
    QLabel* fSizeLabel = nullptr;
    QPushButton* fExport = nullptr;
    QPushButton* fExportAll = nullptr;
    QTimer* fPreviewTimer = nullptr;
    bool fLoading = false;
};
