// Plain value types shared by the simulated monitors, their endpoints and the hub.
#pragma once

#include <array>
#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sim {

using Clock = std::chrono::steady_clock;

enum class Form { Old, Np };
enum class Transport { Lan, Serial };

// How an endpoint greets a new TCP connection and what it accepts.
struct Login {
    enum Mode { None, Mode0, Mode1 };
    Mode mode = None;
    std::string account;
    std::string password;
    std::string firstChunk = "Login:";        // sent on connect
    std::string passwordPrompt = "Password:"; // sent after the account
    std::string verdict;                      // replaces the standard verdict when not empty
    int silentAtStep = 0;                     // 1 prompt, 2 password prompt, 3 verdict: send nothing there
    std::string logoutReply;                  // sent before closing on the logout byte (empty: close at once)

    static Login With(Mode mode, std::string account = {}, std::string password = {}) {
        Login login;
        login.mode = mode;
        login.account = std::move(account);
        login.password = std::move(password);
        return login;
    }
};

enum class ChainReplies { First, All };

struct EndpointOptions {
    Login login;
    ChainReplies chainReplies = ChainReplies::First;
    int maxLinks = 0; // 0 = no limit
    bool restartDropsLink = true;
    int restartCloseMs = 100;
    int restartDownMs = 0;
};

// What a monitor reports about itself.
struct Profile {
    std::string model = "QVR-3917";
    std::string serial = "SX0000001";
    std::string firmware = "VER 1.05";
    std::string mac = "00A0B1C2D3E4";
    std::string hwck = "0000";
    std::string resolutionText = "1080p";
    std::string srid; // empty: SRID answers ERR
    int modelCode = 2;
    int optionBoard = 0;
    int wbPoints = 6;
    int bclbMax = 31;
    int usageHours = 1000;
    int screenMotion = 1; // ENSC
    bool optionSlot = false;
    bool tvType = false;        // also implied by the model name "PELMAR"
    std::set<std::string> deny; // codes answered with ERR
};

enum class ControlInterface { Any, Lan, Serial };

// Behaviour switches of one monitor.
struct MonitorSwitches {
    bool replyIdSuffix = false;
    bool idReplyVariant = false; // IDST001+ answers "OK %03d", IDST???+ answers "%03d"
    bool standbyStrict = false;
    bool powr2 = true;
    bool verifyChecksum = true;
    bool unknownIsErr = false;
    bool controlLocked = false;
    ControlInterface controlInterface = ControlInterface::Any;
    int warmupMs = 0;
    std::set<std::string> warmupCodes{"IAVD"};
    // Slow commands answer WAIT, then their reply after waitMs ("POWR" only when switched on).
    std::set<std::string> waitCodes{"POWR", "RSET", "ARST", "PRST", "ASNC", "AGIN", "UGRS", "DB0C"};
    int waitMs = 20;
    bool discoverable = true;
    int discoveryPort = 0; // 0: the endpoint's TCP port
    std::string discoveryExtraBytes;
};

struct DiscoverySwitches {
    bool empty = false;     // an empty datagram before each reply
    bool duplicate = false; // a second reply with another port
    bool silent = false;
    bool oneByte = false;
};

// One fault rule; the first live rule that matches a request shapes its reply.
struct FaultRule {
    std::string code = "*";   // four letters, an NP name such as "CONT*9*", or "*"
    std::string dir = "any";  // query | set | any
    std::string form = "any"; // old | np | any
    std::string fault;
    std::string text;
    std::string endpoint; // endpoint name, empty = any
    std::string monitor;  // monitor name, empty = any
    int monitorId = -1;   // -1 = any
    int skip = 0;
    int count = 1; // -1 = always
    int delayMs = 0;
    int length = 300;
    int splitAt = 2;
    // Filled in by the hub.
    int seen = 0;
    int applied = 0;
};

enum class LineKind { Old, Np, Login, Logout, Discovery, Event };
enum class Direction { Received, Sent };

struct LogLine {
    Clock::time_point time;
    std::string endpoint;
    int link = 0;
    LineKind kind = LineKind::Old;
    Direction direction = Direction::Received;
    std::string text;
    std::vector<std::string> monitors; // names of the monitors that acted on a received line
};

struct LogFilter {
    std::string endpoint; // empty = any
    std::string monitor;  // empty = any
    bool receivedOnly = false;
    bool commandsOnly = false; // old and NP lines only
};

struct WbPoint {
    int position = 0;
    int r = 0, g = 0, b = 0;
};

using GammaTable = std::array<std::array<int, 512>, 3>;

struct RemoteKey {
    Clock::time_point time;
    int code = 0;
};

struct Xyz {
    double X = 0, Y = 0, Z = 0;
};

struct Reading {
    double x = 0, y = 0, Y = 0;
};

// Parameters of the display's physical model.
struct DisplayParams {
    std::array<std::array<double, 2>, 3> primaries{{{0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}}};
    std::array<double, 2> white{0.3127, 0.3290};
    double panelGamma = 2.2;
    double yMax = 450.0;
    double contrast = 1000.0;
    double ambientY = 0.2;
    double noiseY = 0.0;  // relative standard deviation of Y
    double noiseXy = 0.0; // standard deviation of x and y
    unsigned seed = 1;
    int settleMs = 0; // time constant of the settling; 0 = none
};

enum class Shown { Ambient, Cadp, Patc, Patw, Source, Black };

// Snapshot of what a monitor shows and how it would read on a colorimeter.
struct DisplayState {
    bool power = false;
    int tempStatus = 0;
    int input = 1;
    bool signal = false;
    Shown shown = Shown::Black;
    std::array<int, 3> sourceRgb{0, 0, 0}; // 8-bit colour fed to the tone stage
    int cadp = 9999;
    std::array<int, 3> patcLevels{0, 0, 0};
    int patwLevel = -1;
    bool sensorMark = false;
    bool factoryMode = false;
    bool wbMode = false;
    bool wbEntry = false;
    int gamm = 6;
    GammaTable userGamma{};
    std::vector<WbPoint> wbPoints;
    int ctmp = 13;
    std::array<int, 3> gains{256, 256, 256};
    std::array<int, 3> offsets{0, 0, 0};
    int bclm = 0;
    int bclb = 0;
    int vlmp = 31;
    int bclbMax = 31;
    Xyz xyz;
    Reading reading;
};

} // namespace sim
