// The texts of both command forms: the old line forms, the cleaning and classification of reply lines,
// the replying-ID suffix, the ID collection rules, and the NP request, escaping and reply parsing.

#include <gtest/gtest.h>

#include <climits>

#include "ScriptedTransport.h"
#include "link/common/CNewProtocolTransport.h"
#include "link/common/LineProtocolText.h"
#include "link/common/ReplyText.h"

namespace {

using namespace std::string_literals;

// A set line is a four-letter command, a field of four characters and CR LF. With the last
// argument false, a plus sign takes the fourth column and the number is right-aligned in the other
// three: 5 becomes three spaces and 5, or two spaces, 5 and a plus. 100 then fills the field
// completely.
TEST(LineForms, ExactTexts) {
    struct Case {
        std::string formed, expected;
    };
    // The seconds are 1 here to show that the clock text stops at the minutes.
    const platform::LocalTime noon{2009, 5, 1, 12, 0, 1, 0, 5};
    // The zero-padded form counts the minus sign in its width of four, so -5 becomes -005. The
    // position line writes both numbers with three digits. The clock text uses two digits each for
    // year, month, day, hour and minute, and carries no CR LF of its own.
    const Case cases[] = {
        {QueryLine("VOLM"), "VOLM????\r\n"},
        {SetLine("VOLM", 5, true), "VOLM   5\r\n"},
        {SetLine("VOLM", 5, false), "VOLM  5+\r\n"},
        {SetLine("POWR", 1, true), "POWR   1\r\n"},
        {SetLine("POWR", 0, false), "POWR  0+\r\n"},
        {SetLine("VLMP", -5, true), "VLMP  -5\r\n"},
        {SetLine("VLMP", -5, false), "VLMP -5+\r\n"},
        {SetLine("INPS", 100, true), "INPS 100\r\n"},
        {SetLine("INPS", 100, false), "INPS100+\r\n"},
        {ZeroPaddedSetLine("IAVD", 3), "IAVD0003\r\n"},
        {ZeroPaddedSetLine("ITVD", 0), "ITVD0000\r\n"},
        {ZeroPaddedSetLine("IAVD", -5), "IAVD-005\r\n"},
        {IdLockLine(3), "IDLK   3\r\n"},
        {IdLockLine(0), "IDLK   0\r\n"},
        {IdLockLine(255), "IDLK 255\r\n"},
        {PipPosition2Line(5, 100), "MPOS005100\r\n"},
        {PackedInputLine("9100"), "INPE9100\r\n"},
        {ClockText(noon, true), "DATE0905011200"},
        {ClockText(noon, false), "DATE0905011200+"},
        {ClockText({2031, 12, 31, 23, 59, 0}, true), "DATE3112312359"},
        {RawLine("POWR????"), "POWR????\r\n"},
        {std::string(kSetAndCollectIdsLine), "IDST001+\r\n"},
        {std::string(kCollectIdsLine), "IDST???+\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.formed, c.expected);
}

TEST(LineForms, ControlCharacters) {
    EXPECT_FALSE(HasControlCharacter("POWR0001"));
    // Bytes of 0x80 and above, as in UTF-8 text, do not count as control characters, but DEL
    // (0x7F) does.
    EXPECT_FALSE(HasControlCharacter("TXDP1:\"a b\"~\xC3\xA9"));
    // The s suffix is needed for the last text: a string made from a plain literal would end
    // before the NUL, and the check would have nothing to find.
    for (const std::string& text : {"POWR0001\r\n"s, "POWR\n0001"s, "\tPOWR"s, "PO\x7FWR"s, "POWR\0"s})
        EXPECT_TRUE(HasControlCharacter(text)) << text;
}

// Cleaning has two steps: drop unprintable bytes at the front, then keep text up to the first byte
// outside 0x20 to 0x7E. A NUL ends the text in either step, so nothing after a leading NUL is
// kept.
TEST(ReplyLines, Cleaning) {
    struct Case {
        std::string raw, cleaned;
    };
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // with the C and D directly after it, the escape for DEL would become a different and too
    // large number.
    const Case cases[] = {
        {"OK\r", "OK"},
        {"\r\n\x01OK", "OK"},       // leading control bytes dropped
        {"  20 001\r", "  20 001"}, // spaces are printable
        {"AB\x7F"
         "CD",
         "AB"}, // DEL ends the line
        {"A\xB0"
         "B",
         "A"},                // so does a byte of 0x80 and above
        {"\xB0\xB1OK", "OK"}, // leading ones are dropped
        {"\0OK"s, ""},        // a leading NUL stops the dropping and ends the line
        {"OK\0junk"s, "OK"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanReplyText(c.raw), c.cleaned) << c.raw;
}

// By the first two letters only, case-sensitively: a value that merely begins with a status word's
// letters is taken for that word.
TEST(ReplyLines, Classification) {
    struct Case {
        const char* line;
        ReplyWord word;
    };
    // Two letters are enough and one is not, so TI is a time-out while O and E are ordinary text.
    // A leading space counts as the first letter, which is why a space before OK hides the word.
    const Case cases[] = {
        {"OK", ReplyWord::Ok},
        {"OK 001", ReplyWord::Ok},
        {"OKAY", ReplyWord::Ok},
        {"ERR", ReplyWord::Err},
        {"ERROR", ReplyWord::Err},
        {"ER", ReplyWord::Err},
        {"LOCKED", ReplyWord::Locked},
        {"LOW", ReplyWord::Locked},
        {"UNSELECTED", ReplyWord::Unselected},
        {"UNIT 3", ReplyWord::Unselected},
        {"TIMEOUT", ReplyWord::Timeout},
        {"TI", ReplyWord::Timeout},
        {"WAIT", ReplyWord::Wait},
        {"WARM", ReplyWord::Wait},
        {"ok", ReplyWord::Other},
        {"Ok", ReplyWord::Other},
        {" OK", ReplyWord::Other},
        {"O", ReplyWord::Other},
        {"E", ReplyWord::Other},
        {"", ReplyWord::Other},
        {"20", ReplyWord::Other},
        {"QVR-3917", ReplyWord::Other},
        {"ID:001", ReplyWord::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyReply(c.line), c.word) << c.line;
}

// The suffix is a space and exactly three digits at the end of the text. 1001 has no space, 1 01
// has too few digits and 1 0012 too many, so they come back unchanged. A value that is just 001 is
// kept, as nothing stands before its digits.
TEST(ReplyLines, ReplyIdSuffix) {
    struct Case {
        std::string reply, stripped;
    };
    const Case cases[] = {
        {"1 001", "1"},
        {"20 003", "20"},
        {"OK 001", "OK"},
        {"1920,1080 002", "1920,1080"},
        {"QVR-3917   255", "QVR-3917"}, // trailing spaces go with the suffix
        {"A\x01"
         "B 001",
         "A"},        // the rest is cut at its first control character
        {" 001", ""}, // four characters are more than three
        {"001", "001"},
        {"100", "100"},
        {"1001", "1001"},
        {"1 01", "1 01"},
        {"1 0012", "1 0012"},
        {"1 00a", "1 00a"},
        {"A  ", "A  "}, // without the suffix nothing is trimmed
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripReplyId(c.reply), c.stripped) << c.reply;
        // A suffix has at least four characters, so removing one must change the text. Comparing
        // input and output thus gives the expected answer of EndsWithReplyId without another
        // column.
        EXPECT_EQ(EndsWithReplyId(c.reply), c.stripped != c.reply) << c.reply;
    }
}

// Leading spaces and a sign are accepted, reading stops at the first character that is not a
// digit, and text without a number gives 0. Leading zeros do not mean octal: 0020 is 20. Numbers
// too large for an int stop at its limits instead of wrapping.
TEST(ReplyLines, LeadingNumber) {
    struct Case {
        const char* text;
        int number;
    };
    const Case cases[] = {{"42", 42},
                          {"-5", -5},
                          {"12abc", 12},
                          {"abc", 0},
                          {"", 0},
                          {" 7", 7},
                          {"+3", 3},
                          {"-", 0},
                          {"0020", 20},
                          {"1,2", 1},
                          {"99999999999", INT_MAX},
                          {"-99999999999", INT_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(LeadingNumber(c.text), c.number) << c.text;
}

// The ID: prefix is accepted in either case under both rules. Beyond that the rules exclude each
// other: SetAndCollect takes a space and three digits at the end, as in OK 001, while Collect
// takes a line of exactly three digits, so 007 is 7 but 0070 is not an ID. 0 stands for no ID
// found.
TEST(ReplyLines, IdCollectionRules) {
    struct Case {
        const char* line;
        int setAndCollect, collect;
    };
    const Case cases[] = {
        {"ID:003", 3, 3}, {"id:012", 12, 12}, {"Id:7", 7, 7},     {"ID:2550", 255, 255},
        {"ID:abc", 0, 0}, {"OK 001", 1, 0},   {"MON 017", 17, 0}, {" 005", 5, 0},
        {"007", 0, 7},    {"0070", 0, 0},     {"OK", 0, 0},       {"garbage", 0, 0},
        {"12 3", 0, 0},   {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdFromCollectLine(c.line, IdRule::SetAndCollect), c.setAndCollect) << c.line;
        EXPECT_EQ(IdFromCollectLine(c.line, IdRule::Collect), c.collect) << c.line;
    }
}

// The comma separates the fields of a request, so a comma inside a value gets a backslash before
// it, and so does a backslash itself. Quotes, colons and brackets pass unchanged.
TEST(NpTexts, Escaping) {
    EXPECT_EQ(EscapeNpValue("a,b\\c"), "a\\,b\\\\c");
    EXPECT_EQ(EscapeNpValue("\\,"), "\\\\\\,");
    EXPECT_EQ(EscapeNpValue("1:\"[001]\",2:\"\""), "1:\"[001]\"\\,2:\"\"");
    EXPECT_EQ(EscapeNpValue(""), "");
}

// The request tests just build lines; the transport is here because CNewProtocolTransport cannot
// be constructed without one, and no reply is scripted.
class NpRequest : public ::testing::Test {
protected:
    linktest::ScriptedTransport link;
};

TEST_F(NpRequest, Lines) {
    struct Case {
        int monitorId;
        const char* name;
        std::string value;
        bool noIdLock, remoteKey, noReply;
        std::string line;
    };
    // The address is the monitor ID, or X when that is 0; noIdLock puts 0 there whatever the ID
    // is. The row with remoteKey and noReply both set changes the next two fields from 1,0 to 0,R
    // and leaves the name empty. Values are escaped, and question marks are sent as given.
    const Case cases[] = {
        {3, "VOLM", "20", false, false, false, "+3,1,0,VOLM,20,XX\r\n"},
        {0, "VOLM", "20", false, false, false, "+X,1,0,VOLM,20,XX\r\n"},
        {0, "VOLM", "20", true, false, false, "+0,1,0,VOLM,20,XX\r\n"},
        {3, "VOLM", "20", true, false, false, "+0,1,0,VOLM,20,XX\r\n"},
        {255, "POWR", "?", false, false, false, "+255,1,0,POWR,?,XX\r\n"},
        {3, "", "7", false, true, true, "+3,0,R,,7,XX\r\n"},
        {0, "TXDP", "a,b\\c", false, false, false, "+X,1,0,TXDP,a\\,b\\\\c,XX\r\n"},
        {0, "POWR", "????", false, false, false, "+X,1,0,POWR,????,XX\r\n"},
        {0, "CONT*9*", "30", false, false, false, "+X,1,0,CONT*9*,30,XX\r\n"},
    };
    for (const Case& c : cases) {
        CNewProtocolTransport np(link, c.monitorId);
        std::string line = "junk";
        EXPECT_TRUE(np.BuildRequest(c.name, c.value, c.noIdLock, c.remoteKey, line, c.noReply)) << c.line;
        EXPECT_EQ(line, c.line);
    }
}

// A request line holds at most 255 characters with its CR LF, counted after escaping; a longer one, or
// one whose name or value holds a control character, is refused whole.
TEST_F(NpRequest, RefusedRequests) {
    CNewProtocolTransport np(link, 3);
    std::string line;
    // The fixed part takes 17 characters, which leaves 255 - 17 = 238 for the value.
    const size_t room = CNewProtocolTransport::kMaxRequest - std::string("+3,1,0,NAME,,XX\r\n").size();
    EXPECT_TRUE(np.BuildRequest("NAME", std::string(room, 'v'), false, false, line, false));
    EXPECT_EQ(line.size(), 255u);
    EXPECT_FALSE(np.BuildRequest("NAME", std::string(room + 1, 'v'), false, false, line, false));
    // A refusal also clears the caller's line, so the request built just before cannot be sent by
    // mistake.
    EXPECT_EQ(line, "");
    // 237 letters and an escaped comma make 239 characters, one more than fits, although the
    // unescaped value has just 238.
    EXPECT_FALSE(np.BuildRequest("NAME", std::string(room - 1, 'v') + ",", false, false, line, false))
        << "the escaped comma takes two characters";
    // Let through, the CR LF in this value would end the request early and the rest would go out
    // as a second request line.
    EXPECT_FALSE(np.BuildRequest("NAME", "1\r\n+3,1,0,RSET,0001,XX", false, false, line, false));
    EXPECT_FALSE(np.BuildRequest("PO\nWR", "1", false, false, line, false));
    // The value is checked in the remote-key form too, where the name is empty.
    EXPECT_FALSE(np.BuildRequest("", "\x7F", false, true, line, true));
}

// The result is -1 for OK, -2 for WAIT, -3 for NEXT, and 1, 2 or 3 for ERR, LOCKED and UNSELECTED,
// the same numbers as the reply status of the old form. 0 means that the line is no usable reply
// to this request, for instance because the name differs or the value is missing.
TEST(NpTexts, ReplyParsing) {
    struct Case {
        const char* line;
        const char* name;
        int result;
        std::string value;
    };
    // Names are compared without regard to case, but result words must match exactly, so a
    // lower-case ok gives 0. Empty fields are skipped, which is why a trailing comma after the
    // name still means no value. Fields after the value are ignored. WAIT alone needs neither name
    // nor value. Escapes are undone after splitting, so an escaped comma stays inside its value.
    const Case cases[] = {
        {"+3,OK,VOLM,20", "VOLM", -1, "20"},
        {"+3,OK,volm,20", "VOLM", -1, "20"},
        {"+X,OK,VOLM,5", "VOLM", -1, "5"},
        {"+3,OK,VLMP,20", "VOLM", 0, ""},
        {"+3,OK,VOLM", "VOLM", 0, ""},
        {"+3,OK,VOLM,", "VOLM", 0, ""},
        {"+3,ERR,VOLM,20", "VOLM", 1, "20"},
        {"+3,ERR,VOLM", "VOLM", 0, ""},
        {"+3,LOCKED,VOLM,20", "VOLM", 2, "20"},
        {"+3,UNSELECTED,VOLM,0", "VOLM", 3, "0"},
        {"+3,WAIT", "VOLM", -2, ""},
        {"+3,WAIT,OTHR", "VOLM", -2, ""},
        {"+3,NEXT,NAME,a", "NAME", -3, "a"},
        {"+3,ok,VOLM,20", "VOLM", 0, ""},
        {"+3,TIMEOUT,VOLM,20", "VOLM", 0, ""},
        {"+3,BAD,VOLM,20", "VOLM", 0, ""},
        {"OK", "VOLM", 0, ""},
        {"", "VOLM", 0, ""},
        {"+3,OK,INF1,A\\,B", "INF1", -1, "A,B"},
        {"+3,OK,TXDP,a\\,b\\\\c", "TXDP", -1, "a,b\\c"},
        {"+3,OK,TXDP,x\\\\\\,y", "TXDP", -1, "x\\,y"},
        {"+3,OK,TXDP,a\\,b\\,c", "TXDP", -1, "a,b,c"},
        {"+3,,OK,,VOLM,,20", "VOLM", -1, "20"},
        {"+3,OK,VOLM,20,extra", "VOLM", -1, "20"},
        {"+3,OK,,20", "", 0, ""}, // the empty name is skipped: "20" is the name, no value
    };
    for (const Case& c : cases) {
        std::string value;
        EXPECT_EQ(CNewProtocolTransport::ParseReply(c.line, c.name, &value), c.result) << c.line;
        // Results 0 and -2 carry no value, so the text is not compared for them.
        if (c.result != 0 && c.result != -2) {
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

} // namespace
