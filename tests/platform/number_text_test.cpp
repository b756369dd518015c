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
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ParseLeadingDouble(c.text), c.value) << c.text;
    }
}

} // namespace
} // namespace platform
