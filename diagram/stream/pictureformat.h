// SPDX-License-Identifier: Apache-2.0
// The payload of a picture property: one length byte and the picture class name, then the class's
// data, for every class an Int32 byte count and that many bytes (a BMP file for "TBitmap", a JPEG
// file for "TJPEGImage"; a count of 0 is an empty picture).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class TPicture;

// Decoded pixels (4 bytes each, as pictures are kept) that one read of a document may produce in
// all: 256 MB, the most the picture decoders take for one picture, so that any picture this system
// reads alone also reads as part of a document; room for three A3 pages scanned at 300 dpi. A few
// hundred bytes of run-length or JPEG data can declare a picture of that size, so the dimensions a
// picture declares are charged before it is decoded; beyond the budget the read fails with
// SPictureBudgetExceeded.
inline constexpr uint64_t kPictureBudgetBytes = uint64_t{256} << 20;
inline constexpr std::string_view SPictureBudgetExceeded =
    "The pictures of the document need more than 256 MB of memory";

// The budget of one read: pictures that LoadPicturePayload decodes while it lives share it. A budget
// made while another one lives on the same thread joins that one; without any, each picture has a
// budget of its own.
class TPictureBudget
{
public:
    TPictureBudget();
    ~TPictureBudget();
    TPictureBudget(const TPictureBudget&) = delete;
    TPictureBudget& operator=(const TPictureBudget&) = delete;

    // Takes bytes from the budget that is open, or from a budget of their own when none is;
    // raises EGraphStreamError(SPictureBudgetExceeded) when they do not fit, and takes nothing then.
    static void Charge(uint64_t bytes);

private:
    uint64_t fUsed = 0;
    bool fOpened = false;
};

// What a read of the picture's payload charges to the budget: its decoded pixels for a bitmap or a
// JPEG image, 0 for a metafile or no picture. A document is written only when the charges of all its
// pictures fit kPictureBudgetBytes, so that what this system writes it can read again.
uint64_t PictureDecodedBytes(const TPicture& picture);
inline constexpr std::string_view SPictureBudgetUnsaved =
    "The pictures of the document need more than 256 MB of memory, so it could not be opened again; "
    "it was not saved";

std::vector<uint8_t> SavePicturePayload(const TPicture& picture);
// Replaces the picture's graphic. A class this system does not know leaves the picture empty; data
// that its decoder rejects raises (EInvalidGraphic "Bitmap image is not valid", say), a count
// beyond the payload raises EReadError, and a picture beyond the budget EGraphStreamError.
void LoadPicturePayload(TPicture& picture, std::span<const uint8_t> payload);
