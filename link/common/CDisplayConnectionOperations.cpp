// The operations of a handle, one per monitor function: the reads and sets of the keyword table with their
// commands, keys and log texts, power, PIP position and bezel, packed input and the status read.

#include <cstring>

#include "link/common/CDisplayConnection.h"
#include "link/common/CLinkLog.h"
#include "link/common/ModelDataLibrary.h"
#include "link/common/ReplyText.h"
#include "link/common/TpxTypes.h"

// ---- Shared steps ----

int CDisplayConnection::ReadNumber(const char* command, const char* key, const char* traceFormat) {
    // A negative number means the query failed; it goes back to the caller without a trace line.
    // The format must hold exactly one integer placeholder.
    int number = QueryNumber(command, key);
    if (number >= 0)
        LinkTrace(traceFormat, number);
    return number;
}

int CDisplayConnection::ReadOnOff(const char* command, const char* key, const char* onLine, const char* offLine) {
    // Folds the reading to 1 or 0, so a reply of 2 is reported as 1, and turns any negative result
    // into -1.
    int number = QueryNumber(command, key);
    if (number < 0)
        return -1;
    LinkTrace("%s", number != 0 ? onLine : offLine);
    return number != 0 ? 1 : 0;
}

bool CDisplayConnection::ReadTwoNumbers(const char* command, const char* firstKey, const char* secondKey,
                                        const char* traceFormat, int* first, int* second) {
    // Both numbers come from one query. The outputs are written only after it succeeds, and either
    // pointer may be null when the caller needs just the trace.
    int a = 0;
    int b = 0;
    if (!QueryTwoNumbers(command, firstKey, secondKey, &a, &b))
        return false;
    LinkTrace(traceFormat, a, b);
    if (first != nullptr)
        *first = a;
    if (second != nullptr)
        *second = b;
    return true;
}

bool CDisplayConnection::ReadNumberPair(const char* firstCommand, const char* firstKey, const char* secondCommand,
                                        const char* secondKey, const char* traceFormat, const char* failureLine,
                                        int* first, int* second) {
    // Here each number needs its own command. If the first query fails the second is not sent, and
    // neither output is written even if only the second failed.
    int a = 0;
    int b = 0;
    if (QueryNumber(firstCommand, firstKey, &a) < 0 || QueryNumber(secondCommand, secondKey, &b) < 0) {
        LinkError("%s", failureLine);
        return false;
    }
    LinkTrace(traceFormat, a, b);
    if (first != nullptr)
        *first = a;
    if (second != nullptr)
        *second = b;
    return true;
}

bool CDisplayConnection::ReadText(const char* command, const char* key, const char* traceFormat, std::string* text) {
    std::string value;
    // On failure the caller's string keeps its old content, because the reply is first read into a
    // local one.
    if (!QueryText(command, key, value))
        return false;
    LinkTrace(traceFormat, value.c_str());
    if (text != nullptr)
        *text = value;
    return true;
}

// The common path of the plain sets. It returns true both when the value was sent and when the
// monitor already had it; only a failed query or set gives false. With boolean set, value must be
// exactly 0 or 1, since it is compared with a reading folded to those two.
bool CDisplayConnection::SetChecked(const Setting& setting, int value, bool skipCheck, bool boolean) {
    // The on/off setters pass a line without a placeholder; the extra argument is then simply
    // ignored by the formatting.
    LinkTrace(setting.firstLine, value);
    if (!skipCheck && checkBeforeSet && boolean) {
        // An on/off value: any non-zero reading counts as on.
        LinkTrace("Get to check...");
        int current = QueryNumber(setting.command, setting.key);
        if (current < 0)
            return false;
        // A reading of 2 against a wanted 1 counts as unchanged, where a plain comparison of
        // numbers would send the command again.
        if ((current != 0 ? 1 : 0) == value) {
            if (setting.unchangedLine != nullptr)
                LinkTrace("%s", setting.unchangedLine);
            return true;
        }
        // The comparison has just been made, so SetNumber is told not to repeat it.
        skipCheck = true;
    }
    int set = SetNumber(value, setting.command, setting.key, skipCheck);
    // SetNumber returns 0 for a value that was already set and a negative number for a failure. A
    // null unchangedLine keeps the first case out of the trace.
    if (set == 0 && setting.unchangedLine != nullptr)
        LinkTrace("%s", setting.unchangedLine);
    return set >= 0;
}

// ---- Identity, standby and reset ----

bool CDisplayConnection::GetModelName(char* buffer, int size) {
    std::string name;
    if (!ReadText("INF1", "model", "Get Model name: %s", &name))
        return false;
    if (buffer != nullptr && size > 0) {
        // Long names are cut to leave room for the terminator: a buffer of 100 takes 99
        // characters, and a buffer of 1 gets an empty string. A null buffer or a size of 0 still
        // performs the read.
        size_t copied = std::min(name.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, name.data(), copied);
        buffer[copied] = '\0';
    }
    return true;
}

bool CDisplayConnection::GetFirmwareVersion() {
    return ReadText("FMVR", "", "Get Firmware Version: %s");
}

bool CDisplayConnection::GetSerialNumber() {
    return ReadText("SRNO", "serial", "Get Serial Number: %s");
}

bool CDisplayConnection::ClearStandbyCause() {
    LinkTrace("Clear Last Standby cause");
    // The check is skipped, so the clearing 0 is sent even when checkBeforeSet is on.
    return SetNumber(0, "STCA", "standbycause", true) >= 0;
}

int CDisplayConnection::GetStandbyCause() {
    return ReadNumber("STCA", "standbycause", "Get last standby cause: %d");
}

bool CDisplayConnection::ExecuteAllReset() {
    LinkTrace("Execute All Reset");
    // A reset is an action and not a state to compare with, so the check is skipped here too.
    return SetNumber(0, "RSET", "allreset", true) >= 0;
}

// ---- Power and inputs ----

bool CDisplayConnection::SetPower(int value, bool toggle) {
    // Shows the requested value; with toggle the real target is known only after the query below
    // and gets a trace line of its own.
    LinkTrace("Power %s.", value != 0 ? "ON" : "OFF");
    // A toggle needs the current state, so it queries even when checkBeforeSet is off.
    if (checkBeforeSet || toggle) {
        LinkTrace("Get to check...");
        int state = QueryNumber("POWR", "power");
        if (state < 0)
            return false;
        if (toggle) {
            // The passed value is replaced: state 0 leads to 1, and any other state, 2 included,
            // leads to 0.
            value = state != 0 ? 0 : 1;
            LinkTrace(value == 0 ? "Next is Power off." : "Next is Power on.");
        } else if (value != 0 && (state == 1 || state == 2)) {
            // States 1 and 2 both count as on here. A different non-zero state does not match, so
            // the ON command is still sent.
            LinkTrace("Already power ON.");
            return true;
        } else if (value == 0 && state == 0) {
            LinkTrace("Already power OFF.");
            return true;
        }
    }
    // Reduces the caller's value to one digit, as it goes both into the command line and into the
    // recorded result: SetPower(5, false) sends and records 1.
    value = value != 0 ? 1 : 0;
    return SetRecorded(SetLine("POWR", value, idLockInForce), "POWR", std::to_string(value), "power");
}

int CDisplayConnection::GetPower() {
    return ReadNumber("POWR", "power", "Get Power state: %d");
}

bool CDisplayConnection::SetInput(int input, bool skipCheck) {
    // The braces fill a Setting in the order command, result key, first trace line, unchanged
    // line. The other setters below follow the same order.
    return SetChecked({"INPS", "input", "Switch to INPUT-%d.", "Already the target input is selected."}, input,
                      skipCheck);
}

int CDisplayConnection::GetInput() {
    return ReadNumber("INPS", "input", "Get Input Source: %d");
}

bool CDisplayConnection::SetStandardInput(int input) {
    LinkTrace("Switch to INPUT-%d (Standard Model).", input);
    // Sent as IAVD but kept under the key "stdinput", which SetStandardTv shares, so the two use
    // one result entry.
    return SetNumber(input, "IAVD", "stdinput", false, true, true) >= 0;
}

bool CDisplayConnection::SetStandardTv() {
    LinkTrace("Switch to TV (Standard Model).");
    return SetNumber(0, "ITVD", "stdinput", true, true) >= 0;
}

// ---- Multi-screen and PIP ----

bool CDisplayConnection::SetMultiMode(int mode, bool skipCheck) {
    return SetChecked({"MWIN", "multi", "Multiscreen Mode: %d.", "Already Target multiscreen mode is selected."}, mode,
                      skipCheck);
}

int CDisplayConnection::GetMultiMode() {
    return ReadNumber("MWIN", "multi", "Get Multi Mode: %d");
}

bool CDisplayConnection::SetPipSize(int size, bool skipCheck) {
    return SetChecked({"MWSZ", "pipsize", "PiP Size: %d.", "Already Target PiP size is selected."}, size, skipCheck);
}

int CDisplayConnection::GetPipSize() {
    return ReadNumber("MWSZ", "pipsize", "Get Pip Size: %d");
}

bool CDisplayConnection::SetPipSize2(int size) {
    return SetChecked({"MPSZ", "pipsize2", "PiP Size(new): %d.", "Already Target PiP size is selected."}, size);
}

int CDisplayConnection::GetPipSize2() {
    return ReadNumber("MPSZ", "pipsize2", "Get Pip Size(new): %d");
}

// With next set, the monitor is not queried: each coordinate is compared with the caller's from
// value and sent only if it differs. Moving from (10,20) to (10,30) sends just MVPS with 30.
// Without next, the from values play no part and SetNumber decides.
bool CDisplayConnection::SetPipPosition(int x, int y, bool next, int fromX, int fromY) {
    LinkTrace("PiP Position (%d,%d).", x, y);
    struct Coordinate {
        int value, from;
        const char* command;
        const char* key;
        const char* unchangedLine;
    };
    const Coordinate coordinates[] = {{x, fromX, "MHPS", "pipxpos", "x pos is not changed."},
                                      {y, fromY, "MVPS", "pipypos", "y pos is not changed."}};
    // The coordinates are two separate commands, x first. If x fails, y is not tried; if y fails,
    // x may already have moved.
    for (const Coordinate& c : coordinates) {
        int set = next && c.value == c.from ? 0 : SetNumber(c.value, c.command, c.key, next);
        if (set < 0)
            return false;
        if (set == 0)
            LinkTrace("%s", c.unchangedLine);
    }
    return true;
}

bool CDisplayConnection::GetPipPosition(int* x, int* y) {
    // Two queries, one for each coordinate; GetPipPosition2 reads both from a single MPOS reply
    // into the same result keys.
    return ReadNumberPair("MHPS", "pipxpos", "MVPS", "pipypos", "Get Pip Position: (%d, %d)",
                          "Pip position cannot be got!", x, y);
}

bool CDisplayConnection::SetPipPosition2(int x, int y, bool next) {
    LinkTrace("PiP Position2 (%d,%d).", x, y);
    // One MPOS command carries both coordinates, so the set is skipped only if both match. If just
    // one differs, both are sent again.
    if (!next && checkBeforeSet) {
        LinkTrace("Get to check...");
        int currentX = 0;
        int currentY = 0;
        if (!QueryTwoNumbers("MPOS", "pipxpos", "pipypos", &currentX, &currentY))
            return false;
        if (currentX == x && currentY == y) {
            LinkTrace("Pip position is not changed.");
            return true;
        }
    }
    std::string line = PipPosition2Line(x, y);
    // Leaves out the four characters of the command name and takes up to six after it as the value
    // for TrySet. The line must have at least four characters, or substr throws.
    std::string digits = line.substr(4, 6);
    Tries tries = TrySet(line, "MPOS", digits, false);
    if (tries != Tries::Done) {
        // One command stands for two results, so a failure is recorded under both keys, just as a
        // success is below.
        RecordFailure("pipxpos", tries);
        RecordFailure("pipypos", tries);
        return false;
    }
    RecordResult("pipxpos", std::to_string(x));
    RecordResult("pipypos", std::to_string(y));
    return true;
}

bool CDisplayConnection::GetPipPosition2(int* x, int* y) {
    return ReadTwoNumbers("MPOS", "pipxpos", "pipypos", "Get Pip Position2: (%d, %d)", x, y);
}

bool CDisplayConnection::SetPipBlend(int blend, bool skipCheck) {
    return SetChecked({"MWBL", "pipblend", "PiP Blend (%d).", "PiP Blend is not changed."}, blend, skipCheck);
}

int CDisplayConnection::GetPipBlend() {
    return ReadNumber("MWBL", "pipblend", "Get Pip alpha blend: %d");
}

bool CDisplayConnection::SetSubInput(int input) {
    return SetChecked({"MWIP", "subinput", "PiP Input Switch - %d.", "Already the target input is selected for PiP."},
                      input);
}

int CDisplayConnection::GetSubInput() {
    return ReadNumber("MWIP", "subinput", "Get Pip Input source: %d");
}

bool CDisplayConnection::SetSoundSource(int source, bool skipCheck) {
    return SetChecked({"MWAD", "sound", "Sound select - %d.", "Already the target sound is selected."}, source,
                      skipCheck);
}

int CDisplayConnection::GetSoundSource() {
    return ReadNumber("MWAD", "sound", "Get Sound Source: %d");
}

bool CDisplayConnection::SetMainPosition(int position, bool skipCheck) {
    return SetChecked({"MWPP", "mainpos", "Main position - %d.", "Already the target position is selected."}, position,
                      skipCheck);
}

int CDisplayConnection::GetMainPosition() {
    return ReadNumber("MWPP", "mainpos", "Get Main position: %d");
}

bool CDisplayConnection::SetPbp2Position(int position, bool skipCheck) {
    return SetChecked({"MW2P", "pbp2pos", "PbP2 sub position - %d.", "Already the target position is selected."},
                      position, skipCheck);
}

int CDisplayConnection::GetPbp2Position() {
    return ReadNumber("MW2P", "pbp2pos", "Get PbyP2 position: %d");
}

bool CDisplayConnection::SetSubAutoOff(int mode) {
    const char* first = mode != 0 ? "Set SubAutoOff - Auto." : "Set SubAutoOff - Manual";
    // Any non-zero mode becomes 1, which SetChecked needs for its on/off comparison; a mode of 3
    // is sent as 1.
    return SetChecked({"MOFF", "suboff", first, "Sub Auto Off mode is not changed."}, mode != 0 ? 1 : 0, false, true);
}

int CDisplayConnection::GetSubAutoOff() {
    return ReadOnOff("MOFF", "suboff", "Get Sub Auto Off Mode: Auto", "Get Sub Auto Off Mode: Manual");
}

// ---- Picture and sound ----

bool CDisplayConnection::SetBrightMode(int mode) {
    return SetChecked({"BMOD", "brightmode", "Set bright mode - %d.", "Already the bright mode is selected."}, mode);
}

int CDisplayConnection::GetBrightMode() {
    return ReadNumber("BMOD", "brightmode", "Get bright mode: %d");
}

bool CDisplayConnection::SetBrightness(int brightness, bool skipCheck) {
    return SetChecked({"VLMP", "bright", "Set brightness - %d.", "Already the brightness is selected."}, brightness,
                      skipCheck);
}

int CDisplayConnection::GetBrightness() {
    return ReadNumber("VLMP", "bright", "Get brightness: %d");
}

bool CDisplayConnection::SetVolume(int volume, bool skipCheck) {
    // The null last field means that an unchanged volume leaves no trace line, though the call
    // still returns true.
    return SetChecked({"VOLM", "volume", "Set volume - %d.", nullptr}, volume, skipCheck);
}

int CDisplayConnection::GetVolume() {
    return ReadNumber("VOLM", "volume", "Get volume: %d");
}

bool CDisplayConnection::SetMute(int mute) {
    const char* first = mute != 0 ? "Set Mute - On." : "Set Mute - Off";
    // The value is folded to 0 or 1 in the call, matching the on/off text chosen above it.
    return SetChecked({"MUTE", "mute", first, "Mute is not changed."}, mute != 0 ? 1 : 0, false, true);
}

int CDisplayConnection::GetMute() {
    return ReadOnOff("MUTE", "mute", "Get Mute: on", "Get Mute: off");
}

bool CDisplayConnection::SetWhiteBalance(int balance) {
    return SetChecked({"CTMP", "whitebalance5", "Set White Balance - %d.", "Already White Balance is selected."},
                      balance);
}

int CDisplayConnection::GetWhiteBalance() {
    return ReadNumber("CTMP", "whitebalance5", "Get White Balance: %d");
}

bool CDisplayConnection::SetGamma(int gamma) {
    return SetChecked({"GAMM", "gamma", "Set Gamma - %d.", "Already Gamma is selected."}, gamma);
}

int CDisplayConnection::GetGamma() {
    return ReadNumber("GAMM", "gamma", "Get Gamma: %d");
}

// ---- Health and timers ----

bool CDisplayConnection::GetTemperature(int* internal, int* external) {
    // One ERRT query supplies both values, and either pointer may be null. A false return leaves
    // both untouched.
    return ReadTwoNumbers("ERRT", "tempint", "tempext", "Get Temperature: internal %d / external %d", internal,
                          external);
}

int CDisplayConnection::GetTemperatureStatus() {
    // The number is returned as read, so a caller has to tell 0, which the trace line calls
    // normal, from a negative value for a failed query.
    return ReadNumber("DSTA", "tempstatus", "Get Temperature Status(0 is Normal): %d");
}

int CDisplayConnection::GetFanStatus() {
    return ReadNumber("ERRF", "fan", "Get FAN Status(0 is Normal): %d");
}

int CDisplayConnection::GetUsageTime() {
    return ReadNumber("UTIM", "usagetime", "Get UsageTime: %dh");
}

bool CDisplayConnection::GetResolution(int* width, int* height) {
    return ReadTwoNumbers("PXCK", "resw", "resh", "Get PC Resolution: (%d x %d)", width, height);
}

bool CDisplayConnection::GetVideoResolution() {
    // Only success or failure is returned; the text itself is not handed out through a parameter,
    // unlike the numbers of GetResolution.
    return ReadText("RESO", "videores", "Get Video REsolution: %s");
}

bool CDisplayConnection::SetOffTimer(int hours) {
    return SetChecked({"OFTM", "offtimer", "Set Off Timer - %dh.", "Already off timer is set as same."}, hours);
}

int CDisplayConnection::GetOffTimer() {
    return ReadNumber("OFTM", "offtimer", "Get Off Timer: %dh");
}

int CDisplayConnection::GetTimeToOff() {
    return ReadNumber("OFTR", "timetooff", "Get Time to Off: %dh");
}

// ---- Screen ----

bool CDisplayConnection::SetBezel(int width, int height) {
    LinkTrace("Set Bezel (%d,%d).", width, height);
    // Width and height are two commands, sent in this order. A failed width stops the call before
    // the height, while a failed height leaves a width that may already have been changed.
    int set = SetNumber(width, "BEZH", "bezelw");
    if (set < 0)
        return false;
    if (set == 0)
        LinkTrace("Bezel width is not changed.");
    set = SetNumber(height, "BEZV", "bezelh");
    if (set == 0)
        LinkTrace("Bezel height is not changed.");
    // Only the height's result is left in set at this point; a width failure has already returned.
    return set >= 0;
}

bool CDisplayConnection::GetBezel(int* width, int* height) {
    // Fails as a whole if either query fails, so a caller does not get a new width beside an old
    // height.
    return ReadNumberPair("BEZH", "bezelw", "BEZV", "bezelh", "Get Bezel: (%d, %d)", "Bezel cannot be got!", width,
                          height);
}

bool CDisplayConnection::SetEnlarge(int magnification) {
    return SetChecked(
        {"EMAG", "enlarge", "Set Enlarge magnification - %d.", "Already Enlarge magnification is selected."},
        magnification);
}

int CDisplayConnection::GetEnlarge() {
    return ReadNumber("EMAG", "enlarge", "Get Enlarge magnification: %d");
}

bool CDisplayConnection::SetEnlargePosition(int position) {
    return SetChecked({"EPOS", "elpos", "Set Enlarge position - %d.", "Already Enlarge position is selected."},
                      position);
}

int CDisplayConnection::GetEnlargePosition() {
    return ReadNumber("EPOS", "elpos", "Get Enlarge position: %d");
}

bool CDisplayConnection::SetPowerOnDelay(int seconds) {
    return SetChecked({"PWOD", "powondelay", "Set Power on Delay - %d sec.", "Already Power on dalay is selected."},
                      seconds);
}

int CDisplayConnection::GetPowerOnDelay() {
    return ReadNumber("PWOD", "powondelay", "Get Power on Delay: %d");
}

bool CDisplayConnection::SetOsdRotate(int rotate) {
    const char* first = rotate != 0 ? "Set OSD Rotate - On." : "Set OSD Rotate - Off";
    // Folded to 0 or 1 for the same reason as in SetMute: SetChecked compares it with a folded
    // reading.
    return SetChecked({"OROT", "osdrotate", first, "OSD Rotation is not changed."}, rotate != 0 ? 1 : 0, false, true);
}

int CDisplayConnection::GetOsdRotate() {
    return ReadOnOff("OROT", "osdrotate", "Get OSD Rotate: on", "Get OSD Rotate: off");
}

int CDisplayConnection::GetId() {
    return ReadNumber("IDST", "setid", "Get ID: %d");
}

// ---- Packed input ----

bool CDisplayConnection::SetPackedInput(std::string_view text) {
    // The text is cleaned for the trace because this line is written before the check for control
    // characters.
    LinkTrace("INPE%s ...", CleanReplyText(text).c_str());
    // Must come before PackedInputLine, so that no control character from the caller gets into the
    // command line.
    if (RefuseControlCharacters(text, false))
        return false;
    Tries tries = TrySet(PackedInputLine(text), "INPE", text, false);
    if (tries != Tries::Done)
        return false;
    // What the text set, by position; positions beyond its end are recorded as empty.
    auto part = [&](size_t position, size_t length) {
        // substr throws for a start beyond the end, hence the test; a length that runs past the
        // end is just cut. A short text therefore records shortened or empty parts.
        return position < text.size() ? text.substr(position, length) : std::string_view();
    };
    // For the text "1123100200" this records input 1, multi 1, subinput 2, pipsize 3, pipxpos 100
    // and pipypos 200.
    RecordResult("input", part(0, 1));
    RecordResult("multi", part(1, 1));
    std::string_view multi = part(1, 1);
    // In mode 0 the remaining characters are not recorded, even if the text has them. An empty
    // text does not stop here, because an empty part is not "0".
    if (multi == "0")
        return true;
    RecordResult("subinput", part(2, 1));
    if (multi == "1") {
        RecordResult("pipsize", part(3, 1));
        RecordResult("pipxpos", part(4, 3));
        RecordResult("pipypos", part(7, 3));
    } else if (multi == "2") {
        // The three characters from position 4 are an x position in mode 1 but the main position
        // in modes 2 and 3, so they can be read only after the mode is known.
        RecordResult("mainpos", part(4, 3));
    } else if (multi == "3") {
        RecordResult("mainpos", part(4, 3));
        RecordResult("pbp2pos", part(7, 3));
    }
    return true;
}

// ---- Status ----

int CDisplayConnection::StatusModelClass(const std::string& modelName) {
    // The library set on this handle is preferred over the program-wide one. A model found in
    // neither the chosen library nor given a class there yields 0, which GetStatus treats like an
    // ordinary class.
    ModelDataLibrary& library = modelData_ != nullptr ? *modelData_ : ProgramModelData();
    return library.ModelClass(modelName).value_or(0);
}

// Gathers several reads into results. Only the model name and the power state are essential:
// without them the call fails. Later failures leave a placeholder in their result and the call
// still returns true.
bool CDisplayConnection::GetStatus() {
    char model[100] = {};
    if (!GetModelName(model, sizeof model))
        return false;
    int power = GetPower();
    if (power < 0)
        return false;
    // The return value is ignored on purpose of the flow: a failed input read does not end the
    // status read.
    GetInput();
    const int modelClass = StatusModelClass(model);

    std::string signal = "NONE";
    // Only power state 1 has a signal to ask for. State 2, which SetPower counts as on, gets NONE
    // here without a resolution query.
    if (power != 1) {
        RecordResult("resw", "NONE");
        RecordResult("resh", "NONE");
    } else if (modelClass == 8) {
        // For class 8 the resolution is not queried, and the dashes keep this apart from NONE.
        signal = "----";
    } else {
        int width = 0;
        int height = 0;
        // 1920 and 1080 give "1920x1080"; if the query fails, signal stays NONE.
        if (GetResolution(&width, &height))
            signal = std::to_string(width) + "x" + std::to_string(height);
    }
    RecordResult("signal", signal);

    std::string hard = "----";
    // These classes are not sent the hardware query and keep the dashes. Class 0, the fallback for
    // an unknown model, is not in the list and is queried.
    const bool noHardwareCheck = modelClass == 1 || modelClass == 2 || modelClass == 3 || modelClass == 6 ||
                                 modelClass == 8 || modelClass == 100;
    if (power == 1 && !noHardwareCheck) {
        std::string reply;
        if (GetString("HWCK0000", false, &reply)) {
            reply.resize(std::min<size_t>(reply.size(), 99));
            // A reply that is not four hex digits gives the same dashes as no reply, so "OK"
            // appears only after a decoded word.
            hard = DecodeHardwareCheck(reply, modelClass).value_or("----");
        }
    }
    RecordResult("hard", hard);
    return true;
}

// Skips leading spaces, reads exactly four hex digits into a 16-bit word and names the first fault
// found in it. Anything after the fourth digit is ignored; a shorter reply or another character
// gives an empty result.
std::optional<std::string> CDisplayConnection::DecodeHardwareCheck(std::string_view reply, int modelClass) {
    size_t start = 0;
    while (start < reply.size() && reply[start] == ' ')
        ++start;
    unsigned word = 0;
    for (size_t i = start; i < start + 4; ++i) {
        if (i >= reply.size())
            return std::nullopt;
        char c = reply[i];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
        if (digit < 0)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: "2010" grows through 0x2, 0x20 and 0x201
        // to 0x2010.
        word = word << 4 | static_cast<unsigned>(digit);
    }
    struct Masks {
        unsigned power, backlight, fan, sensor, temperature;
    };
    // The same bit can mean different faults by class. With the word 0x2010, class 5 finds 0x10 in
    // its backlight mask, while the default row has it in the power mask and reports PowerErr.
    // Class 4 has a temperature mask of 0, which matches no word, and uses 0x8000 for the sensor.
    const Masks masks = modelClass == 4   ? Masks{0x2F, 0x10, 0x2000, 0x8000, 0}
                        : modelClass == 5 ? Masks{0x2F, 0x10, 0x2000, 0x4000, 0x8000}
                                          : Masks{0x1F, 0x20, 0x2000, 0x4000, 0x8000};
    // The order sets the priority, since only the first match is returned: 0x2010 for class 5
    // gives BacklightErr, and its fan bit 0x2000 is not reported.
    const std::pair<unsigned, const char*> verdicts[] = {{masks.power, "PowerErr"},
                                                         {masks.backlight, "BacklightErr"},
                                                         {masks.fan, "FanErr"},
                                                         {masks.sensor, "TempSensorErr"},
                                                         {masks.temperature, "TemperatureErr"}};
    for (const auto& [mask, verdict] : verdicts) {
        if ((word & mask) != 0)
            return std::string(verdict);
    }
    // Bits outside the row's masks do not count as faults, so 0x4000 is "OK" for class 4 but
    // TempSensorErr for class 5.
    return std::string("OK");
}
