/*
 * Runs a simulated monitor hub with one endpoint, LAN or serial, and builds connection handles
 * that reach it through the library's own transports. The constructor publishes the INI path and
 * creates the endpoint, monitors are then added to it, and Create turns the options into a handle.
 * One handle exists at a time: making another or destroying the object closes it first, while the
 * hub and the INI path are still there.
 */
#include "SimConnection.h"

#include <cstdlib>

#include "link/Brevmoor/CLanTransport.h"
#include "link/Caskeline/CComTransport.h"

namespace keywordtest {

SimConnection::SimConnection(LinkKind kind, const sim::Login& login) : env(kind), kind_(kind) {
    ::setenv("STELL_ZELVARIN_INI", env.IniPath().c_str(), 1);
    endpoint = Lan() ? &hub.addLan(kAddress, 0, login) : &hub.addSerial(kComName, env.ComFolder());
}

SimConnection::~SimConnection() {
    CloseHandle();
    ::unsetenv("STELL_ZELVARIN_INI");
}

sim::Monitor& SimConnection::AddMonitor(const sim::Profile& profile, int id) {
    return hub.addMonitor(*endpoint, profile, id);
}

CDisplayConnection* SimConnection::Create(const HandleOptions& o) {
    CloseHandle();
    handle_ = std::make_unique<CDisplayConnection>(kind_, Lan() ? &CreateLanTransport : &CreateComTransport);
    CDisplayConnection::OpenParameters p;
    p.linkName = Lan() ? kAddress : kComName;
    // The single port field carries the bit rate on a serial link. On LAN a lanPort of 0 falls
    // through to the port the endpoint reports.
    p.port = !Lan() ? o.speed : o.lanPort != 0 ? o.lanPort : endpoint->port();
    p.monitorId = o.monitorId;
    p.checkBeforeSet = o.checkBeforeSet;
    p.noIdLock = o.noIdLock;
    p.retryCount = o.retry;
    p.noDrain = o.noDrain;
    p.timeoutSeconds = o.timeout;
    p.account = o.account;
    p.password = o.password;
    p.cancelFlag = o.cancelFlag;
    p.newProtocol = o.np;
    handle_->LoadTimingSettings(p);
    if (!handle_->CreateTransport()) {
        handle_.reset();
        return nullptr;
    }
    return handle_.get();
}

void SimConnection::CloseHandle() {
    if (!handle_)
        return;
    handle_->Close();
    handle_->DestroyTransport();
    handle_.reset();
}

Strings SimConnection::Record() const {
    Strings lines;
    sim::LogFilter filter;
    filter.endpoint = endpoint->name();
    for (const sim::LogLine& line : hub.log(filter)) {
        if (line.direction == sim::Direction::Received || line.kind == sim::LineKind::Event)
            lines.push_back(line.text);
    }
    return lines;
}

} // namespace keywordtest
