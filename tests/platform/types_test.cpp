// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "platform/types.h"

enum class TColorPart { cpRed, cpGreen, cpBlue };

TEST(TSet, MembersAndOperators)
{
    using S = TSet<TColorPart>;
    S a{TColorPart::cpRed, TColorPart::cpBlue};
    // cpRed is bit 0 and cpBlue bit 2, so {red, blue} is 0b101.
    EXPECT_EQ(a.ToBits(), 0b101u);
    EXPECT_TRUE(a.Has(TColorPart::cpBlue));
    EXPECT_FALSE(a.Has(TColorPart::cpGreen));
    // Here + is union, - is difference and * is intersection; FromBits(7) holds all three members.
    EXPECT_EQ(a + S(TColorPart::cpGreen), S::FromBits(7));
    EXPECT_EQ(a - S(TColorPart::cpRed), S(TColorPart::cpBlue));
    EXPECT_EQ((a * S{TColorPart::cpRed, TColorPart::cpGreen}), S(TColorPart::cpRed));
    EXPECT_TRUE((a * S(TColorPart::cpGreen)).Empty());
}
