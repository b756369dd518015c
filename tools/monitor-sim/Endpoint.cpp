/*
 * Gives callers outside the core thread access to an endpoint's options, chain and links. The
 * methods that read or change this shared state take the Core's mutex first, and the getters
 * return copies, so a result is a snapshot that later changes don't reach. Closing links and going
 * down are passed on to the Core with the mutex held.
 */
#include "tools/monitor-sim/Endpoint.h"

#include "tools/monitor-sim/Core.h"
#include "tools/monitor-sim/text_values.h"

namespace sim {

// Leaves address, port and descriptors at their defaults; the Hub fills them in before it adds the
// endpoint to the Core.
Endpoint::Endpoint(Core& core, Transport transport, std::string name)
    : core_(core), transport_(transport), name_(std::move(name)) {}

std::string Endpoint::interfaceName() const {
    if (transport_ == Transport::Serial)
        return comName_;
    return "LAN" + address_ + ":" + std::to_string(port_);
}

EndpointOptions Endpoint::options() const {
    std::lock_guard lock(core_.mutex);
    return options_;
}

// Replaces the whole set, login included; to change one option, start from a copy obtained with
// options() or use setSwitch.
void Endpoint::setOptions(const EndpointOptions& options) {
    std::lock_guard lock(core_.mutex);
    options_ = options;
}

void Endpoint::setLogin(const Login& login) {
    std::lock_guard lock(core_.mutex);
    options_.login = login;
}

bool Endpoint::setSwitch(std::string_view name, std::string_view value) {
    std::lock_guard lock(core_.mutex);
    EndpointOptions& o = options_;
    Login& l = o.login;
    // Keys match in any letter case, and v is the value without surrounding blanks. An unknown
    // key, chain reply mode or login mode returns false and leaves the options as they were.
    std::string key = Lower(name);
    std::string v(TrimBlanks(value));
    auto number = [&](int& field) { return AssignInt(field, v); };
    if (key == "chainreplies") {
        if (!EqualsNoCase(v, "first") && !EqualsNoCase(v, "all"))
            return false;
        o.chainReplies = EqualsNoCase(v, "all") ? ChainReplies::All : ChainReplies::First;
        return true;
    }
    if (key == "maxlinks")
        return number(o.maxLinks);
    if (key == "restartdownms")
        return number(o.restartDownMs);
    if (key == "restartclosems")
        return number(o.restartCloseMs);
    if (key == "restartdropslink")
        return AssignBool(o.restartDropsLink, v);
    if (key == "login") {
        std::string mode = Lower(v);
        if (mode == "none")
            l.mode = Login::None;
        else if (mode == "mode0")
            l.mode = Login::Mode0;
        else if (mode == "mode1")
            l.mode = Login::Mode1;
        else
            return false;
        return true;
    }
    if (key == "silentatstep")
        return number(l.silentAtStep);
    // Texts keep their blanks and take backslash escapes ("OK\\r\\n").
    std::string raw = UnescapeC(value);
    if (key == "account")
        l.account = v;
    else if (key == "password")
        l.password = v;
    else if (key == "firstchunk")
        l.firstChunk = raw;
    else if (key == "passwordprompt")
        l.passwordPrompt = raw;
    else if (key == "verdict")
        l.verdict = raw;
    else if (key == "logoutreply")
        l.logoutReply = raw;
    else
        return false;
    return true;
}

std::vector<Monitor*> Endpoint::chain() const {
    std::lock_guard lock(core_.mutex);
    return chain_;
}

int Endpoint::linkCount() const {
    std::lock_guard lock(core_.mutex);
    int count = 0;
    // The Core holds the links of all endpoints in one list, so they are filtered here. Dead links
    // still in the list don't count, and neither does a serial endpoint's permanent link.
    for (const auto& link : core_.links)
        if (link->endpoint == this && !link->dead && !link->serial)
            ++count;
    return count;
}

void Endpoint::takeDown(std::chrono::milliseconds duration) {
    std::lock_guard lock(core_.mutex);
    core_.TakeDown(*this, static_cast<int>(duration.count()));
}

void Endpoint::closeLinks() {
    std::lock_guard lock(core_.mutex);
    core_.CloseEndpointLinks(*this);
}

} // namespace sim
