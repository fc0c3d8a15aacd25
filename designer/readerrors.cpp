// SPDX-License-Identifier: Apache-2.0
#include "designer/readerrors.h"

#include <cerrno>
#include <cstring>

#include "designer/translatable.h"
#include "diagram/errors.h"
#include "diagram/stream/streamerrors.h"
#include "platform/files.h"
#include "platform/unicode.h"

namespace {

std::u16string U(const std::string& utf8)
{
    return Utf8ToUtf16(utf8);
}

std::u16string NameOf(const std::filesystem::path& path)
{
    return U(path.string());
}

TReadErrorText FileText(const EFileReadError& e)
{
    using TKind = TReadErrorText::TKind;
    // The name comes from the file error's own path, which may differ from the document path
    // passed to DescribeReadError.
    const std::u16string name = NameOf(e.Path());
    switch (e.Failure()) {
    case TFileReadFailure::frDirectory:
        return {TKind::rkFile, DP_TRANSLATE_NOOP("Documents", "“%1”是文件夹，不是户型图文件。"), {name}};
    case TFileReadFailure::frDevice:
        return {TKind::rkFile, DP_TRANSLATE_NOOP("Documents", "“%1”是设备，不是户型图文件。"), {name}};
    case TFileReadFailure::frSocket:
        return {TKind::rkFile, DP_TRANSLATE_NOOP("Documents", "“%1”是套接字，不是户型图文件。"), {name}};
    case TFileReadFailure::frTooLarge:
        return {TKind::rkFile,
                DP_TRANSLATE_NOOP("Documents", "“%1”超过了户型图文件的大小上限（%2 MB），没有打开。"),
                {name, U(std::to_string(e.Limit() >> 20))}};
    case TFileReadFailure::frCannotOpen:
        // A missing file and a missing folder on its path both read as not found.
        if (e.SystemError() == ENOENT || e.SystemError() == ENOTDIR)
            return {TKind::rkFile, DP_TRANSLATE_NOOP("Documents", "找不到“%1”。"), {name}};
        if (e.SystemError() == EACCES || e.SystemError() == EPERM)
            return {TKind::rkFile, DP_TRANSLATE_NOOP("Documents", "没有读取“%1”的权限。"), {name}};
        // Any other open failure falls through to the general text below, with the system's own
        // message.
        break;
    case TFileReadFailure::frReadFailed:
        break;
    }
    // Read failures and unmatched open errors end here, so the user still sees the system's reason
    // after the file name.
    return {TKind::rkFile,
            DP_TRANSLATE_NOOP("Documents", "无法读取“%1”：%2"),
            {name, U(std::strerror(e.SystemError()))}};
}

} // namespace

TReadErrorText DescribeReadError(const std::exception& error, const std::filesystem::path& path)
{
    using TKind = TReadErrorText::TKind;
    // The types are tried in order, and the first that matches picks the text and kind.
    if (const auto* file = dynamic_cast<const EFileReadError*>(&error))
        return FileText(*file);
    // A wrong signature names the document path, as no file error carries one.
    if (dynamic_cast<const EGraphSignatureError*>(&error))
        return {TKind::rkNotAPlan,
                DP_TRANSLATE_NOOP("Documents", "“%1”不是户型图文件：它的开头没有户型图文件的标记。"),
                {NameOf(path)}};
    // The engine's and the picture decoders' messages say what they found; they stay as written.
    if (dynamic_cast<const EGraphError*>(&error) || dynamic_cast<const EInvalidGraphic*>(&error))
        return {TKind::rkDamaged,
                DP_TRANSLATE_NOOP("Documents", "“%1”已损坏，无法读取：%2"),
                {NameOf(path), U(error.what())}};
    // Anything else keeps its own message after the document's name, as rkOther.
    return {
        TKind::rkOther, DP_TRANSLATE_NOOP("Documents", "无法打开“%1”：%2"), {NameOf(path), U(error.what())}};
}
