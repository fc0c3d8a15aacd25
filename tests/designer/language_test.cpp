// SPDX-License-Identifier: Apache-2.0
// The window in each language: under an English locale the catalog built into the program turns the
// palette, the commands, the pen bar and the title into English; under a Chinese one the texts stay
// as written and Qt's own texts speak Chinese. What a palette click puts into the plan is the same
// in both.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QToolBox>
#include <QToolButton>

#include "designer/actions.h"
#include "designer/palette.h"
#include "designer/rooms.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/texts.h"
#include "diagram/graphobject.h"
#include "i18n/translations.h"
#include "tests/common/chinese.h"

namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kChinese(QLocale::Chinese, QLocale::China);

QString Q(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

TEST(Language, EachLocaleChoosesItsLanguage)
{
    const struct
    {
        const char* Locale;
        TUiLanguage Language;
    } cases[] = {
        {"zh_CN", TUiLanguage::ulChinese}, {"zh_TW", TUiLanguage::ulChinese},
        {"zh_SG", TUiLanguage::ulChinese}, {"en_US", TUiLanguage::ulEnglish},
        {"en_GB", TUiLanguage::ulEnglish}, {"de_DE", TUiLanguage::ulEnglish},
        {"ja_JP", TUiLanguage::ulEnglish}, {"C", TUiLanguage::ulEnglish},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiLanguageOf(QLocale(QString::fromLatin1(c.Locale))), c.Language) << c.Locale;
}

TEST(Language, AnEnglishLocaleShowsTheWindowInEnglish)
{
    const TTranslations translations(QStringLiteral("domiplan"), kEnglish);
    ASSERT_EQ(translations.Language(), TUiLanguage::ulEnglish);
    ASSERT_TRUE(translations.CatalogLoaded());
    THouseDesigner window(DESIGNER_FOLDER);

    EXPECT_EQ(window.windowTitle().remove("[*]"), "Floor Plan Designer");
    EXPECT_EQ(window.findChild<QLabel*>("ToolsTitle")->text(), "Basic tools");
    EXPECT_EQ(window.findChild<QToolBox*>("LeftButtons")->itemText(0), "Room names");
    EXPECT_EQ(window.PaletteButton(0, 1)->text(), "Select");
    EXPECT_EQ(window.PaletteButton(3, 0)->toolTip(), "Single bed");
    EXPECT_EQ(window.Action(TActionId::actFileSave)->toolTip(), "Save the plan, to open and change it later");
    EXPECT_EQ(window.Action(TActionId::actEditRotate)->text(), "Rotate");
    EXPECT_EQ(window.LineWidthButton(2)->text(), "Thick");
    // The commands tools add to the menus are there in English too (they find 文件 by its name).
    for (const char* name : {"actCadImport", "actCadExport", "actUnderlayImport"}) {
        const QAction* action = window.findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_FALSE(action->associatedObjects().isEmpty()) << name << " is in no menu";
        EXPECT_FALSE(HasChinese(action->text())) << name;
    }
    // Room names show what they write into the plan beside their English.
    EXPECT_EQ(window.PaletteButton(1, 0)->text(), "厅 Living");

    // The plan gets the room name as written, whatever the language.
    window.Document().PaletteClick(1, 0);
    ASSERT_NE(window.Document().PendingElement(), nullptr);
    EXPECT_EQ(window.Document().PendingElement()->Text(), u"厅");

    // What the area check finds is said in English, with the plan's own names and numbers put in.
    const std::vector<TPlanProblem> problems = {
        MakeProblem(TPlanProblem::TKind::pkTwoNames, u"%1和%2在同一个封闭区域内，面积只计入%1",
                    {u"“卧”", u"“厅”"}),
        MakeProblem(TPlanProblem::TKind::pkOverlappingWalls, u"%1 处墙体互相重叠，重叠部分只计算一次",
                    {u"2"})};
    EXPECT_EQ(problems[0].Message, u"“卧”和“厅”在同一个封闭区域内，面积只计入“卧”");
    EXPECT_EQ(ProblemsText(problems),
              "“卧” and “厅” are in one closed region; its area counts for “卧” only; Walls overlap in 2 "
              "places; each overlap is counted once");
}

TEST(Language, AChineseLocaleKeepsTheTextsAndTranslatesQtsOwn)
{
    const TTranslations translations(QStringLiteral("domiplan"), kChinese);
    ASSERT_EQ(translations.Language(), TUiLanguage::ulChinese);
    EXPECT_FALSE(translations.CatalogLoaded());
    THouseDesigner window(DESIGNER_FOLDER);
    EXPECT_EQ(window.windowTitle().remove("[*]"), "户型图设计器");
    EXPECT_EQ(window.PaletteButton(0, 1)->text(), "选择");
    EXPECT_EQ(window.Action(TActionId::actFileSave)->toolTip(), "保存设计文件，以后可以重新打开修改");

    // The buttons of a question box: Qt's installed Chinese translation.
    ASSERT_TRUE(translations.QtTextsLoaded());
    EXPECT_TRUE(HasChinese(QCoreApplication::translate("QPlatformTheme", "&Yes")));
}

TEST(Language, EveryTextOfTheTablesHasItsEnglish)
{
    const TTranslations translations(QStringLiteral("domiplan"), kEnglish);
    ASSERT_TRUE(translations.CatalogLoaded());
    std::vector<std::pair<QString, QString>> texts; // as written, as shown
    for (const TPaletteCategory& category : PaletteCategories()) {
        texts.emplace_back(Q(category.Caption), PaletteText(category.Caption));
        for (const TPaletteItem& item : category.Items) {
            texts.emplace_back(Q(item.Caption), PaletteText(item.Caption));
            texts.emplace_back(Q(item.Hint), PaletteText(item.Hint));
        }
    }
    for (const TActionInfo& action : Actions()) {
        texts.emplace_back(Q(action.Caption), ActionText(action.Caption));
        texts.emplace_back(Q(action.Hint), ActionText(action.Hint));
    }
    for (const auto& [written, shown] : texts) {
        if (!HasChinese(written))
            continue;
        // A room name keeps its character beside the English; every other text is English alone.
        EXPECT_NE(shown, written) << written.toStdString();
        EXPECT_TRUE(!HasChinese(shown) || shown.startsWith(written + ' ')) << shown.toStdString();
    }
}
