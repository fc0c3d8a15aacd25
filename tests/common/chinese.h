// SPDX-License-Identifier: Apache-2.0
// Whether a text holds Chinese (CJK symbols and ideographs): the language tests tell a translated
// text from one left in Chinese by it.
#pragma once

#include <QString>

inline bool HasChinese(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}
