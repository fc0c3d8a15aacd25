// SPDX-License-Identifier: Apache-2.0
// Why a plan document could not be opened, in words for the user. The texts are Chinese, marked for
// the catalog (context "Documents"); the window and fpdtool translate them and put the arguments in
// where the translation has %1, %2.
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

struct TReadErrorText
{
    enum class TKind {
        rkNotAPlan, // the file does not begin as a plan does: nothing of it was read
        rkFile,     // the file itself: missing, not permitted, a folder or device, too large
        rkDamaged,  // it begins as a plan but its content cannot be read
        rkOther,
    };
    TKind Kind = TKind::rkOther;
    std::u16string Template;
    std::vector<std::u16string> Args;
};

// What went wrong reading the document at path: the file named by a file error, else path.
TReadErrorText DescribeReadError(const std::exception& error, const std::filesystem::path& path);
