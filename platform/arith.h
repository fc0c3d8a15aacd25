// SPDX-License-Identifier: Apache-2.0
// Integer arithmetic shared by the canvas mapping and the engine's zoom computations.
#pragma once

#include <cstdint>

// number * numerator / denominator computed in 64 bits and rounded to the nearest integer, halves
// away from zero; -1 when the denominator is 0 or the result does not fit in 32 bits.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);

// Geometry that grows with stored values (a wide pen around a far point, a caption off a long line,
// a picture placed by margins) is summed in 64 bits and brought back into 32 bits by SaturateExtent:
// each coordinate is clamped to +-kExtentLimit, so that such a coordinate plus an offset of up to
// the same size (a merge moves by at most 2^30) still fits in 32 bits.
inline constexpr int64_t kExtentLimit = (int64_t{1} << 30) - 1;

constexpr int32_t SaturateExtent(int64_t value)
{
    return static_cast<int32_t>(value < -kExtentLimit  ? -kExtentLimit
                                : value > kExtentLimit ? kExtentLimit
                                                       : value);
}

// value clamped into the 32-bit range.
constexpr int32_t SaturateInt32(int64_t value)
{
    return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}
