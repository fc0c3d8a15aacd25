// SPDX-License-Identifier: Apache-2.0
#include "designer/ui/texts.h"

#include <QCoreApplication>
#include <QStringList>

#include "designer/plandocument.h"
#include "designer/readerrors.h"
#include "designer/rooms.h"

namespace {

// Builds the QString straight from the UTF-16 code units; the view need not end with a zero, as
// its length is passed along.
QString Q(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// The catalog is keyed by the UTF-8 of the text as the table writes it.
QString Translated(const char* context, std::u16string_view text)
{
    // The lookup key is the UTF-8 of the text, so a table's text and the literal lupdate extracts
    // must match character for character; a text missing from the catalog comes back as written.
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
    // A title made of the program's name alone has no document part to keep.
    if (title == app)
        return AppTitleText();
    // A title that does not end in " - " plus the program's name is shown unchanged.
    if (!title.endsWith(separator + app))
        return title;
    // Cuts the separator and the program's name off the end: "a.fpd - <name>" leaves "a.fpd".
    QString name = title.chopped(separator.size() + app.size());
    // A file that happens to be called 未命名 keeps its name.
    if (document.Untitled() && name == Q(TPlanDocument::UntitledName))
        name = QCoreApplication::translate("TPlanDocument", "未命名");
    return name + separator + AppTitleText();
}

namespace {

// The arguments go in where the translation puts %1, %2, ...; they are not read again.
QString Filled(const QString& templ, const std::vector<std::u16string>& args)
{
    QString line;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ[i];
        if (c == QLatin1Char('%') && i + 1 < templ.size() && templ[i + 1] >= QLatin1Char('1') &&
            templ[i + 1] <= QLatin1Char('9')) {
            // Maps '1'..'9' to argument 0..8. A placeholder with no argument is dropped, "%10" is
            // read as %1 followed by '0', and a '%' not followed by a digit is copied as is.
            // Example: "%2 / %1" with {"A","B"} gives "B / A".
            const size_t n = static_cast<size_t>(templ[i + 1].unicode() - u'1');
            if (n < args.size())
                line += Q(args[n]);
            ++i;
        } else {
            line += c;
        }
    }
    return line;
}

} // namespace

QString ProblemsText(const std::vector<TPlanProblem>& problems)
{
    QStringList lines;
    for (const TPlanProblem& p : problems) {
        // A problem with no template carries a ready message, which is shown without a catalog
        // lookup.
        if (p.Template.empty())
            lines << Q(p.Message);
        else
            lines << Filled(Translated("Rooms", p.Template), p.Args);
    }
    // The separator is looked up too, so a language can join the lines in its own way.
    return lines.join(Translated("Rooms", u"；"));
}

QString ReadErrorText(const std::exception& error, const std::filesystem::path& path)
{
    const TReadErrorText text = DescribeReadError(error, path);
    // The template is translated before the arguments go in, so the catalog sees it with its
    // placeholders.
    return Filled(Translated("Documents", text.Template), text.Args);
}

QString OpenErrorText(const std::exception& error, const std::filesystem::path& path)
{
    return ReadErrorText(error, path) + QLatin1Char('\n') +
           QCoreApplication::translate("Documents", "屏幕上的户型图没有改变。");
}
