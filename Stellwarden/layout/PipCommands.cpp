/*
 * Turns picture-in-picture settings into monitor command texts and reads them back. The Build
 * functions only fill the caller's record array and return the count; some records carry a
 * callback, which later sends or queries on the open link with the model of the monitor at hand.
 * Input changes share one order: the window is switched off with MWIN0000, slots and terminals are
 * switched, and the window mode is set again. Inputs appear both as list positions and as INPS
 * values, and the conversions between them depend on the model. A non-zero result ends a callback
 * at once.
 */
#include "Stellwarden/layout/PipCommands.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/operation/tabs/PageRecords.h"

#include <algorithm>
#include <cstdio>

namespace {

// Input-list positions the terminal rules name.
constexpr int kPcDvi = 1;
constexpr int kPcHdmi = 2;
constexpr int kPcDsub = 3;
constexpr int kPcRgb = 4;
constexpr int kAvDvi = 5;
constexpr int kAvHdmi = 6;
constexpr int kAvComponent = 7;
constexpr int kDsubComponent = 12;
constexpr int kDsubVideo = 13;

// For these two positions the D-SUB connector carries an AV signal, so the rules below hold back
// commands that would switch it.
bool IsDsubAvPosition(int position) {
    return position == kDsubComponent || position == kDsubVideo;
}

// Each number is padded to three digits, so 5 and 40 give MPOS005040.
std::string PositionText(int h, int v) {
    char text[32];
    std::snprintf(text, sizeof text, "MPOS%03d%03d", h, v);
    return text;
}

// ---- On the batch worker's open link ----

int Send(std::string* commandText, ZLV_HANDLE handle, const std::string& text) {
    *commandText = text;
    ST_MONITOR_COMMAND record;
    PutRecord(&record, CMD_SET, text, nullptr);
    return DispatchMonitorCommand(handle, &record, 0);
}

// Sends the texts in order; the first failure ends it.
int SendAll(std::string* commandText, ZLV_HANDLE handle, const std::vector<std::string>& texts) {
    // The text is stored before it is sent, so after a failure commandText names the command that
    // failed. Commands sent before it are not undone.
    for (const std::string& text : texts) {
        if (const int result = Send(commandText, handle, text); result != 0)
            return result;
    }
    return 0;
}

int Query(std::string* commandText, ZLV_HANDLE handle, const char* query, int* field) {
    *commandText = query;
    return QueryNumber(handle, query, field);
}

void AddIfAny(std::vector<std::string>* texts, const std::string& text) {
    if (!text.empty())
        texts->push_back(text);
}

// ---- Input lists ----

// The positions of a list that one model gives (by calling list with a buffer or null).
template <typename ListOf> std::vector<int> PositionsOf(ListOf list) {
    // The first call, with null, asks for the count and the second fills the buffer. The list is
    // then cut to the second count, and a negative count is taken as zero.
    std::vector<int> positions(static_cast<size_t>(std::max(0, list(nullptr))));
    positions.resize(static_cast<size_t>(std::max(0, list(positions.data()))));
    return positions;
}

// The positions of the first model's list that every other model's list holds too.
template <typename ListOf> std::vector<int> CommonPositions(const std::vector<CModelCode>& models, ListOf listOf) {
    // Without any model, a CModelCode with an empty name supplies the list, so that front() always
    // has an element. The result keeps the order of the first model's list.
    const std::vector<CModelCode> modelLess{CModelCode("", 0)};
    const std::vector<CModelCode>& all = models.empty() ? modelLess : models;
    std::vector<int> common = listOf(all.front());
    for (size_t i = 1; i < all.size(); ++i) {
        const std::vector<int> other = listOf(all[i]);
        std::erase_if(common,
                      [&](int position) { return std::find(other.begin(), other.end(), position) == other.end(); });
    }
    return common;
}

} // namespace

// Gives the commands for the terminals that the main input does not occupy; an empty text means
// that nothing is to be sent. A PC main input yields the 0001 and 0002 forms, the others the 0000
// forms. With main position 2 on a model that passes both the newest and board tests, hdsl stays
// empty and the rest become SLDS0002, BNSL0001 and DVSL0001, as far as the model supports them.
PIP_TERMINAL_COMMANDS TerminalSelectCommands(const CModelCode& model, int mainPosition) {
    PIP_TERMINAL_COMMANDS commands;
    const bool newest = model.IsFamily7Model9OrLaterNot15();
    const bool board = model.HasExpansionBoard();
    if (GetPcInputName(mainPosition)) {
        if (mainPosition != kPcHdmi)
            commands.hdsl = "HDSL0001";
        if (newest && mainPosition != kPcDsub)
            commands.slds = "SLDS0002";
        if (board && mainPosition != kPcRgb)
            commands.bnsl = "BNSL0001";
        if (board && mainPosition != kPcDvi)
            commands.dvsl = "DVSL0001";
    } else {
        if (mainPosition != kAvHdmi)
            commands.hdsl = "HDSL0000";
        if (newest && !IsDsubAvPosition(mainPosition))
            commands.slds = "SLDS0000";
        if (board && mainPosition != kAvComponent)
            commands.bnsl = "BNSL0000";
        if (board && mainPosition != kAvDvi)
            commands.dvsl = "DVSL0000";
    }
    // A terminal the model does not have is not switched: the monitor would refuse the command.
    for (std::string* text : {&commands.hdsl, &commands.slds, &commands.bnsl, &commands.dvsl}) {
        if (!text->empty() && !model.IsCommandSupported(text->c_str(), nullptr))
            text->clear();
    }
    return commands;
}

// With all set, the item flags are ignored, but the mode still decides which commands apply. The
// longest list arises in picture-in-picture mode with everything sent and makes six additions, so
// out needs room for that many.
int BuildPipSendRecords(const ST_PIP_SETTING& setting, const PIP_SEND_ITEMS& items, bool all, PIP_FAMILY3 family3,
                        ST_MONITOR_COMMAND* out, ST_PIP_SETTING* context) {
    RecordList list(out);
    // The range test relies on the window modes having consecutive values from kPipModePip to
    // kPipModePbyP2.
    const bool window = setting.mode >= kPipModePip && setting.mode <= kPipModePbyP2;
    const bool pip = setting.mode == kPipModePip;
    const bool pbyp = setting.mode == kPipModePbyP || setting.mode == kPipModePbyP2;
    if (window && (all || items.autoOff))
        list.Add(CMD_SET, WithValue("MOFF", setting.autoOff));
    // This is the one item sent in every mode, including off. The callback takes mode and input
    // positions from context, not from setting, so context must hold the wanted values and stay
    // alive until the batch has run.
    if (all || items.inputMode)
        list.AddCallback(WithValue("INPS", setting.mainInput), SendPipCallback, context);
    if (window && (all || items.soundChange))
        list.Add(CMD_SET, WithValue("MWAD", setting.soundChange));
    if (pip && (all || items.size)) {
        // A mix of family-3 monitors with others takes neither form of the size.
        if (!family3.any)
            list.Add(CMD_SET, WithValue("MPSZ", setting.size));
        else if (family3.all)
            list.Add(CMD_SET, WithValue("MWSZ", setting.sizePreset));
    }
    if (pip && (all || items.position))
        list.Add(CMD_SET, PositionText(setting.hPosition, setting.vPosition));
    // One family-3 monitor in the selection is enough to leave out this command and MWPP; unlike
    // the size, they have no second form for a selection made up of family 3 alone.
    if (pip && (all || items.blend) && !family3.any)
        list.Add(CMD_SET, WithValue("MWBL", setting.blend));
    if (pbyp && (all || items.mainWindowPosition) && !family3.any)
        list.Add(CMD_SET, WithValue("MWPP", setting.mainWindowPosition));
    if (setting.mode == kPipModePbyP2 && (all || items.pbyp2Position))
        list.Add(CMD_SET, WithValue("MW2P", setting.pbyp2Position));
    return list.Count();
}

// Here setting is both source and target: mainIndex, mainInput and mode are read while the list is
// built, whereas subInput and soundChange are filled by the queries at its end.
int BuildMainInputRecords(const CModelCode& model, ST_PIP_SETTING* setting, int* dsubVariant, ST_MONITOR_COMMAND* out) {
    RecordList list(out);
    list.Add(CMD_SET, "MWIN0000");
    std::string terminal;
    std::string slot;
    model.GetInputSelectCommands(setting->mainIndex, &terminal, &slot);
    if (model.IsFamily7Model9OrLaterNot15() && !slot.empty())
        list.Add(CMD_SET, slot);
    if (!terminal.empty())
        list.Add(CMD_SET, terminal);
    list.Add(CMD_SET, WithValue("INPS", setting->mainInput));
    const PIP_TERMINAL_COMMANDS terminals = TerminalSelectCommands(model, setting->mainIndex);
    for (const std::string* text : {&terminals.hdsl, &terminals.slds, &terminals.bnsl, &terminals.dvsl}) {
        if (!text->empty())
            list.Add(CMD_SET, *text);
    }
    list.Add(CMD_SET, WithValue("MWIN", setting->mode));
    // These queries come after the new input and mode, so they report the state that results from
    // the change. The records are given pointers to the targets, which therefore have to outlive
    // the batch.
    list.Add(CMD_GET_NUMBER, "MWIP????", &setting->subInput);
    list.Add(CMD_GET_NUMBER, "MWAD????", &setting->soundChange);
    list.Add(CMD_GET_NUMBER, "SLDS????", dsubVariant);
    return list.Count();
}

// The window is closed and reopened only if the model has select commands for the sub input;
// otherwise the list is the MWIP command alone.
std::vector<std::string> SubInputCommands(const CModelCode& pageModel, const ST_PIP_SETTING& setting) {
    std::vector<std::string> texts;
    std::string terminal;
    std::string slot;
    if (pageModel.GetInputSelectCommands(setting.subIndex, &terminal, &slot)) {
        texts.push_back("MWIN0000");
        // The sub input's slot command is withheld while the main input is at position 12 or 13.
        // SendPipCallback keeps the same rule.
        if (pageModel.IsFamily7Model9OrLaterNot15() && !IsDsubAvPosition(setting.mainIndex) && !slot.empty() &&
            pageModel.IsCommandSupported(slot.c_str(), nullptr))
            texts.push_back(slot);
        AddIfAny(&texts, terminal);
        texts.push_back(WithValue("MWIN", setting.mode));
    }
    texts.push_back(WithValue("MWIP", setting.subInput));
    return texts;
}

// The order matters: the callback switches terminals, on most paths after closing the window, and
// the MWIN record after it sets the requested mode.
int BuildPipModeRecords(int mode, ST_MONITOR_COMMAND* out, ST_PIP_SETTING* context) {
    RecordList list(out);
    list.AddCallback("HDSL0001", SendPipInputSelectCallback, context);
    list.Add(CMD_SET, WithValue("MWIN", mode));
    return list.Count();
}

// Zero means that the model knows no value for the position; the model-less table is asked next.
// The result can still be zero, which SendPipCallback tests before sending.
int PipInpsValue(const CModelCode& model, int position) {
    const int value = model.InputIndexToInpsValue(position, nullptr);
    return value != 0 ? value : CModelCode("", 0).InputIndexToInpsValue(position, nullptr);
}

// The reverse of PipInpsValue, with the same fallback when the model gives position zero.
int PipInputPosition(const CModelCode& model, int inpsValue, int dsubVariant) {
    const int position = model.InpsValueToInputIndex(inpsValue, dsubVariant);
    return position != 0 ? position : CModelCode("", 0).InpsValueToInputIndex(inpsValue, dsubVariant);
}

int PipSizeMaximum(const CModelCode& model) {
    return model.IsFamily7Model9OrLaterNot15() ? kPipSizeMaxWide : kPipSizeMax;
}

std::vector<int> PipSubInputs(const std::vector<CModelCode>& models, int mainPosition) {
    return CommonPositions(models, [mainPosition](const CModelCode& model) {
        return PositionsOf([&](int* out) { return model.GetSubInputList(mainPosition, out); });
    });
}

std::vector<int> PipMainInputs(const std::vector<CModelCode>& models) {
    std::vector<int> mains = CommonPositions(
        models, [](const CModelCode& model) { return PositionsOf([&](int* out) { return model.GetInputList(out); }); });
    // A main input is offered only if all models share at least one sub input for it. If one model
    // allows 5 and 6 beside main input 1 and another allows only 7, nothing is common and 1 is
    // dropped.
    std::erase_if(mains, [&](int position) { return PipSubInputs(models, position).empty(); });
    return mains;
}

// ---- Record callbacks ----

int SendPipInputSelectCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                               void* value) {
    const auto* setting = static_cast<const ST_PIP_SETTING*>(value);
    const CModelCode model(modelName, optionFlags);
    // This model without the board gets the single command whatever the main input is, and its
    // window is not closed first.
    if (model.IsFamily7Model6() && !model.HasExpansionBoard())
        return Send(commandText, handle, "HDSL0001");
    std::vector<std::string> texts{"MWIN0000"};
    const PIP_TERMINAL_COMMANDS terminals = TerminalSelectCommands(model, setting->mainIndex);
    for (const std::string* text : {&terminals.hdsl, &terminals.bnsl, &terminals.dvsl, &terminals.slds})
        AddIfAny(&texts, *text);
    return SendAll(commandText, handle, texts);
}

// Values are worked out from the list positions for the monitor's own model, rather than taken
// from mainInput and subInput, because the same input can have different INPS values on different
// models.
int SendPipCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags, void* value) {
    const auto* setting = static_cast<const ST_PIP_SETTING*>(value);
    const CModelCode model(modelName, optionFlags);
    const auto supported = [&](const std::string& text) {
        return !text.empty() && model.IsCommandSupported(text.c_str(), nullptr);
    };
    std::vector<std::string> texts{"MWIN0000"};
    std::string terminal;
    std::string slot;
    model.GetInputSelectCommands(setting->mainIndex, &terminal, &slot);
    if (supported(slot))
        texts.push_back(slot);
    if (supported(terminal))
        texts.push_back(terminal);
    // With the window off, both this block and the closing MWIP are skipped, so the sub input is
    // left alone.
    if (setting->mode != kPipModeOff) {
        std::string subTerminal;
        std::string subSlot;
        model.GetInputSelectCommands(setting->subIndex, &subTerminal, &subSlot);
        if (!IsDsubAvPosition(setting->mainIndex) && supported(subSlot))
            texts.push_back(subSlot);
        if (supported(subTerminal))
            texts.push_back(subTerminal);
    }
    if (const int main = PipInpsValue(model, setting->mainIndex); main != 0)
        texts.push_back(WithValue("INPS", main));
    texts.push_back(WithValue("MWIN", setting->mode));
    if (setting->mode != kPipModeOff) {
        if (const int sub = PipInpsValue(model, setting->subIndex); sub != 0)
            texts.push_back(WithValue("MWIP", sub));
    }
    return SendAll(commandText, handle, texts);
}

// Results go straight into the setting as they arrive, so after a failure it holds a mix of new
// and earlier values.
int ReceivePipCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                       void* value) {
    auto* setting = static_cast<ST_PIP_SETTING*>(value);
    const CModelCode model(modelName, optionFlags);
    const bool newest = model.IsFamily7Model9OrLaterNot15();
    int result = Query(commandText, handle, "MWIN????", &setting->mode);
    // The variant is queried on the newest models only; the others convert their INPS values with
    // zero.
    int variant = 0;
    if (result == 0 && newest)
        result = Query(commandText, handle, "SLDS????", &variant);
    if (result == 0)
        result = Query(commandText, handle, "INPS????", &setting->mainInput);
    if (result != 0)
        return result;
    setting->mainIndex = model.InpsValueToInputIndex(setting->mainInput, variant);
    const int mode = setting->mode;
    // In these two modes the sub input fields keep what the caller put there.
    if (mode != kPipModeOff && mode != kPipModeNone) {
        result = Query(commandText, handle, "MWIP????", &setting->subInput);
        if (result != 0)
            return result;
        setting->subIndex = model.InpsValueToInputIndex(setting->subInput, variant);
        result = Query(commandText, handle, "MWAD????", &setting->soundChange);
        if (result == 0)
            result = Query(commandText, handle, "MOFF????", &setting->autoOff);
        if (result != 0)
            return result;
    }

    // The terminals are put back as the window needs them; the D-SUB AV sub inputs keep their own terminals.
    std::vector<std::string> texts;
    if (mode != kPipModeOff)
        texts.push_back("MWIN0000");
    const PIP_TERMINAL_COMMANDS terminals = TerminalSelectCommands(model, setting->mainIndex);
    AddIfAny(&texts, terminals.hdsl);
    // BNSL0001 is held back for sub position 12 only, while SLDS0002 below is held back for both
    // 12 and 13.
    if (!(terminals.bnsl == "BNSL0001" && setting->subIndex == kDsubComponent))
        AddIfAny(&texts, terminals.bnsl);
    AddIfAny(&texts, terminals.dvsl);
    if (!(terminals.slds == "SLDS0002" && mode != kPipModeOff && IsDsubAvPosition(setting->subIndex)))
        AddIfAny(&texts, terminals.slds);
    // Restores the mode read at the start, since MWIN0000 had switched the window off for the
    // terminals.
    if (mode != kPipModeOff)
        texts.push_back(WithValue("MWIN", mode));
    if ((result = SendAll(commandText, handle, texts)) != 0)
        return result;

    if (mode == kPipModePip) {
        // Family 3 reports a size preset and the others a size, matching the MWSZ and MPSZ choice
        // in BuildPipSendRecords.
        result = model.Family() == 3 ? Query(commandText, handle, "MWSZ????", &setting->sizePreset)
                                     : Query(commandText, handle, "MPSZ????", &setting->size);
        if (result != 0)
            return result;
        *commandText = "MPOS????";
        // MPOS answers with two numbers, so the record is built by hand with room for both instead
        // of going through Query. The setting is changed only once both have arrived.
        int position[2] = {0, 0};
        ST_MONITOR_COMMAND record;
        PutRecord(&record, CMD_GET_NUMBER2, "MPOS????", nullptr);
        record.value = position;
        record.valueSize = sizeof position;
        if ((result = DispatchMonitorCommand(handle, &record, 0)) != 0)
            return result;
        setting->hPosition = position[0];
        setting->vPosition = position[1];
        // A model without this command is no failure: the blend field stays as it was and the
        // result is zero. MWPP below is treated likewise.
        if (model.IsCommandSupported("MWBL????", nullptr))
            return Query(commandText, handle, "MWBL????", &setting->blend);
    } else if (mode == kPipModePbyP || mode == kPipModePbyP2) {
        if (model.IsCommandSupported("MWPP????", nullptr) &&
            (result = Query(commandText, handle, "MWPP????", &setting->mainWindowPosition)) != 0)
            return result;
        if (mode == kPipModePbyP2)
            return Query(commandText, handle, "MW2P????", &setting->pbyp2Position);
    }
    return 0;
}
