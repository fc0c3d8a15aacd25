#include "designer/ui/texts.h"

#include <QCoreApplication>

#include "designer/plandocument.h"

namespace {

QString Q(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// The catalog is keyed by the UTF-8 of the text as the table writes it.
QString Translated(const char* context, std::u16string_view text)
{
    return QCoreApplication::translate(context, Q(text).toUtf8().constData());
}

} // namespace

QString PaletteText(std::u16string_view text)
{
    return Translated("Palette", text);
}

QString ActionText(std::u16string_view text)
{
    return Translated("Actions", text);
}

QString AppTitleText()
{
    // The same text as TPlanDocument::AppTitle, written out for lupdate.
    return QCoreApplication::translate("TPlanDocument", "户型图设计器");
}

QString TitleText(const TPlanDocument& document)
{
    QString title = Q(document.Title());
    const QString app = Q(TPlanDocument::AppTitle);
    const QString separator = QStringLiteral(" - ");
    if (title == app)
        return AppTitleText();
    if (!title.endsWith(separator + app))
        return title;
    QString name = title.chopped(separator.size() + app.size());
    // A file that happens to be called 未命名 keeps its name.
    if (document.Untitled() && name == Q(TPlanDocument::UntitledName))
        name = QCoreApplication::translate("TPlanDocument", "未命名");
    return name + separator + AppTitleText();
}
