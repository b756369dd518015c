// Parsing of both line forms, NP escaping, user-gamma block texts and the loopback guard.
#include "tools/monitor-sim/net_util.h"
#include "tools/monitor-sim/user_gamma.h"
#include "tools/monitor-sim/wire_form.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using sim::Request;

// Checks the simulator's parsing and guard functions directly, with no hub or monitor running.
// Request lines of both forms go in as text and come out as a request with code, parameter and
// flags; NP values are also escaped and split again to show that nothing is lost. The gamma tests
// tie block texts, checksums and single-point writes to worked numbers. The last tests make sure
// that binding and sending refuse addresses outside 127.
struct OldCase {
    const char* line;
    const char* code;
    const char* param;
    bool query;
    bool unlocked;
    Request::Special special;
};

TEST(OldForm, SplitsCodeParameterAndLockForm) {
    const OldCase cases[] = {
        {"VOLM????", "VOLM", "", true, false, Request::Plain},
        {"POWR???+", "POWR", "", true, true, Request::Plain},
        {"VOLM   5", "VOLM", "   5", false, false, Request::Plain},
        {"VOLM  5+", "VOLM", "  5", false, true, Request::Plain},
        {"OFSR-005", "OFSR", "-005", false, false, Request::Plain},
        {"DATE0903051407+", "DATE", "0903051407", false, true, Request::Plain},
        {"IDST001+", "IDST", "", false, true, Request::CollectSet},
        {"IDST???+", "IDST", "", true, true, Request::CollectGet},
        {"IDST  1+", "IDST", "  1", false, true, Request::Plain},
        // Text codes keep a trailing "+" as part of their text.
        {"TXDP1:\"a+\"", "TXDP", "1:\"a+\"", false, false, Request::Plain},
        {"SC01????", "SC01", "", true, false, Request::Plain},
    };
    for (const OldCase& c : cases) {
        SCOPED_TRACE(c.line);
        Request r = sim::ParseOldForm(c.line);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.param, c.param);
        EXPECT_EQ(r.query, c.query);
        EXPECT_EQ(r.unlocked, c.unlocked);
        EXPECT_EQ(r.special, c.special);
        EXPECT_FALSE(r.malformed);
    }
    // A line too short for a four-character code is marked malformed.
    EXPECT_TRUE(sim::ParseOldForm("VOL").malformed);
}

TEST(NpForm, ParsesFieldsEscapesAndPerInputNames) {
    // On the wire the value holds a backslash before the comma and two backslashes before the c.
    // Parsing gives back a bare comma and one backslash, so the escaped comma does not split the
    // field.
    Request r = sim::ParseNp("+3,1,0,TXDP,1:\"a\\,b\\\\c\",XX");
    EXPECT_EQ(r.npId, "3");
    EXPECT_EQ(r.code, "TXDP");
    EXPECT_EQ(r.param, "1:\"a,b\\c\"");
    EXPECT_FALSE(r.query);
    EXPECT_FALSE(r.malformed);

    Request q = sim::ParseNp("+X,1,0,POWR,????,XX");
    EXPECT_TRUE(q.query);
    EXPECT_EQ(q.npId, "X");

    // The part between asterisks is taken off the code: a number becomes the input, ALL becomes
    // -1, and other text such as x makes the request malformed.
    Request in = sim::ParseNp("+2,1,0,CONT*9*,30,XX");
    EXPECT_EQ(in.code, "CONT");
    EXPECT_EQ(in.input, 9);
    EXPECT_EQ(sim::ParseNp("+2,1,0,GAMM*ALL*,4,XX").input, -1);
    EXPECT_TRUE(sim::ParseNp("+2,1,0,GAMM*x*,4,XX").malformed);

    // In a remote key request the name field is empty and the key number travels as the parameter.
    Request key = sim::ParseNp("+X,0,R,,7,XX");
    EXPECT_TRUE(key.remoteKey);
    EXPECT_FALSE(key.replyWanted);
    EXPECT_EQ(key.param, "7");

    EXPECT_TRUE(sim::ParseNp("+3,1,0").malformed);
}

TEST(NpForm, EscapeRoundTrips) {
    // The values include the awkward ones: nothing at all, only special characters, and a
    // backslash at the very end.
    for (std::string value : {"a,b\\c", "\\\\,,", "", "plain", "ends\\"}) {
        SCOPED_TRACE(value);
        std::string escaped = sim::EscapeNpValue(value);
        std::vector<std::string> fields = sim::SplitNpFields("+1,OK,NAME," + escaped);
        // Four fields means that no comma inside the value was taken for a separator; the
        // assertion also protects the index below.
        ASSERT_EQ(fields.size(), 4u);
        EXPECT_EQ(sim::UnescapeNpValue(fields[3]), value);
    }
    EXPECT_EQ(sim::EscapeNpValue("a,b\\c"), "a\\,b\\\\c");
}

TEST(Numbers, AcceptOnlySignedDigitsWithBlanks) {
    EXPECT_EQ(sim::ParseNumber("   5"), 5);
    EXPECT_EQ(sim::ParseNumber("-005"), -5);
    EXPECT_EQ(sim::ParseNumber("0104"), 104);
    // Blanks may lead but not stand between digits, a plus sign is refused, and so is a number of
    // ten digits.
    for (const char* bad : {"", "  ", "5a", "+5", "--1", "1 2", "1234567890"})
        EXPECT_FALSE(sim::ParseNumber(bad).has_value()) << bad;
}

TEST(UserGamma, BlockChecksumsMatchTheWrittenExamples) {
    sim::GammaChannel zeros{};
    sim::GammaChannel full{};
    full.fill(1023);
    sim::GammaChannel identity = sim::IdentityGamma();
    // The expected bytes equal the low byte of the block number plus the sum of its 32 values. For
    // identity block 1, the values 0, 2, up to 62 add up to 992, and with the 1 that is 993, or
    // 0x3E1, giving E1.
    EXPECT_EQ(sim::GammaBlockChecksum(1, zeros.data()), 0x01);
    // Block 16 starts at index 15 * 32 = 480.
    EXPECT_EQ(sim::GammaBlockChecksum(16, full.data() + 480), 0xF0);
    EXPECT_EQ(sim::GammaBlockChecksum(1, identity.data()), 0xE1);
    // The identity curve doubles the index, except that the last point is 1023 and not 1022, so it
    // reaches the top of the range.
    EXPECT_EQ(identity[510], 1020);
    EXPECT_EQ(identity[511], 1023);

    // A block text is the two-digit block number, 32 values of four digits each, and two hex
    // digits of checksum.
    std::string block = "01" + sim::GammaBlockText(identity, 1) + "E1";
    ASSERT_TRUE(sim::ParseGammaBlock(block, true).has_value());
    EXPECT_EQ(sim::ParseGammaBlock(block, true)->values[31], 62);
    std::string lower = "01" + sim::GammaBlockText(identity, 1) + "e1";
    EXPECT_TRUE(sim::ParseGammaBlock(lower, true).has_value());
    std::string wrong = "01" + sim::GammaBlockText(identity, 1) + "E2";
    EXPECT_FALSE(sim::ParseGammaBlock(wrong, true).has_value());
    EXPECT_TRUE(sim::ParseGammaBlock(wrong, false).has_value());
    // Structure is checked with or without the checksum check.
    EXPECT_FALSE(sim::ParseGammaBlock("17" + sim::GammaBlockText(identity, 1) + "E1", false).has_value());
    // Replaces the first four-digit value by 1024, one above the largest allowed, so the length
    // stays right and only the range is wrong.
    std::string over = "01" + std::string("1024") + sim::GammaBlockText(identity, 1).substr(4) + "00";
    EXPECT_FALSE(sim::ParseGammaBlock(over, false).has_value());
}

TEST(UserGamma, PointWriteInterpolatesBothSides) {
    sim::GammaChannel t = sim::IdentityGamma();
    // The text splits into point 100, value 0500 and next point 200.
    ASSERT_TRUE(sim::ApplyGammaPoint(t, "1000500200"));
    EXPECT_EQ(t[100], 500);
    EXPECT_EQ(t[200], 400); // the next point keeps its value
    EXPECT_EQ(t[150], 450); // halfway from (100, 500) to (200, 400)
    EXPECT_EQ(t[50], 250);  // halfway from (0, 0) to (100, 500)
    EXPECT_EQ(t[300], 600); // above the next point nothing changes
    // Point 512 is past the last index, 511.
    EXPECT_FALSE(sim::ApplyGammaPoint(t, "5121000200"));
    EXPECT_FALSE(sim::ApplyGammaPoint(t, "100102420"));
}

TEST(Loopback, OnlyAddressesIn127AreAccepted) {
    for (const char* good : {"127.0.0.1", "127.0.0.2", "127.255.255.255"})
        EXPECT_TRUE(sim::ParseLoopback(good).has_value()) << good;
    for (const char* bad : {"0.0.0.0", "10.0.0.1", "192.168.1.5", "255.255.255.255", "localhost", "128.0.0.1", ""})
        EXPECT_FALSE(sim::ParseLoopback(bad).has_value()) << bad;
    EXPECT_THROW(sim::BindTcp("0.0.0.0", 0, true, nullptr), std::runtime_error);
    EXPECT_THROW(sim::BindUdp("192.168.0.1", 0, nullptr), std::runtime_error);
}

TEST(Loopback, DatagramsToOtherAddressesAreNeverSent) {
    // The socket itself is bound to a valid loopback address, so the refusals below come from the
    // destination alone.
    int fd = sim::BindUdp("127.0.0.1", 0, nullptr);
    sockaddr_in far{};
    far.sin_family = AF_INET;
    far.sin_port = htons(5006);
    for (const char* bad : {"255.255.255.255", "10.1.2.3", "8.8.8.8"}) {
        ::inet_pton(AF_INET, bad, &far.sin_addr);
        // The length is given because the payload is raw bytes, not text.
        EXPECT_FALSE(sim::SendDatagram(fd, std::string("\x27\x18", 2), far)) << bad;
    }
    ::close(fd);
}

} // namespace
