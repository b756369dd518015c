/*
 * Builds and controls a simulation: it owns the Core, runs it on a thread of its own, and opens
 * the sockets and pseudo-terminals that the Core serves. Setup creates descriptors first, then
 * registers them under the Core's mutex and wakes the Core. Endpoints and monitors are held
 * through unique_ptr, so the references and pointers handed out stay valid as the lists grow. Log
 * and fault queries return copies taken under the same mutex, while the colorimeters have a mutex
 * of their own.
 */
#include "tools/monitor-sim/Hub.h"

#include "tools/monitor-sim/ColorimeterPort.h"
#include "tools/monitor-sim/Core.h"
#include "tools/monitor-sim/net_util.h"
#include "tools/monitor-sim/text_values.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// "COM1".."COM256", digits only, no leading zero.
bool ValidComName(const std::string& name) {
    // The length limit leaves one to three digits, so atoi below cannot overflow.
    if (name.size() < 4 || name.size() > 6 || name.compare(0, 3, "COM") != 0 || name[3] == '0')
        return false;
    for (size_t i = 3; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    int n = std::atoi(name.c_str() + 3);
    // Three digits still allow up to 999: COM256 passes and COM257 fails.
    return n >= 1 && n <= 256;
}

// Without raw mode the terminal layer would echo input, wait for whole lines and translate line
// ends, and so alter the bytes exchanged. If the settings can't be read, the terminal is left as
// it is.
void MakeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
}

// The conditions combine with "and"; an empty name or an unset flag places no limit, so a default
// filter with both flags off lets every line through.
bool MatchesFilter(const LogLine& line, const LogFilter& f) {
    if (!f.endpoint.empty() && line.endpoint != f.endpoint)
        return false;
    if (!f.monitor.empty() && std::find(line.monitors.begin(), line.monitors.end(), f.monitor) == line.monitors.end())
        return false;
    if (f.receivedOnly && line.direction != Direction::Received)
        return false;
    if (f.commandsOnly && line.kind != LineKind::Old && line.kind != LineKind::Np)
        return false;
    return true;
}

} // namespace

Hub::Hub() : core_(std::make_unique<Core>()) {
    // The thread gets a plain pointer to the Core, which lives on the heap until the destructor
    // has joined the thread.
    thread_ = std::thread([core = core_.get()] { core->Run(); });
}

Hub::~Hub() {
    {
        // The colorimeters read monitors of the core: they stop first.
        std::lock_guard lock(colorimeterMutex_);
        colorimeters_.clear();
    }
    // Stop has to come before join, which waits for Run to return. The join in turn has to finish
    // before core_ is destroyed, because Run still uses it.
    core_->Stop();
    thread_.join();
}

Endpoint& Hub::addLan(const std::string& address, int port, const Login& login, std::string name) {
    int bound = 0;
    int fd = BindTcp(address, port, true, &bound);
    std::lock_guard lock(core_->mutex);
    // The default name uses the port reported by the bind, not the one asked for.
    if (name.empty())
        name = "Lan:" + address + ":" + std::to_string(bound);
    // Names identify endpoints in lookups and log filters, so a second one is refused. No Endpoint
    // holds fd yet, which is why it is closed by hand before the throw.
    for (auto& ep : core_->endpoints)
        if (ep->name() == name) {
            ::close(fd);
            throw std::runtime_error("endpoint name in use: " + name);
        }
    // The constructor is private to Endpoint's friends, so make_unique could not call it.
    auto ep = std::unique_ptr<Endpoint>(new Endpoint(*core_, Transport::Lan, name));
    ep->address_ = address;
    ep->port_ = bound;
    ep->listenFd_ = fd;
    ep->listening_ = true;
    ep->options_.login = login;
    core_->endpoints.push_back(std::move(ep));
    core_->Wake();
    return *core_->endpoints.back();
}

Endpoint& Hub::addSerial(const std::string& comName, const std::filesystem::path& linkDir, std::string name) {
    if (!ValidComName(comName))
        throw std::runtime_error("not a COM name (COM1..COM256): " + comName);
    std::filesystem::path linkPath = linkDir / comName;
    std::error_code ec;
    // An error here is not reported at once; a directory that is still missing makes
    // create_symlink fail below.
    std::filesystem::create_directories(linkDir, ec);
    // symlink_status looks at the link itself, so a dangling link from an earlier run counts as
    // existing and may be replaced, while a regular file or directory stops the call before a
    // terminal is opened.
    if (std::filesystem::exists(std::filesystem::symlink_status(linkPath, ec)) &&
        !std::filesystem::is_symlink(linkPath, ec))
        throw std::runtime_error("refusing to replace a file that is not a link: " + linkPath.string());

    // O_NOCTTY keeps the terminal from becoming the controlling terminal of this process.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        throw std::runtime_error(std::string("posix_openpt: ") + std::strerror(errno));
    char slaveName[128] = {};
    // The slave can be opened only after grantpt and unlockpt have succeeded, and ptsname_r
    // supplies the path to open.
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, slaveName, sizeof slaveName) != 0) {
        ::close(master);
        throw std::runtime_error("pseudo-terminal set-up failed");
    }
    // Our own descriptor of the slave keeps the master from hanging up when the client closes the port.
    int slave = ::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        ::close(master);
        throw std::runtime_error(std::string("open ") + slaveName + ": " + std::strerror(errno));
    }
    MakeRaw(slave);
    // A read or write on the master then returns at once instead of blocking the thread that
    // serves the links.
    SetNonBlocking(master);
    // create_symlink fails on an existing path, so the old link goes first. Its error code is
    // overwritten by the next call, whose result decides.
    std::filesystem::remove(linkPath, ec);
    std::filesystem::create_symlink(slaveName, linkPath, ec);
    if (ec) {
        ::close(slave);
        ::close(master);
        throw std::runtime_error("cannot create " + linkPath.string() + ": " + ec.message());
    }

    std::lock_guard lock(core_->mutex);
    if (name.empty())
        name = "Serial:" + comName;
    auto ep = std::unique_ptr<Endpoint>(new Endpoint(*core_, Transport::Serial, name));
    ep->comName_ = comName;
    ep->linkPath_ = linkPath;
    ep->slavePath_ = slaveName;
    ep->masterFd_ = master;
    ep->slaveFd_ = slave;
    // Taken before the move, which leaves ep empty.
    Endpoint& ref = *ep;
    core_->endpoints.push_back(std::move(ep));
    // A pseudo-terminal has no connection to accept, so its single link exists from the start.
    core_->AddLink(master, ref, true);
    core_->Wake();
    return ref;
}

Monitor& Hub::addMonitor(Endpoint& endpoint, const Profile& profile, int id, std::string name) {
    std::lock_guard lock(core_->mutex);
    // With two monitors present the default is "m3". If that name was given to another monitor
    // before, the check below throws.
    if (name.empty())
        name = "m" + std::to_string(core_->monitors.size() + 1);
    for (auto& m : core_->monitors)
        if (m->name() == name)
            throw std::runtime_error("monitor name in use: " + name);
    auto monitor = std::unique_ptr<Monitor>(new Monitor(*core_, name, profile, id));
    // Both directions are recorded: the monitor knows its endpoints and the endpoint its chain.
    // Chain order is the order of adding.
    monitor->endpoints_.push_back(&endpoint);
    endpoint.chain_.push_back(monitor.get());
    core_->monitors.push_back(std::move(monitor));
    return *core_->monitors.back();
}

void Hub::attach(Monitor& monitor, Endpoint& endpoint) {
    std::lock_guard lock(core_->mutex);
    // Attaching twice does nothing, so a monitor has one place in a chain. The same monitor may
    // sit on several endpoints and then shares its state between them.
    if (std::find(endpoint.chain_.begin(), endpoint.chain_.end(), &monitor) != endpoint.chain_.end())
        return;
    endpoint.chain_.push_back(&monitor);
    monitor.endpoints_.push_back(&endpoint);
}

int Hub::startDiscovery(const std::string& bindAddress, int port) {
    int bound = 0;
    int fd = BindUdp(bindAddress, port, &bound);
    // The socket is bound before the mutex is taken. Under it the old descriptor is closed and the
    // fields are replaced together, so there is one discovery socket at a time.
    std::lock_guard lock(core_->mutex);
    if (core_->discoveryFd >= 0)
        ::close(core_->discoveryFd);
    core_->discoveryFd = fd;
    core_->discoveryPort = bound;
    core_->discoveryAddress = bindAddress;
    core_->Wake();
    return bound;
}

void Hub::stopDiscovery() {
    std::lock_guard lock(core_->mutex);
    if (core_->discoveryFd >= 0)
        ::close(core_->discoveryFd);
    // Resetting to -1 keeps a second stop, or a later start, from closing a descriptor number that
    // may by then belong to something else.
    core_->discoveryFd = -1;
    core_->discoveryPort = 0;
    core_->discoveryAddress.clear();
    core_->Wake();
}

std::string Hub::discoveryAddress() const {
    std::lock_guard lock(core_->mutex);
    return core_->discoveryAddress;
}

int Hub::discoveryPort() const {
    std::lock_guard lock(core_->mutex);
    return core_->discoveryPort;
}

DiscoverySwitches Hub::discoverySwitches() const {
    std::lock_guard lock(core_->mutex);
    return core_->discovery;
}

void Hub::setDiscoverySwitches(const DiscoverySwitches& switches) {
    std::lock_guard lock(core_->mutex);
    core_->discovery = switches;
}

void Hub::setPartialLineMs(int ms) {
    std::lock_guard lock(core_->mutex);
    core_->partialLineMs = ms;
    core_->Wake();
}

// Text form of the hub-wide settings, with keys in any letter case. False means an unknown key or
// a value the assignment did not accept.
bool Hub::setSwitch(std::string_view name, std::string_view value) {
    std::string key = Lower(name);
    std::lock_guard lock(core_->mutex);
    DiscoverySwitches& d = core_->discovery;
    if (key == "partiallinems") {
        core_->Wake();
        return AssignInt(core_->partialLineMs, value);
    }
    if (key == "discoveryempty")
        return AssignBool(d.empty, value);
    if (key == "discoveryduplicate")
        return AssignBool(d.duplicate, value);
    if (key == "discoverysilent")
        return AssignBool(d.silent, value);
    if (key == "discoveryonebyte")
        return AssignBool(d.oneByte, value);
    return false;
}

void Hub::addFault(FaultRule rule) {
    std::lock_guard lock(core_->mutex);
    // A rule copied from faults() carries its old counts; clearing them makes it start afresh.
    rule.seen = rule.applied = 0;
    core_->faults.push_back(std::move(rule));
}

void Hub::clearFaults() {
    std::lock_guard lock(core_->mutex);
    core_->faults.clear();
}

std::vector<FaultRule> Hub::faults() const {
    std::lock_guard lock(core_->mutex);
    return core_->faults;
}

std::vector<LogLine> Hub::log(const LogFilter& filter) const {
    std::lock_guard lock(core_->mutex);
    std::vector<LogLine> out;
    for (const LogLine& line : core_->log)
        if (MatchesFilter(line, filter))
            out.push_back(line);
    return out;
}

std::vector<std::string> Hub::received(const Endpoint& endpoint) const {
    std::vector<std::string> out;
    // The two flags leave received lines of kind Old or Np, so other kinds, such as login traffic
    // of another kind, don't appear. The mutex is held only inside log(), not while the texts are
    // copied.
    for (const LogLine& line : log({endpoint.name(), {}, true, true}))
        out.push_back(line.text);
    return out;
}

std::vector<std::string> Hub::received(const Monitor& monitor) const {
    std::vector<std::string> out;
    for (const LogLine& line : log({{}, monitor.name(), true, true}))
        out.push_back(line.text);
    return out;
}

void Hub::clearLog() {
    std::lock_guard lock(core_->mutex);
    core_->log.clear();
}

void Hub::clearLog(const Endpoint& endpoint) {
    std::lock_guard lock(core_->mutex);
    auto& log = core_->log;
    log.erase(std::remove_if(log.begin(), log.end(), [&](const LogLine& l) { return l.endpoint == endpoint.name(); }),
              log.end());
}

void Hub::clearLog(const Monitor& monitor) {
    std::lock_guard lock(core_->mutex);
    auto& log = core_->log;
    // A line that names several monitors is removed as a whole, so it also disappears from the log
    // of the others.
    log.erase(std::remove_if(log.begin(), log.end(),
                             [&](const LogLine& l) {
                                 return std::find(l.monitors.begin(), l.monitors.end(), monitor.name()) !=
                                        l.monitors.end();
                             }),
              log.end());
}

bool Hub::waitForLine(std::string_view text, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(core_->mutex);
    // The condition is tested before waiting, so a matching line already in the log returns true
    // at once; clear the log first to wait for a new one. The text must match exactly, on
    // whichever endpoint it arrived. Waiting releases the mutex so that lines can be added, and a
    // timeout returns false.
    return core_->logCv.wait_for(lock, timeout, [&] {
        return std::any_of(core_->log.begin(), core_->log.end(),
                           [&](const LogLine& l) { return l.direction == Direction::Received && l.text == text; });
    });
}

void Hub::setLogSink(std::function<void(const LogLine&)> sink) {
    std::lock_guard lock(core_->mutex);
    core_->logSink = std::move(sink);
}

// Compares names exactly, letter case included, and returns null when there is no match.
Endpoint* Hub::endpoint(std::string_view name) const {
    std::lock_guard lock(core_->mutex);
    for (auto& ep : core_->endpoints)
        if (ep->name() == name)
            return ep.get();
    return nullptr;
}

Monitor* Hub::monitor(std::string_view name) const {
    std::lock_guard lock(core_->mutex);
    for (auto& m : core_->monitors)
        if (m->name() == name)
            return m.get();
    return nullptr;
}

std::vector<Endpoint*> Hub::endpoints() const {
    std::lock_guard lock(core_->mutex);
    std::vector<Endpoint*> out;
    for (auto& ep : core_->endpoints)
        out.push_back(ep.get());
    return out;
}

std::vector<Monitor*> Hub::monitors() const {
    std::lock_guard lock(core_->mutex);
    std::vector<Monitor*> out;
    for (auto& m : core_->monitors)
        out.push_back(m.get());
    return out;
}

ColorimeterPort& Hub::addColorimeter(Monitor& monitor, const std::string& address, int port) {
    auto colorimeter = std::make_unique<ColorimeterPort>(address, port);
    // Bound to its monitor before it joins the list, so colorimeters() does not hand out one
    // without a monitor. The monitor must belong to this hub's core, whose lifetime the
    // destructor's order relies on.
    colorimeter->bind(monitor);
    std::lock_guard lock(colorimeterMutex_);
    colorimeters_.push_back(std::move(colorimeter));
    return *colorimeters_.back();
}

std::vector<ColorimeterPort*> Hub::colorimeters() const {
    std::lock_guard lock(colorimeterMutex_);
    std::vector<ColorimeterPort*> out;
    for (const auto& colorimeter : colorimeters_)
        out.push_back(colorimeter.get());
    return out;
}

} // namespace sim
