// SPDX-License-Identifier: Apache-2.0
#include "tools/fpdtool/input.h"

#include <QCoreApplication>

#include <cstdlib>

#include "designer/readerrors.h"
#include "platform/files.h"

namespace {

QString Q(const std::u16string& s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

std::optional<uint64_t> ParseSizeLimitMB(const QString& text)
{
    bool ok = false;
    const qulonglong mb = text.trimmed().toULongLong(&ok);
    // Up to a million MB: beyond any memory, and still far inside 64 bits once in bytes.
    if (!ok || mb < 1 || mb > (qulonglong{1} << 20))
        return std::nullopt;
    return uint64_t{mb} << 20;
}

std::optional<uint64_t> SizeLimitFromEnvironment()
{
    const char* value = std::getenv("FPDTOOL_MAX_SIZE_MB");
    if (!value)
        return kDefaultMaxDocumentBytes;
    return ParseSizeLimitMB(QString::fromLocal8Bit(value));
}

std::string InputFailureLine(const std::exception& error, const std::filesystem::path& path)
{
    const TReadErrorText text = DescribeReadError(error, path);
    if (text.Kind != TReadErrorText::TKind::rkNotAPlan && text.Kind != TReadErrorText::TKind::rkFile)
        return {};
    // The designer's catalog (context "Documents"): the window says the same in the same words.
    const QString templ = QCoreApplication::translate("Documents", Q(text.Template).toUtf8().constData());
    // In one pass, so that a "%2" in a file's name stays as it is.
    const auto& a = text.Args;
    const QString line = a.size() >= 2   ? templ.arg(Q(a[0]), Q(a[1]))
                         : a.size() == 1 ? templ.arg(Q(a[0]))
                                         : templ;
    return "fpdtool: " + line.toStdString() + "\n";
}
