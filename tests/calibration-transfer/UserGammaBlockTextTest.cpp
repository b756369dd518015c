// The text of a user-gamma block write: block number, 32 four-digit values and the checksum.
#include "Stellwarden/dispatch/UserGammaBlocks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

UserGammaBlock Filled(int value) {
    UserGammaBlock values{};
    values.fill(value);
    return values;
}

UserGammaBlock Identity() {
    UserGammaBlock values{};
    for (int i = 0; i < kUserGammaBlockValues; ++i)
        values[static_cast<size_t>(i)] = 2 * i;
    return values;
}

struct BlockCase {
    const char* name;
    const char* code;
    int block;
    UserGammaBlock values;
    std::string digits;   // the 128 value digits
    std::string checksum; // the last two characters
};

void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.name;
}

class BlockText : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockText, IsCodeBlockValuesAndChecksum) {
    const BlockCase& c = GetParam();
    const std::string text = UserGammaBlockText(c.code, c.block, c.values);
    ASSERT_EQ(136u, text.size()) << text;
    char head[8];
    std::snprintf(head, sizeof head, "%s%02d", c.code, c.block);
    EXPECT_EQ(head, text.substr(0, 6));
    EXPECT_EQ(c.digits, text.substr(6, 128));
    EXPECT_EQ(c.checksum, text.substr(134));
}

std::string Repeat(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

std::string IdentityDigits() {
    std::string text;
    char value[8];
    for (int i = 0; i < kUserGammaBlockValues; ++i) {
        std::snprintf(value, sizeof value, "%04d", 2 * i);
        text += value;
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockText,
    ::testing::Values(BlockCase{"ZerosInRedBlock1", "UGRW", 1, Filled(0), std::string(128, '0'), "01"},
                      BlockCase{"ZerosInGreenBlock16", "UGGW", 16, Filled(0), std::string(128, '0'), "10"},
                      BlockCase{"FullScaleInBlueBlock16", "UGBW", 16, Filled(1023), Repeat("1023", 32), "F0"},
                      BlockCase{"IdentityInRedBlock1", "UGRW", 1, Identity(), IdentityDigits(), "E1"},
                      // 32 x 8 + 7 = 263: the sum wraps past 255 and keeps its leading zero.
                      BlockCase{"WrapsToTwoDigits", "UGRW", 7, Filled(8), Repeat("0008", 32), "07"}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

} // namespace
