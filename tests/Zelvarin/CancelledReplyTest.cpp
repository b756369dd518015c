// A command cancelled while the monitor takes its time to answer: the reply still comes, after the caller has gone
// on. The next command on the link, on the same handle or on the next one opened for the same port, must read its
// own reply, not the one the cancelled command left on the way: a reply does not name the command it answers.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "link/common/TpxTypes.h"
#include "tests/Zelvarin/DispatcherFixture.h"

namespace zlvtest {
namespace {

using Strings = std::vector<std::string>;

constexpr int kVolume = 23;
constexpr int kContrast = 41;
// The cancelled reply comes this long after its WAIT: within the 3 s that the link settings give a reply after
// WAIT, and long after the next command has been sent.
constexpr int kLateReplyMs = 400;

struct CancelCase {
    const char* name;
    bool np;
    int monitorId;
    bool nextHandle; // the handle is closed after the cancel and a new one opened for the next command
};

class CancelledReplyTest : public ::testing::TestWithParam<std::tuple<Library, CancelCase>>, public DispatcherFixture {
protected:
    CancelledReplyTest() : DispatcherFixture(std::get<0>(GetParam())) {}

    const CancelCase& Case() const { return std::get<1>(GetParam()); }

    ZLV_HANDLE OpenHandle() {
        const CancelCase& c = Case();
        const int* flag = reinterpret_cast<const int*>(&cancel);
        if (c.np)
            return ZLV_OpenLinkNP(Interface().c_str(), nullptr, nullptr, 1, c.monitorId, 0, 0, 0, 0, flag);
        return ZLV_OpenLinkEx(Interface().c_str(), nullptr, nullptr, FlagsWord(c.monitorId), flag);
    }

    // The request line of a query as the monitor receives it.
    std::string Request(const char* code) const {
        if (!Case().np)
            return std::string(code) + "????";
        return "+" + std::to_string(Case().monitorId) + ",1,0," + code + ",????,XX";
    }

    std::atomic<int> cancel{0};
};

TEST_P(CancelledReplyTest, TheNextCommandReadsItsOwnReply) {
    Environment::Get().WriteIni({{"Common.WaitTimeout", "3"}});
    sim::Monitor& monitor = AddMonitor(Case().monitorId);
    monitor.set("VOLM", kVolume);
    monitor.set("CONT", kContrast);
    sim::FaultRule slow = Fault("VOLM", "query", "wait");
    slow.delayMs = kLateReplyMs;
    hub.addFault(slow);
    // The operator cancels as soon as the monitor has the query: the link is then waiting after the WAIT.
    const std::string volumeQuery = Request("VOLM");
    hub.setLogSink([&](const sim::LogLine& line) {
        if (line.direction == sim::Direction::Received && line.text == volumeQuery)
            cancel = 1;
    });

    Link link(OpenHandle());
    ASSERT_TRUE(link);
    int volume = -1;
    EXPECT_EQ(ZLV_QueryNumber(link.get(), "command:VOLM????", &volume, 0, 0, 0), TPX_USER_CANCEL);
    EXPECT_EQ(volume, -1);
    hub.setLogSink({});
    cancel = 0;
    if (Case().nextHandle) {
        EXPECT_EQ(link.Close(), 1);
        link = OpenHandle();
        ASSERT_TRUE(link);
    }

    int contrast = -1;
    EXPECT_EQ(ZLV_QueryNumber(link.get(), "command:CONT????", &contrast, 0, 0, 0), TPX_OK) << log.Text();
    EXPECT_EQ(contrast, kContrast) << "the contrast, not the volume the cancelled query was answered with";
    link.Close();
    // A LAN link closed without an ID unlock leaves the reply to the connection it ends; any other link reads it
    // away before its next request.
    const bool readAway = !(Lan() && Case().nextHandle && Case().monitorId == 0);
    const std::string lateReply = (Case().np ? "+1,OK,VOLM," : "") + std::to_string(kVolume);
    EXPECT_EQ(log.Has("Trace: [Recv:Skip] " + lateReply), readAway) << log.Text();
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.rfind("ERROR:", 0), std::string::npos) << "the ID unlock at the close got its own reply too";
}

const CancelCase kCancelCases[] = {
    {"OldFormSameHandle", false, 1, false},
    {"OldFormNextHandle", false, 0, true},
    {"OldFormLockedIdNextHandle", false, 1, true},
    {"NpSameHandle", true, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Dispatcher, CancelledReplyTest,
                         ::testing::Combine(::testing::Values(Library::Brevmoor, Library::Caskeline),
                                            ::testing::ValuesIn(kCancelCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Library::Brevmoor ? "Brevmoor"
                                                                                             : "Caskeline") +
                                    "_" + std::get<1>(info.param).name;
                         });

} // namespace
} // namespace zlvtest
