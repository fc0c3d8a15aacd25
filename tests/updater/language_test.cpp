// SPDX-License-Identifier: Apache-2.0
// Novelta in each language: its window, the engine's failures it shows and the question before the
// download are English under an English locale; under a Chinese one they stay as written, and the
// question's Yes and No are Qt's Chinese.
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "i18n/translations.h"
#include "tests/common/chinese.h"
#include "updater/noveltaform.h"

TEST(NoveltaLanguage, AnEnglishLocaleShowsTheWindowInEnglish)
{
    const TTranslations translations(QStringLiteral("novelta"),
                                     QLocale(QLocale::English, QLocale::UnitedKingdom));
    ASSERT_TRUE(translations.CatalogLoaded());
    QTemporaryDir folder;
    TUpdater updater(folder.path());
    TNoveltaForm form(updater);
    EXPECT_EQ(form.windowTitle(), "Update");
    EXPECT_EQ(form.btn1()->text(), "&Install");
    EXPECT_EQ(form.btn2()->text(), "&Cancel");
    form.IdHTTPWorkEnd();
    EXPECT_EQ(form.lbl1()->text(), "Downloaded. Press Install to update.");
    form.updaterOnStatusChanged(&updater, TUpdateStatus::usFailed, TUpdater::kCheckFailed, nullptr);
    EXPECT_EQ(form.lbl1()->text(), "The installer failed its check.");
    EXPECT_EQ(UpgradeMessage("1.0.0.1", "1.0.0.2", "Faster|"),
              "Installed version: 1.0.0.1\r\nLatest version: 1.0.0.2\r\n\r\nWhat is new:\r\nFaster\r\n\r\n"
              "Update to the latest version?");
}

TEST(NoveltaLanguage, AChineseLocaleKeepsTheTextsAndAsksWithChineseButtons)
{
    const TTranslations translations(QStringLiteral("novelta"), QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_FALSE(translations.CatalogLoaded());
    ASSERT_TRUE(translations.QtTextsLoaded());
    QTemporaryDir folder;
    TUpdater updater(folder.path());
    TNoveltaForm form(updater);
    EXPECT_EQ(form.btn1()->text(), "开始升级&I");
    QMessageBox question(QMessageBox::Question, "Casalux自动升级", "?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(HasChinese(question.button(QMessageBox::Yes)->text()));
    EXPECT_TRUE(HasChinese(question.button(QMessageBox::No)->text()));
}
