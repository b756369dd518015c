/*
 * Stores a monitor's settings as text lines of key and value pairs and reads them back strictly.
 * BodyLines is the one table of the full variant: the writer and the reader both walk it, so they
 * agree on order, keys and positions; kTvFields does the same for the TV-type variant. Both body
 * readers start with ReadBodyStart, which rewinds and checks the header itself, so the file may
 * stand anywhere before the call. A result of 0 with power 0 or inputMode 0 means that no settings
 * were taken. After an error the record may be partly filled.
 */
#include "Stellwarden/operation/MonitorSettingFile.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CCsvFile.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

namespace {

constexpr char kFileKey[] = "Stellwarden";
constexpr int kFileVersion = 1;

// One stored field: its key, its int position in the record and the range the pages give it (the widest over
// the models). A value outside would reach the monitor as a parameter that is no command's; the operation page
// narrows a loaded value further to what its page offers the selected model.
struct StoredField {
    std::string key;
    std::size_t position;
    int low;
    int high;
};

// One body line: its fields in file order and the received flag it marks (none for kNoFlag).
constexpr std::size_t kNoFlag = static_cast<std::size_t>(-1);
struct StoredLine {
    std::vector<StoredField> fields;
    std::size_t receivedFlag;
};

// The key in the file is the member's own name, made by #field, so renaming a member of the record
// also changes the file format.
#define STELL_FIELD(field, low, high)                                                                                  \
    StoredField {                                                                                                      \
#field, STELL_SETTING_POSITION(field), low, high                                                               \
    }
// The block's name is left out of the key: picture.CONT is stored as CONT. The position still
// counts from the start of the whole record, not of the block.
#define STELL_BLOCK_FIELD(block, field, low, high)                                                                     \
    StoredField {                                                                                                      \
#field, STELL_SETTING_POSITION(block.field), low, high                                                         \
    }

// Fields of one per-input array: keys prefix01 to prefix14, position 0 first.
std::vector<StoredField> PerInputFields(const char* prefix, std::size_t first, int low, int high) {
    std::vector<StoredField> fields;
    for (int i = 0; i < kSettingInputCount; ++i) {
        char key[8];
        // Keys count from 1 and positions from 0: with prefix AS, i = 0 gives AS01 at first + 0
        // and i = 13 gives AS14 at first + 13. The 8 characters of key leave room for a prefix of
        // up to five letters, two digits and the closing zero.
        std::snprintf(key, sizeof key, "%s%02d", prefix, i + 1);
        fields.push_back({key, first + static_cast<std::size_t>(i), low, high});
    }
    return fields;
}

// Lines 4 to 16 of the full variant.
const std::vector<StoredLine>& BodyLines() {
    // Built once, at the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<StoredLine> lines = [] {
        std::vector<StoredLine> body;
        // The order of these entries, and of the fields in them, is the file format. The reader
        // expects exactly this sequence, so adding, removing or moving a field makes files already
        // written under the same version read as broken.
        body.push_back({{STELL_BLOCK_FIELD(control, WIDE, 1, 9), STELL_BLOCK_FIELD(control, BMOD, 0, 4),
                         STELL_BLOCK_FIELD(control, VLMP, 0, 31), STELL_BLOCK_FIELD(control, VOLM, 0, 31),
                         STELL_BLOCK_FIELD(control, MUTE, 0, 1)},
                        STELL_SETTING_POSITION(control.received)});
        body.push_back({{STELL_BLOCK_FIELD(picture, CONT, 0, 127),    STELL_BLOCK_FIELD(picture, BLVL, 0, 127),
                         STELL_BLOCK_FIELD(picture, TINT, 0, 60),     STELL_BLOCK_FIELD(picture, COLR, 0, 60),
                         STELL_BLOCK_FIELD(picture, SHRP, 0, 24),     STELL_BLOCK_FIELD(picture, GAMM, 0, 6),
                         STELL_BLOCK_FIELD(picture, CTMP, 0, 99),     STELL_BLOCK_FIELD(picture, CRTR, 0, 512),
                         STELL_BLOCK_FIELD(picture, CRTG, 0, 512),    STELL_BLOCK_FIELD(picture, CRTB, 0, 512),
                         STELL_BLOCK_FIELD(picture, FLES, 0, 2),      STELL_BLOCK_FIELD(picture, TDNR, 0, 2),
                         STELL_BLOCK_FIELD(picture, MPNR, 0, 1),      STELL_BLOCK_FIELD(picture, YCSP, 0, 1),
                         STELL_BLOCK_FIELD(picture, OFSR, -127, 127), STELL_BLOCK_FIELD(picture, OFSG, -127, 127),
                         STELL_BLOCK_FIELD(picture, OFSB, -127, 127), STELL_BLOCK_FIELD(picture, LODI, 0, 3),
                         STELL_BLOCK_FIELD(picture, PWSV, 0, 2),      STELL_BLOCK_FIELD(picture, ANGA, 0, 127),
                         STELL_BLOCK_FIELD(picture, ANOF, 0, 127),    STELL_BLOCK_FIELD(picture, PTDF, 0, 99),
                         STELL_BLOCK_FIELD(picture, PTDR, 0, 15),     STELL_BLOCK_FIELD(picture, PTDG, 0, 15),
                         STELL_BLOCK_FIELD(picture, PTDB, 0, 15)},
                        STELL_SETTING_POSITION(picture.received)});
        // These levels are signed, so a minus sign is a normal part of a stored value.
        body.push_back({{STELL_BLOCK_FIELD(audio, AUTR, -10, 10), STELL_BLOCK_FIELD(audio, AUBS, -10, 10),
                         STELL_BLOCK_FIELD(audio, AUBL, -10, 10)},
                        STELL_SETTING_POSITION(audio.received)});
        // The three colour management blocks: keys CM + H/S/V + the colour's letter.
        const struct {
            char mode;
            std::size_t first;
            std::size_t received;
        } cms[] = {{'H', STELL_SETTING_POSITION(cmsHue.red), STELL_SETTING_POSITION(cmsHue.received)},
                   {'S', STELL_SETTING_POSITION(cmsSaturation.red), STELL_SETTING_POSITION(cmsSaturation.received)},
                   {'V', STELL_SETTING_POSITION(cmsValue.red), STELL_SETTING_POSITION(cmsValue.received)}};
        // For the mode H the keys run from CMHR at first + 0 to CMHY at first + 5. This relies on
        // the record holding its six colours as neighbouring ints from red on, in the order of the
        // letters in colours. The loop stops at 6 because the array also holds the closing zero.
        for (const auto& block : cms) {
            StoredLine line{{}, block.received};
            const char colours[] = "RGBCMY";
            for (std::size_t i = 0; i < 6; ++i)
                line.fields.push_back({std::string("CM") + block.mode + colours[i], block.first + i, -10, 10});
            body.push_back(line);
        }
        body.push_back({{STELL_BLOCK_FIELD(setup, SCSV, 0, 4), STELL_BLOCK_FIELD(setup, MTIM, 0, 20),
                         STELL_BLOCK_FIELD(setup, MINT, 5, 990), STELL_BLOCK_FIELD(setup, STDR, 0, 1),
                         STELL_BLOCK_FIELD(setup, LANG, 0, 99), STELL_BLOCK_FIELD(setup, PFIL, 0, 3),
                         STELL_BLOCK_FIELD(setup, PWOD, 0, 60), STELL_BLOCK_FIELD(setup, STBM, 0, 1),
                         STELL_BLOCK_FIELD(setup, HDAW, 0, 1), STELL_BLOCK_FIELD(setup, MONO, 0, 1),
                         STELL_BLOCK_FIELD(setup, HDRA, 0, 2), STELL_BLOCK_FIELD(setup, HPCT, 0, 1),
                         STELL_BLOCK_FIELD(setup, HPCH, 0, 1), STELL_BLOCK_FIELD(setup, DCOT, 0, 2),
                         STELL_BLOCK_FIELD(setup, SPSL, 0, 1), STELL_BLOCK_FIELD(setup, ATOF, 0, 1),
                         STELL_BLOCK_FIELD(setup, FNCM, 0, 1), STELL_BLOCK_FIELD(setup, BTSC, 0, 1)},
                        STELL_SETTING_POSITION(setup.received)});
        // These values belong to the setup block too, but have a received flag of their own. A
        // StoredLine can mark just one flag, so they need a separate line.
        body.push_back({{STELL_BLOCK_FIELD(setup, OPTS, 0, 2), STELL_BLOCK_FIELD(setup, OPSD, 0, 99),
                         STELL_BLOCK_FIELD(setup, OPDD, 0, 31), STELL_BLOCK_FIELD(setup, OPSL, 0, 100),
                         STELL_BLOCK_FIELD(setup, OPDL, 0, 31)},
                        STELL_SETTING_POSITION(setup.sensorReceived)});
        body.push_back({{STELL_BLOCK_FIELD(option, QSPC, 0, 1), STELL_BLOCK_FIELD(option, QSAV, 0, 1),
                         STELL_BLOCK_FIELD(option, CSYS, 0, 5), STELL_BLOCK_FIELD(option, AOUT, 0, 3),
                         STELL_BLOCK_FIELD(option, AADJ, 0, 1), STELL_BLOCK_FIELD(option, PMNG, 0, 1),
                         STELL_BLOCK_FIELD(option, HMDA, 0, 1), STELL_BLOCK_FIELD(option, SCAN, 0, 2),
                         STELL_BLOCK_FIELD(option, OFTM, 0, 23), STELL_BLOCK_FIELD(option, PMAV, 0, 1),
                         STELL_BLOCK_FIELD(option, DBSP, 0, 1), STELL_BLOCK_FIELD(option, AIVP, 0, 1),
                         STELL_BLOCK_FIELD(option, Z2SP, 0, 1), STELL_BLOCK_FIELD(option, FCTL, 0, 4),
                         STELL_BLOCK_FIELD(option, DTFT, 0, 2), STELL_BLOCK_FIELD(option, TMFT, 0, 1)},
                        STELL_SETTING_POSITION(option.received)});
        // SALT stands before TALT in the file, unlike the record.
        body.push_back({{STELL_BLOCK_FIELD(function, ALCK, 0, 2), STELL_BLOCK_FIELD(function, LOSD, 0, 2),
                         STELL_BLOCK_FIELD(function, OFLD, 0, 1), STELL_BLOCK_FIELD(function, SALT, 0, 2),
                         STELL_BLOCK_FIELD(function, TALT, 0, 2), STELL_BLOCK_FIELD(function, PBTN, 0, 1),
                         STELL_BLOCK_FIELD(function, PCIP, 0, 2), STELL_BLOCK_FIELD(function, ALTG, 0, 2)},
                        STELL_SETTING_POSITION(function.received)});
        // The two per-input lines mark nothing: their arrays lie in the option and picture blocks,
        // whose received flags are set by the earlier lines of those blocks.
        body.push_back({PerInputFields("AS", STELL_SETTING_POSITION(option.audioSelect), 0, 3), kNoFlag});
        body.push_back({PerInputFields("IR", STELL_SETTING_POSITION(picture.rgbRange), 0, 2), kNoFlag});
        // These two stand directly in the record, outside the blocks, hence the macro without a
        // block name and no flag to mark.
        body.push_back({{STELL_FIELD(BCLM, 0, kBacklightModeMax), STELL_FIELD(BCLB, 0, kBacklightValueMax)}, kNoFlag});
        return body;
    }();
    return lines;
}

// Line 4 of the TV-type variant, positions in ST_QXB_SETTING.
struct TvField {
    const char* key;
    int ST_QXB_SETTING::*field;
    int low;
    int high;
};
// The ranges are not those of the full variant even where the key is the same: VOLM goes to 60
// here and to 31 there, and MUTE is 1 or 2 here but 0 or 1 there. The two tables can't be merged
// by key.
constexpr TvField kTvFields[] = {{"WIDE", &ST_QXB_SETTING::WIDE, 1, 9},
                                 {"AVMD", &ST_QXB_SETTING::AVMD, 1, 7},
                                 {"VOLM", &ST_QXB_SETTING::VOLM, 0, 60},
                                 {"MUTE", &ST_QXB_SETTING::MUTE, 1, 2},
                                 {"ACSU", &ST_QXB_SETTING::ACSU, 1, 2}};

// Looks at the record as a row of ints, so that a table position can index it. Each member named
// in the tables must therefore be an int; one of another size would shift the positions after it
// or be read wrongly.
int* Fields(ST_MONITOR_SETTING* settings) {
    return reinterpret_cast<int*>(settings);
}

const int* Fields(const ST_MONITOR_SETTING& settings) {
    return reinterpret_cast<const int*>(&settings);
}

void WritePowerAndInput(CCsvFile* file, const SETTING_FILE_STATE& state) {
    file->AppendKeyValue("POWR", state.power);
    file->AppendKeyValue("INPS", state.inputMode);
    file->WriteLine();
}

// text as a whole decimal number (blanks around it allowed); false for an empty text, other characters or a
// number beyond int.
bool ParseWholeInt(std::string_view text, int* value) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return false;
    // A character that is not a blank has been found, so the search from the end finds one too and
    // the length is at least 1.
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    // The number must reach the end of the text: "12x" stops at x and is refused, as is a number
    // too large for int. A leading minus is accepted, a leading plus is not. *value may already be
    // changed when the answer is false.
    return error == std::errc() && end == text.data() + text.size();
}

// The next pair of the line: its key must be key and its value a whole number inside low..high. A key in
// another place or a missing value makes the file one this program did not write.
bool ReadValue(CCsvFile* file, const char* key, int low, int high, int* value) {
    std::string name;
    std::string text;
    int number = 0;
    // The order matters, as each NextField moves on in the line: first the key, then its value.
    // The number goes into a local variable, so *value keeps its old content unless the key, the
    // text and the range are all right.
    if (!file->NextField(name) || name != key || !file->NextField(text) || !ParseWholeInt(text, &number))
        return false;
    if (number < low || number > high)
        return false;
    *value = number;
    return true;
}

// The line holds no pair after those read.
bool AtLineEnd(const CCsvFile& file) {
    // GetLine gives what the earlier reads have left of the line, so an extra pair after the
    // expected ones makes the file broken.
    std::string rest;
    file.GetLine(rest);
    return rest.empty();
}

// How far the body goes after line 3.
enum class BodyStart { Broken, Stop, Go };

// Checks the header again, passes the model line and reads line 3: the power state (0 or 1, else the file is
// broken) and, unless it is 0, the input position into *input.
BodyStart ReadBodyStart(CCsvFile* file, SETTING_FILE_STATE* state, int* input, int* header) {
    std::string modelName;
    *header = ReadSettingFileHeader(file, &modelName);
    if (*header != 0)
        return BodyStart::Broken;
    int power = 0;
    if (!file->ReadLine() || !ReadValue(file, "POWR", 0, 1, &power) ||
        !ReadValue(file, "INPS", INT_MIN, INT_MAX, input) || !AtLineEnd(*file)) {
        *header = kSettingFileBroken;
        return BodyStart::Broken;
    }
    // Stored before the input is judged, so the caller learns the power state even when reading
    // stops here. With power 0 state->inputMode is left as it was.
    state->power = power;
    return power == 0 ? BodyStart::Stop : BodyStart::Go;
}

} // namespace

void WriteSettingFileHeader(CCsvFile* file, const char* modelName) {
    file->AppendKeyValue(kFileKey, kFileVersion);
    file->WriteLine();
    file->WriteString((std::string(modelName ? modelName : "") + "\n").c_str());
}

void WriteSettingFileBody(CCsvFile* file, const SETTING_FILE_STATE& state, const ST_MONITOR_SETTING& settings) {
    WritePowerAndInput(file, state);
    for (const StoredLine& line : BodyLines()) {
        for (const StoredField& field : line.fields)
            file->AppendKeyValue(field.key.c_str(), Fields(settings)[field.position]);
        file->WriteLine();
    }
}

void WriteTvSettingFileBody(CCsvFile* file, const SETTING_FILE_STATE& state, const ST_QXB_SETTING& settings) {
    WritePowerAndInput(file, state);
    for (const TvField& field : kTvFields)
        file->AppendKeyValue(field.key, settings.*field.field);
    file->WriteLine();
}

int ReadSettingFileHeader(CCsvFile* file, std::string* modelName) {
    file->Rewind();
    if (!file->ReadLine())
        return kSettingFileBroken;
    int version = 0;
    // A wrong or missing key is reported as broken before the version is looked at. A version
    // other than 1, lower or higher, then gets its own code.
    if (!file->ReadKeyValue(kFileKey, &version))
        return kSettingFileBroken;
    if (version != kFileVersion)
        return kSettingFileNewVersion;
    if (!file->ReadLine())
        return kSettingFileBroken;
    file->GetLine(*modelName);
    return 0;
}

int ReadSettingFileBody(CCsvFile* file, SETTING_FILE_STATE* state, ST_MONITOR_SETTING* settings) {
    int input = 0;
    int result = 0;
    // When the power is 0, result is 0 as well: the call succeeds and *settings is not touched.
    if (const BodyStart start = ReadBodyStart(file, state, &input, &result); start != BodyStart::Go)
        return result;
    // Such an input has no settings in this variant, which is no error: inputMode 0 tells the
    // caller that nothing was taken. This test stands before the range check, so that a TV-type
    // code outside the range is not reported as broken.
    if (input == 0 || IsPelmarInputCode(input)) {
        state->inputMode = 0;
        return 0;
    }
    // Input 0 has already left above, so with 14 inputs the positions 1 to 13 go on from here.
    if (input < 0 || input >= kSettingInputCount)
        return kSettingFileBroken;
    state->inputMode = input;
    for (const StoredLine& line : BodyLines()) {
        if (!file->ReadLine())
            return kSettingFileBroken;
        // Values go straight into the caller's record: if the picture line holds CONT as 128,
        // above its limit of 127, the control line before it has already been stored and marked. A
        // caller that must keep its settings on an error has to pass a copy.
        for (const StoredField& field : line.fields)
            if (!ReadValue(file, field.key.c_str(), field.low, field.high, &Fields(settings)[field.position]))
                return kSettingFileBroken;
        if (!AtLineEnd(*file))
            return kSettingFileBroken;
        // Marked after the whole line has been accepted, so a flag set here stands for a complete
        // line. Pages that test these flags then count as read.
        if (line.receivedFlag != kNoFlag)
            Fields(settings)[line.receivedFlag] = 1;
    }
    return 0;
}

int ReadTvSettingFileBody(CCsvFile* file, SETTING_FILE_STATE* state, ST_QXB_SETTING* settings) {
    int input = 0;
    int result = 0;
    if (const BodyStart start = ReadBodyStart(file, state, &input, &result); start != BodyStart::Go)
        return result;
    // The mirror of the full variant: an input of the other kind gives 0 with inputMode 0 and
    // leaves *settings alone.
    if (!IsPelmarInputCode(input)) {
        state->inputMode = 0;
        return 0;
    }
    // Only the TV-type inputs there are (those with a label).
    std::string label;
    LoadInputLabel(input, &label);
    if (label.empty())
        return kSettingFileBroken;
    state->inputMode = input;
    if (!file->ReadLine())
        return kSettingFileBroken;
    // All five values share one line, so a single ReadLine serves the loop and AtLineEnd is asked
    // once after it.
    for (const TvField& field : kTvFields)
        if (!ReadValue(file, field.key, field.low, field.high, &(settings->*field.field)))
            return kSettingFileBroken;
    if (!AtLineEnd(*file))
        return kSettingFileBroken;
    // Set last, when every field and the line's end have been accepted; an error before this
    // leaves the flag as the caller had it, though some values may have changed.
    settings->received = 1;
    return 0;
}
