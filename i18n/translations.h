// SPDX-License-Identifier: Apache-2.0
// The interface language of our programs. Their texts are written in Chinese; where the user's
// locale is not Chinese they show English, from a catalog built into each program as a resource
// (":/i18n/<catalog>_en.qm"), so a program finds it wherever it is installed. Qt's own texts (the
// buttons of a question box, the file dialogs) follow the same choice: in Chinese through Qt's
// installed translations, in English as Qt writes them.
//
// What is written to documents and files never goes through here: a plan saved under an English
// locale carries the same bytes as one saved under a Chinese locale.
#pragma once

#include <QLocale>
#include <QString>

#include <memory>

class QTranslator;

enum class TUiLanguage { ulChinese, ulEnglish };

// Chinese when the first language the locale names for the interface is Chinese (any script or
// country), English for every other locale, the C and POSIX locales included.
TUiLanguage UiLanguageOf(const QLocale& locale);

// The translators of one program, installed into the running QCoreApplication while this lives
// (a program keeps it for its whole run; a test may make one per language in turn). Construct it
// after the application.
class TTranslations
{
public:
    // catalog names the program's English catalog (":/i18n/<catalog>_en.qm"). A catalog or Qt
    // translation that cannot be loaded leaves those texts as written: the program still runs.
    explicit TTranslations(const QString& catalog, const QLocale& locale = QLocale::system());
    ~TTranslations();
    TTranslations(const TTranslations&) = delete;
    TTranslations& operator=(const TTranslations&) = delete;

    TUiLanguage Language() const { return fLanguage; }
    // Whether the program's catalog (English) or Qt's own translation (Chinese) was installed.
    bool CatalogLoaded() const { return fCatalog != nullptr; }
    bool QtTextsLoaded() const { return fQt != nullptr; }

private:
    TUiLanguage fLanguage;
    std::unique_ptr<QTranslator> fCatalog;
    std::unique_ptr<QTranslator> fQt;
};
