/*
 * Table tests for two text conversions: ParseLeadingDouble reads the number at the front of a text
 * and ignores what follows, and FormatFixed writes a double with a fixed number of decimals.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(NumberTextTest, LeadingDecimalReadsLikeAtofInTheCLocale) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"0.312700", 0.3127}, {"  -9.9990", -9.999}, {"+2.5e1x", 25.0}, {"0.31abc", 0.31},
        {".5", 0.5},          {"abc", 0.0},          {"", 0.0},         {"--1", 0.0},
        {"1e999", 0.0},       {"\t7", 7.0},
    };
    // Text with no number at its front gives 0.0, and so does "1e999", which is too large for a
    // double: no infinity comes back.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ParseLeadingDouble(c.text), c.value) << c.text;
    }
}

TEST(NumberTextTest, FixedDecimalsWriteLikePrintfInTheCLocale) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.3127, 6, "0.312700"},
        {-0.35, 6, "-0.350000"},
        {450.125, 6, "450.125000"},
        {2.0000005, 6, "2.000001"},
        {9999.0, 6, "9999.000000"},
        {1e20, 2, "100000000000000000000.00"},
        {0.5, 0, "0"},
        {1.5, 0, "2"},
        {0.1, 25, "0.10000000000000001"}, // at most 17 decimals
    };
    // Exact ties go to the even digit, so 0.5 gives "0" and 1.5 gives "2".
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
    }
}

} // namespace
} // namespace platform
