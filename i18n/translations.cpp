// SPDX-License-Identifier: Apache-2.0
#include "i18n/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

std::unique_ptr<QTranslator> Installed(std::unique_ptr<QTranslator> translator)
{
    if (!QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace

TUiLanguage UiLanguageOf(const QLocale& locale)
{
    // The interface languages come from LANGUAGE, LC_MESSAGES or LANG for the system locale; the
    // first is the one the user prefers.
    const QStringList languages = locale.uiLanguages();
    const QLocale first = languages.isEmpty() ? locale : QLocale(languages.front());
    return first.language() == QLocale::Chinese ? TUiLanguage::ulChinese : TUiLanguage::ulEnglish;
}

TTranslations::TTranslations(const QString& catalog, const QLocale& locale) : fLanguage(UiLanguageOf(locale))
{
    if (fLanguage == TUiLanguage::ulEnglish) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QStringLiteral(":/i18n/%1_en.qm").arg(catalog)))
            fCatalog = Installed(std::move(translator));
        return;
    }
    // Our texts are written in Chinese already; Qt's come from its translations (simplified or
    // traditional as the locale asks).
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        fQt = Installed(std::move(translator));
}

TTranslations::~TTranslations()
{
    if (fCatalog)
        QCoreApplication::removeTranslator(fCatalog.get());
    if (fQt)
        QCoreApplication::removeTranslator(fQt.get());
}
