// Field rules of the table rows: the field reader, integers, the row writer and cuts on character boundaries.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "TOLVEX/CsvRow.h"

namespace {

std::vector<std::string> Fields(const std::string& line) {
    CsvFieldReader reader(line);
    std::vector<std::string> fields;
    while (reader.HasField()) {
        fields.emplace_back(reader.ReadCsvField());
    }
    EXPECT_EQ("", reader.ReadCsvField()); // reading past the end gives empty fields
    EXPECT_FALSE(reader.HasField());
    return fields;
}

TEST(CsvRowTest, FieldReaderSplitsOnUnescapedCommas) {
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"", {""}},
        {",", {""}}, // a comma that is the last character opens no field
        {"a,", {"a"}},
        {",b", {"", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a\\,b,c", {"a,b", "c"}},
        {"a\\\\,b", {"a\\", "b"}},
        {"C:\\x\\y", {"C:\\x\\y"}}, // other backslashes stay
        {"end\\", {"end\\"}},
        {"\\\\\\,\\", {"\\,\\"}},
        {"x\\\\\\\\y,z\\", {"x\\\\y", "z\\"}},
        {"\xE8\xA1\xA8\\,\xE7\xA4\xBA,2", {"\xE8\xA1\xA8,\xE7\xA4\xBA", "2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fields, Fields(c.line)) << c.line;
    }
}

TEST(CsvRowTest, IntegersReadLikeTheCLibrary) {
    struct Case {
        const char* field;
        int value;
    };
    const Case cases[] = {
        {"0", 0},
        {"-1", -1},
        {"007", 7},
        {"123456789", 123456789},
        {"1234567890", 1234567890},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {" \t12", 12},
        {"+5", 5},
        {"5x", 5},
        {"x5", 0},
        {"-", 0},
        {"", 0},
        {"1\\,2", 1},
        {"-0", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value, ParseCsvInt(c.field)) << c.field;
        // The reader's own fast path agrees, also followed by another field.
        const std::string line = std::string(c.field) + ",9";
        CsvFieldReader reader(line);
        EXPECT_EQ(c.value, reader.ReadInt()) << c.field;
        EXPECT_EQ(9, reader.ReadInt()) << c.field;
        EXPECT_FALSE(reader.HasField());
        EXPECT_EQ(0, reader.ReadInt());
    }
}

TEST(CsvRowTest, WriterSeparatesFieldsAndRows) {
    std::string out;
    {
        CsvRowWriter row(&out);
        for (const int value : {0, -1, 9, 10, -2, INT_MIN, INT_MAX}) {
            row.Int(value);
        }
        row.Text("a,b\\c\r\nd");
        row.Bool(1);
        row.Bool(0);
        row.Raw("");
        row.EndRow();
        row.Text("");
        row.EndRow();
    }
    EXPECT_EQ("0,-1,9,10,-2,-2147483648,2147483647,a\\,b\\\\c  d,true,false,\r\n\r\n", out);
}

TEST(CsvRowTest, WriterHandlesRowsAndTextsBeyondItsBuffer) {
    // Reference built with plain string operations.
    const std::string longText(5000, ',');
    std::string expected;
    std::string out;
    {
        CsvRowWriter row(&out);
        for (int i = 0; i < 300; ++i) {
            const std::string name = "name " + std::to_string(i) + std::string(static_cast<size_t>(i % 40), 'x');
            row.Int(i * 1000);
            row.Text(name);
            row.EndRow();
            expected += std::to_string(i * 1000) + "," + name + "\r\n";
        }
        row.Int(1);
        row.Text(longText);
        row.Raw(std::string(5000, 'r'));
        row.EndRow();
    }
    std::string escaped;
    for (int i = 0; i < 5000; ++i) {
        escaped += "\\,";
    }
    expected += "1," + escaped + "," + std::string(5000, 'r') + "\r\n";
    EXPECT_EQ(expected, out);
}

TEST(CsvRowTest, CutsFallOnCharacterBoundaries) {
    struct Case {
        std::string text;
        size_t maxBytes;
        size_t length;
    };
    const Case cases[] = {
        {"abc", 5, 3},
        {"abcdef", 4, 4},
        {"ab\xC3\xA9", 3, 2},               // two-byte character split
        {"ab\xC3\xA9", 4, 4},               // fits whole
        {"a\xE2\x82\xAC", 2, 1},            // three-byte, cut after its lead byte
        {"a\xE2\x82\xAC", 3, 1},            // three-byte, cut inside
        {"a\xF0\x9F\x98\x80z", 4, 1},       // four-byte, cut inside
        {"a\xF0\x9F\x98\x80z", 5, 5},       // four-byte, whole
        {"abc\x80\x80", 4, 4},              // stray continuation bytes: a plain byte cut
        {"\xC3\xA9\x80\x80\x80\x80", 3, 3}, // too many continuation bytes: a plain byte cut
        {"\xE2\x82\xAC", 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.length, Utf8CutLength(c.text, c.maxBytes)) << c.text << " / " << c.maxBytes;
    }
    char buffer[5];
    std::fill(std::begin(buffer), std::end(buffer), 'z');
    CopyBoundedText(buffer, sizeof buffer, "ab\xE2\x82\xAC");
    EXPECT_EQ(std::string("ab\0\0\0", 5), std::string(buffer, 5));
}

} // namespace
