// SPDX-License-Identifier: Apache-2.0
#include "platform/arith.h"

#include <cstdlib>
#include <limits>

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator)
{
    if (denominator == 0)
        return -1;
    const int64_t product = int64_t{number} * numerator;
    const int64_t d = denominator;
    // Round half away from zero: add half the divisor in the direction of the result's sign.
    const bool negative = (product < 0) != (d < 0);
    const int64_t half = std::llabs(d) / 2;
    const int64_t q = (std::llabs(product) + half) / std::llabs(d);
    const int64_t result = negative ? -q : q;
    if (result > std::numeric_limits<int32_t>::max() || result < std::numeric_limits<int32_t>::min())
        return -1;
    return static_cast<int32_t>(result);
}
