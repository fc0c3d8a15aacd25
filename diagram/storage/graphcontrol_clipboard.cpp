// SPDX-License-Identifier: Apache-2.0
// Copying objects to the system clipboard and pasting them back. The native payload is an object list
// in the document format; it comes from another process when pasted, so it is read with the same
// checks as a document.
#include <vector>

#include "diagram/finally.h"
#include "diagram/graphcontrol.h"
#include "diagram/stream/memoryhandlestream.h"
#include "diagram/stream/streamerrors.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "platform/picture.h"

void TGraphControl::CopyToClipboard(bool selection)
{
    const TGraphObjectList& list = selection ? fSelectedObjects : fObjects;
    if (list.Count() == 0)
        return;
    TClipboardContent content;
    if (fClipboardFormats.Has(TGraphClipboardFormat::cfNative)) {
        TMemoryHandleStream stream;
        WriteObjectList(stream, list);
        const size_t size = static_cast<size_t>(stream.Size());
        const TMemHandle block = stream.Handle();
        content.Data.emplace_back(
            std::string(NativeClipboardFormat),
            std::vector<uint8_t>(block->begin(), block->begin() + static_cast<ptrdiff_t>(size)));
    }
    if (fClipboardFormats.Has(TGraphClipboardFormat::cfMetafile))
        content.Data.emplace_back("image/svg+xml", MetafileToSvg(*GetAsMetafile(list)));
    std::unique_ptr<TBitmap> bitmap;
    if (fClipboardFormats.Has(TGraphClipboardFormat::cfBitmap)) {
        bitmap = GetAsBitmap(list);
        content.Image = bitmap.get();
    }
    SetClipboardContent(content);
}

bool TGraphControl::PasteFromClipboard()
{
    if (!ClipboardHasFormat(NativeClipboardFormat))
        return false;
    std::optional<std::vector<uint8_t>> bytes = ClipboardData(NativeClipboardFormat);
    if (!bytes)
        return false;
    // Another program's payload: no larger than a document may be.
    if (bytes->size() > DocumentSizeLimit)
        throw EGraphStreamError();
    TMemoryHandleStream stream(std::make_shared<std::vector<uint8_t>>(std::move(*bytes)));
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    ClearSelection();
    const int first = fObjects.Count();
    try {
        ReadObjectList(stream);
    } catch (...) {
        // A document keeps what was read before a failure, but half a paste is nobody's intent: the
        // newcomers read so far are unresolved and still loading, so they go again.
        ++SuspendQueryEvents;
        TFinally resume([this] { --SuspendQueryEvents; });
        while (fObjects.Count() > first)
            fObjects.Items(fObjects.Count() - 1)->Free();
        throw;
    }
    fSelectedObjects.SetCapacity(fSelectedObjects.Count() + fObjects.Count() - first);
    for (int i = fObjects.Count() - 1; i >= first; --i)
        fObjects.Items(i)->SetSelected(true);
    return true;
}

void TGraphControl::SaveAsMetafile(const std::filesystem::path& filename)
{
    const std::vector<uint8_t> svg = MetafileToSvg(*GetAsMetafile(fObjects));
    WriteFileAtomically(filename, svg.data(), svg.size());
}
