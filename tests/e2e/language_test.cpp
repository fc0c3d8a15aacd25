// SPDX-License-Identifier: Apache-2.0
// The real Domiplan picks its language from the user's locale: started on an X server of the test's
// own under an English locale its window is titled in English, under a Chinese one in Chinese.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support.h"

using namespace e2e;

namespace {

// The title of the window the designer shows under env, once it is the expected one or the time ran
// out; "" when no window appeared.
std::string ShownTitle(const fs::path& root, QProcessEnvironment env, const std::string& expected)
{
    TXvfb xvfb(root);
    const auto failure = xvfb.Start();
    EXPECT_FALSE(failure) << *failure;
    if (failure)
        return {};
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", xvfb.Display());
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "suppressions=" XCB_ASAN_SUPPRESSIONS);
    TChild domiplan("Domiplan", Q(root / "program" / "Domiplan"), {}, env, root);
    EXPECT_TRUE(domiplan.Started()) << domiplan.StartError();
    QString window;
    WaitUntil(
        [&] {
            // Found by its class: xdotool's name patterns miss Chinese titles set under a locale
            // the system has not generated.
            const TRun search =
                Xdotool(xvfb.Display(), {"search", "--onlyvisible", "--classname", "Domiplan"});
            window = QString::fromStdString(search.Out).split('\n', Qt::SkipEmptyParts).value(0);
            return (!window.isEmpty() && WindowName(xvfb.Display(), window) == expected) ||
                   !domiplan.Running();
        },
        kStartTimeout);
    return window.isEmpty() ? std::string() : WindowName(xvfb.Display(), window);
}

} // namespace

TEST(Language, TheWindowSpeaksTheLanguageOfTheLocale)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const fs::path root = fs::canonical(temp.path().toStdString());
    MakeProgramFolder(root / "program", "[Update]\nAppName=Domiplan\n");
    const struct
    {
        const char* Lang;
        const char* Title;
    } cases[] = {{"en_US.UTF-8", "Floor Plan Designer"}, {"zh_CN.UTF-8", "户型图设计器"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lang);
        QProcessEnvironment env = ProgramEnvironment(root / "home");
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(name);
        env.insert("LANG", c.Lang);
        EXPECT_EQ(ShownTitle(root, env, c.Title), c.Title);
    }
}
