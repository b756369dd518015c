/*
 * Turns an INI-style text into a running simulator by filling a Hub with endpoints, monitors,
 * faults, colorimeters and discovery. LoadFile reads the bytes and hands them to LoadText, which
 * first parses the whole text into sections and then runs one loader per kind in a fixed order.
 * The order matters because monitors look up endpoints in the hub, and colorimeters look up
 * monitors. Loaders hold back entries for an object until it exists, then apply them in file
 * order. Bad input travels as a ConfigError carrying a line number, which LoadText turns into its
 * error text and a false result.
 */
#include "tools/monitor-sim/Config.h"

#include "tools/monitor-sim/ColorimeterPort.h"
#include "tools/monitor-sim/text_values.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace sim {

namespace {

// One key=value line. The key keeps its written case for messages and setSwitch; loaders compare a
// lowered copy.
struct Entry {
    std::string key;
    std::string value;
    int line = 0;
};

struct Section {
    std::string kind; // hub, lan, serial, monitor, fault, colorimeter
    std::string name; // as written, e.g. "Lan:wall"
    // Line of the header, reported when a required key is missing and so has no line of its own.
    int line = 0;
    std::vector<Entry> entries;
};

// The line travels apart from the message, so that LoadText can put the origin and line in front
// of it.
struct ConfigError : std::runtime_error {
    ConfigError(int line, const std::string& what) : std::runtime_error(what), line(line) {}
    int line;
};

// Cuts a trailing comment, which counts only when a blank stands before the ';' or '#'. "a;b"
// stays whole, "a ;b" becomes "a " and the caller trims the blank. The scan starts at index 1, so
// a value beginning directly with '#' is kept.
std::string StripComment(const std::string& line) {
    for (size_t i = 1; i < line.size(); ++i)
        if ((line[i] == ';' || line[i] == '#') && (line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

// Checks line syntax and section kinds only; keys and values are judged by the loaders. Repeated
// keys are all kept in order, so for a plain field the last one wins.
std::vector<Section> Parse(std::string_view text) {
    std::vector<Section> sections;
    std::istringstream in{std::string(text)};
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string_view line = TrimBlanks(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // This also rejects a lone "[", so the line has at least two characters when the
            // brackets are cut off below. A comment after the header is rejected too, since the
            // line must end in ']'.
            if (line.back() != ']')
                throw ConfigError(number, "section header without ']'");
            std::string name(TrimBlanks(line.substr(1, line.size() - 2)));
            // Without a ':' find gives npos and the whole name is the kind. "Lan:wall" gives
            // "lan", while the name keeps its case.
            std::string kind = Lower(name.substr(0, name.find(':')));
            if (kind != "hub" && kind != "lan" && kind != "serial" && kind != "monitor" && kind != "fault" &&
                kind != "colorimeter")
                throw ConfigError(number, "unknown section [" + name + "]");
            if (kind != "hub" && name.find(':') == std::string::npos)
                throw ConfigError(number, "section [" + name + "] needs a name after ':'");
            sections.push_back({kind, name, number, {}});
            continue;
        }
        // The first '=' divides the line, so a value may itself contain '='.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            throw ConfigError(number, "expected key=value");
        if (sections.empty())
            throw ConfigError(number, "key outside a section");
        std::string key(TrimBlanks(line.substr(0, eq)));
        std::string value(TrimBlanks(StripComment(std::string(line.substr(eq + 1)))));
        sections.back().entries.push_back({key, value, number});
    }
    return sections;
}

// Like Bool, Ints and Double, throws with the entry's own line instead of falling back to a
// default.
int Int(const Entry& e) {
    std::optional<int> n = ParseInt(e.value);
    if (!n)
        throw ConfigError(e.line, e.key + ": not a number: " + e.value);
    return *n;
}

bool Bool(const Entry& e) {
    std::optional<bool> b = ParseBool(e.value);
    if (!b)
        throw ConfigError(e.line, e.key + ": not a yes/no value: " + e.value);
    return *b;
}

// Reads exactly count comma-separated numbers.
std::vector<int> Ints(const Entry& e, size_t count) {
    std::vector<int> out;
    for (const std::string& item : Split(e.value, ',')) {
        std::optional<int> n = ParseInt(item);
        if (!n)
            break;
        out.push_back(*n);
    }
    // Both counts are needed. With count 2, "1920,x" stops after one number and fails the first
    // test; "1920,1080,x" yields two numbers and is caught only by the second, which sees three
    // items.
    if (out.size() != count || Split(e.value, ',').size() != count)
        throw ConfigError(e.line, e.key + ": expected " + std::to_string(count) + " numbers: " + e.value);
    return out;
}

double Double(const Entry& e) {
    char* end = nullptr;
    std::string v = e.value;
    double d = std::strtod(v.c_str(), &end);
    // strtod stops at the first character it cannot use, so "0.5x" leaves end on 'x' and is
    // refused. An empty value leaves end on the terminator and needs its own test.
    if (v.empty() || *end)
        throw ConfigError(e.line, e.key + ": not a number: " + e.value);
    return d;
}

// "Signal.2" -> ("signal", 2); "Set.VLMP@3" -> ("set", "VLMP", 3).
bool SplitDotted(const std::string& key, std::string& head, std::string& tail) {
    size_t dot = key.find('.');
    if (dot == std::string::npos)
        return false;
    head = Lower(key.substr(0, dot));
    // The tail keeps its case and any "@3" suffix; LoadMonitor separates that part for "set" keys.
    tail = key.substr(dot + 1);
    return true;
}

void LoadHub(Hub& hub, const Section& s) {
    std::string bind;
    // -1 marks a port not given, which keeps an explicit 0 distinct from a missing key.
    int port = -1;
    for (const Entry& e : s.entries) {
        std::string key = Lower(e.key);
        if (key == "discoverybind")
            bind = e.value;
        else if (key == "discoveryport")
            port = Int(e);
        else if (!hub.setSwitch(e.key, e.value))
            throw ConfigError(e.line, "unknown key or value: " + e.key + "=" + e.value);
    }
    // Discovery starts after the loop because its two keys may come in either order. One of them
    // is enough: DiscoveryPort=0 alone binds the loopback address with port 0, and DiscoveryBind
    // alone uses port 5006.
    if (!bind.empty() || port >= 0) {
        try {
            hub.startDiscovery(bind.empty() ? "127.0.0.1" : bind, port < 0 ? 5006 : port);
        } catch (const std::exception& ex) {
            throw ConfigError(s.line, ex.what());
        }
    }
}

void LoadEndpoint(Hub& hub, const Section& s) {
    std::string address, com, linkDir;
    int port = 0;
    // Switches can be applied only once the endpoint exists, so they wait here. The pointers refer
    // to the section's own entries, which outlive this call.
    std::vector<const Entry*> rest;
    for (const Entry& e : s.entries) {
        std::string key = Lower(e.key);
        if (s.kind == "lan" && key == "address")
            address = e.value;
        else if (s.kind == "lan" && key == "port")
            port = Int(e);
        else if (s.kind == "serial" && key == "com")
            com = e.value;
        else if (s.kind == "serial" && key == "linkdir")
            linkDir = e.value;
        else
            rest.push_back(&e);
    }
    Endpoint* ep = nullptr;
    try {
        if (s.kind == "lan") {
            if (address.empty())
                throw ConfigError(s.line, "[" + s.name + "] needs Address=");
            // The endpoint receives the full section name, such as "Lan:wall", whereas LoadMonitor
            // passes on only the part after the ':'.
            ep = &hub.addLan(address, port, {}, s.name);
        } else {
            if (com.empty())
                throw ConfigError(s.line, "[" + s.name + "] needs Com=");
            if (linkDir.empty()) {
                const char* env = std::getenv("STELL_COM_DIR");
                // An empty variable counts as unset.
                if (!env || !*env)
                    throw ConfigError(s.line, "[" + s.name + "] needs LinkDir= (or STELL_COM_DIR set)");
                linkDir = env;
            }
            ep = &hub.addSerial(com, linkDir, s.name);
        }
    } catch (const ConfigError&) {
        throw;
    } catch (const std::exception& ex) {
        throw ConfigError(s.line, ex.what());
    }
    for (const Entry* e : rest)
        if (!ep->setSwitch(e->key, e->value))
            throw ConfigError(e->line, "unknown key or value: " + e->key + "=" + e->value);
}

// Returns false only for a key it does not know, which lets the caller try elsewhere; a known key
// with a bad value throws from Int or Bool.
bool ProfileKey(Profile& p, const Entry& e) {
    std::string key = Lower(e.key);
    if (key == "model")
        p.model = e.value;
    else if (key == "serial")
        p.serial = e.value;
    else if (key == "firmware")
        p.firmware = e.value;
    else if (key == "mac")
        p.mac = e.value;
    else if (key == "hwck")
        p.hwck = e.value;
    else if (key == "resolutiontext")
        p.resolutionText = e.value;
    else if (key == "srid")
        p.srid = e.value;
    else if (key == "modelcode")
        p.modelCode = Int(e);
    else if (key == "optionboard")
        p.optionBoard = Int(e);
    else if (key == "wbpoints")
        p.wbPoints = Int(e);
    else if (key == "bclbmax")
        p.bclbMax = Int(e);
    else if (key == "usagehours")
        p.usageHours = Int(e);
    else if (key == "screenmotion")
        p.screenMotion = Int(e);
    else if (key == "optionslot")
        p.optionSlot = Bool(e);
    else if (key == "tvtype")
        p.tvType = Bool(e);
    else if (key == "deny")
        p.deny = ParseCodeList(e.value);
    else
        return false;
    return true;
}

// Same contract as ProfileKey: false means the key belongs to someone else, a malformed value
// throws.
bool DisplayKey(DisplayParams& d, const Entry& e) {
    std::string key = Lower(e.key);
    if (key == "panelgamma")
        d.panelGamma = Double(e);
    else if (key == "ymax")
        d.yMax = Double(e);
    else if (key == "contrast")
        d.contrast = Double(e);
    else if (key == "ambienty")
        d.ambientY = Double(e);
    else if (key == "noisey")
        d.noiseY = Double(e);
    else if (key == "noisexy")
        d.noiseXy = Double(e);
    else if (key == "seed")
        d.seed = static_cast<unsigned>(Int(e));
    else if (key == "settlems")
        d.settleMs = Int(e);
    else
        return false;
    return true;
}

// The profile, id and endpoints must be complete before addMonitor, so the first loop gathers them
// and sets all else aside for the second, which works on the live monitor.
void LoadMonitor(Hub& hub, const Section& s) {
    Profile profile;
    std::vector<Endpoint*> eps;
    int id = 0;
    std::vector<const Entry*> rest;
    for (const Entry& e : s.entries) {
        std::string key = Lower(e.key);
        if (key == "endpoint") {
            for (const std::string& name : Split(e.value, ',')) {
                Endpoint* ep = hub.endpoint(name);
                if (!ep)
                    throw ConfigError(e.line, "no endpoint named " + name);
                // Several names in one value and repeated Endpoint keys both add to the list. The
                // first endpoint creates the monitor and the others are attached to it.
                eps.push_back(ep);
            }
        } else if (key == "id") {
            id = Int(e);
        } else if (!ProfileKey(profile, e)) {
            rest.push_back(&e);
        }
    }
    if (eps.empty())
        throw ConfigError(s.line, "[" + s.name + "] needs Endpoint=");
    std::string name = s.name.substr(s.name.find(':') + 1);
    Monitor* m = nullptr;
    try {
        m = &hub.addMonitor(*eps.front(), profile, id, name);
    } catch (const std::exception& ex) {
        throw ConfigError(s.line, ex.what());
    }
    for (size_t i = 1; i < eps.size(); ++i)
        hub.attach(*m, *eps[i]);
    // Starts from the monitor's current parameters, so keys the section leaves out keep their
    // values. The edited copy is written back once, after the loop.
    DisplayParams display = m->displayParams();
    for (const Entry* e : rest) {
        std::string head, tail;
        // A key with a dot is handled entirely in this branch and never reaches setSwitch.
        if (SplitDotted(e->key, head, tail)) {
            int input = 0;
            if (head == "set") {
                // For "VLMP@3" the '@' is at 4: the input becomes 3 and the tail "VLMP". The
                // number has to be read before the tail is cut, and the length test applies to
                // what remains. Without '@' the input is 0.
                size_t at = tail.find('@');
                if (at != std::string::npos) {
                    std::optional<int> n = ParseInt(tail.substr(at + 1));
                    if (!n)
                        throw ConfigError(e->line, "bad input in " + e->key);
                    input = *n;
                    tail = tail.substr(0, at);
                }
                if (tail.size() != 4)
                    throw ConfigError(e->line, "not a four-letter code: " + tail);
                m->set(tail, Int(*e), input);
                continue;
            }
            // For the remaining heads the tail is the input number, as in "Signal.2".
            std::optional<int> n = ParseInt(tail);
            if (!n)
                throw ConfigError(e->line, "bad input in " + e->key);
            if (head == "signal") {
                // Entries run in file order, so a Signal.2 line below InputResolution.2 passes
                // 1920,1080 again.
                std::string resolution = "1920,1080";
                m->setSignal(*n, Bool(*e), resolution);
            } else if (head == "inputresolution") {
                std::vector<int> wh = Ints(*e, 2);
                // Giving a resolution also switches the signal on, with no separate Signal line
                // needed.
                m->setSignal(*n, true, std::to_string(wh[0]) + "," + std::to_string(wh[1]));
            } else if (head == "source") {
                std::vector<int> rgb = Ints(*e, 3);
                m->setPcSource(*n, rgb[0], rgb[1], rgb[2]);
            } else {
                throw ConfigError(e->line, "unknown key: " + e->key);
            }
            continue;
        }
        std::string key = Lower(e->key);
        if (key == "power") {
            m->setPower(Bool(*e));
        } else if (key == "tempstatus") {
            // DisplayKey is asked first, so the monitor's own switches see only keys that are not
            // display parameters.
            m->setTempStatus(Int(*e));
        } else if (!DisplayKey(display, *e) && !m->setSwitch(e->key, e->value)) {
            throw ConfigError(e->line, "unknown key or value: " + e->key + "=" + e->value);
        }
    }
    m->setDisplayParams(display);
}

// Builds the whole rule and checks it before addFault, so a rejected section adds nothing to the
// hub. Endpoint and monitor are stored as names, without a lookup here.
void LoadFault(Hub& hub, const Section& s) {
    FaultRule rule;
    for (const Entry& e : s.entries) {
        std::string key = Lower(e.key);
        if (key == "code")
            rule.code = e.value;
        else if (key == "dir")
            rule.dir = Lower(e.value);
        else if (key == "form")
            rule.form = Lower(e.value);
        else if (key == "fault")
            rule.fault = e.value;
        else if (key == "text")
            rule.text = UnescapeC(e.value);
        else if (key == "endpoint")
            rule.endpoint = e.value;
        else if (key == "monitor")
            rule.monitor = e.value;
        else if (key == "monitorid")
            rule.monitorId = Int(e);
        else if (key == "skip")
            rule.skip = Int(e);
        else if (key == "count")
            rule.count = Int(e);
        else if (key == "delayms")
            rule.delayMs = Int(e);
        else if (key == "length")
            rule.length = Int(e);
        else if (key == "splitat")
            rule.splitAt = Int(e);
        else
            throw ConfigError(e.line, "unknown key: " + e.key);
    }
    if (rule.fault.empty())
        throw ConfigError(s.line, "[" + s.name + "] needs Fault=");
    if (rule.dir != "any" && rule.dir != "query" && rule.dir != "set")
        throw ConfigError(s.line, "Dir must be query, set or any");
    if (rule.form != "any" && rule.form != "old" && rule.form != "np")
        throw ConfigError(s.line, "Form must be old, np or any");
    hub.addFault(rule);
}

// [Colorimeter:name] Monitor=<monitor name> Address=127.0.0.1 Port=0, then the colorimeter switches.
void LoadColorimeter(Hub& hub, const Section& s) {
    Monitor* monitor = nullptr;
    std::string address = "127.0.0.1";
    int port = 0;
    std::vector<const Entry*> switches;
    for (const Entry& e : s.entries) {
        std::string key = Lower(e.key);
        if (key == "monitor") {
            // Works wherever the monitor stands in the text, because the monitor pass has already
            // finished.
            monitor = hub.monitor(e.value);
            if (!monitor)
                throw ConfigError(e.line, "no monitor named " + e.value);
        } else if (key == "address") {
            address = e.value;
        } else if (key == "port") {
            port = Int(e);
        } else {
            switches.push_back(&e);
        }
    }
    if (!monitor)
        throw ConfigError(s.line, "[" + s.name + "] needs Monitor=");
    ColorimeterPort* colorimeter = nullptr;
    try {
        colorimeter = &hub.addColorimeter(*monitor, address, port);
    } catch (const std::exception& ex) {
        throw ConfigError(s.line, ex.what());
    }
    for (const Entry* e : switches)
        if (!colorimeter->setSwitch(e->key, e->value))
            throw ConfigError(e->line, "unknown key or value: " + e->key + "=" + e->value);
}

} // namespace

bool Config::LoadText(Hub& hub, std::string_view text, std::string& error, const std::string& origin) {
    try {
        // Parsing finishes before any loader runs, so a syntax error leaves the hub untouched. An
        // error in a loader leaves in place what earlier sections have already added.
        std::vector<Section> sections = Parse(text);
        // Endpoints first, so that monitors can name them wherever they stand in the file.
        const std::vector<std::pair<std::string, std::function<void(const Section&)>>> passes = {
            {"lan", [&](const Section& s) { LoadEndpoint(hub, s); }},
            {"serial", [&](const Section& s) { LoadEndpoint(hub, s); }},
            {"monitor", [&](const Section& s) { LoadMonitor(hub, s); }},
            {"fault", [&](const Section& s) { LoadFault(hub, s); }},
            {"colorimeter", [&](const Section& s) { LoadColorimeter(hub, s); }},
            {"hub", [&](const Section& s) { LoadHub(hub, s); }},
        };
        // Sections of one kind load in file order. Parse admits only the six kinds listed above,
        // so no section is passed over. The hub section comes last, which means discovery starts
        // after the other objects are in place.
        for (const auto& [kind, load] : passes)
            for (const Section& s : sections)
                if (s.kind == kind)
                    load(s);
    } catch (const ConfigError& e) {
        error = origin + ":" + std::to_string(e.line) + ": " + e.what();
        return false;
    }
    return true;
}

bool Config::LoadFile(Hub& hub, const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    std::ostringstream text;
    // An empty file inserts nothing and gives an empty text, which loads as zero sections and
    // succeeds.
    text << in.rdbuf();
    return LoadText(hub, text.str(), error, path.string());
}

} // namespace sim
