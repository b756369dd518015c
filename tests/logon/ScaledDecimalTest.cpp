// The decimal text of scaled integers and reading it back: signs, zero-padded fractions, formats and bounds.
#include "Stellwarden/kit/ScaledDecimal.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

TEST(ScaledValueText, Table) {
    struct Case {
        const char* format;
        int scale;
        int value;
        const char* text;
    };
    const Case cases[] = {
        {"%d", 1, 42, "42"},
        {"%d", 1, -7, "-7"},
        {"%d", 0, -7, "-7"}, // scale not set: the plain integer
        {"%d.%d", 10, 25, "2.5"},
        {"%d.%d", 10, 0, "0.0"},
        {"%d.%d", 10, -25, "-2.5"},
        {"%d.%d", 10, -5, "-0.5"}, // the sign once, also without a whole part
        {"%d.%d", 10, -10, "-1.0"},
        {"%d.%d", 100, 5, "0.05"}, // the fraction zero-padded to the scale's places
        {"%d.%d", 100, 205, "2.05"},
        {"%d.%d", 100, -105, "-1.05"},
        {"%d.%d", 100, 99, "0.99"},
        {"%d.%1d", 10, 1000, "100.0"},
        {"%d.%03d", 1000, 287, "0.287"},
        {"%d.%03d", 1000, -7, "-0.007"},
        {"%d.%d", 16, 17, "1.01"}, // a scale that is not a power of ten: the digits of 15
        {"%d.%d", 10, 32767, "3276.7"},
        {"%d.%d", 10, -32768, "-3276.8"},
        {"%d", 1, INT_MIN, "-2147483648"},
        {"%5d", 1, -42, "  -42"},
        {"%-5d|", 1, -42, "-42  |"},
        {"%05d", 1, -42, "-0042"},
        {"%+d", 1, 42, "+42"},
        {"%.3d", 1, 7, "007"},
        {"%ld.%ld", 10, 12, "1.2"},
        {"%d%%", 1, 50, "50%"},
        {"x=%d.%d [V]", 10, -3, "x=-0.3 [V]"},
        {"%d", 10, 25, "2"},            // a format with one conversion shows the whole part only
        {"%d.%d.%d", 10, 25, "2.5.%d"}, // a third conversion has no number
        {"%s %x", 10, 25, "%s %x"},     // other conversions are copied as they stand
        {"100%", 1, 5, "100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaledValueText(c.format, c.scale, c.value), c.text)
            << c.format << " scale " << c.scale << " value " << c.value;
}

TEST(ReadScaledValue, Table) {
    struct Case {
        const char* text;
        int scale;
        long long value;
    };
    const Case cases[] = {
        {"2.5", 10, 25},
        {"2.6", 10, 26},
        {"12", 10, 120},
        {"10.0", 10, 100},
        {"-0.5", 10, -5},
        {"-2.5", 10, -25},
        {"0.29", 100, 29}, // exact: no binary rounding below the true product
        {"0.57", 100, 57},
        {"1.15", 100, 115},
        {"0.295", 100, 29}, // beyond the scale's resolution: cut, not rounded
        {"0.299", 100, 29},
        {"-0.299", 100, -29}, // toward zero
        {"0.287", 1000, 287},
        {"0.5", 100, 50},
        {"0.05", 100, 5},
        {".5", 10, 5},
        {"-.5", 10, -5},
        {"5.", 10, 50},
        {"  +3.75 V", 100, 375},
        {"\t-1", 10, -10},
        {"", 10, 0},
        {"-", 10, 0},
        {"abc", 10, 0},
        {"1,5", 10, 10}, // the point only, whatever the locale
        {"7", 1, 7},
        {"7.9", 1, 7},
        {"7", 0, 7},
        {"3276.7", 10, 32767},
        {"-3276.8", 10, -32768},
        {"0.000000000000000000001", 10, 0},
        {"99999999999999999999999", 10, 1'000'000'000'000'000LL},
        {"-99999999999999999999999", 10, -1'000'000'000'000'000LL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadScaledValue(c.text, c.scale), c.value) << '"' << c.text << "\" scale " << c.scale;
}

TEST(ScaledDecimal, EveryValueOfTheRangeReadsBackAsItself) {
    for (const auto& [format, scale] : {std::pair{"%d", 1}, std::pair{"%d.%d", 10}, std::pair{"%d.%d", 100},
                                        std::pair{"%d.%03d", 1000}, std::pair{"%d.%1d", 10}}) {
        int mismatches = 0;
        for (int value = -32768; value <= 32767; ++value)
            if (ReadScaledValue(ScaledValueText(format, scale, value), scale) != value && ++mismatches <= 3)
                ADD_FAILURE() << format << " scale " << scale << ": " << value << " shows as "
                              << ScaledValueText(format, scale, value);
        EXPECT_EQ(mismatches, 0) << format << " scale " << scale;
    }
}

} // namespace
