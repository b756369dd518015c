/*
 * Checks the path from tab-separated text to generated C++ source: parsing into rows, sorting with
 * a check for repeated ids, and writing the table out. Parsing appends to row and error lists that
 * the caller owns, so several files can be gathered before one sort. Problems are reported as
 * texts that begin with file and line, and a refused line adds no row. Repeated ids come to light
 * in the sort, once the rows of all files are together.
 */
#include "resources/tools/string_table_source.h"

#include <gtest/gtest.h>

namespace resources {
namespace {

struct Parsed {
    std::vector<StringTableRow> rows;
    std::vector<std::string> errors;
};

Parsed Parse(std::string_view content) {
    Parsed parsed;
    ParseStringTable(content, "a.tsv", parsed.rows, parsed.errors);
    return parsed;
}

TEST(StringTableSource, ReadsIdsTextsAndEscapes) {
    const auto parsed = Parse("# comment line\n"
                              "\n"
                              "57344\tQuennet\r\n"
                              "0x136\t\\\\CalibrationData\n"
                              "200\tLine one\\nLine two\\tcolumn\\r\n"
                              "201\t  blanks kept  \n"
                              "202\t\n"
                              "203\ttab\tinside\n"
                              "204\tno newline at end");
    // The streamed text is evaluated when the check fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front();
    ASSERT_EQ(parsed.rows.size(), 7u);
    const std::vector<std::pair<int, std::string>> expected = {{57344, "Quennet"},
                                                               {0x136, "\\CalibrationData"},
                                                               {200, "Line one\nLine two\tcolumn\r"},
                                                               {201, "  blanks kept  "},
                                                               {202, ""},
                                                               {203, "tab\tinside"},
                                                               {204, "no newline at end"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(parsed.rows[i].id, expected[i].first);
        EXPECT_EQ(parsed.rows[i].text, expected[i].second);
    }
    EXPECT_EQ(parsed.rows[0].line, 3);
    EXPECT_EQ(parsed.rows[0].file, "a.tsv");
}

TEST(StringTableSource, SkipsByteOrderMark) {
    // The literal is split because a hex escape takes every hex digit that follows: "\xBF5" would
    // be read as one escape.
    const auto parsed = Parse("\xEF\xBB\xBF"
                              "5\tfive\n");
    ASSERT_TRUE(parsed.errors.empty());
    ASSERT_EQ(parsed.rows.size(), 1u);
    EXPECT_EQ(parsed.rows[0].id, 5);
}

TEST(StringTableSource, RefusesMalformedLinesWithTheirPlace) {
    struct Case {
        const char* line;
        const char* message;
    };
    // 65536 is one more than 16 bits can hold. In the UTF-8 cases, 0x28 is no continuation byte
    // after 0xC3, C0 AF is a two-byte form of "/", and ED A0 80 encodes the surrogate U+D800.
    const Case cases[] = {
        {"100 no tab", "expected id, TAB, text"},  {"0\tzero", "id must be"},
        {"65536\ttoo big", "id must be"},          {"-5\tnegative", "id must be"},
        {" 5\tleading blank", "id must be"},       {"12a\tjunk", "id must be"},
        {"0x\tempty hex", "id must be"},           {"7\tbad \\q escape", "unknown escape \\q"},
        {"7\tends in \\", "backslash at the end"}, {"7\tbad \xC3\x28 utf8", "not UTF-8"},
        {"7\toverlong \xC0\xAF", "not UTF-8"},     {"7\tsurrogate \xED\xA0\x80", "not UTF-8"},
    };
    for (const Case& c : cases) {
        const auto parsed = Parse(std::string("1\tfine\n") + c.line + "\n");
        ASSERT_EQ(parsed.errors.size(), 1u) << c.line;
        EXPECT_NE(parsed.errors[0].find("a.tsv:2: "), std::string::npos) << parsed.errors[0];
        EXPECT_NE(parsed.errors[0].find(c.message), std::string::npos) << parsed.errors[0];
        EXPECT_EQ(parsed.rows.size(), 1u) << c.line;
    }
}

TEST(StringTableSource, DuplicateIdsAcrossFilesNameBothPlaces) {
    std::vector<StringTableRow> rows;
    std::vector<std::string> errors;
    ParseStringTable("30\tthirty\n10\tten\n", "shell.tsv", rows, errors);
    ParseStringTable("\n20\ttwenty\n10\tanother ten\n", "store.tsv", rows, errors);
    ASSERT_TRUE(errors.empty());
    SortStringTable(rows, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "store.tsv:3: id 10 is already given at shell.tsv:2");
    // The repeated row is reported but kept, so the order is 10, 10, 20, 30 and id 20 is at index
    // 2.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].id, 10);
    EXPECT_EQ(rows[2].id, 20);
    EXPECT_EQ(rows[3].id, 30);
}

TEST(StringTableSource, GeneratedSourceEscapesEveryAwkwardByte) {
    const std::vector<StringTableRow> rows = {
        {1, "quote \" backslash \\ question ?? end", "a.tsv", 1},
        {2, "newline\nthen digit 7 after \x01", "a.tsv", 2},
        {3, "\xC3\xA9t\xC3\xA9", "a.tsv", 3},
    };
    const std::string source = GenerateStringTableSource(rows);
    EXPECT_NE(source.find(R"({1, "quote \042 backslash \134 question \077\077 end"},)"), std::string::npos) << source;
    EXPECT_NE(source.find(R"({2, "newline\012then digit 7 after \001"},)"), std::string::npos) << source;
    EXPECT_NE(source.find(R"({3, "\303\251t\303\251"},)"), std::string::npos) << source;
    // C++ has no arrays of length zero, so an empty table becomes a null pointer.
    EXPECT_NE(GenerateStringTableSource({}).find("kStrings = nullptr"), std::string::npos);
}

} // namespace
} // namespace resources
