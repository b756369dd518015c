/*
 * Turns received bytes into simulated monitor behaviour. OnBytes assembles lines, which go to the
 * login steps or to OnRequest; there a request is parsed, its target monitors are chosen, a fault
 * rule is matched, the command is executed, and the replies are formatted and queued on the link
 * through Core. Acting monitors carry out a request while answering ones reply, and the two sets
 * can differ. Everything here runs with the core's mutex held. Instances are short-lived, so
 * lasting state sits in the core, its links and its monitors.
 */
#include "tools/monitor-sim/Dispatcher.h"

#include "tools/monitor-sim/Commands.h"
#include "tools/monitor-sim/net_util.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace sim {

namespace {

// Gives upper-case pairs separated by spaces, so two zero bytes become "00 00" and empty input
// gives an empty string.
std::string Hex(std::string_view bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += (out.empty() ? "" : " ") + std::string(buf);
    }
    return out;
}

std::vector<std::string> Names(const std::vector<Monitor*>& monitors) {
    std::vector<std::string> names;
    for (Monitor* m : monitors)
        names.push_back(m->name());
    return names;
}

bool IsGammaRead(const std::string& code) {
    return code == "UGRR" || code == "UGGR" || code == "UGBR";
}

Reply Status(Reply::Kind kind) {
    return Reply{kind, {}, {}, -1};
}

} // namespace

ExecContext Dispatcher::Context(const Link& link) const {
    return {link.serial ? Transport::Serial : Transport::Lan, Clock::now()};
}

void Dispatcher::SendChunk(Link& link, const std::string& chunk) {
    PendingOut out;
    out.bytes = chunk;
    out.logText = chunk;
    out.kind = LineKind::Login;
    core_.Enqueue(link, std::move(out), 0);
}

// Starts the login dialogue, or skips it for serial links and for endpoints without login.
// silentAtStep suppresses a prompt without stopping the dialogue: 1 drops this first chunk, 2 the
// password prompt and 3 the verdict.
void Dispatcher::OnConnect(Link& link) {
    const Login& login = link.endpoint->options_.login;
    if (link.serial || login.mode == Login::None) {
        link.step = Link::LoggedIn;
        return;
    }
    link.step = Link::AwaitAccount;
    if (login.silentAtStep != 1)
        SendChunk(link, login.firstChunk);
}

void Dispatcher::OnBytes(Link& link, std::string_view data) {
    Clock::time_point now = Clock::now();
    for (char c : data) {
        // The byte \x03 means logout only on a TCP link and only as the first byte of a line;
        // elsewhere it is ordinary data. Bytes after it in the same read are discarded.
        if (!link.serial && c == '\x03' && link.inbuf.empty() && !link.overflow) {
            OnLogout(link);
            return;
        }
        if (c == '\n') {
            std::string line;
            line.swap(link.inbuf);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // An over-long line is answered with ERR once its newline arrives, whatever the login
            // step. Its content is already gone, so a placeholder is recorded.
            if (link.overflow) {
                link.overflow = false;
                core_.Record(&link, link.endpoint, LineKind::Old, Direction::Received, "(over-long line)");
                Schedule(link, Output{{{"ERR"}}, false, -1}, LineKind::Old);
            } else {
                OnLine(link, line);
            }
            // Handling a line can close the link at once, for example through a "down" fault, and
            // the remaining bytes then must not be processed.
            if (link.dead)
                return;
            continue;
        }
        if (link.overflow)
            continue;
        if (link.inbuf.empty())
            link.partialSince = now;
        // With the default limit of 1024, a line of 1024 bytes before the newline is accepted and
        // the 1025th byte starts the overflow. A trailing \r counts towards the limit.
        if (link.inbuf.size() >= core_.maxLineBytes) {
            link.overflow = true;
            link.inbuf.clear();
            continue;
        }
        link.inbuf += c;
    }
}

void Dispatcher::OnLine(Link& link, const std::string& line) {
    if (link.step != Link::LoggedIn) {
        OnLoginLine(link, line);
        return;
    }
    if (line.empty()) {
        core_.Record(&link, link.endpoint, LineKind::Old, Direction::Received, line);
        return;
    }
    OnRequest(link, line);
}

void Dispatcher::OnLoginLine(Link& link, const std::string& line) {
    const Login& login = link.endpoint->options_.login;
    switch (link.step) {
    case Link::AwaitAccount:
        core_.Record(&link, link.endpoint, LineKind::Login, Direction::Received, line);
        link.account = line;
        link.step = Link::AwaitPassword;
        if (login.silentAtStep != 2)
            SendChunk(link, login.passwordPrompt);
        break;
    case Link::AwaitPassword: {
        // The password itself is never recorded.
        core_.Record(&link, link.endpoint, LineKind::Login, Direction::Received, "********");
        // The account is compared only now, together with the password, so a wrong account still
        // gets the password prompt.
        bool match = link.account == login.account && line == login.password;
        link.step = match ? Link::LoggedIn : Link::Rejected;
        std::string verdict = login.verdict;
        // A configured verdict is sent for success and failure alike. Without one, Mode0 reports
        // both outcomes, while the other login mode reports only a failure and lets a successful
        // login pass in silence. The step has changed already, whatever is sent.
        if (verdict.empty()) {
            if (login.mode == Login::Mode0)
                verdict = match ? "OK\r\n" : "Login incorrect\r\n";
            else if (!match)
                verdict = "User unknown\r\n";
        }
        if (login.silentAtStep != 3 && !verdict.empty())
            SendChunk(link, verdict);
        break;
    }
    // Reached by rejected links: their lines are recorded but get no answer, and the link stays
    // open.
    default:
        core_.Record(&link, link.endpoint, LineKind::Login, Direction::Received, line);
        break;
    }
}

void Dispatcher::OnLogout(Link& link) {
    core_.Record(&link, link.endpoint, LineKind::Logout, Direction::Received, "\\x03");
    const std::string& reply = link.endpoint->options_.login.logoutReply;
    if (!reply.empty())
        SendChunk(link, reply);
    // The close is queued rather than done directly, so that the logout reply and any earlier
    // output go out first.
    PendingOut close;
    close.action = PendingOut::Close;
    core_.Enqueue(link, std::move(close), 0);
}

// Picks who acts and who answers. Empty targets, from an empty chain or an unknown ID, lead to
// silence. If two monitors share an ID, the first in the chain is taken.
Dispatcher::Targets Dispatcher::Address(const Link& link, const Request& req) const {
    const std::vector<Monitor*>& chain = link.endpoint->chain_;
    if (chain.empty())
        return {};
    Monitor* first = chain.front();
    auto byId = [&](int id) -> Targets {
        for (Monitor* m : chain)
            if (m->state_.id == id)
                return {{m}, {m}};
        return {};
    };
    if (req.form == Form::Np) {
        if (req.npId == "X" || req.npId.empty())
            return {{first}, {first}};
        // ID 0 addresses the whole chain, but only the first monitor answers, so the client gets
        // one reply.
        if (req.npId == "0")
            return {chain, {first}};
        std::optional<int> n = ParseNumber(req.npId);
        // A leading space is refused here whatever ParseNumber makes of it.
        return n && req.npId.front() != ' ' ? byId(*n) : Targets{};
    }
    if (req.special != Request::Plain)
        return {chain, chain};
    // The lock request names its own target, so it must be resolved before the link's current lock
    // is considered. Zero, negative and unreadable values go to the first monitor, where IdLock
    // handles them.
    if (req.code == "IDLK" && !req.query) {
        std::optional<int> n = ParseNumber(req.param);
        if (n && *n > 0)
            return byId(*n);
        return {{first}, {first}};
    }
    if (req.unlocked) {
        bool all = link.endpoint->options_.chainReplies == ChainReplies::All;
        return {chain, all ? chain : std::vector<Monitor*>{first}};
    }
    // The lock is kept as an ID, not as a monitor. If that monitor's ID changes later, the lookup
    // finds nothing or another monitor.
    if (link.lockId > 0)
        return byId(link.lockId);
    return {{first}, {first}};
}

// Returns the first rule whose filters all match, and counts its use. The pointer refers to an
// element of core_.faults, so it must not be kept beyond the request.
FaultRule* Dispatcher::MatchFault(const Request& req, const Endpoint& ep, const std::vector<Monitor*>& acting) {
    bool query = Commands::IsQuery(req);
    for (FaultRule& rule : core_.faults) {
        if (rule.count >= 0 && rule.applied >= rule.count)
            continue;
        // Rule codes longer than four characters are compared with the request's name, shorter
        // ones with its code.
        const std::string& subject = rule.code.size() > 4 ? req.name : req.code;
        if (rule.code != "*" && rule.code != subject)
            continue;
        if ((rule.dir == "query" && !query) || (rule.dir == "set" && query))
            continue;
        if ((rule.form == "old" && req.form != Form::Old) || (rule.form == "np" && req.form != Form::Np))
            continue;
        if (!rule.endpoint.empty() && rule.endpoint != ep.name())
            continue;
        if (rule.monitorId >= 0 &&
            std::none_of(acting.begin(), acting.end(), [&](Monitor* m) { return m->state_.id == rule.monitorId; }))
            continue;
        if (!rule.monitor.empty() &&
            std::none_of(acting.begin(), acting.end(), [&](Monitor* m) { return m->name() == rule.monitor; }))
            continue;
        // A matching rule that is still skipping ends the search, so later rules are not tried.
        // With skip 2 and count 1, the first two matches run normally and the third gets the
        // fault; after that the rule is used up and later rules get their turn.
        if (++rule.seen <= rule.skip)
            return nullptr;
        ++rule.applied;
        return &rule;
    }
    return nullptr;
}

// Handles one complete request. The line must not be empty, since its first character selects the
// parser; OnLine filters empty lines out.
void Dispatcher::OnRequest(Link& link, const std::string& line) {
    Endpoint& ep = *link.endpoint;
    Request req = line.front() == '+' ? ParseNp(line) : ParseOldForm(line);
    LineKind kind = req.form == Form::Np ? LineKind::Np : LineKind::Old;
    Targets targets = Address(link, req);
    core_.Record(&link, &ep, kind, Direction::Received, line, Names(targets.acting));

    // Remote keys are stored and get no reply. They return before MatchFault, so they do not use
    // up a rule's skip or count. An unreadable key code is stored as -1.
    if (req.remoteKey) {
        std::optional<int> code = ParseNumber(req.param);
        for (Monitor* m : targets.acting)
            m->state_.keys.push_back({Clock::now(), code.value_or(-1)});
        return;
    }
    FaultRule* rule = MatchFault(req, ep, targets.acting);
    std::string fault = rule ? rule->fault : std::string();
    if (fault == "silence" || (fault == "noIdlkReply" && req.code == "IDLK"))
        return;
    Replies replies;
    // These faults replace execution, so a set request leaves the monitor unchanged. Faults
    // applied later, such as "dropBefore", only affect the answer: the set has already taken
    // effect when the link closes.
    if (fault == "err" || fault == "locked" || fault == "unselected") {
        Reply::Kind k = fault == "err" ? Reply::Err : fault == "locked" ? Reply::Locked : Reply::Unselected;
        for (Monitor* m : targets.answering)
            replies.emplace_back(m, Status(k));
    } else {
        replies = Execute(link, req, targets);
    }
    if (!req.replyWanted || link.dead)
        return;
    Output out = Format(req, std::move(replies), rule);
    if (rule)
        ApplyLineFaults(*rule, req, out);
    Schedule(link, out, kind);
}

// The order of the tests matters: lock, collect and unlocked ID requests need the link or the
// position in the chain, which Commands::Execute is not given, so they are picked out before the
// general loop.
Dispatcher::Replies Dispatcher::Execute(Link& link, const Request& req, const Targets& targets) {
    if (req.form == Form::Old && req.code == "IDLK" && !req.query)
        return IdLock(link, req, targets);
    if (req.special != Request::Plain)
        return Collect(link, req, targets);
    if (req.form == Form::Old && req.code == "IDST" && req.unlocked && !req.query)
        return AssignIds(link, req, targets);
    ExecContext ctx = Context(link);
    Replies replies;
    Endpoint& ep = *link.endpoint;
    for (Monitor* m : targets.acting) {
        Effects fx;
        Reply reply = Commands::Execute(m->state_, req, ctx, fx);
        if (fx.releaseLocks)
            core_.ReleaseLocks(*m);
        if (fx.restart && !link.serial && ep.options_.restartDropsLink) {
            int downMs = ep.options_.restartDownMs;
            // The timer outlives this temporary Dispatcher, so it captures the core itself and not
            // this.
            Core& core = core_;
            core_.AddTimer(ep.options_.restartCloseMs, [&core, &ep, downMs] {
                for (auto& l : core.links)
                    if (l->endpoint == &ep && !l->dead && !l->serial) {
                        PendingOut close;
                        close.action = PendingOut::Close;
                        // Closing through the queue lets replies already scheduled on each link go
                        // out first. TakeDown is therefore called with closeLinks false, as
                        // closing at once would discard them.
                        core.Enqueue(*l, std::move(close), 0);
                    }
                if (downMs > 0)
                    core.TakeDown(ep, downMs, false);
            });
        }
        m->Changed();
        if (std::find(targets.answering.begin(), targets.answering.end(), m) != targets.answering.end())
            replies.emplace_back(m, std::move(reply));
    }
    return replies;
}

Dispatcher::Replies Dispatcher::IdLock(Link& link, const Request& req, const Targets& targets) {
    if (targets.acting.empty())
        return {}; // no monitor with that ID: silence
    Monitor* m = targets.acting.front();
    if (std::optional<Reply> gate = Commands::Gate(m->state_, "IDLK", Context(link)))
        return {{m, *gate}};
    std::optional<int> n = ParseNumber(req.param);
    if (!n || *n < 0 || *n > 255)
        return {{m, Reply::MakeErr()}};
    // A lock held by another link refuses a new one, while the same link may lock again. Value 0
    // skips this test because it only unlocks.
    if (*n > 0 && m->state_.lockedByLink != 0 && m->state_.lockedByLink != link.id)
        return {{m, Status(Reply::Locked)}};
    // Any lock this link holds is dropped before the new one is set, so a link holds at most one
    // monitor.
    for (auto& other : core_.monitors)
        if (other->state_.lockedByLink == link.id)
            other->state_.lockedByLink = 0;
    link.lockId = *n;
    if (*n > 0)
        m->state_.lockedByLink = link.id;
    return {{m, Reply::MakeOk()}};
}

Dispatcher::Replies Dispatcher::Collect(const Link& link, const Request& req, const Targets& targets) {
    Replies replies;
    int position = 0;
    ExecContext ctx = Context(link);
    for (Monitor* m : targets.acting) {
        // The position advances for gated monitors too. In a chain of three whose second is gated,
        // the others get IDs 1 and 3.
        ++position;
        MonitorState& st = m->state_;
        if (std::optional<Reply> gate = Commands::Gate(st, "IDST", ctx)) {
            replies.emplace_back(m, *gate);
            continue;
        }
        bool variant = st.switches.idReplyVariant;
        std::string text;
        if (req.special == Request::CollectSet) {
            st.id = position;
            text = (variant ? "OK " : "ID:") + Printf3(st.id);
        } else {
            text = variant ? Printf3(st.id) : "ID:" + Printf3(st.id);
        }
        // The IdLine kind keeps Format from adding the ID suffix that Ok and Value replies can get
        // in the old form.
        replies.emplace_back(m, Reply{Reply::IdLine, text, {}, -1});
    }
    return replies;
}

Dispatcher::Replies Dispatcher::AssignIds(const Link& link, const Request& req, const Targets& targets) {
    std::optional<int> n = ParseNumber(req.param);
    int count = static_cast<int>(targets.acting.size());
    // The whole chain must fit up to 255 or no monitor changes: with six monitors a start of 250
    // gives 250 to 255, and 251 is refused. A start of 0 sets every ungated monitor to 0.
    bool valid = n && *n >= 0 && (*n == 0 || *n + count - 1 <= 255);
    ExecContext ctx = Context(link);
    Replies replies;
    int index = 0;
    for (Monitor* m : targets.acting) {
        std::optional<Reply> gate = Commands::Gate(m->state_, "IDST", ctx);
        if (valid && !gate)
            m->state_.id = *n == 0 ? 0 : *n + index;
        ++index;
        if (std::find(targets.answering.begin(), targets.answering.end(), m) != targets.answering.end())
            replies.emplace_back(m, gate ? *gate : valid ? Reply::MakeOk() : Reply::MakeErr());
    }
    return replies;
}

// Works in two passes: the first lets a fault change the replies, the second turns them into lines
// of the request's form. rule may be null; fault is then empty, so no branch that reads rule->text
// is entered.
Dispatcher::Output Dispatcher::Format(const Request& req, Replies replies, const FaultRule* rule) const {
    std::string fault = rule ? rule->fault : std::string();
    bool old = req.form == Form::Old;
    // Faults that change what a reply says.
    for (auto& [m, r] : replies) {
        if (r.kind == Reply::Silent)
            continue;
        if (fault == "value") {
            r = Reply::MakeValue(rule->text);
        } else if (fault == "okToQuery" && old && Commands::IsQuery(req)) {
            r = Reply::MakeOk();
        } else if (fault == "timeoutWord" && old) {
            r = Status(Reply::TimeoutWord);
        } else if (r.kind == Reply::Value && IsGammaRead(req.code) && r.text.size() == 128) {
            if (fault == "gammaNonDigit")
                r.text[5] = 'X';
            else if (fault == "gammaShort")
                r.text.pop_back();
            else if (fault == "gammaOverRange")
                r.text.replace(0, 4, "1024");
        }
    }
    Output out;
    for (const auto& [m, r] : replies) {
        if (r.kind == Reply::Silent)
            continue;
        std::vector<OutLine> lines;
        if (old) {
            std::string suffix = m->state_.switches.replyIdSuffix ? " " + Printf3(m->state_.id) : std::string();
            switch (r.kind) {
            case Reply::Ok:
                lines.push_back({"OK" + suffix});
                break;
            case Reply::Value:
                lines.push_back({r.text + suffix});
                break;
            case Reply::Err:
                lines.push_back({"ERR"});
                break;
            case Reply::Locked:
                lines.push_back({"LOCKED"});
                break;
            case Reply::Unselected:
                lines.push_back({"UNSELECTED"});
                break;
            case Reply::TimeoutWord:
                lines.push_back({"TIMEOUT"});
                break;
            case Reply::IdLine:
                lines.push_back({r.text});
                break;
            case Reply::List:
                for (const std::string& l : r.lines)
                    lines.push_back({l});
                lines.push_back({"OK"});
                break;
            case Reply::Silent:
                break;
            }
        } else {
            std::string name = req.name;
            std::string status = "OK";
            bool withValue = true;
            if (fault == "npWrongName")
                name = !rule->text.empty() ? rule->text : (req.code == "ZZZZ" ? "YYYY" : "ZZZZ");
            auto orZero = [](const std::string& v) { return v.empty() ? std::string("0") : v; };
            std::string value;
            switch (r.kind) {
            case Reply::Ok:
                value = orZero(r.text.empty() ? req.param : r.text);
                break;
            case Reply::Value:
            case Reply::IdLine:
                value = orZero(r.text);
                break;
            case Reply::Err:
                status = "ERR";
                value = orZero(req.param);
                break;
            case Reply::Locked:
                status = "LOCKED";
                value = orZero(req.param);
                break;
            case Reply::Unselected:
                status = "UNSELECTED";
                value = orZero(req.param);
                break;
            case Reply::TimeoutWord:
                status = "TIMEOUT";
                value = orZero(req.param);
                break;
            case Reply::List:
                // Each non-empty entry becomes a NEXT line, and the common line after the switch
                // closes the list with the final status.
                for (const std::string& l : r.lines)
                    if (!l.empty())
                        lines.push_back({"+" + req.npId + ",NEXT," + name + "," + EscapeNpValue(l)});
                value = orZero(req.param);
                break;
            case Reply::Silent:
                break;
            }
            if (status == "OK" && fault == "npBadStatus")
                status = rule->text.empty() ? "BAD" : rule->text;
            if (status == "OK" && fault == "npNextSingle" && r.kind != Reply::List)
                status = "NEXT";
            if (fault == "npNoValue")
                withValue = false;
            lines.push_back(
                {"+" + req.npId + "," + status + "," + name + (withValue ? "," + EscapeNpValue(value) : "")});
        }
        // A waitMs of 0 or more announces the reply with a WAIT line sent at once and delays the
        // first real line; -1 means no wait. The delay is set before the insertion because front()
        // would otherwise be the WAIT line.
        if (r.waitMs >= 0 && !lines.empty()) {
            lines.front().delayMs = r.waitMs;
            lines.insert(lines.begin(), OutLine{old ? "WAIT" : "+" + req.npId + ",WAIT"});
        }
        out.lines.insert(out.lines.end(), lines.begin(), lines.end());
    }
    return out;
}

// Changes the finished lines and the link's fate, not the monitor's state. A fault name not listed
// here leaves the output as Format made it.
void Dispatcher::ApplyLineFaults(const FaultRule& rule, const Request& req, Output& out) const {
    const std::string& f = rule.fault;
    std::string waitLine = req.form == Form::Old ? "WAIT" : "+" + req.npId + ",WAIT";
    std::string extra = rule.text.empty() ? "OK" : rule.text;
    if (f == "wait") {
        if (!rule.text.empty())
            out.lines = {OutLine{rule.text}};
        if (!out.lines.empty())
            out.lines.front().delayMs += rule.delayMs;
        out.lines.insert(out.lines.begin(), OutLine{waitLine});
    } else if (f == "waitForever") {
        out.lines = {OutLine{waitLine}};
    } else if (f == "extraLine") {
        out.lines.push_back({extra});
    } else if (f == "lateLine") {
        // Enqueue counts the delay from the line before, so this line arrives delayMs after the
        // last regular one.
        out.lines.push_back({extra, rule.delayMs});
    } else if (f == "longLine") {
        std::string text = !rule.text.empty() ? rule.text : out.lines.empty() ? std::string() : out.lines.front().text;
        // resize both pads with X and cuts, so the text ends up exactly length characters long,
        // not counting the line ending.
        text.resize(static_cast<size_t>(std::max(rule.length, 0)), 'X');
        out.lines = {OutLine{text}};
    } else if (f == "splitLine") {
        if (!out.lines.empty()) {
            out.lines.front().splitAt = rule.splitAt;
            out.lines.front().splitDelayMs = rule.delayMs;
        }
    } else if (f == "dropBefore") {
        out.lines.clear();
        out.closeAfter = true;
    } else if (f == "dropAfter") {
        out.closeAfter = true;
    } else if (f == "down") {
        out.lines.clear();
        out.downMs = rule.delayMs;
    }
}

void Dispatcher::Schedule(Link& link, const Output& out, LineKind kind) {
    for (const OutLine& line : out.lines) {
        std::string bytes = line.text + "\r\n";
        PendingOut first;
        first.kind = kind;
        first.logText = line.text;
        // The split position counts the line ending too. "OK" is 4 bytes on the wire: splitAt 3
        // sends "OK\r" and later "\n", while 4 or more sends it whole. The first part logs the
        // full text, so the rest is not recorded.
        if (line.splitAt > 0 && static_cast<size_t>(line.splitAt) < bytes.size()) {
            first.bytes = bytes.substr(0, static_cast<size_t>(line.splitAt));
            PendingOut rest;
            rest.kind = kind;
            rest.record = false;
            rest.bytes = bytes.substr(static_cast<size_t>(line.splitAt));
            core_.Enqueue(link, std::move(first), line.delayMs);
            core_.Enqueue(link, std::move(rest), line.splitDelayMs);
        } else {
            first.bytes = std::move(bytes);
            core_.Enqueue(link, std::move(first), line.delayMs);
        }
    }
    if (out.closeAfter) {
        PendingOut close;
        close.action = PendingOut::Close;
        core_.Enqueue(link, std::move(close), 0);
    }
    // Takes effect at once, unlike the queued close above: the endpoint's TCP links are closed and
    // their pending output is discarded. Callers must test link.dead afterwards.
    if (out.downMs >= 0)
        core_.TakeDown(*link.endpoint, out.downMs);
}

void Dispatcher::OnDiscovery(std::string_view data, const sockaddr_in& from) {
    core_.Record(nullptr, nullptr, LineKind::Discovery, Direction::Received, Hex(data) + " from " + AddressText(from));
    // The length is given explicitly because a string_view built from the bare literal would stop
    // at the first zero and be empty. Every datagram is recorded, even one that is then ignored.
    if (!IsLoopback(from) || data != std::string_view("\0\0", 2) || core_.discovery.silent)
        return;
    const DiscoverySwitches& sw = core_.discovery;
    for (auto& ep : core_.endpoints) {
        if (ep->transport() != Transport::Lan)
            continue;
        for (Monitor* m : ep->chain_) {
            const MonitorSwitches& ms = m->state_.switches;
            if (!ms.discoverable)
                continue;
            int fd = -1;
            try {
                // Binding to the endpoint's own address makes the reply come from there, which
                // lets a client tell endpoints apart by sender. Port 0 lets the system choose a
                // free port.
                fd = BindUdp(ep->address(), 0, nullptr);
            } catch (const std::exception& e) {
                core_.Record(nullptr, ep.get(), LineKind::Event, Direction::Sent, e.what());
                continue;
            }
            auto reply = [&](int port) {
                // The port goes out high byte first: 5000 is 0x1388 and is sent as 13 88. With
                // oneByte set, just the 13 remains, without any extra bytes.
                std::string payload{static_cast<char>((port >> 8) & 0xFF), static_cast<char>(port & 0xFF)};
                payload += ms.discoveryExtraBytes;
                if (sw.oneByte)
                    payload.resize(1);
                if (SendDatagram(fd, payload, from))
                    core_.Record(nullptr, ep.get(), LineKind::Discovery, Direction::Sent, Hex(payload), {m->name()});
            };
            int port = ms.discoveryPort > 0 ? ms.discoveryPort : ep->port();
            if (sw.empty && SendDatagram(fd, {}, from))
                core_.Record(nullptr, ep.get(), LineKind::Discovery, Direction::Sent, "", {m->name()});
            reply(port);
            if (sw.duplicate)
                reply(port + 1);
            ::close(fd);
        }
    }
}

} // namespace sim
