// SPDX-License-Identifier: Apache-2.0
// The system clipboard as the engine uses it: one content at a time, offered in several formats at
// once and replaced whole. Formats are MIME types; a program's private format is a MIME type of its
// own. The payloads are plain bytes, so the engine never sees the toolkit's clipboard objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TBitmap;
class TMetafile;

// What a copy puts on the clipboard: byte payloads by MIME type, and optionally a picture that the
// clipboard offers in the image formats other programs paste.
struct TClipboardContent
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> Data;
    const TBitmap* Image = nullptr;
};

// Replaces the clipboard's content. Raises EPlatformError ("Cannot open clipboard: %s", with the
// reason) when the system has no clipboard to give.
void SetClipboardContent(const TClipboardContent& content);
// Whether the clipboard holds data of that MIME type. False when there is no clipboard.
bool ClipboardHasFormat(std::string_view mimeType);
// The clipboard's bytes of that MIME type, or none. Raises EPlatformError as above.
std::optional<std::vector<uint8_t>> ClipboardData(std::string_view mimeType);

// The recorded picture as an SVG document (UTF-8 bytes), the vector form Linux programs exchange.
std::vector<uint8_t> MetafileToSvg(const TMetafile& metafile);
