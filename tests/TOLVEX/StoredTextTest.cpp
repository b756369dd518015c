// The stored form of log-ins and passwords, checked against forms worked out by hand from the fixed table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TOLVEX/StoredText.h"

namespace {

struct KnownForm {
    const char* plain;
    const char* stored;
};

// Changing the table or the walk breaks every file ever written, so these pin both.
const KnownForm kKnownForms[] = {
    {"A", "ij"},
    {"admin", "befqnfkhcn"},
    {"p@ss,w\\rd", "cpafpdpoccmekmaphp"},
    {"caf\xC3\xA9", "bgfnmoabgi"},
};

TEST(StoredTextTest, EncodesAndDecodesKnownForms) {
    for (const KnownForm& form : kKnownForms) {
        std::string stored;
        EXPECT_EQ(1, EncodeStoredText(form.plain, &stored));
        EXPECT_EQ(form.stored, stored) << form.plain;
        std::string plain = "stale";
        EXPECT_TRUE(DecodeStoredText(form.stored, &plain));
        EXPECT_EQ(form.plain, plain);
    }
}

TEST(StoredTextTest, EveryByteValueRoundTripsAsLetterPairs) {
    for (int b = 1; b < 256; ++b) {
        const char text[2] = {static_cast<char>(b), 0};
        std::string stored;
        EncodeStoredText(text, &stored);
        ASSERT_EQ(2u, stored.size());
        EXPECT_GE(stored[0], 'a');
        EXPECT_LE(stored[0], 'p');
        EXPECT_GE(stored[1], 'b');
        EXPECT_LE(stored[1], 'q');
        std::string plain;
        EXPECT_TRUE(DecodeStoredText(stored.c_str(), &plain));
        EXPECT_EQ(std::string(text), plain);
    }
}

TEST(StoredTextTest, EmptyTextHasEmptyForm) {
    std::string stored = "stale";
    EXPECT_EQ(1, EncodeStoredText("", &stored));
    EXPECT_EQ("", stored);
    EXPECT_EQ(1, EncodeStoredText(nullptr, &stored));
    EXPECT_EQ("", stored);
    std::string plain = "stale";
    EXPECT_TRUE(DecodeStoredText("", &plain));
    EXPECT_EQ("", plain);
}

TEST(StoredTextTest, MalformedFormsFailWithEmptyResult) {
    for (const char* bad : {"ijb", "az", "qb", "a", "IJ", "i!", "ij ij"}) {
        std::string plain = "stale";
        EXPECT_FALSE(DecodeStoredText(bad, &plain)) << bad;
        EXPECT_EQ("", plain) << bad;
    }
}

TEST(StoredTextTest, DecodeStopsAtFirstZeroByte) {
    // Scramble "x\0y" by hand through the public walk, then write it as letters.
    unsigned char bytes[3] = {'x', 0, 'y'};
    ScrambleBytes(bytes, 3);
    std::string stored;
    for (const unsigned char b : bytes) {
        stored.push_back(static_cast<char>('a' + (b >> 4)));
        stored.push_back(static_cast<char>('b' + (b & 15)));
    }
    std::string plain;
    EXPECT_TRUE(DecodeStoredText(stored.c_str(), &plain));
    EXPECT_EQ("x", plain);
}

TEST(StoredTextTest, WalkStartsAtLengthModuloTableAndStepsAfterWrap) {
    // 256 zero bytes show the table itself (start index 0, step 0).
    std::vector<unsigned char> table(256, 0);
    ScrambleBytes(table.data(), 256);
    // 300 bytes start at index 44 and wrap after 212 bytes, from then on one higher.
    std::vector<unsigned char> zeros(300, 0);
    ScrambleBytes(zeros.data(), 300);
    for (int i = 0; i < 300; ++i) {
        const unsigned char expected = i < 212 ? table[static_cast<size_t>(44 + i)]
                                               : static_cast<unsigned char>(table[static_cast<size_t>(i - 212)] + 1);
        ASSERT_EQ(expected, zeros[static_cast<size_t>(i)]) << "byte " << i;
    }
    UnscrambleBytes(zeros.data(), 300);
    EXPECT_EQ(std::vector<unsigned char>(300, 0), zeros);
}

TEST(StoredTextTest, LongTextRoundTrips) {
    std::string text;
    for (int i = 0; i < 700; ++i) {
        text.push_back(static_cast<char>(1 + i % 255));
    }
    std::string stored;
    EncodeStoredText(text.c_str(), &stored);
    EXPECT_EQ(1400u, stored.size());
    std::string plain;
    EXPECT_TRUE(DecodeStoredText(stored.c_str(), &plain));
    EXPECT_EQ(text, plain);
}

} // namespace
