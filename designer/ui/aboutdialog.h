// SPDX-License-Identifier: Apache-2.0
// 关于 Domiplan: the program's name and version, its licence, and the libraries it is built with,
// each with its own licence (Qt under the LGPL is linked dynamically and may be replaced by the user).
#pragma once

#include <QCoreApplication>
#include <QDialog>

#include <span>

class QLabel;
class QTableWidget;

// A library the programs use, as the About box and the package's copyright file name it.
struct TUsedLibrary
{
    const char* Name;
    const char* License; // an SPDX expression
    const char* Use;     // what it does for us, in Chinese (translated under TAboutDialog)
};

class TAboutDialog : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(TAboutDialog)

public:
    // The project's licence, as an SPDX identifier.
    static constexpr const char* kLicense = "Apache-2.0";
    static std::span<const TUsedLibrary> UsedLibraries();

    // about: the window's text naming the program and its version.
    TAboutDialog(const QString& about, QWidget* parent = nullptr);

    QLabel* Heading() const { return fHeading; }
    QLabel* LicenseLabel() const { return fLicense; }
    QTableWidget* Libraries() const { return fLibraries; }

private:
    QLabel* fHeading = nullptr;
    QLabel* fLicense = nullptr;
    QTableWidget* fLibraries = nullptr;
};
