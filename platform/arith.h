// Integer arithmetic shared by the canvas mapping and the engine's zoom computations.
#pragma once

#include <cstdint>

// number * numerator / denominator computed in 64 bits and rounded to the nearest integer, halves
// away from zero; -1 when the denominator is 0 or the result does not fit in 32 bits.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);
