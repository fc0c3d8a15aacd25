// SPDX-License-Identifier: Apache-2.0
// Small conversions the designer window's files share: the tables' UTF-16 texts and the plan's paths
// and colours as Qt takes them.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

inline QString Q(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

inline QString Q(const std::u16string& s)
{
    return Q(std::u16string_view(s));
}

inline QString PathQ(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

inline std::filesystem::path PathOf(const QString& s)
{
    return std::filesystem::path(s.toStdString());
}

// 0xBBGGRR as the plan stores colours.
inline QColor ColorOf(uint32_t bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

inline uint32_t BgrOf(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}
