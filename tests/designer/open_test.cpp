// SPDX-License-Identifier: Apache-2.0
// Opening what is not a plan in the window: the message says which file, what is wrong with it, in
// the interface language, and that the plan on screen is unchanged, which it is (objects, modified
// mark, name, title, undo). Files beyond the size setting are refused before they are read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "designer/plandocument.h"
#include "designer/readerrors.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/planundo.h"
#include "diagram/graphcontrol.h"
#include "diagram/stream/streamerrors.h"
#include "i18n/translations.h"
#include "platform/files.h"
#include "widget/graphwidget.h"

namespace {

namespace fs = std::filesystem;

// Runs the command and answers the message box it shows with OK; answers the box's text ("" when
// none showed).
template <class F> QString MessageOf(F&& command)
{
    // The command may open a modal QMessageBox, which runs its own event loop. While that loop
    // runs, the 10 ms timer fires, reads the active box's text and accepts it. If no box is shown,
    // the text stays empty.
    QString text;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    poll.start();
    command();
    return text;
}

class OpenTest : public ::testing::Test
{
protected:
    // The fixture answers every save-changes prompt with No, so opening over a modified plan asks
    // nothing. The destructor clears Scripted and removes the size setting, so no later test
    // inherits them.
    OpenTest() : window(DESIGNER_FOLDER)
    {
        window.resize(800, 600);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        answers.SaveChanges = TPlanPrompt::TAnswer::No;
        window.Scripted = &answers;
    }
    ~OpenTest() override
    {
        window.Scripted = nullptr;
        QSettings().remove(QStringLiteral("Documents/MaxSizeMB"));
    }
    // Every test file lives in the QTemporaryDir, which is removed together with the fixture.
    fs::path Temp(const std::string& name) const { return fs::path(dir.path().toStdString()) / name; }
    void Write(const fs::path& path, const std::string& bytes) const
    {
        // Writes the bytes exactly as given, in binary mode with no newline conversion.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Opens path through 打开 as the user would; answers the message shown.
    QString Open(const fs::path& path)
    {
        // The scripted answer stands in for the file dialog of FileOpen with this path; MessageOf
        // then answers the message box that follows.
        answers.OpenPath = std::make_pair(path, false);
        return MessageOf([&] { window.FileOpen(); });
    }
    TGraphControl& Graph() { return window.Canvas().Graph(); }

    QTemporaryDir dir;
    THouseDesigner window;
    THouseDesigner::TScriptedAnswers answers;
};

} // namespace

TEST_F(OpenTest, WhatCannotBeOpenedIsNamedAndThePlanOnScreenStays)
{
    // The plan on screen: drawn, saved once, changed since.
    Graph().InsertNode({0, 0, 50, 50});
    answers.SavePath = Temp("flat.fpd");
    window.FileSave();
    ASSERT_EQ(window.Document().FileName(), Temp("flat.fpd"));
    Graph().InsertNode({100, 0, 150, 50});
    window.CommitEdit(QStringLiteral("插入"));
    ASSERT_TRUE(Graph().Modified());
    const QString title = window.windowTitle();
    const int steps = window.Undo().Stack().count();
    const QString undoText = window.Undo().UndoText();

    Write(Temp("notes.fpd"), "shopping list: milk, eggs");
    Write(Temp("one.fpd"), "0");
    // The length of 15 is given explicitly so that the embedded zero bytes stay in the string; the
    // constructor from a bare char pointer would stop at the first zero byte.
    Write(Temp("damaged.fpd"), std::string("0.GS\x02\x00\x00\x00garbage", 15));
    fs::create_directory(Temp("folder.fpd"));
    // Beyond the setting's 1 MB: refused before it is read, whatever it begins with.
    Write(Temp("big.fpd"), "0.GS");
    // truncate extends the file to 3 << 20 = 3,145,728 bytes, above the 1 MB limit set on the next
    // line, without writing that data.
    ASSERT_EQ(::truncate(Temp("big.fpd").c_str(), 3 << 20), 0);
    QSettings().setValue(QStringLiteral("Documents/MaxSizeMB"), 1);

    const struct
    {
        std::string File;
        QString What;
    } cases[] = {
        {"notes.fpd", QStringLiteral("不是户型图文件：它的开头没有户型图文件的标记。")},
        {"one.fpd", QStringLiteral("不是户型图文件")},
        {"damaged.fpd", QStringLiteral("已损坏，无法读取：")},
        {"folder.fpd", QStringLiteral("是文件夹，不是户型图文件。")},
        {"missing.fpd", QStringLiteral("找不到")},
        {"big.fpd", QStringLiteral("超过了户型图文件的大小上限（1 MB），没有打开。")},
    };
    // Each case checks the message for the quoted path, its own phrase and the closing sentence,
    // then checks that the plan on screen kept its state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const QString message = Open(Temp(c.File));
        EXPECT_TRUE(message.contains(QString::fromStdString("“" + Temp(c.File).string() + "”")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(c.What)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("\n屏幕上的户型图没有改变。"))) << message.toStdString();
        // The raw stream error text may appear only in the message for the damaged file.
        EXPECT_FALSE(message.contains(QStringLiteral("Invalid stream content")) && c.File != "damaged.fpd");
        // And so it is.
        EXPECT_EQ(Graph().Objects().Count(), 2);
        EXPECT_TRUE(Graph().Modified());
        EXPECT_EQ(window.Document().FileName(), Temp("flat.fpd"));
        EXPECT_EQ(window.windowTitle(), title);
        EXPECT_EQ(window.Undo().Stack().count(), steps);
        EXPECT_EQ(window.Undo().UndoText(), undoText);
        EXPECT_EQ(Graph().CommandMode(), TGraphCommandMode::cmEdit);
    }
    // The plan it was is still there to open.
    EXPECT_EQ(Open(Temp("flat.fpd")), QString());
    EXPECT_EQ(Graph().Objects().Count(), 1);
}

TEST_F(OpenTest, UnderAnEnglishLocaleTheMessageIsEnglish)
{
    // The catalog is installed after the fixture's window was built; the message text is still
    // English, which the exact comparison below requires.
    const TTranslations english(QStringLiteral("domiplan"), QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(english.CatalogLoaded());
    Write(Temp("notes.fpd"), "shopping list");
    const QString message = Open(Temp("notes.fpd"));
    EXPECT_EQ(message,
              QString::fromStdString("“" + Temp("notes.fpd").string() +
                                     "” is not a plan document: it does not begin as a plan document "
                                     "does.\nThe plan on screen is unchanged."));
}

TEST(OpenLimit, APastedPayloadBeyondTheSizeSettingIsRefused)
{
    // A payload of one node and 2 MB behind it, which a paste passes over.
    TGraphControl source;
    source.InsertNode({0, 0, 40, 40});
    source.CopyToClipboard(false);
    const QString format =
        QString::fromLatin1(TGraphControl::NativeClipboardFormat.data(),
                            static_cast<qsizetype>(TGraphControl::NativeClipboardFormat.size()));
    QByteArray payload = QApplication::clipboard()->mimeData()->data(format);
    ASSERT_FALSE(payload.isEmpty());
    payload.append(QByteArray(2 << 20, '\0'));
    // setMimeData makes the clipboard the owner of data, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(format, payload);
    QApplication::clipboard()->setMimeData(data);

    for (const int limitMB : {1024, 1}) {
        SCOPED_TRACE(limitMB);
        QSettings().setValue(QStringLiteral("Documents/MaxSizeMB"), limitMB);
        THouseDesigner window(DESIGNER_FOLDER);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The payload is just over 2 MB, so a 1024 MB limit accepts it and adds the node, while a
        // 1 MB limit throws EGraphStreamError and adds nothing.
        if (limitMB > 2)
            EXPECT_TRUE(window.Document().Paste());
        else
            EXPECT_THROW(window.Document().Paste(), EGraphStreamError);
        EXPECT_EQ(window.Canvas().Graph().Objects().Count(), limitMB > 2 ? 1 : 0);
    }
    // Removed so that later tests read the default limit again.
    QSettings().remove(QStringLiteral("Documents/MaxSizeMB"));
}

TEST(ReadErrors, EachFailureHasItsOwnWords)
{
    const fs::path p = "/plans/a.fpd";
    const struct
    {
        std::exception_ptr Error;
        TReadErrorText::TKind Kind;
        std::u16string Start;
    } cases[] = {
        {std::make_exception_ptr(EGraphSignatureError()), TReadErrorText::TKind::rkNotAPlan,
         u"“%1”不是户型图文件"},
        {std::make_exception_ptr(EFileReadError(TFileReadFailure::frTooLarge, p, 0, uint64_t{1} << 30)),
         TReadErrorText::TKind::rkFile, u"“%1”超过了"},
        {std::make_exception_ptr(EFileReadError(TFileReadFailure::frDirectory, p, EISDIR)),
         TReadErrorText::TKind::rkFile, u"“%1”是文件夹"},
        {std::make_exception_ptr(EFileReadError(TFileReadFailure::frDevice, p, 0)),
         TReadErrorText::TKind::rkFile, u"“%1”是设备"},
        {std::make_exception_ptr(EFileReadError(TFileReadFailure::frSocket, p, 0)),
         TReadErrorText::TKind::rkFile, u"“%1”是套接字"},
        {std::make_exception_ptr(EFileReadError(TFileReadFailure::frCannotOpen, p, ENOENT)),
         TReadErrorText::TKind::rkFile, u"找不到"},
        {std::make_exception_ptr(EFileReadError(TFileReadFailure::frCannotOpen, p, EACCES)),
         TReadErrorText::TKind::rkFile, u"没有读取"},
        {std::make_exception_ptr(EFileReadError(TFileReadFailure::frReadFailed, p, EIO)),
         TReadErrorText::TKind::rkFile, u"无法读取"},
        {std::make_exception_ptr(EClassNotFound("TSofa")), TReadErrorText::TKind::rkDamaged, u"“%1”已损坏"},
        {std::make_exception_ptr(std::bad_alloc()), TReadErrorText::TKind::rkOther, u"无法打开"},
    };
    for (const auto& c : cases) {
        try {
            // Rethrowing lets each error be caught as a std::exception reference with its real
            // type, which is what DescribeReadError is given.
            std::rethrow_exception(c.Error);
        } catch (const std::exception& e) {
            SCOPED_TRACE(e.what());
            const TReadErrorText text = DescribeReadError(e, p);
            EXPECT_EQ(text.Kind, c.Kind);
            // Only the start of the template is compared. The template keeps %1, and the path
            // arrives separately as Args[0].
            EXPECT_EQ(text.Template.substr(0, c.Start.size()), c.Start);
            ASSERT_FALSE(text.Args.empty());
            EXPECT_EQ(text.Args[0], u"/plans/a.fpd");
        }
    }
}
