// The payload of a picture property: one length byte and the picture class name, then the class's
// data, for every class an Int32 byte count and that many bytes (a BMP file for "TBitmap", a JPEG
// file for "TJPEGImage"; a count of 0 is an empty picture).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class TPicture;

std::vector<uint8_t> SavePicturePayload(const TPicture& picture);
// Replaces the picture's graphic. A class this system does not know leaves the picture empty; data
// that its decoder rejects raises (EInvalidGraphic "Bitmap image is not valid", say) and a count
// beyond the payload raises EReadError.
void LoadPicturePayload(TPicture& picture, std::span<const uint8_t> payload);
