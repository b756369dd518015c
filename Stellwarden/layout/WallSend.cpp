/*
 * Sends the video wall records to the monitors and, for those of executed enlarge blocks, first
 * reads their state and asks the operator about whatever stands in the way. SendWallMonitors sorts
 * the ticked monitors, lets CheckEnlargeInputs judge the block monitors together, takes them one
 * by one through PrecheckEnlargeMonitor and SendWallRecords, and sends the remaining ones last.
 * The checks read through QueryTexts and ask through Ask, and the kPrecheck results carry the
 * decision back to the loop. Nothing is kept between calls, so each check reads the monitors anew.
 */
#include "Stellwarden/layout/WallSend.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/layout/EasyLayout.h"
#include "Stellwarden/operation/tabs/PageRecords.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "Stellwarden/registry/MonitorListText.h"
#include "platform/number_text.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Messages of the checks before the monitors of executed blocks.
constexpr int kIdsInputsDiffer = 7656;
constexpr int kIdsCancelPipNext = 7657;
constexpr int kIdsStandbyNext = 7658;
constexpr int kIdsNoSignalNext = 7659;
constexpr int kIdsAvInput = 7660;
constexpr int kIdsMixedModels = 7661;
constexpr int kIdsInputReadFailed = 7663;
constexpr int kIdsPipReadFailedNext = 7664;
constexpr int kIdsPowerReadFailedNext = 7666;
constexpr int kIdsAvReadFailed = 7667;
constexpr int kIdsCancelPip = 7668;
constexpr int kIdsStandby = 7669;
constexpr int kIdsNoSignal = 7670;
constexpr int kIdsPipReadFailed = 7671;
constexpr int kIdsPowerReadFailed = 7673;

constexpr int kReplySize = 100;
constexpr size_t kShortNameLength = 5;
// INPS values of the AV inputs.
constexpr int kAvInputs[] = {3, 4, 7, 8, 9};

// The monitor's name as the messages show it: its first five characters ("[001]").
std::string ShortName(const PANEL_DATA* monitor) {
    return monitor ? FirstCharacters(monitor->name.View(), kShortNameLength) : std::string();
}

// A box with string textId, its "%s" filled with names in order; the answer.
int Ask(QWidget* owner, int textId, unsigned type, std::initializer_list<std::string_view> names) {
    ui::MessageRequest request;
    request.textId = textId;
    request.text = FillTextPlaceholders(ui::LoadResString(textId), names);
    request.type = type;
    request.owner = owner;
    return ui::Prompt(request);
}

// No is the default button in both, so an operator who just presses Enter lets nothing go on.
constexpr unsigned kYesNoError = ui::MB_YESNO | ui::MB_ICONERROR | ui::MB_DEFBUTTON2;
constexpr unsigned kYesNoQuestion = ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2;

// Text queries on one monitor in one batch (caption 240, cancel allowed); the replies in order, or nothing
// when the batch failed.
struct TEXT_REPLIES {
    bool done = false;
    std::vector<std::array<char, kReplySize>> texts;
};

// The reply buffers are all allocated before the first record is made, because each record keeps a
// raw pointer into texts and a vector growing later would leave it dangling. Callers test done
// first: the buffers start out zeroed and a failed batch may leave them so.
TEXT_REPLIES QueryTexts(PANEL_DATA* monitor, std::initializer_list<const char*> commands) {
    TEXT_REPLIES replies;
    replies.texts.assign(commands.size(), {});
    std::vector<ST_MONITOR_COMMAND> records(commands.size());
    size_t i = 0;
    for (const char* command : commands) {
        PutRecord(&records[i], CMD_GET_STRING, command, nullptr);
        records[i].value = replies.texts[i].data();
        records[i].valueSize = kReplySize;
        ++i;
    }
    PanelDataArray one{monitor};
    replies.done =
        RunCommandBatch(static_cast<int>(records.size()), records.data(), &one, kIdsSendingWall, 0, nullptr, false);
    return replies;
}

// strnlen keeps the read inside the buffer even when a reply fills it without a terminating zero.
// Only spaces at the ends are cut: "  2 " has first and last both at 2, so one character is kept
// and the comparison with "2" holds. An empty or all-space reply gives an empty string.
std::string Trimmed(const std::array<char, kReplySize>& text) {
    std::string reply(text.data(), strnlen(text.data(), text.size()));
    const size_t first = reply.find_first_not_of(' ');
    const size_t last = reply.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : reply.substr(first, last - first + 1);
}

bool IsEnlargeModel(const PANEL_DATA* monitor) {
    return CModelCode(monitor->modelName.CStr(), 0).IsFamily7Model6Or9Or15();
}

// Every monitor on the same input position; the operator decides where they differ.
bool CheckSameInput(PanelDataArray* monitors, QWidget* owner) {
    // The first monitor's position is the reference, with -1 standing for none yet. The first
    // difference asks the question and its answer is final: positions 3, 3, 5, 4 ask once, at the
    // third monitor, and the fourth is not read.
    int first = -1;
    for (PANEL_DATA* monitor : *monitors) {
        const TEXT_REPLIES replies = QueryTexts(monitor, {"INPS????", "SLDS????"});
        if (!replies.done) {
            Ask(owner, kIdsInputReadFailed, ui::MB_OK | ui::MB_ICONERROR, {});
            return false;
        }
        const CModelCode model(monitor->modelName.CStr(), monitor->optionFlags);
        const int position = model.InpsValueToInputIndex(platform::ParseLeadingInt(Trimmed(replies.texts[0])),
                                                         platform::ParseLeadingInt(Trimmed(replies.texts[1])));
        if (first == -1) {
            first = position;
        } else if (position != first) {
            return Ask(owner, kIdsInputsDiffer, kYesNoQuestion, {}) == ui::IDYES;
        }
    }
    return true;
}

// No monitor on an AV input.
bool CheckNoAvInput(PanelDataArray* monitors, QWidget* owner) {
    // The names are gathered before the box appears, so one message lists all the monitors
    // concerned, such as "[001][004]". A failed read ends the check at once, without showing the
    // names found so far.
    std::string listed;
    for (PANEL_DATA* monitor : *monitors) {
        const TEXT_REPLIES replies = QueryTexts(monitor, {"INPS????", "SLDS????"});
        if (!replies.done) {
            Ask(owner, kIdsAvReadFailed, ui::MB_OK | ui::MB_ICONERROR, {});
            return false;
        }
        const int inps = platform::ParseLeadingInt(Trimmed(replies.texts[0]));
        for (int av : kAvInputs) {
            if (inps == av) {
                listed += ShortName(monitor);
                break;
            }
        }
    }
    if (listed.empty()) {
        return true;
    }
    Ask(owner, kIdsAvInput, ui::MB_OK | ui::MB_ICONERROR, {listed});
    return false;
}

// A monitor that cannot take its records now. Alone, a box (its "%s" the monitor's name) tells why and
// aloneResult follows; with a monitor after it the operator skips it (Yes) or stops (anything else).
struct HOLD_BACK {
    int aloneTextId;
    unsigned aloneIcon;
    int aloneResult;
    int nextTextId;
    unsigned nextType;
};

int HoldBack(QWidget* owner, const PANEL_DATA* monitor, const PANEL_DATA* next, const HOLD_BACK& why) {
    const std::string n5 = ShortName(monitor);
    if (!next) {
        Ask(owner, why.aloneTextId, ui::MB_OK | why.aloneIcon, {n5, n5});
        return why.aloneResult;
    }
    return Ask(owner, why.nextTextId, why.nextType, {n5, ShortName(next)}) == ui::IDYES ? kPrecheckSkip : kPrecheckStop;
}

// "MWIN0000" in a text query record (its reply is not looked at); true when it went through.
bool CancelPip(PANEL_DATA* monitor) {
    return QueryTexts(monitor, {"MWIN0000"}).done;
}

// Only a trimmed reply of exactly "0" lets the records go without a question; any other text, an
// empty one included, leads to the box. After Yes the window is cancelled first, and a monitor
// that does not take "MWIN0000" is skipped rather than sent its records. With a next monitor,
// Cancel stops the run; for the last one every refusal is a skip.
int PrecheckPip(PANEL_DATA* monitor, PANEL_DATA* next, QWidget* owner) {
    const TEXT_REPLIES window = QueryTexts(monitor, {"MWIN????"});
    if (!window.done) {
        return HoldBack(owner, monitor, next,
                        {kIdsPipReadFailed, ui::MB_ICONERROR, kPrecheckSkip, kIdsPipReadFailedNext, kYesNoError});
    }
    if (Trimmed(window.texts[0]) == "0") {
        return kPrecheckSend;
    }
    const std::string n5 = ShortName(monitor);
    if (next) {
        switch (Ask(owner, kIdsCancelPipNext, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2,
                    {n5, n5, ShortName(next)})) {
        case ui::IDYES:
            return CancelPip(monitor) ? kPrecheckSend : kPrecheckSkip;
        case ui::IDNO:
            return kPrecheckSkip;
        default:
            return kPrecheckStop;
        }
    }
    if (Ask(owner, kIdsCancelPip, kYesNoQuestion, {n5, n5}) == ui::IDYES && CancelPip(monitor)) {
        return kPrecheckSend;
    }
    return kPrecheckSkip;
}

} // namespace

// The records are built from this monitor's own data, so the batch list holds it alone.
bool SendWallRecords(PANEL_DATA* monitor, const WALL_LAYOUT& layout) {
    ST_MONITOR_COMMAND records[kWallRecordCount];
    BuildWallRecords(*monitor, layout, records);
    PanelDataArray one{monitor};
    return RunCommandBatch(kWallRecordCount, records, &one, kIdsSendingWall, 0, nullptr, false);
}

// The clearing records depend on the orientation alone, which is why one set can serve the whole
// list.
bool SendClearRecords(PanelDataArray* monitors, bool portrait) {
    ST_MONITOR_COMMAND records[kClearRecordCount];
    BuildClearRecords(portrait, records);
    return RunCommandBatch(kClearRecordCount, records, monitors, kIdsClearingWall, 0, nullptr, false);
}

// The number of enlarge models picks the check. With 4 of 4 the input positions are compared; with
// 2 of 4 the operator must accept the mix before the AV input check; with 0 of 4 that check
// follows without a question. The empty list is refused first, because 0 of 0 would otherwise pass
// as all of them.
bool CheckEnlargeInputs(PanelDataArray* monitors, QWidget* owner) {
    if (monitors->empty()) {
        return false;
    }
    size_t enlargeModels = 0;
    for (const PANEL_DATA* monitor : *monitors) {
        enlargeModels += IsEnlargeModel(monitor) ? 1 : 0;
    }
    if (enlargeModels == monitors->size()) {
        return CheckSameInput(monitors, owner);
    }
    if (enlargeModels > 0 && Ask(owner, kIdsMixedModels, kYesNoQuestion, {}) != ui::IDYES) {
        return false;
    }
    return CheckNoAvInput(monitors, owner);
}

// The PIP state is read only when the power reply is neither "2" nor "0". The two differ for the
// last monitor: "2" leaves it out and the run goes on to the other monitors, while "0" stops the
// run and SendWallMonitors returns false.
int PrecheckEnlargeMonitor(PANEL_DATA* monitor, PANEL_DATA* next, QWidget* owner) {
    const TEXT_REPLIES power = QueryTexts(monitor, {"POWR????"});
    if (!power.done) {
        return HoldBack(owner, monitor, next,
                        {kIdsPowerReadFailed, ui::MB_ICONERROR, kPrecheckSkip, kIdsPowerReadFailedNext, kYesNoError});
    }
    const std::string state = Trimmed(power.texts[0]);
    if (state == "2") {
        return HoldBack(owner, monitor, next,
                        {kIdsNoSignal, ui::MB_ICONQUESTION, kPrecheckSkip, kIdsNoSignalNext, kYesNoQuestion});
    }
    if (state == "0") {
        return HoldBack(owner, monitor, next,
                        {kIdsStandby, ui::MB_ICONQUESTION, kPrecheckStop, kIdsStandbyNext, kYesNoQuestion});
    }
    return PrecheckPip(monitor, next, owner);
}

bool SendWallMonitors(const PanelDataArray& ticked, const WALL_LAYOUT& layout, QWidget* owner,
                      PanelDataArray* clearList) {
    // A block monitor needs both enlarged 1 and enlargeState 2; with another state it joins the
    // others and goes out without checks. The sorting is finished before the first check, so
    // clearList is complete even when the run returns false.
    PanelDataArray blocks;
    PanelDataArray others;
    for (PANEL_DATA* monitor : ticked) {
        if (IsDummyModelName(monitor->name.CStr())) {
            continue;
        }
        if (monitor->wallAssigned != 1) {
            if (clearList) {
                clearList->push_back(monitor);
            }
        } else if (monitor->enlarged == 1 && monitor->enlargeState == 2) {
            blocks.push_back(monitor);
        } else {
            others.push_back(monitor);
        }
    }
    // A failed check or a stop ends the whole Send, so that the layout does not count as sent.
    if (!blocks.empty() && !CheckEnlargeInputs(&blocks, owner)) {
        return false;
    }
    // A skipped monitor does not make the run fail: with the second of three skipped, the first
    // and third are still sent. After a stop, monitors already sent keep their records, as nothing
    // is taken back.
    for (size_t i = 0; i < blocks.size(); ++i) {
        PANEL_DATA* next = i + 1 < blocks.size() ? blocks[i + 1] : nullptr;
        const int precheck = PrecheckEnlargeMonitor(blocks[i], next, owner);
        if (precheck == kPrecheckStop) {
            return false;
        }
        if (precheck == kPrecheckSend && !SendWallRecords(blocks[i], layout)) {
            return false;
        }
    }
    for (PANEL_DATA* monitor : others) {
        if (!SendWallRecords(monitor, layout)) {
            return false;
        }
    }
    return true;
}

bool SendIdIndication(const PanelDataArray& monitors, bool on) {
    for (PANEL_DATA* monitor : monitors) {
        ST_MONITOR_COMMAND record;
        // A monitor for which no record can be built is passed over like a dummy and does not turn
        // the result false, so an empty list also gives true.
        if (IsDummyModelName(monitor->name.CStr()) || !BuildIdIndicationRecord(*monitor, on, &record)) {
            continue;
        }
        PanelDataArray one{monitor};
        if (!RunCommandBatch(1, &record, &one, kIdsCommunicating, 0, nullptr, false)) {
            return false;
        }
    }
    return true;
}

bool SendPositionShift(PANEL_DATA* monitor, bool horizontal, int value) {
    // The number takes four places, the sign included: 12 gives "EPSH0012" and -5 gives
    // "EPSH-005".
    const std::vector<std::string> commands{FormatInt(horizontal ? "EPSH%04d" : "EPSV%04d", value)};
    PanelDataArray one{monitor};
    return RunCommandStrings(&commands, &one, kIdsSendingWall, 0, nullptr, false);
}
