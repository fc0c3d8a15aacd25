// SPDX-License-Identifier: Apache-2.0
// The About box: the version, the licence and every library the programs use with its licence, in
// the interface language; and the package's copyright file saying the same.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTableWidget>

#include "designer/ui/aboutdialog.h"
#include "designer/ui/housedesigner.h"
#include "i18n/translations.h"
#include "tests/common/chinese.h"

namespace {

// Concatenates the text of every cell, row by row, with a tab after each, so one search covers the
// whole table; it dereferences each item, so every cell must hold one.
QString TableText(const QTableWidget& table)
{
    QString text;
    for (int row = 0; row < table.rowCount(); ++row)
        for (int column = 0; column < table.columnCount(); ++column)
            text += table.item(row, column)->text() + QLatin1Char('\t');
    return text;
}

TEST(About, NamesTheVersionTheLicenceAndEveryLibraryWithItsLicence)
{
    // The version is set before the window and dialog are built and emptied once they exist, so
    // the heading can be checked against it without the value leaking into later tests.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.0.7"));
    THouseDesigner window(DESIGNER_FOLDER);
    TAboutDialog about(window.AboutText(), &window);
    QCoreApplication::setApplicationVersion(QString());
    // No catalogue is loaded here, so the title is expected in Chinese.
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 Domiplan"));
    EXPECT_TRUE(about.Heading()->text().contains(QStringLiteral("1.4.0.7")));
    EXPECT_TRUE(about.LicenseLabel()->text().contains(QStringLiteral("Apache-2.0")));
    // Asserted rather than expected because the loop below indexes UsedLibraries by row and would
    // read past its end on a mismatch.
    ASSERT_EQ(about.Libraries()->rowCount(), static_cast<int>(TAboutDialog::UsedLibraries().size()));
    for (int row = 0; row < about.Libraries()->rowCount(); ++row) {
        const TUsedLibrary& library = TAboutDialog::UsedLibraries()[static_cast<size_t>(row)];
        EXPECT_EQ(about.Libraries()->item(row, 0)->text(), QString::fromUtf8(library.Name));
        EXPECT_EQ(about.Libraries()->item(row, 1)->text(), QString::fromUtf8(library.License));
        EXPECT_TRUE(HasChinese(about.Libraries()->item(row, 2)->text())) << library.Name;
    }
    // These libraries must appear somewhere in the table, so removing one from UsedLibraries fails
    // here even though the row-by-row checks above still pass.
    for (const char* name : {"Qt 6", "libjpeg-turbo", "libsodium", "Boost.Geometry", "OpenCV"})
        EXPECT_TRUE(TableText(*about.Libraries()).contains(QString::fromUtf8(name))) << name;
}

TEST(About, SpeaksEnglishInTheEnglishInterface)
{
    const TTranslations translations(QStringLiteral("domiplan"),
                                     QLocale(QLocale::English, QLocale::UnitedStates));
    // Without the English catalogue every string would stay Chinese, and the checks below would
    // fail for the wrong reason; the translations object stays alive while the dialog is built.
    ASSERT_TRUE(translations.CatalogLoaded());
    TAboutDialog about(QStringLiteral("Floor Plan Designer"));
    EXPECT_FALSE(HasChinese(about.windowTitle())) << about.windowTitle().toStdString();
    EXPECT_FALSE(HasChinese(about.LicenseLabel()->text())) << about.LicenseLabel()->text().toStdString();
    EXPECT_FALSE(HasChinese(TableText(*about.Libraries()))) << TableText(*about.Libraries()).toStdString();
    // TableText reads only cells, so the column headers are checked on their own.
    for (int column = 0; column < about.Libraries()->columnCount(); ++column)
        EXPECT_FALSE(HasChinese(about.Libraries()->horizontalHeaderItem(column)->text()));
}

TEST(About, ThePackagesCopyrightFileCarriesTheSameLicences)
{
    // ctest gives the tests the source folder.
    const QString source = qEnvironmentVariable("DOMIPLAN_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    QFile file(source + QStringLiteral("/packaging/copyright"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString copyright = QString::fromUtf8(file.readAll());
    // The licence line must quote the dialog's own kLicense constant, so changing one without the
    // other fails.
    EXPECT_TRUE(copyright.contains(QStringLiteral("License: ") + QLatin1String(TAboutDialog::kLicense)));
    for (const TUsedLibrary& library : TAboutDialog::UsedLibraries()) {
        EXPECT_TRUE(copyright.contains(QString::fromUtf8(library.Name))) << library.Name;
        EXPECT_TRUE(copyright.contains(QString::fromUtf8(library.License))) << library.Name;
    }
}

} // namespace
