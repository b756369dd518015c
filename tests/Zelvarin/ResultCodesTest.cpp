// Every result code that a dispatcher call can give, end to end through the dispatcher and the link library
// against a simulated monitor, with the fault that produces it and the library's log line for it. 2 and 3 are
// never returned.

#include <gtest/gtest.h>

#include <functional>

#include "link/common/TpxTypes.h"
#include "tests/Zelvarin/DispatcherFixture.h"

namespace zlvtest {
namespace {

// LanOnly marks the cases that depend on the login dialogue or on the moment after connecting;
// AllParams gives them to Brevmoor alone.
enum Libraries { Both, LanOnly };

struct CodeCase {
    const char* name;
    int code;
    Libraries libraries;
    // Arranges the fault, makes the call and gives its result; expectedLine receives the log line the library must
    // write ("" for none to check).
    std::function<int(DispatcherFixture&, std::string& expectedLine)> run;
};

// A link opened for monitor 1 (op 1) with the monitor on the chain.
ZLV_HANDLE OpenMonitor1(DispatcherFixture& f) {
    f.AddMonitor(1).set("VOLM", 7);
    return ZLV_OpenLink(f.Interface().c_str(), FlagsWord(1));
}

int QueryVolume(ZLV_HANDLE handle) {
    int value = -1;
    return ZLV_QueryNumber(handle, "command:VOLM????", &value, 0, 0, 0);
}

// The volume query with a fault on its reply.
int QueryWithFault(DispatcherFixture& f, const char* fault) {
    // The link is opened first, but opening sends nothing to the monitor. The ID lock goes out
    // with the query, and it passes because the fault matches VOLM alone.
    Link link(OpenMonitor1(f));
    f.hub.addFault(DispatcherFixture::Fault("VOLM", "query", fault));
    return QueryVolume(link.get());
}

// The first command of a link whose ID lock meets a fault: the open's outcome.
int IdLockWithFault(DispatcherFixture& f, const char* fault) {
    // Put in place before the first command, as that is when IDLK is sent. The open itself still
    // gives a handle, and the fault comes out as the query's result.
    f.hub.addFault(DispatcherFixture::Fault("IDLK", "set", fault));
    Link link(OpenMonitor1(f));
    return QueryVolume(link.get());
}

// The first command on a LAN link whose login goes as given.
int LoginWith(DispatcherFixture& f, const sim::Login& login, const char* account, const char* password) {
    // The link connects and logs in on its first command, so a refused login is reported by the
    // query and not by ZLV_OpenLinkEx. Null for account and password opens the link without
    // credentials.
    f.endpoint->setLogin(login);
    f.AddMonitor(1);
    Link link(ZLV_OpenLinkEx(f.Interface().c_str(), account, password, FlagsWord(1), nullptr));
    return QueryVolume(link.get());
}

// A login that begins with the given text instead of a prompt, for openings that the library has
// to tell apart.
sim::Login FirstChunk(const char* text) {
    sim::Login login = sim::Login::With(sim::Login::Mode0);
    login.firstChunk = text;
    return login;
}

// clang-format off
const CodeCase kCases[] = {
    {"Done", TPX_OK, Both, [](DispatcherFixture& f, std::string&) {
        Link link(OpenMonitor1(f));
        return QueryVolume(link.get());
    }},
    {"UnknownReplyToSet", TPX_ERROR, Both, [](DispatcherFixture& f, std::string& line) {
        // With the kind "value" the reply is the rule's text, so the library gets "garbage" where
        // it expects the answer to the set, and quotes it in its log line.
        Link link(OpenMonitor1(f));
        sim::FaultRule garbage = DispatcherFixture::Fault("VOLM", "set", "value");
        garbage.text = "garbage";
        f.hub.addFault(garbage);
        line = "ERROR: Received unknown reply(garbage).";
        return ZLV_SendCommand(link.get(), "command", "VOLM0005", 0, 0, 0);
    }},
    {"IdLockOtherReply", TPX_ERROR, Both, [](DispatcherFixture& f, std::string& line) {
        // The same reply to the ID lock ends in a different log line, since the link never gets as
        // far as the command. The bracket follows the call that met the fault: [Set] for
        // ZLV_SendCommand, [Get] for the queries.
        sim::FaultRule garbage = DispatcherFixture::Fault("IDLK", "set", "value");
        garbage.text = "garbage";
        f.hub.addFault(garbage);
        line = "ERROR: [Set] Cannot Lock ID (" + f.Where() + ", ID=1)";
        Link link(OpenMonitor1(f));
        return ZLV_SendCommand(link.get(), "command", "VOLM0005", 0, 0, 0);
    }},
    {"LoginInvalidReply", TPX_ERROR, LanOnly, [](DispatcherFixture& f, std::string& line) {
        line = "ERROR: [Get] Cannot login ...";
        return LoginWith(f, FirstChunk("Hello"), nullptr, nullptr);
    }},
    {"NpOnOldHandle", TPX_ERROR, Both, [](DispatcherFixture& f, std::string& line) {
        // A link from ZLV_OpenLink does not take ZLV_CommunicateNP. The call is refused before a
        // first command would lock the ID, so the monitor receives nothing at all.
        Link link(OpenMonitor1(f));
        char out[16] = "untouched";
        line = "ERROR: [NewP] Opened old protocol...";
        int code = ZLV_CommunicateNP(link.get(), "VOLM", "?", out, sizeof out, 0);
        EXPECT_STREQ(out, "untouched");
        EXPECT_TRUE(f.Received().empty()) << "the link is not touched";
        return code;
    }},
    {"ClosedHandle", TPX_INVALID_HANDLE, Both, [](DispatcherFixture& f, std::string&) {
        // A bare handle and not a Link, because Link::Close forgets its handle and the stale value
        // could no longer be passed to the send.
        ZLV_HANDLE handle = OpenMonitor1(f);
        EXPECT_EQ(ZLV_CloseLink(handle), 1);
        return ZLV_SendCommand(handle, "command", "VOLM0005", 0, 0, 0);
    }},
    {"UnknownKeyword", TPX_UNSUPPORTED_COMMAND, Both, [](DispatcherFixture& f, std::string& line) {
        Link link(OpenMonitor1(f));
        line = "ERROR: [Set] Invalid Command(nosuch";
        return ZLV_SendCommand(link.get(), "nosuch", "1", 0, 0, 0);
    }},
    {"ValueOutOfRange", TPX_INVALID_DATA, Both, [](DispatcherFixture& f, std::string& line) {
        Link link(OpenMonitor1(f));
        line = "ERROR: unknown command option - [volume] 32";
        return ZLV_SendCommand(link.get(), "volume", "32", 0, 0, 0);
    }},
    {"LineBreakInRawCommand", TPX_INVALID_DATA, Both, [](DispatcherFixture& f, std::string&) {
        Link link(OpenMonitor1(f));
        // Sent as it is, the line break would turn one command into two, VOLM0005 and POWR0000.
        // The refusal comes after the link is opened, so the ID lock of monitor 1 is the one thing
        // received.
        int code = ZLV_SendCommand(link.get(), "command", "VOLM0005\r\nPOWR0000", 0, 0, 0);
        EXPECT_EQ(f.Received(), std::vector<std::string>{"IDLK   1"}) << "nothing of the text is sent";
        return code;
    }},
    {"CannotOpen", TPX_CANNOT_OPEN, Both, [](DispatcherFixture& f, std::string& line) {
        // Nothing listens on port 1; COM99 does not exist.
        std::string name = f.Lan() ? "LAN127.0.9.200:1" : "COM99";
        line = std::string("ERROR: [Set] Cannot open (") + (f.Lan() ? "127.0.9.200:1" : "COM99") + ")";
        // Opening gives a handle even for a place that does not exist, and the failure to connect
        // is the result of the first command. The log names the address without its LAN prefix.
        Link link(ZLV_OpenLink(name.c_str(), FlagsWord(1)));
        return ZLV_SendCommand(link.get(), "command", "VOLM0005", 0, 0, 0);
    }},
    {"CannotOpenOnGet", TPX_CANNOT_OPEN, Both, [](DispatcherFixture& f, std::string& line) {
        std::string name = f.Lan() ? "LAN127.0.9.200:1" : "COM99";
        line = std::string("ERROR: [Get] Cannot open (") + (f.Lan() ? "127.0.9.200:1" : "COM99") + ")";
        Link link(ZLV_OpenLink(name.c_str(), FlagsWord(1)));
        char text[32] = "untouched";
        int code = ZLV_QueryText(link.get(), "command:INF1????", text, sizeof text);
        EXPECT_STREQ(text, "untouched") << "no reply, no copy";
        return code;
    }},
    {"NoReply", TPX_TIMEOUT, Both, [](DispatcherFixture& f, std::string& line) {
        line = "ERROR: Timeout...";
        return QueryWithFault(f, "silence");
    }},
    {"NoReplyToIdLock", TPX_TIMEOUT, Both, [](DispatcherFixture& f, std::string& line) {
        // Silence at the ID lock counts as a failed open, so the line names the place, where
        // silence after a command gives the plain "Timeout...". The code is the same.
        line = "ERROR: [Get] Cannot open because of timeout (" + f.Where() + ")";
        return IdLockWithFault(f, "silence");
    }},
    {"NoLoginPrompt", TPX_TIMEOUT, LanOnly, [](DispatcherFixture& f, std::string& line) {
        sim::Login silent = sim::Login::With(sim::Login::Mode0);
        silent.silentAtStep = 1;
        line = "ERROR: [Get] Cannot open because of timeout (" + f.Where() + ")";
        return LoginWith(f, silent, nullptr, nullptr);
    }},
    {"ErrReturned", TPX_ERR_RETURNED, Both, [](DispatcherFixture& f, std::string& line) {
        line = "ERROR: Received ERROR reply(ERR).";
        return QueryWithFault(f, "err");
    }},
    {"ErrToIdLock", TPX_ERR_RETURNED, Both, [](DispatcherFixture& f, std::string& line) {
        line = "ERROR: [Get] Error Returned. Cannot Lock ID (" + f.Where() + ", ID=1)";
        return IdLockWithFault(f, "err");
    }},
    {"Locked", TPX_LOCKED, Both, [](DispatcherFixture& f, std::string& line) {
        line = "ERROR: Received LOCKED reply(LOCKED).";
        return QueryWithFault(f, "locked");
    }},
    {"LockedToIdLock", TPX_LOCKED, Both, [](DispatcherFixture& f, std::string& line) {
        line = "ERROR: [Get] Serial Locked (" + f.Where() + ")";
        return IdLockWithFault(f, "locked");
    }},
    {"CancelWhileWaitingForReply", TPX_USER_CANCEL, Both, [](DispatcherFixture& f, std::string& line) {
        f.AddMonitor(1);
        // The open is given the flag's address, so the flag is declared before the link and
        // outlives it.
        int cancel = 0;
        Link link(ZLV_OpenLinkEx(f.Interface().c_str(), nullptr, nullptr, FlagsWord(1), &cancel));
        // This query gets the connection and the ID lock out of the way with the flag still 0. The
        // next one then meets the cancel while it waits for a reply that never comes, and the
        // caller's buffer receives the text "Cancel".
        EXPECT_EQ(QueryVolume(link.get()), TPX_OK);
        f.hub.addFault(DispatcherFixture::Fault("VOLM", "query", "silence"));
        cancel = 1;
        line = "Trace: User's cancel.";
        char text[16] = "";
        int code = ZLV_QueryText(link.get(), "command:VOLM????", text, sizeof text);
        EXPECT_STREQ(text, "Cancel");
        return code;
    }},
    {"CancelRightAfterConnect", TPX_USER_CANCEL, LanOnly, [](DispatcherFixture& f, std::string& line) {
        f.AddMonitor(1);
        int cancel = 0;
        Link link(ZLV_OpenLinkEx(f.Interface().c_str(), nullptr, nullptr, FlagsWord(1), &cancel));
        // Set after the open but before the first command, so the cancel is met while that command
        // is still opening the link.
        cancel = 1;
        line = "Trace: [Get] User cancel to Open.";
        return QueryVolume(link.get());
    }},
    {"LoginRefused", TPX_AUTH_FAILED, LanOnly, [](DispatcherFixture& f, std::string& line) {
        line = "ERROR: [Get] Authentification Error.";
        return LoginWith(f, sim::Login::With(sim::Login::Mode0, "admin", "secret"), "admin", "wrong");
    }},
    {"SecondDialogueWithoutPrompt", TPX_AUTH_FAILED, LanOnly, [](DispatcherFixture& f, std::string& line) {
        // WriteIni replaces the whole file, so this key stands beside the short time-outs of the
        // default settings. The monitor here has no login, and in this mode the missing prompt
        // counts as a failed one.
        Environment::Get().WriteIni({{"LAN.TLMode", "1"}});
        line = "ERROR: [Get] Authentification Error.";
        return LoginWith(f, sim::Login::With(sim::Login::None), "admin", "secret");
    }},
    {"AccessDenied", TPX_ACCESS_DENIED, LanOnly, [](DispatcherFixture& f, std::string& line) {
        line = "ERROR: [Get] Access is denied.";
        return LoginWith(f, FirstChunk("Your access is denied."), nullptr, nullptr);
    }},
    {"Unselected", TPX_UNSELECTED, Both, [](DispatcherFixture& f, std::string& line) {
        line = "ERROR: Received UNSELECTED reply(UNSELECTED).";
        return QueryWithFault(f, "unselected");
    }},
    {"UnselectedToIdLock", TPX_UNSELECTED, Both, [](DispatcherFixture& f, std::string& line) {
        line = "ERROR: [Get] Serial Unselected (" + f.Where() + ")";
        return IdLockWithFault(f, "unselected");
    }},
    {"NpErrReturned", TPX_ERR_RETURNED, Both, [](DispatcherFixture& f, std::string&) {
        f.AddMonitor(3);
        f.hub.addFault(DispatcherFixture::Fault("VOLM", "query", "err"));
        Link link(ZLV_OpenLinkNP(f.Interface().c_str(), nullptr, nullptr, 1, 3, 0, 0, 0, 0, nullptr));
        char out[64] = "";
        return ZLV_CommunicateNP(link.get(), "VOLM", "?", out, sizeof out, 0);
    }},
    {"NpOpenLoginRefused", TPX_CANNOT_OPEN, LanOnly, [](DispatcherFixture& f, std::string& line) {
        // The refused login that gives TPX_AUTH_FAILED on a link from ZLV_OpenLinkEx gives
        // TPX_CANNOT_OPEN on a link from ZLV_OpenLinkNP, and the log line says no more than that
        // the open failed.
        f.endpoint->setLogin(sim::Login::With(sim::Login::Mode0, "admin", "secret"));
        f.AddMonitor(3);
        Link link(ZLV_OpenLinkNP(f.Interface().c_str(), "admin", "wrong", 1, 3, 0, 0, 0, 0, nullptr));
        char out[64] = "";
        line = "ERROR: [NewP] Cannot open (" + f.Where() + ")";
        return ZLV_CommunicateNP(link.get(), "VOLM", "?", out, sizeof out, 0);
    }},
};
// clang-format on

struct CodeParam {
    // Points into kCases, which lives as long as the program, so the parameter can be copied
    // freely.
    const CodeCase* codeCase;
    Library library;
};

std::vector<CodeParam> AllParams() {
    std::vector<CodeParam> params;
    for (const CodeCase& c : kCases) {
        params.push_back({&c, Library::Brevmoor});
        if (c.libraries == Both)
            params.push_back({&c, Library::Caskeline});
    }
    return params;
}

void PrintTo(const CodeParam& param, std::ostream* out) {
    *out << param.codeCase->name << (param.library == Library::Brevmoor ? " on Brevmoor" : " on Caskeline");
}

class ResultCodes : public ::testing::TestWithParam<CodeParam>, public DispatcherFixture {
protected:
    ResultCodes() : DispatcherFixture(GetParam().library) {}
};

TEST_P(ResultCodes, ComeFromTheirFault) {
    const CodeCase& c = *GetParam().codeCase;
    std::string expectedLine;
    // The links of a case are local to its run function, so they are closed again before the log
    // is searched.
    EXPECT_EQ(c.run(*this, expectedLine), c.code);
    if (!expectedLine.empty()) {
        EXPECT_TRUE(log.Has(expectedLine)) << "missing: " << expectedLine << "\nlog:\n" << log.Text();
    }
}

INSTANTIATE_TEST_SUITE_P(Dispatcher, ResultCodes, ::testing::ValuesIn(AllParams()),
                         [](const ::testing::TestParamInfo<CodeParam>& info) {
                             // The library's name keeps the two runs of a Both case apart, as test
                             // names must be unique: Done_Brevmoor and Done_Caskeline.
                             return std::string(info.param.codeCase->name) +
                                    (info.param.library == Library::Brevmoor ? "_Brevmoor" : "_Caskeline");
                         });

} // namespace
} // namespace zlvtest
