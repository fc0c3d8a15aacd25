// SPDX-License-Identifier: Apache-2.0
// Errors raised by the platform seam: files that cannot be read or written, pictures that cannot be
// decoded. Messages are meant for the user's message box, so they name the file where there is one.
#pragma once

#include <stdexcept>
#include <string>

class EPlatformError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Picture data that its decoder rejects ("Bitmap image is not valid", "JPEG image is not valid: ...").
class EInvalidGraphic : public EPlatformError
{
public:
    using EPlatformError::EPlatformError;
};
