// The PIP/PbyP page's command builders against the real model data: the terminal selection of a main input by
// model and input, the Send records by mode, ticked groups and family-3 mix, and the records of a main or sub
// input change.
#include "Stellwarden/layout/PipCommands.h"
#include "Stellwarden/dispatch/CModelCode.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Passed as the flags of CModelCode. In the terminal table the same model and input lose their
// BNSL and DVSL commands when the flag is 0.
constexpr int kBoard = 1;
constexpr int kNoBoard = 0;

// ---- Terminal selection ----

struct TerminalCase {
    // One row: a model, its flags and a main input position give four commands, in the order HDSL,
    // SLDS, BNSL, DVSL. The name becomes part of the test's name, so it must be unique and hold
    // only letters, digits and underscores.
    const char* name;
    const char* model;
    int flags;
    int position;
    PIP_TERMINAL_COMMANDS expected;
};

class TerminalSelection : public testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalSelection, SwitchesEveryOtherTerminalToTheOtherSide) {
    const TerminalCase& c = GetParam();
    // The four fields are compared one by one, so a failure names the command that differs.
    const PIP_TERMINAL_COMMANDS got = TerminalSelectCommands(CModelCode(c.model, c.flags), c.position);
    EXPECT_EQ(got.hdsl, c.expected.hdsl);
    EXPECT_EQ(got.slds, c.expected.slds);
    EXPECT_EQ(got.bnsl, c.expected.bnsl);
    EXPECT_EQ(got.dvsl, c.expected.dvsl);
}

// Positions 1 to 4 are PC inputs and switch with 0001, the AV inputs from 5 on with 0000; the
// terminal in use gets no command. PC HDMI at position 2 on QVR-5501 therefore sends BNSL0001 and
// DVSL0001 but no HDSL. Models with the slot add SLDS, with 0002 for PC DVI and 0000 for AV,
// except for inputs that keep the slot, such as 3, 12 and 13.
INSTANTIATE_TEST_SUITE_P(
    ByModelAndInput, TerminalSelection,
    testing::Values(
        TerminalCase{"PcDviKeepsDvi", "QVR-5501", kBoard, 1, {"HDSL0001", "", "BNSL0001", ""}},
        TerminalCase{"PcHdmiKeepsHdmi", "QVR-5501", kBoard, 2, {"", "", "BNSL0001", "DVSL0001"}},
        TerminalCase{"PcDsubSwitchesAll", "QVR-5501", kBoard, 3, {"HDSL0001", "", "BNSL0001", "DVSL0001"}},
        TerminalCase{"PcRgbKeepsBnc", "QVR-5501", kBoard, 4, {"HDSL0001", "", "", "DVSL0001"}},
        TerminalCase{"AvDviKeepsDvi", "QVR-5501", kBoard, 5, {"HDSL0000", "", "BNSL0000", ""}},
        TerminalCase{"AvHdmiKeepsHdmi", "QVR-5501", kBoard, 6, {"", "", "BNSL0000", "DVSL0000"}},
        TerminalCase{"AvComponentKeepsBnc", "QVR-5501", kBoard, 7, {"HDSL0000", "", "", "DVSL0000"}},
        TerminalCase{"NewestPcDviAddsTheSlot", "QVR-7709", kBoard, 1, {"HDSL0001", "SLDS0002", "BNSL0001", ""}},
        TerminalCase{"NewestPcDsubKeepsTheSlot", "QVR-7709", kBoard, 3, {"HDSL0001", "", "BNSL0001", "DVSL0001"}},
        TerminalCase{
            "NewestAvVideoAddsTheSlot", "QVR-7709", kBoard, 9, {"HDSL0000", "SLDS0000", "BNSL0000", "DVSL0000"}},
        TerminalCase{
            "NewestDsubComponentKeepsTheSlot", "QVR-7709", kBoard, 12, {"HDSL0000", "", "BNSL0000", "DVSL0000"}},
        TerminalCase{"NewestDsubVideoKeepsTheSlot", "QVR-7709", kBoard, 13, {"HDSL0000", "", "BNSL0000", "DVSL0000"}},
        TerminalCase{"WithoutTheBoardNoBncOrDvi", "QVR-7709", kNoBoard, 1, {"HDSL0001", "SLDS0002", "", ""}},
        TerminalCase{"ModelFifteenHasNoSlot", "QVR-7715", kBoard, 1, {"HDSL0001", "", "BNSL0001", ""}},
        TerminalCase{"LaterModelNumbersHaveTheSlot", "QVR-3917", kBoard, 6, {"", "SLDS0000", "BNSL0000", "DVSL0000"}},
        // Terminals a model does not have are not switched.
        TerminalCase{"FamilyFourHasNoHdmiTerminal", "QVR-4401", kBoard, 1, {"", "", "BNSL0001", ""}},
        TerminalCase{"FamilyFourAvInput", "QVR-4401", kBoard, 9, {"", "", "BNSL0000", "DVSL0000"}},
        TerminalCase{"FamilyThreeSwitchesNone", "QVR-3101", kBoard, 3, {"", "", "", ""}}),
    [](const testing::TestParamInfo<TerminalCase>& info) { return std::string(info.param.name); });

// ---- Send records ----

struct SendCase {
    // One row: items are the ticked groups, all overrides them, and family3 holds two flags,
    // {true, true} for a selection of family 3 alone and {true, false} for a mixed one. The name
    // must suit a test name, as in TerminalCase.
    const char* name;
    int mode;
    PIP_SEND_ITEMS items;
    bool all;
    PIP_FAMILY3 family3;
    Strings expected;
};

// The values make each record traceable to its field: size 7 gives MPSZ0007, blend 9 MWBL0009, and
// positions 50 and 20 join as three digits each in MPOS050020. Where two fields share a value, the
// command's prefix tells them apart. Changing a number here means changing the expected texts.
ST_PIP_SETTING SendSetting(int mode) {
    ST_PIP_SETTING setting;
    setting.mode = mode;
    setting.mainInput = 3;
    setting.soundChange = 2;
    setting.autoOff = 0;
    setting.size = 7;
    setting.hPosition = 50;
    setting.vPosition = 20;
    setting.blend = 9;
    setting.mainWindowPosition = 1;
    setting.pbyp2Position = 2;
    setting.sizePreset = 1;
    return setting;
}

// Takes pointers to members so that a case can name just the groups it ticks. It relies on a new
// PIP_SEND_ITEMS having every group off.
PIP_SEND_ITEMS Ticked(std::initializer_list<bool PIP_SEND_ITEMS::*> fields) {
    PIP_SEND_ITEMS items;
    for (bool PIP_SEND_ITEMS::*field : fields)
        items.*field = true;
    return items;
}

class SendRecords : public testing::TestWithParam<SendCase> {};

TEST_P(SendRecords, CarryTheTickedGroupsTheModeAndTheFamilyAllow) {
    const SendCase& c = GetParam();
    // The INPS record keeps the address of this object, so it has to outlive the records and must
    // not be replaced by a copy between the two calls.
    ST_PIP_SETTING setting = SendSetting(c.mode);
    // A null record pointer makes the builder count without writing; the second call fills an
    // array of that size.
    const int count = BuildPipSendRecords(setting, c.items, c.all, c.family3, nullptr, &setting);
    // The extra element keeps data() from being null when the count is 0, since a null pointer
    // would ask for counting again.
    std::vector<ST_MONITOR_COMMAND> records(static_cast<size_t>(count) + 1);
    // ASSERT stops here on a different count, because the loop below reads exactly count records.
    ASSERT_EQ(BuildPipSendRecords(setting, c.items, c.all, c.family3, records.data(), &setting), count);
    Strings texts;
    for (int i = 0; i < count; ++i) {
        const ST_MONITOR_COMMAND& record = records[static_cast<size_t>(i)];
        texts.push_back(record.command);
        // The main input is the one record sent through a callback, which gets the setting through
        // value. The others are plain sets whose remaining fields must stay empty, so no reply is
        // written anywhere.
        if (texts.back().starts_with("INPS")) {
            EXPECT_EQ(record.type, CMD_CALLBACK);
            EXPECT_EQ(record.callback, &SendPipCallback);
            EXPECT_EQ(record.value, &setting);
        } else {
            EXPECT_EQ(record.type, CMD_SET) << texts.back();
            EXPECT_EQ(record.value, nullptr);
            EXPECT_EQ(record.callback, nullptr);
            EXPECT_EQ(record.valueSize, 0);
            EXPECT_EQ(record.param, 0);
        }
    }
    EXPECT_EQ(texts, c.expected);
}

// Mode 0 sends only the input, even if auto-off is ticked. Mode 1 allows size, position and blend;
// modes 2 and 3 drop those and send window positions instead. Family 3 alone replaces MPSZ with
// the preset MWSZ, omits blend, and in mode 3 omits MWPP. A mixed selection sends neither size
// command, since the two kinds of model take different ones.
INSTANTIATE_TEST_SUITE_P(
    ByModeAndTicks, SendRecords,
    testing::Values(
        SendCase{"PositionTickedInPip", 1, Ticked({&PIP_SEND_ITEMS::position}), false, {}, {"MPOS050020"}},
        SendCase{"NothingTicked", 1, {}, false, {}, {}},
        SendCase{"PipGroupsNotSentInPbyP",
                 2,
                 Ticked({&PIP_SEND_ITEMS::size, &PIP_SEND_ITEMS::position, &PIP_SEND_ITEMS::blend}),
                 false,
                 {},
                 {}},
        SendCase{"InputAloneWithModeOff",
                 0,
                 Ticked({&PIP_SEND_ITEMS::inputMode, &PIP_SEND_ITEMS::autoOff}),
                 false,
                 {},
                 {"INPS0003"}},
        SendCase{
            "AllInPip", 1, {}, true, {}, {"MOFF0000", "INPS0003", "MWAD0002", "MPSZ0007", "MPOS050020", "MWBL0009"}},
        SendCase{"AllInPipFamily3Only",
                 1,
                 {},
                 true,
                 {true, true},
                 {"MOFF0000", "INPS0003", "MWAD0002", "MWSZ0001", "MPOS050020"}},
        SendCase{"AllInPipFamily3MixedSendsNoSize",
                 1,
                 {},
                 true,
                 {true, false},
                 {"MOFF0000", "INPS0003", "MWAD0002", "MPOS050020"}},
        SendCase{"AllInPbyP", 2, {}, true, {}, {"MOFF0000", "INPS0003", "MWAD0002", "MWPP0001"}},
        SendCase{"AllInPbyP2Family3", 3, {}, true, {true, true}, {"MOFF0000", "INPS0003", "MWAD0002", "MW2P0002"}},
        SendCase{"AllInPbyP2", 3, {}, true, {}, {"MOFF0000", "INPS0003", "MWAD0002", "MWPP0001", "MW2P0002"}},
        SendCase{"AllWithModeOff", 0, {}, true, {}, {"INPS0003"}}),
    [](const testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

// ---- Input changes ----

Strings Texts(const ST_MONITOR_COMMAND* records, int count) {
    Strings texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(records[i].command);
    return texts;
}

// The order is the point: the sub window goes off with MWIN0000, input and terminals are set, and
// MWIN0001 restores mode 1. Only then are sub input, sound and slot read back, so the answers
// describe the state after the change.
TEST(MainInputRecords, SwitchOffSetTheInputAndTerminalsThenReadTheSubInputBack) {
    ST_PIP_SETTING setting;
    setting.mode = 1;
    setting.mainIndex = 1; // PC DVI
    setting.mainInput = 1;
    int variant = -1;
    // Twelve is the upper limit that the next test checks, so this array and that limit must
    // change together.
    ST_MONITOR_COMMAND records[12];
    const CModelCode model("QVR-5501", kBoard);
    const int count = BuildMainInputRecords(model, &setting, &variant, records);
    std::string terminal;
    // The terminal command is asked from the model instead of written out, so the expected list
    // follows the model data. It is added only if there is one, which makes the record count vary.
    model.GetInputSelectCommands(1, &terminal, nullptr);
    Strings expected{"MWIN0000"};
    if (!terminal.empty())
        expected.push_back(terminal);
    for (const char* text : {"INPS0001", "HDSL0001", "BNSL0001", "MWIN0001", "MWIP????", "MWAD????", "SLDS????"})
        expected.push_back(text);
    EXPECT_EQ(Texts(records, count), expected);
    // Counted from the end because the optional terminal command shifts the front. The answers to
    // MWIP, MWAD and SLDS go to subInput, soundChange and variant through these addresses, so all
    // three must still exist when the records run.
    EXPECT_EQ(records[count - 3].type, CMD_GET_NUMBER);
    EXPECT_EQ(records[count - 3].value, &setting.subInput);
    EXPECT_EQ(records[count - 2].value, &setting.soundChange);
    EXPECT_EQ(records[count - 1].value, &variant);
}

// Counts only, with null records, over positions 0 to 13 and models with and without the slot. A
// builder that gains a record has to stay within the limit or the fixed array above would
// overflow.
TEST(MainInputRecords, NeverExceedTwelve) {
    for (const char* name : {"QVR-7709", "QVR-3917", "QVR-5501", ""}) {
        for (int position = 0; position <= 13; ++position) {
            ST_PIP_SETTING setting;
            setting.mainIndex = position;
            int variant = 0;
            EXPECT_LE(BuildMainInputRecords(CModelCode(name, kBoard), &setting, &variant, nullptr), 12)
                << name << " " << position;
        }
    }
}

TEST(SubInputCommands, SendTheSubInputAloneWhenItNeedsNoTerminal) {
    const CModelCode model("QVR-5501", kBoard);
    for (int position = 1; position <= 13; ++position) {
        ST_PIP_SETTING setting;
        setting.mode = 2;
        setting.subIndex = position;
        // Stays at 6 while subIndex runs through the positions: the number in MWIP0006 comes from
        // subInput, the terminal commands from subIndex.
        setting.subInput = 6;
        std::string terminal;
        std::string slot;
        // The model's own answer decides which of the two outcomes is expected, so the test does
        // not repeat the list of inputs that need a terminal.
        const bool needs = model.GetInputSelectCommands(position, &terminal, &slot);
        const Strings got = SubInputCommands(model, setting);
        // ASSERT because back() and front() on an empty vector are undefined.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), "MWIP0006");
        if (!needs) {
            EXPECT_EQ(got.size(), 1u) << position;
            continue;
        }
        // With a terminal to switch, the mode is turned off first and restored next to last, and
        // the sub input follows once the mode is on again. The terminal command may stand anywhere
        // in the list; its exact place is not pinned.
        EXPECT_EQ(got.front(), "MWIN0000") << position;
        EXPECT_EQ(got[got.size() - 2], "MWIN0002") << position;
        if (!terminal.empty()) {
            EXPECT_NE(std::find(got.begin(), got.end(), terminal), got.end()) << position;
        }
    }
}

// ---- Input lists of a selection ----

struct InputListCase {
    // The labels are compared in order, so mains and subs must follow the order in which the
    // positions are returned.
    const char* name;
    std::vector<const char*> models;
    Strings mains; // labels of the main inputs offered
    int main;      // a main position, and the sub inputs offered beside it
    Strings subs;
};

// Turns positions into their labels so that the table and a failure can be read without knowing
// the numbers.
Strings Labels(const std::vector<int>& positions) {
    Strings labels;
    for (int position : positions) {
        std::string label;
        LoadInputLabel(position, &label);
        labels.push_back(label);
    }
    return labels;
}

TEST(SelectionInputs, AreTheInputsEverySelectedModelHas) {
    // The sub inputs depend on the main one as well as on the models: beside main 3 a QVR-4401
    // offers AV DVI, while the pair beside main 1 does not. Models with no input in common give
    // two empty lists.
    const InputListCase cases[] = {
        {"one model",
         {"QVR-4401"},
         {"PC DVI", "PC D-SUB (VGA)", "PC RGB (5BNC)", "AV DVI", "AV Component (3BNC)", "AV S-Video",
          "AV Video (Composite)"},
         3,
         {"AV DVI", "AV Component (3BNC)", "AV S-Video", "AV Video (Composite)"}},
        // The HDMI inputs only one of them has are left out, and so are the sub inputs only one allows.
        {"two families",
         {"QVR-5501", "QVR-4401"},
         {"PC DVI", "PC D-SUB (VGA)", "PC RGB (5BNC)", "AV DVI", "AV Component (3BNC)", "AV S-Video",
          "AV Video (Composite)"},
         1,
         {"AV Component (3BNC)", "AV S-Video", "AV Video (Composite)"}},
        {"the television type beside another", {"QVR-5501", "PELMAR"}, {}, 1, {}},
    };
    for (const InputListCase& c : cases) {
        // The comparisons below carry no message, so this trace is what names the failing case.
        SCOPED_TRACE(c.name);
        std::vector<CModelCode> models;
        for (const char* model : c.models)
            models.emplace_back(model, kBoard);
        EXPECT_EQ(Labels(PipMainInputs(models)), c.mains);
        EXPECT_EQ(Labels(PipSubInputs(models, c.main)), c.subs);
    }
}

// The maximum is 64 for the models that have the slot in the terminal table, QVR-7709 and
// QVR-3917, and 12 for the others. A higher number alone does not decide it: QVR-7715 stays at 12.
// QVR-3917 reaches 64 without the board flag.
TEST(SizeRange, IsWideOnTheNewestModelsOnly) {
    EXPECT_EQ(PipSizeMaximum(CModelCode("QVR-7709", kBoard)), 64);
    EXPECT_EQ(PipSizeMaximum(CModelCode("QVR-3917", kNoBoard)), 64);
    EXPECT_EQ(PipSizeMaximum(CModelCode("QVR-7715", kBoard)), 12);
    EXPECT_EQ(PipSizeMaximum(CModelCode("QVR-7706", kBoard)), 12);
    EXPECT_EQ(PipSizeMaximum(CModelCode("QVR-5501", kBoard)), 12);
    EXPECT_EQ(PipSizeMaximum(CModelCode("", 0)), 12);
}

TEST(ModeRecords, SelectTheTerminalsThenSetTheMode) {
    ST_PIP_SETTING setting;
    ST_MONITOR_COMMAND records[2];
    // Exactly two records fit the array, and ASSERT keeps the checks below from reading records
    // that were not written.
    ASSERT_EQ(BuildPipModeRecords(3, records, &setting), 2);
    // The terminal record must come before the mode. It carries HDSL0001 as its text, but as a
    // callback record it also hands the setting to SendPipInputSelectCallback; mode 3 then appears
    // as MWIN0003.
    EXPECT_EQ(records[0].type, CMD_CALLBACK);
    EXPECT_STREQ(records[0].command, "HDSL0001");
    EXPECT_EQ(records[0].callback, &SendPipInputSelectCallback);
    EXPECT_EQ(records[0].value, &setting);
    EXPECT_EQ(records[1].type, CMD_SET);
    EXPECT_STREQ(records[1].command, "MWIN0003");
}

} // namespace
