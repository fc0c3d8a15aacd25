// SPDX-License-Identifier: Apache-2.0
// TCadTool: the window's side of CAD drawings (designer/cad/). 文件 > 导入 CAD… reads a DXF file on its
// own thread behind a progress dialog with Cancel, asks which layers hold the walls (those named like
// walls ticked), asks about the units when the flat's size says they are wrong, and shows what it
// found through the window's proposal tool, to be accepted as one undo step. 文件 > 导出 CAD… writes
// the plan as DXF (AutoCAD 2000, or R12 for old readers).
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QAction;
class THouseDesigner;

class TCadTool : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(TCadTool)

public:
    // Adds the two commands to the window's 文件 menu, before its last group (退出).
    explicit TCadTool(THouseDesigner& window);
    ~TCadTool() override;

    // Dialog answers for tests: when set, no dialog is shown and these are used (an empty optional
    // inside: the dialog cancelled). Messages then go to LastMessage() only.
    struct TScripted
    {
        std::optional<std::optional<QString>> File;                // the file dialogs
        std::optional<bool> R12;                                   // the export's format
        std::optional<std::optional<std::vector<QString>>> Layers; // the wall layers chosen
        std::optional<bool> UseSuggestedUnits;                     // the units question
    };
    TScripted* Scripted = nullptr;
    const QString& LastMessage() const { return fLastMessage; }

    // The commands; each answers whether it did its work (a proposal shown, a file written).
    bool Import();
    bool ImportFile(const QString& path);
    bool Export();
    bool ExportFile(const QString& path, bool r12);

    QAction* ImportAction() const { return fImport; }
    QAction* ExportAction() const { return fExport; }

private:
    void Tell(const QString& message, bool error);
    THouseDesigner& fWindow;
    QAction* fImport = nullptr;
    QAction* fExport = nullptr;
    QString fLastMessage;
};
