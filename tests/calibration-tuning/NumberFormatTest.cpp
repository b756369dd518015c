#include "Stellwarden/calibration/engine/NumberFormat.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct FillCase {
    const char* format;
    std::vector<double> values;
    std::string expected;
};

std::string Fill(const FillCase& c) {
    switch (c.values.size()) {
    case 0:
        return FormatNumbers(c.format, {});
    case 1:
        return FormatNumbers(c.format, {c.values[0]});
    default:
        return FormatNumbers(c.format, {c.values[0], c.values[1]});
    }
}

TEST(FormatNumbers, FillsOnlyNumberConversionsAndKeepsReadingsInRange) {
    const double huge = 1e300;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FillCase cases[] = {
        {"Y=%.2lf (%d)", {12.345, 3}, "Y=12.35 (3)"},
        {"%5d|%-4d|", {42, 7}, "   42|7   |"},
        {"100%% %d", {5}, "100% 5"},
        {"%s %n %x %d", {9}, "%s %n %x 9"},    // only %d and %f are conversions
        {"%d %d", {1}, "1 %d"},                // a conversion without a value stays as text
        {"%99999999d", {1}, "%99999999d"},     // a width past three digits is no conversion
        {"%d", {huge}, "9200000000000000000"}, // held inside the range of a whole number
        {"%d", {-huge}, "-9200000000000000000"},
        {"%d", {nan}, "0"},
        {"%d", {INFINITY}, "0"},
    };
    for (const FillCase& c : cases)
        EXPECT_EQ(Fill(c), c.expected) << c.format;
}

} // namespace
