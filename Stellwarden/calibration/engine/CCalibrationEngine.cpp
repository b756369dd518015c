/*
 * Interprets a calibration script: RunScript loads it and steps through its lines, ExecScript
 * gives each line to a built-in handler or to the installed steps, and ActOnLineCode decides from
 * the returned code whether the script goes on. The handlers work together through the engine's
 * members, such as the last reply, the loop counters and the current line, so a line can depend on
 * those before it. RunCalibration wraps this and finally sends the gamma blocks still unsent. It
 * returns 0 for success, 1 when cancelled or when no script could be loaded, and -1 for other
 * failures.
 */
#include "Stellwarden/calibration/engine/CCalibrationEngine.h"

#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CTuningSteps.h"
#include "Stellwarden/calibration/engine/CalibrationCancel.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/engine/CalibrationLineCodes.h"
#include "Stellwarden/calibration/engine/CalibrationNotify.h"
#include "Stellwarden/calibration/engine/CalibrationSteps.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/CDisplayModelInfo.h"
#include "platform/clock.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>

namespace {

constexpr int kIdsFailToSend = 7601;     // "Fail to send command."
constexpr int kIdsNoScenario = 7608;     // "Can not find scenario file for adjustment."
constexpr int kIdsNoMethod = 7609;       // "Adjustment method of this model has not been defined."
constexpr int kIdsLineOutOfRange = 7626; // "The line is out of a range. %s"
constexpr int kIdsCode = 7655;           // "(CODE=%03d)"

constexpr int kCodeNoMethod = 23;
constexpr int kCodeNoPointScript = 21;
constexpr int kCodeNoGammaScript = 22;
constexpr int kCodeScriptTooLarge = 40;
constexpr int kCodeSendFailed = 4;
constexpr int kCodeReadBrightFailed = 5;
constexpr int kCodeMbox = 46;

constexpr int kLineNotDefined = 1;
constexpr int kLineCommunication = 2;
constexpr int kLineMonitorSetting = 5;
constexpr int kLineStop = -2;

// The run's note text after a time-out within the inspection spec (code 6).
constexpr char kTimeoutNote[] = "WB調整タイムアウト(検査スペックには入っている)。%s";

// Field returns a reference, so the empty text for an absent field has to outlive the call.
const std::string kEmptyField;

} // namespace

CCalibrationEngine::CCalibrationEngine() {
    InitGammaTables();
}

// The engine is built on the first call and shared from then on. The second static ties the
// installation of the steps to that same first call, so later calls don't set them again.
CCalibrationEngine& TheCalibrationEngine() {
    static CCalibrationEngine engine;
    static const bool installed = [] {
        engine.SetSteps(&TheTuningSteps());
        return true;
    }();
    (void)installed;
    return engine;
}

int CCalibrationEngine::RunCalibration(ST_CALIB_JOB* job) {
    log_.SetMode(job->logMode);
    // Repeated for each run because the engine outlives it; otherwise the tables of the previous
    // run would be the starting point.
    InitGammaTables();
    if (steps_)
        steps_->BeginRun();
    const int result = RunScript(job);
    // A failed or cancelled script returns here, so its remaining gamma blocks are not sent.
    if (result != 0)
        return result;
    // A step's write sends the blocks around its point; the line it draws below them reaches the monitor with the
    // writes of the steps below, and what none of them sent goes now: the monitor ends with the run's tables.
    const int sent = SendChangedGammaBlocks(job);
    // The internal cancel code becomes the 1 that callers get for a cancelled run.
    if (sent == kCancelled)
        return 1;
    if (sent != 0) {
        ActOnLineCode(job, kLineMonitorSetting, "UGRW/UGGW/UGBW");
        return -1;
    }
    return 0;
}

const std::string& CCalibrationEngine::Field(const ScriptLine& line, std::size_t index) const {
    return index < line.size() ? line[index] : kEmptyField;
}

void CCalibrationEngine::ShowBox(ST_CALIB_JOB* job, const std::string& text, int captionId, unsigned style) {
    ui::MessageRequest box;
    box.text = text;
    if (captionId != 0)
        box.caption = ui::LoadResString(captionId);
    box.type = style;
    // The cast gives null when the notify target is not a widget, and the box then has no owner.
    box.owner = job ? qobject_cast<QWidget*>(job->hNotifyWnd) : nullptr;
    ui::Prompt(box);
}

void CCalibrationEngine::ShowCodeBox(ST_CALIB_JOB* job, const std::string& text, int code) {
    ShowBox(job, text + ui::FormatResString(kIdsCode, {code}), 0, ui::MB_OK | ui::MB_TOPMOST);
}

// Returns 0 to go on. On a cancel it also posts the abort notice for the pattern, so a handler
// only has to pass the code up, as ComSendCommand and ReadBright do before they talk to the
// monitor.
int CCalibrationEngine::CheckStepCancel(ST_CALIB_JOB* job) {
    if (CheckCalibrationCancel(job, true) == 0)
        return 0;
    PostPatternNotify(job, PATTERN_NOTIFY_ABORTED);
    return kCancelled;
}

int CCalibrationEngine::LoadScript(ST_CALIB_JOB* job) {
    // A job without model info counts as type 0 and is turned away just below, which is why
    // pModelInfo can be used without a test after that.
    const int type = job->pModelInfo ? job->pModelInfo->GetCalibType() : 0;
    if (type != 1 && type != 2) {
        ShowCodeBox(job, ui::LoadResString(kIdsNoMethod), kCodeNoMethod);
        return 1;
    }
    const std::string path = type == 1
                                 ? job->pModelInfo->GetPointScriptPath()
                                 : job->pModelInfo->GetGammaScriptPath(job->patternSource != 0, job->grayStepIndex);
    ScriptFile script = path.empty() ? ScriptFile{} : ReadScriptFile(path);
    if (!script.opened) {
        ShowCodeBox(job, ui::LoadResString(kIdsNoScenario), type == 1 ? kCodeNoPointScript : kCodeNoGammaScript);
        return 1;
    }
    // Kept as the text that a StopWithNote line shows later, unless a time-out replaces it first.
    noteText_ = script.lastPhysicalLine;
    if (script.oversizedLine != 0) {
        const std::string where = "line " + std::to_string(script.oversizedLine) + " of " + path;
        ShowCodeBox(job, ui::FormatResString(kIdsLineOutOfRange, {where}), kCodeScriptTooLarge);
        return 1;
    }
    lines_ = std::move(script.lines);
    return 0;
}

int CCalibrationEngine::RunScript(ST_CALIB_JOB* job) {
    // The flags are cleared before the script is loaded, so a run that can't start doesn't keep
    // the verdict flags of an earlier one.
    if (job->pData) {
        CCalibrationResult& result = job->pData->GetResult();
        result.ClearBrightnessState();
        result.ClearWhiteOutOfRange();
        result.ClearGammaOutOfRange();
    }
    modelName_ = job->pModelInfo ? job->pModelInfo->GetModelName() : std::string();
    gammaBlocks_ = CModelCode(modelName_.c_str(), 0).IsFamily7Model6();
    log_.SetModelName(modelName_);
    lines_.clear();
    if (LoadScript(job) != 0)
        return 1;

    currentLine_ = 0;
    loopCount_ = 0;
    loopPass_ = 0;
    loopDepth_ = 0;
    int lastCode = -1; // a script without executable lines ends as an error
    while (currentLine_ < static_cast<int>(lines_.size())) {
        // A loopend line changes currentLine_ while it executes, so the index is remembered to
        // find the line that really follows in the script.
        const int executed = currentLine_;
        const std::string keyword = lines_[static_cast<std::size_t>(executed)][0];
        // Comment lines don't touch lastCode, so a script made up of them alone still ends with
        // -1.
        if (keyword.starts_with("//")) {
            ++currentLine_;
            continue;
        }
        const int code = ExecScript(job);
        lastCode = code;
        const bool nextIsIf =
            executed + 1 < static_cast<int>(lines_.size()) && lines_[static_cast<std::size_t>(executed) + 1][0] == "if";
        // "if" after a check or tuning line lets the script go on after its failure; a cancel, a stop or an
        // instrument alarm always end the script.
        const bool forgiven = code != 0 && nextIsIf && IsCheckOrTuningKeyword(keyword) && code != kCancelled &&
                              code != kLineStop && !alarmInLine_;
        // A forgiven failure skips ActOnLineCode altogether: no message appears, and the
        // out-of-range flags are not set for it.
        if (!forgiven && !ActOnLineCode(job, code, keyword))
            return code == kCancelled ? 1 : -1;
        // After a loopend that jumped back, currentLine_ is the loop line, and this step moves to
        // the first line of its body. The loop line itself is thus not executed again.
        ++currentLine_;
    }
    if (lastCode == 0)
        return 0;
    return lastCode == kCancelled ? 1 : -1;
}

// Shows the message that belongs to the code, if it has one, and returns true when the script may
// go on. The keyword fills the placeholder in the message, so the operator sees which line failed.
bool CCalibrationEngine::ActOnLineCode(ST_CALIB_JOB* job, int code, const std::string& keyword) {
    const LineCodeRule rule = LookUpLineCode(code);
    if (rule.messageId != 0) {
        const std::string text =
            ui::FillFormat(ui::LoadResString(rule.messageId) + ui::LoadResString(kIdsCode), {keyword, rule.code});
        ShowBox(job, text, 0, ui::MB_OK | ui::MB_TOPMOST);
    }
    switch (rule.action) {
    case LineCodeAction::NextLine:
        return true;
    case LineCodeAction::NoteTimeout:
        noteText_ = ui::FillFormat(kTimeoutNote, {keyword});
        return true;
    case LineCodeAction::StopWithNote:
        ShowBox(job, noteText_, 0, ui::MB_OK | ui::MB_TOPMOST);
        return false;
    case LineCodeAction::StopOutOfRange:
        if (job->pData) {
            job->pData->GetResult().SetGammaOutOfRange();
            job->pData->GetResult().SetWhiteOutOfRange();
        }
        return false;
    case LineCodeAction::Stop:
    case LineCodeAction::Cancelled:
        return false;
    }
    return false;
}

int CCalibrationEngine::ExecScript(ST_CALIB_JOB* job) {
    using Handler = std::function<int(CCalibrationEngine&, ST_CALIB_JOB*, const ScriptLine&)>;
    // Built once and shared by later calls, so the handlers capture nothing and get the engine,
    // job and line as arguments. The names here take precedence over those of the installed steps.
    static const std::map<std::string, Handler, std::less<>> keywords = {
        {"dispstep", [](auto&, auto*, const auto&) { return 0; }},
        {"stop", [](auto&, auto*, const auto&) { return kLineStop; }},
        {"wait",
         [](auto& e, auto*, const auto& l) {
             // A negative number is raised to 0 first; cast to unsigned, -1 would become a wait of
             // 4294967295.
             platform::Sleep(static_cast<std::uint32_t>(std::max(0, ScriptInt(e.Field(l, 1)))));
             return 0;
         }},
        {"comsendcommand", [](auto& e, auto* j, const auto& l) { return e.ComSendCommand(j, l); }},
        {"comreceive",
         [](auto& e, auto*, const auto& l) { return e.reply_ == e.Field(l, 2) ? 0 : kLineCommunication; }},
        {"mbox",
         [](auto& e, auto* j, const auto& l) {
             e.ShowCodeBox(j, e.Field(l, 1), kCodeMbox);
             return 0;
         }},
        {"loop", [](auto& e, auto*, const auto& l) { return e.Loop(l); }},
        {"loopend", [](auto& e, auto*, const auto&) { return e.LoopEnd(); }},
        {"readbright", [](auto& e, auto* j, const auto&) { return e.ReadBright(j); }},
        {"set10bit",
         [](auto& e, auto*, const auto&) {
             e.tenBitMode_ = 1;
             return 0;
         }},
        {"set08bit",
         [](auto& e, auto*, const auto&) {
             e.tenBitMode_ = 0;
             return 0;
         }},
        {"colorpat",
         [](auto& e, auto* j, const auto& l) {
             return e.ColorPat(ScriptInt(e.Field(l, 1)), ScriptInt(e.Field(l, 2)), ScriptInt(e.Field(l, 3)), j);
         }},
        {"showprogress",
         [](auto& e, auto* j, const auto& l) {
             e.ShowProgress(j, ScriptInt(e.Field(l, 1)));
             return 0;
         }},
    };
    // Cleared for each line, because RunScript reads it afterwards to tell whether this very line
    // raised an alarm.
    alarmInLine_ = false;
    const ScriptLine& line = lines_[static_cast<std::size_t>(currentLine_)];
    if (const auto found = keywords.find(line[0]); found != keywords.end())
        return found->second(*this, job, line);
    if (steps_) {
        // An empty optional means that the steps don't know the keyword either, and the line ends
        // as not defined.
        if (const std::optional<int> code = steps_->Execute(*this, job, line))
            return *code;
    }
    return kLineNotDefined;
}

int CCalibrationEngine::ComSendCommand(ST_CALIB_JOB* job, const ScriptLine& line) {
    if (const int cancelled = CheckStepCancel(job))
        return cancelled;
    // The reply is only stored here. A following comreceive line compares it with its own text, so
    // the two lines work as a pair.
    char reply[kReplySize] = "";
    if (LINWA_GetStringExA(Field(line, 2).c_str(), reply, kReplySize) != 1) {
        ShowCodeBox(job, ui::LoadResString(kIdsFailToSend), kCodeSendFailed);
        return kLineCommunication;
    }
    reply[kReplySize - 1] = '\0';
    reply_ = reply;
    // The new-protocol link answers in its own form; a script compares with the old form's "OK".
    const PANEL_DATA* monitor = job->pMonitors && !job->pMonitors->empty() ? job->pMonitors->front() : nullptr;
    if (theAppSettings.CommunicateNP == 0 && monitor && monitor->monitorId != 0)
        reply_ = "OK";
    return 0;
}

int CCalibrationEngine::ReadBright(ST_CALIB_JOB* job) {
    if (const int cancelled = CheckStepCancel(job))
        return cancelled;
    char reply[kReplySize] = "";
    if (LINWA_GetStringExA("BCLB????", reply, kReplySize) != 1) {
        ShowCodeBox(job, ui::LoadResString(kIdsFailToSend), kCodeReadBrightFailed);
        return kLineCommunication;
    }
    reply[kReplySize - 1] = '\0';
    reply_ = reply;
    // The number is kept beside the text, so the reply can still be compared by comreceive.
    backlightValue_ = ScriptInt(reply_);
    return 0;
}

int CCalibrationEngine::Loop(const ScriptLine& line) {
    if (loopDepth_ >= kMaxLoops)
        return kOutOfRange;
    // Only a 0 in the first field takes the count from this line; with another value the count
    // already set stays in force.
    if (ScriptInt(Field(line, 1)) == 0)
        loopCount_ = ScriptInt(Field(line, 2));
    loopStart_[static_cast<std::size_t>(loopDepth_++)] = currentLine_;
    return 0;
}

int CCalibrationEngine::LoopEnd() {
    if (loopDepth_ == 0)
        return kOutOfRange;
    // loopPass_ counts the repeats already begun. With a count of 3 it goes 0, 1, 2: two jumps
    // back, three runs of the body, then it returns to 0. A count of 0 or 1 runs the body once, as
    // the end is tested after the body.
    if (loopPass_ < loopCount_ - 1) {
        ++loopPass_;
        currentLine_ = loopStart_[static_cast<std::size_t>(loopDepth_ - 1)];
    } else {
        loopPass_ = 0;
    }
    return 0;
}

int run_calibration(ST_CALIB_JOB* job) {
    return TheCalibrationEngine().RunCalibration(job);
}
