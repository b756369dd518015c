// CModelCode: a monitor's 32-bit model code, from its model name and expansion-board flag, and every rule of
// what that model supports: commands, input positions, input-select commands and video-wall sizes.
// A small value object built where a question is asked. The model data comes from the model-data library in
// the program's folder; model aliases from ModelName.txt beside the program.
#pragma once

#include <cstdint>
#include <string>

// Input positions: the fixed 14-entry table that every input list and setting refers to (0-13), and the
// television-type family's own inputs 101-107.
inline constexpr int kInputPositionCount = 14;
inline constexpr int kPelmarFirstInput = 101;
inline constexpr int kPelmarLastInput = 107;

class CModelCode {
public:
    // Bits of the code.
    static constexpr std::uint32_t kModelNumberMask = 0xFFu;      // bits 0-7
    static constexpr std::uint32_t kNoExpansionBoardBit = 0x100u; // bit 8, family 7 only
    static constexpr int kFamilyShift = 16;                       // bits 16-31

    // withExpansionBoard: the monitor's optionFlags; only bit 0 counts.
    CModelCode(const char* modelName, int withExpansionBoard);

    // Sets the code from the name: the model-data library's code, else that of the name's alias in
    // ModelName.txt, else 0 (not recognised). Family 7 gets bit 8 set exactly when bit 0 of withExpansionBoard
    // is 0, and bits 9-15 cleared.
    void SetModelName(const char* modelName, int withExpansionBoard);

    std::uint32_t Code() const { return code_; }
    int Family() const { return static_cast<int>(code_ >> kFamilyShift); }
    int ModelNumber() const { return static_cast<int>(code_ & kModelNumberMask); }

    bool IsPelmarFamily() const;
    bool IsNotFamily100() const;
    bool IsFamily4OrLater() const;
    bool IsFamily5OrLater() const;
    bool IsFamily7OrLater() const;
    bool IsFamily7Model5OrLater() const;
    bool IsFamily7Model6OrLater() const;
    bool IsFamily7Model9OrLater() const;
    bool IsFamily7Model9OrLaterNot15() const;
    bool IsFamily7Model6Or9Or15() const;
    bool IsFamily7Model6() const;
    bool IsFamily7Model9() const;
    bool IsFamily7Model15() const;
    bool IsFamily7() const;
    bool HasExpansionBoard() const;
    // False for family 0 or 100; otherwise true, with *family3To7 (when given) telling families 3 to 7.
    bool IsKnownModel(bool* family3To7) const;

    // Whether a command line ("KKKKvvvv", a query with "????") may go to this model. rewrite is NULL or the
    // writable command text about to be sent (at least 9 bytes); only the reset command writes into it.
    bool IsCommandSupported(const char* command, char* rewrite) const;

    // The input positions the model offers, ascending; written when positions is not NULL (size it with a
    // first call with NULL). Returns their number.
    int GetInputList(int* positions) const;
    // The positions allowed as PIP/PbyP sub input while mainPosition is the main input; as GetInputList.
    int GetSubInputList(int mainPosition, int* positions) const;
    // The INPS parameter of a position, 0 when none; *dsubVariant (when given) receives 0, 1 or 2 (untouched for
    // the television-type family).
    int InputIndexToInpsValue(int position, int* dsubVariant) const;
    // The position of an INPS value a monitor reported with its D-SUB variant; 0 when none.
    int InpsValueToInputIndex(int inpsValue, int dsubVariant) const;
    // The terminal-select ("DVSL", "BNSL", "HDSL") and D-SUB select ("SLDS") commands that go with the INPS
    // command of a position; either text may stay untouched. False when the position needs neither.
    bool GetInputSelectCommands(int position, std::string* terminalCommand, std::string* slotCommand) const;
    // Whether a video-wall (enlarge) matrix of a by b monitors is allowed.
    bool SupportsEnlargeSize(int a, int b) const;

    // Test seam: read ModelName.txt from path instead of the program's folder (empty: the program's folder).
    static void SetModelNameFile(const std::string& path);
    // The ModelName.txt that SetModelName reads.
    static std::string ModelNameFile();

private:
    int InputCode(int position) const; // the position's code in the column of this model's family, -1 none

    std::uint32_t code_ = 0;
};

// "PELMAR" exactly: the television-type monitors.
bool IsPelmarModelName(const char* modelName);
// Characters 7 to 11 of a tree name ("[%03d] DUMMY...") are "DUMMY".
bool IsDummyModelName(const char* text);
// The position (0-13) of a model-data input code and D-SUB variant, in the family-3 column for a family-3 code,
// else in the first column; 0 when none matches.
int InputCodeToInputIndex(int inputCode, int dsubVariant, std::uint32_t modelCode);
// The model-data library's name of a PC input position; NULL for AV inputs and positions without a code.
const char* GetPcInputName(int position);
bool IsAnalogInput(int position);
bool IsPelmarInputCode(int value);
bool IsCompositeInputIndex(int position);
bool IsVideoInputIndex(int position);
// The label text of a position (0-13, 101-107); empty for any other value.
void LoadInputLabel(int position, std::string* label);
