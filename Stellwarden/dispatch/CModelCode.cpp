/*
 * Answers what a monitor model can do: which commands it accepts, which inputs it offers and which
 * command values select them. SetModelName turns a name into a packed code of family, model number
 * and expansion-board bit, using the model-data library and, for names it does not know, an alias
 * file. The queries work from that code, the rule table, the input-position table and further
 * library calls. The library is loaded on first use and kept; without it a model's code stays 0,
 * and family 0 is treated as an unknown model that accepts every command.
 */
#include "Stellwarden/dispatch/CModelCode.h"

#include "Stellwarden/kit/CCsvFile.h"
#include "outside/Quadrelle/Quadrelle.h"
#include "platform/number_text.h"
#include "platform/paths.h"
#include "ui/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

// ---- The model-data library, loaded once from the program's folder ----

struct Quadrelle {
    // Either all of these pointers are set or all are null, because LoadQuadrelle returns an empty
    // struct when one cannot be bound. Callers still have to test a pointer before the call.
    QdrLookupModelCodeFn lookupModelCode = nullptr;
    QdrGetModelListFn getModelList = nullptr;
    QdrInputCodeToInpsValueFn inputCodeToInpsValue = nullptr;
    QdrGetSubInputCodesFn getSubInputCodes = nullptr;
    QdrGetPcInputNameFn getPcInputName = nullptr;
    QdrHasModelFeatureFn hasModelFeature = nullptr;
    QdrIsDigitalInputFn isDigitalInput = nullptr;
    QdrInpsValueToInputCodeFn inpsValueToInputCode = nullptr;
    QdrGetInputTerminalFn getInputTerminal = nullptr;
};

// The operation number picks the symbol name and the pointer passed in fixes the signature. dlsym
// checks no types, so a number paired with the wrong member would compile and then be called with
// the wrong arguments.
template <class Fn> bool Bind(void* handle, int op, Fn* fn) {
    *fn = reinterpret_cast<Fn>(dlsym(handle, QuadrelleFunctionName(op)));
    return *fn != nullptr;
}

Quadrelle LoadQuadrelle() {
    Quadrelle q;
    const std::string path = platform::PathAppend(platform::GetProgramFolder(), "libQuadrelle.so");
    // RTLD_NOW resolves the library's undefined symbols during the load, so a missing dependency
    // fails here and not at some later call. RTLD_LOCAL keeps its symbols from serving libraries
    // loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "Cannot load the model-data library %s: %s\n", path.c_str(), dlerror());
        return q;
    }
    // Bound for the life of the process, as the program was linked against it.
    const bool bound = Bind(handle, 1, &q.lookupModelCode) && Bind(handle, 4, &q.getModelList) &&
                       Bind(handle, 5, &q.inputCodeToInpsValue) && Bind(handle, 6, &q.getSubInputCodes) &&
                       Bind(handle, 7, &q.getPcInputName) && Bind(handle, 25, &q.hasModelFeature) &&
                       Bind(handle, 31, &q.isDigitalInput) && Bind(handle, 36, &q.inpsValueToInputCode) &&
                       Bind(handle, 41, &q.getInputTerminal);
    if (!bound) {
        std::fprintf(stderr, "The model-data library %s lacks an operation\n", path.c_str());
        // The && chain stops at the first missing operation, leaving q partly filled; a fresh
        // struct is returned so that no caller sees half a library.
        return Quadrelle{};
    }
    return q;
}

// Without the library every model is unknown: no code, no lists, no features.
const Quadrelle& Library() {
    // The static is initialised by the first caller while other threads wait. A failed load is
    // kept as well, so it is not tried again in this process.
    static const Quadrelle library = LoadQuadrelle();
    return library;
}

bool LookupModelCode(const char* name, std::uint32_t* code) {
    const auto fn = Library().lookupModelCode;
    return fn && fn(name, code) != 0;
}

// A list of the model-data library asked twice: first for its count, then into a buffer of that size.
// A negative count is kept as the result's sign (no entries).
template <class Ask> int AskList(Ask ask, std::vector<int>* entries) {
    const int count = ask(nullptr);
    entries->clear();
    // A negative count goes back to the caller with an empty list; GetSubInputList tells it apart
    // from 0.
    if (count <= 0)
        return count;
    entries->resize(static_cast<size_t>(count));
    const int written = ask(entries->data());
    // The second answer may differ from the first. With a count of 5 and 3 entries written, the
    // list shrinks to 3; a negative answer empties it, and a larger one cannot extend it past what
    // was allocated.
    entries->resize(static_cast<size_t>(std::clamp(written, 0, count)));
    return static_cast<int>(entries->size());
}

int ModelListCount(int kind, std::uint32_t code) {
    const auto fn = Library().getModelList;
    return fn ? fn(kind, nullptr, code) : 0;
}

int GetModelList(int kind, std::uint32_t code, std::vector<int>* entries) {
    const auto fn = Library().getModelList;
    if (!fn) {
        entries->clear();
        return 0;
    }
    return AskList([&](int* buffer) { return fn(kind, buffer, code); }, entries);
}

int GetSubInputCodes(int mainCode, std::uint32_t code, std::vector<int>* entries) {
    const auto fn = Library().getSubInputCodes;
    if (!fn) {
        entries->clear();
        // Without the library the answer is -1 and not 0, because GetSubInputList stops on a
        // negative number but goes on after 0 to add positions of its own.
        return -1;
    }
    return AskList([&](int* buffer) { return fn(mainCode, buffer, code); }, entries);
}

const char* PcInputName(int inputCode) {
    const auto fn = Library().getPcInputName;
    return fn ? fn(inputCode) : nullptr;
}

bool HasFeature(const char* feature, std::uint32_t code) {
    const auto fn = Library().hasModelFeature;
    return fn && fn(feature, code) != 0;
}

bool IsDigitalInputCode(int inputCode) {
    // Without the library no code counts as digital, so IsAnalogInput then answers true for each
    // table position that has a code.
    const auto fn = Library().isDigitalInput;
    return fn && fn(inputCode) != 0;
}

// ---- The input-position table ----

constexpr int kNone = -1;
// The program's own codes 265 and 266 keep the D-SUB inputs apart from the BNC ones, which have
// the same 257 and 256. SplitDsubCode takes them apart for library calls and InputCodeToInputIndex
// joins them again.
constexpr int kDsubComponent = 265; // component on the D-SUB terminal: 257 with variant 1
constexpr int kDsubVideo = 266;     // video on the D-SUB terminal: 256 with variant 2
constexpr int kComponent = 257;
constexpr int kVideo = 256;
constexpr int kPcDsub = 2;

struct InputPosition {
    int code;        // first column, every family
    int codeFamily3; // family 3's own column
    int labelId;     // string id of the label
};

// The row index is the position that callers pass around, and functions below name 3, 4, 8, 9, 10,
// 12 and 13 directly, so rows must not be moved. Family 3's column holds 260 in rows 8, 9 and 10;
// a search by code finds the first of them.
constexpr InputPosition kInputPositions[kInputPositionCount] = {
    {kNone, kNone, 111},          // 0  "---"
    {0, 0, 105},                  // 1  PC DVI
    {4, kNone, 243},              // 2  PC HDMI
    {2, 2, 106},                  // 3  PC D-SUB (VGA)
    {3, 3, 107},                  // 4  PC RGB (5BNC)
    {261, kNone, 108},            // 5  AV DVI
    {262, kNone, 244},            // 6  AV HDMI
    {257, 257, 109},              // 7  AV Component (3BNC)
    {263, 260, 245},              // 8  AV S-Video
    {256, 260, 110},              // 9  AV Video (Composite)
    {260, 260, 295},              // 10 AV Video/S-Video
    {264, kNone, 111},            // 11 "---"
    {kDsubComponent, kNone, 459}, // 12 AV Component (D-SUB)
    {kDsubVideo, kNone, 460},     // 13 AV Video (D-SUB)
};

constexpr int kPelmarLabelId = 269; // "INPUT%d"

// The choice for an unknown model: the table without the two "---" rows, 0 and 11, and without the
// combined row 10.
constexpr int kUnknownModelInputs[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13};

bool IsTablePosition(int position) {
    return position >= 0 && position < kInputPositionCount;
}

// The code of a position in the first column (familyColumn false) or family 3's column; kNone outside the table.
int PositionCode(int position, bool familyColumn) {
    // The range is tested before the array is read, so a position such as 101, which belongs to
    // family 6, gives kNone here.
    if (!IsTablePosition(position))
        return kNone;
    return familyColumn ? kInputPositions[position].codeFamily3 : kInputPositions[position].code;
}

// The program's own D-SUB codes as the model-data library knows them: the code passed on and its variant.
struct DsubCode {
    int code;
    int variant; // 0 none, 1 component, 2 video
};

DsubCode SplitDsubCode(int code) {
    if (code == kDsubComponent)
        return {kComponent, 1};
    if (code == kDsubVideo)
        return {kVideo, 2};
    return {code, 0};
}

// Writes the positions (when asked) and returns their number.
int WritePositions(const std::vector<int>& list, int* positions) {
    // No buffer size is passed, so the caller's array must hold the whole list. Calling with null
    // first gives the number needed.
    if (positions)
        std::copy(list.begin(), list.end(), positions);
    return static_cast<int>(list.size());
}

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::string Format04(const char* keyword, int value) {
    char text[32];
    // The number is padded to four digits: "HDSL" with 2 gives "HDSL0002". A larger number widens
    // the text, and snprintf cuts it at the buffer's end.
    std::snprintf(text, sizeof(text), "%s%04d", keyword, value);
    return text;
}

// ---- Commands ----

// The command rules, by keyword; a keyword no rule lists is supported.
enum class Rule {
    None,
    Family4OrLater,
    Family5OrLater,
    Family7OrLaterAv,
    SplitScreen,
    Family7Model5,
    Family7Model6,
    Family7Model9,
    DsubSlot,
    Standby,
    PictureFile,
    Hdmi5,
    Scan,
    Stdr,
    ColorSystem,
    Motion,
    OffTimer,
    DoubleSpeed,
    Function,
    PixelShift,
    AdjustLock,
    Backlight,
    ColorTemperature,
    Gamma,
    AudioSelect,
    AudioHdmi,
    BezelWidth,
    BezelOld,
    Reset,
};

struct RuleGroup {
    Rule rule;
    const char* keywords; // 4-letter keywords, blank-separated
};

// clang-format off
constexpr RuleGroup kRuleGroups[] = {
    {Rule::Family4OrLater, "FLES TDNR MPNR YCSP DATE AOUT AADJ PMNG EPSH EPSV MWBL MWPP MPSZ HWCK DVSL BNSL"},
    {Rule::Family5OrLater, "HSIZ VSIZ HRES VRES CMHR CMHG CMHB CMHY CMHC CMHM CMSR CMSG CMSB CMSY CMSC CMSM CMVR CMVG "
                           "CMVB CMVY CMVC CMVM CRST HDAW SALT HWST HDSL"},
    {Rule::Family7OrLaterAv, "PMAV BOMD AIVP Z2SP MONO HDRA HPCH DCOT PBTN PCIP"},
    {Rule::SplitScreen, "SPSL HPCT"},
    {Rule::Family7Model5, "OFSR OFSG OFSB ATOF"},
    {Rule::Family7Model6, "IDDP OPTS OPSD OPDD OPSL OPDL CPMD FCTL ENLG BZCO BZCT BZCB BZCR BZCL BPER CKDB DPIF EXCP "
                          "IRMD TRID TXDP UGRW UGGW UGBW UGRR UGGR UGBR RUGR UGSV PATC BCLM BCLB BCLR"},
    {Rule::Family7Model9, "DTFT TMFT ALTG BTSC LODI PWSV ANGA ANOF PTDF PTDR PTDG PTDB PHDR ADVR PDVR PDSR PBRR AHDR"},
    {Rule::DsubSlot, "SLDS"},
    {Rule::Standby, "STBM"},
    {Rule::PictureFile, "PFIL QSPC QSAV"},
    {Rule::Hdmi5, "HMDA"},
    {Rule::Scan, "SCAN TALT"},
    {Rule::Stdr, "STDR"},
    {Rule::ColorSystem, "CSYS"},
    {Rule::Motion, "SCSV MTIM MINT"},
    {Rule::OffTimer, "OFTM"},
    {Rule::DoubleSpeed, "DBSP"},
    {Rule::Function, "FNCM"},
    {Rule::PixelShift, "PXSL"},
    {Rule::AdjustLock, "ALCK"},
    {Rule::Backlight, "BMOD"},
    {Rule::ColorTemperature, "CTMP"},
    {Rule::Gamma, "GAMM"},
    {Rule::AudioSelect, "ASDP ASAP ASCP ASDA ASCA ASSA ASVA ASC2 ASV2"},
    {Rule::AudioHdmi, "ASHP ASHA"},
    {Rule::BezelWidth, "BZWT BZWB BZWL BZWR"},
    {Rule::BezelOld, "BEZH BEZV"},
    {Rule::Reset, "RSET"},
};
// clang-format on

// The first rule whose list holds the keyword.
Rule FindRule(std::string_view keyword) {
    // Each listed keyword has four letters, so a text of another length cannot match.
    if (keyword.size() != 4)
        return Rule::None;
    for (const RuleGroup& group : kRuleGroups) {
        // The view moves along the list without copying. For "SCAN TALT" it compares "SCAN", then
        // drops it and the blank and compares "TALT". With no blank left, substr takes the rest
        // and the list becomes empty, which ends the loop.
        for (std::string_view list = group.keywords; !list.empty();) {
            const size_t blank = list.find(' ');
            if (list.substr(0, blank) == keyword)
                return group.rule;
            list = blank == std::string_view::npos ? std::string_view() : list.substr(blank + 1);
        }
    }
    return Rule::None;
}

// ---- ModelName.txt ----

std::mutex& ModelNameFileMutex() {
    // A static inside a function is made on first use, so the mutex and the path below are ready
    // even when they are needed during the start-up of another source file.
    static std::mutex mutex;
    return mutex;
}

std::string& ModelNameFileOverride() {
    static std::string path;
    return path;
}

// The model name that ModelName.txt gives for an alias: the second field of the first line whose first field
// equals it.
bool FindModelAlias(const std::string& alias, std::string* model) {
    CCsvFile file;
    // ModelNameFile returns a copy of the path, so the file is read without holding the mutex.
    if (!file.Open(true, CModelCode::ModelNameFile().c_str()))
        return false;
    std::string field;
    while (file.ReadLine()) {
        if (file.NextField(field) && field == alias)
            return file.NextField(*model);
    }
    return false;
}

} // namespace

// ---- CModelCode ----

CModelCode::CModelCode(const char* modelName, int withExpansionBoard) {
    SetModelName(modelName, withExpansionBoard);
}

void CModelCode::SetModelName(const char* modelName, int withExpansionBoard) {
    // Cleared first, so that a null, empty or unknown name leaves family 0 and not the code of the
    // previous model.
    code_ = 0;
    if (!modelName || !*modelName)
        return;
    std::uint32_t code = 0;
    // The library's own names come first; the alias file is opened only for a name it does not
    // know. An alias is followed one step: its target must be a name the library knows, not
    // another alias.
    if (!LookupModelCode(modelName, &code)) {
        std::string model;
        if (!FindModelAlias(modelName, &model) || model.empty() || !LookupModelCode(model.c_str(), &code))
            return;
    }
    code_ = code;
    if (Family() == 7) {
        // For family 7 only the model number is taken over from the library's code; the board bit
        // is then set from the caller's argument. Other families keep the library's code
        // unchanged.
        code_ = (7u << kFamilyShift) | (code & kModelNumberMask);
        // Bit 0 alone decides: 1 and 3 mean a board is fitted, 0 and 2 mean none.
        if ((withExpansionBoard & 1) == 0)
            code_ |= kNoExpansionBoardBit;
    }
}

void CModelCode::SetModelNameFile(const std::string& path) {
    std::lock_guard lock(ModelNameFileMutex());
    // An empty path brings back the file in the program's folder. Objects that already have their
    // code are not affected; the next SetModelName uses the new path.
    ModelNameFileOverride() = path;
}

std::string CModelCode::ModelNameFile() {
    {
        std::lock_guard lock(ModelNameFileMutex());
        if (!ModelNameFileOverride().empty())
            return ModelNameFileOverride();
    }
    return platform::PathAppend(platform::GetProgramFolder(), "ModelName.txt");
}

namespace {
bool IsAbove7(int family) {
    // Family 100 is above 7 as a number but does not count as a later generation.
    return family > 7 && family != 100;
}
} // namespace

bool CModelCode::IsPelmarFamily() const {
    return Family() == 6;
}

bool CModelCode::IsNotFamily100() const {
    return Family() != 100;
}

bool CModelCode::IsFamily4OrLater() const {
    const int f = Family();
    // Lists the families that fail, so family 0 (unknown) and numbers above 7 other than 100 pass.
    // Family 6 fails although its number is above 4.
    return !(f == 1 || f == 2 || f == 3 || f == 6 || f == 100);
}

bool CModelCode::IsFamily5OrLater() const {
    return IsFamily4OrLater() && Family() != 4;
}

bool CModelCode::IsFamily7OrLater() const {
    const int f = Family();
    // True for 0, 7 and above, except 100. The unknown model passes here too.
    return !(f >= 1 && f <= 6) && f != 100;
}

bool CModelCode::IsFamily7Model5OrLater() const {
    // The model number counts within family 7 only. An unknown model and the families above 7 pass
    // whatever their number, and the two methods below follow the same pattern with 6 and 9.
    return (IsFamily7() && ModelNumber() >= 5) || Family() == 0 || IsAbove7(Family());
}

bool CModelCode::IsFamily7Model6OrLater() const {
    return (IsFamily7() && ModelNumber() >= 6) || Family() == 0 || IsAbove7(Family());
}

bool CModelCode::IsFamily7Model9OrLater() const {
    return (IsFamily7() && ModelNumber() >= 9) || Family() == 0 || IsAbove7(Family());
}

bool CModelCode::IsFamily7Model9OrLaterNot15() const {
    // Limited to family 7 itself: models 9 and up except 15. Family 0 and the families above 7
    // pass IsFamily7Model9OrLater but not this test.
    return IsFamily7Model9OrLater() && IsFamily7() && ModelNumber() != 15;
}

bool CModelCode::IsFamily7Model6Or9Or15() const {
    return IsFamily7Model6() || IsFamily7Model9() || IsFamily7Model15();
}

bool CModelCode::IsFamily7Model6() const {
    return IsFamily7() && ModelNumber() == 6;
}

bool CModelCode::IsFamily7Model9() const {
    return IsFamily7() && ModelNumber() == 9;
}

bool CModelCode::IsFamily7Model15() const {
    return IsFamily7() && ModelNumber() == 15;
}

bool CModelCode::IsFamily7() const {
    return Family() == 7;
}

bool CModelCode::HasExpansionBoard() const {
    // The bit means that the board is absent, so a code of 0 reports a board as present.
    return (code_ & kNoExpansionBoardBit) == 0;
}

bool CModelCode::IsKnownModel(bool* family3To7) const {
    const int f = Family();
    if (f == 0 || f == 100)
        return false;
    // Written only when the model is known; on a false return the caller's variable keeps its old
    // value.
    if (family3To7)
        *family3To7 = f >= 3 && f <= 7;
    return true;
}

bool CModelCode::IsCommandSupported(const char* command, char* rewrite) const {
    // Must come before the rules: a rule tied to one family, such as Hdmi5, would otherwise refuse
    // the command for an unknown model.
    if (Family() == 0 || !command)
        return true;
    const std::string_view text = command;
    const std::string_view keyword = text.substr(0, 4);
    const Rule rule = FindRule(keyword);
    if (rule == Rule::None)
        return true;
    // The parameter follows the keyword: "CTMP0016" gives 16. A query therefore passes the rules
    // below that limit only higher values. The keyword is never longer than the text, so substr
    // stays in range.
    const int value = platform::ParseLeadingInt(text.substr(keyword.size())); // "????" reads as 0
    const int f = Family();
    const int m = ModelNumber();
    const bool f7 = f == 7;
    const bool f7WithoutBoard = f7 && !HasExpansionBoard();

    switch (rule) {
    case Rule::None:
        return true;
    case Rule::Family4OrLater:
        return IsFamily4OrLater();
    case Rule::Family5OrLater:
        return IsFamily5OrLater();
    case Rule::Family7OrLaterAv:
        // The exceptions for single keywords stand before the general answer, which is true for
        // all of family 7.
        if (keyword == "MONO" && IsFamily7Model6Or9Or15())
            return false;
        if (keyword == "DCOT" && (IsFamily7Model6() || IsFamily7Model15()))
            return false;
        return IsFamily7OrLater();
    case Rule::SplitScreen:
        if ((f >= 1 && f <= 6) || f == 100)
            return false;
        if (keyword == "SPSL" && IsFamily7Model6Or9Or15())
            return false;
        // Within family 7 these commands need the expansion board; families above 7 are not asked
        // for one.
        return !f7WithoutBoard;
    case Rule::Family7Model5:
        return IsFamily7Model5OrLater();
    case Rule::Family7Model6:
        return IsFamily7Model6OrLater();
    case Rule::Family7Model9:
        if ((keyword == "LODI" || keyword == "PWSV") && IsFamily7Model15())
            return false;
        return IsFamily7Model9OrLater();
    case Rule::DsubSlot:
        return IsFamily7Model9OrLaterNot15();
    case Rule::Standby:
        return f == 5 || f7;
    case Rule::PictureFile:
        if (f == 3 || f7)
            return false;
        return f != 5 || m != 3;
    case Rule::Hdmi5:
        return f == 5;
    case Rule::Scan:
        // Family 3 is judged by its model number, all but model 1 passing. For the rest the family
        // decides, so family 4 is refused.
        return f == 3 ? m != 1 : IsFamily5OrLater();
    case Rule::Stdr:
        return ModelListCount(kQdrListStdrItems, code_) >= 2;
    case Rule::ColorSystem:
        return HasFeature("colorsys", code_);
    case Rule::Motion:
        return HasFeature("motion", code_);
    case Rule::OffTimer:
        return f == 6 || f == 3;
    case Rule::DoubleSpeed:
        return f7 && m == 1;
    case Rule::Function:
        return f7 && (m == 6 || m == 9);
    case Rule::PixelShift:
        // "PXSL0006" passes for every model, while "PXSL0007" needs family 5 or later.
        return value <= 6 || IsFamily5OrLater();
    case Rule::AdjustLock:
        return !(f == 3 && m == 1 && value >= 2);
    case Rule::Backlight:
        return value != 1 || f == 3;
    case Rule::ColorTemperature:
        // Values up to 15 and the single value 99 pass everywhere; 16 to 98 and anything above 99
        // need family 7 or later.
        return value == 99 || value <= 15 || IsFamily7OrLater();
    case Rule::Gamma:
        // Three steps: up to 3 for every model, 4 and 5 from family 7 on, and higher values for
        // model 6 of family 7 or from its model 9 on. Models 7 and 8 of that family thus stop at
        // 5.
        if (value <= 3)
            return true;
        if (value <= 5)
            return IsFamily7OrLater();
        // 6 is the standard curve the picture page's "2.2" (STD) button sends from model 9 of family 7 on.
        return IsFamily7Model6Or9Or15() || IsFamily7Model9OrLater();
    case Rule::AudioSelect:
        if (!IsFamily7OrLater())
            return false;
        if ((keyword == "ASC2" || keyword == "ASV2") && !IsFamily7Model9OrLater())
            return false;
        return !f7WithoutBoard;
    case Rule::AudioHdmi:
        // Without the board a family 7 model still takes the values 0 and 1, and with them the
        // query.
        return IsFamily7OrLater() && !(f7WithoutBoard && value >= 2);
    case Rule::BezelWidth:
        // This rule and the next are opposites: a known model accepts either the BZW keywords or
        // BEZH and BEZV, never both sets.
        return IsFamily7Model9OrLater();
    case Rule::BezelOld:
        return !IsFamily7Model9OrLater();
    case Rule::Reset:
        // The command is supported in any case; only its text may change. When the condition
        // fails, rewrite is left untouched, so the caller needs its original command ready.
        if (rewrite && IsFamily5OrLater() && !f7WithoutBoard) {
            const char* reset = IsFamily7Model9OrLater() ? "RSET0101" : "RSET0001";
            // Copies the eight characters and the terminating zero, so rewrite must have room for
            // 9 bytes.
            std::memcpy(rewrite, reset, std::strlen(reset) + 1);
        }
        return true;
    }
    return true;
}

int CModelCode::InputCode(int position) const {
    // Family 3 reads its own column: position 9 gives 260 there and 256 for other families.
    return PositionCode(position, Family() == 3);
}

int CModelCode::GetInputList(int* positions) const {
    std::vector<int> list;
    if (Family() == 0) {
        list.assign(std::begin(kUnknownModelInputs), std::end(kUnknownModelInputs));
    } else if (IsPelmarFamily()) {
        for (int position = kPelmarFirstInput; position <= kPelmarLastInput; ++position)
            list.push_back(position);
    } else {
        std::vector<int> codes;
        // Returns without writing to positions when the library has no list for the model.
        if (GetModelList(kQdrListInputCodes, code_, &codes) <= 0)
            return 0;
        // Starts at 1 to leave out the "---" row. The result follows the table's order, whatever
        // order the library uses.
        for (int position = 1; position < kInputPositionCount; ++position) {
            if (Contains(codes, kInputPositions[position].code))
                list.push_back(position);
        }
        // Positions 12 and 13 have the program's own codes, so they are added here by model and
        // not through the library's list.
        if (IsFamily7Model9()) {
            list.push_back(12);
            list.push_back(13);
        }
    }
    return WritePositions(list, positions);
}

int CModelCode::GetSubInputList(int mainPosition, int* positions) const {
    const int mainCode = InputCode(mainPosition);
    if (mainCode == kNone)
        return 0;
    // A main input on the D-SUB terminal under code 265 or 266 has no sub inputs when the board is
    // absent.
    if (!HasExpansionBoard() && (mainCode == kDsubComponent || mainCode == kDsubVideo))
        return 0;
    std::vector<int> codes;
    // Only a negative answer ends the search; an empty list goes on, since the steps below can
    // still add positions.
    if (GetSubInputCodes(SplitDsubCode(mainCode).code, code_, &codes) < 0)
        return 0;

    std::vector<int> list;
    for (int position = 1; position < kInputPositionCount; ++position) {
        const int code = kInputPositions[position].code;
        // Position 3 is the PC input on the D-SUB terminal, which main inputs 12 and 13 already
        // occupy.
        if (code == kPcDsub && (mainPosition == 12 || mainPosition == 13))
            continue;
        if (Contains(codes, code))
            list.push_back(position);
    }
    // Reading the table by mainPosition is in range, because InputCode gave a code and does so for
    // table positions only. For a main input with a PC name, model 9 adds 12 and 13; main input 4
    // gets 13 alone, and main input 3 gets neither.
    if (IsFamily7Model9() && mainPosition != 3 && PcInputName(kInputPositions[mainPosition].code)) {
        if (mainPosition != 4)
            list.push_back(12);
        list.push_back(13);
    }
    if (mainPosition == 12)
        list.push_back(4);
    return WritePositions(list, positions);
}

int CModelCode::InputIndexToInpsValue(int position, int* dsubVariant) const {
    if (IsPelmarFamily())
        return position - 100;
    int code = InputCode(position);
    // For family 3 an empty entry in its own column falls back to the first one: position 2 gives
    // 4. For other families both lookups read the same column.
    if (code == kNone && Family() != 0)
        code = PositionCode(position, false);
    if (code == kNone) {
        if (dsubVariant)
            *dsubVariant = 0;
        return 0;
    }
    const DsubCode dsub = SplitDsubCode(code);
    int value = dsub.code;
    const auto fn = Library().inputCodeToInpsValue;
    // The library replaces the code in value by the command value in place. Position 12 passes
    // 257, not 265, and reports variant 1 separately. When the library fails, value becomes 0 but
    // the variant is still reported.
    if (!fn || fn(kQdrListInputCodes, &value, code_) == 0)
        value = 0;
    if (dsubVariant)
        *dsubVariant = dsub.variant;
    return value;
}

int CModelCode::InpsValueToInputIndex(int inpsValue, int dsubVariant) const {
    if (IsPelmarFamily())
        return inpsValue + 100;
    int inputCode = inpsValue;
    const auto fn = Library().inpsValueToInputCode;
    // The value is converted in place as above; a failure gives position 0, the "---" row.
    if (!fn || fn(kQdrListInputCodes, &inputCode, code_) == 0)
        return 0;
    // The model code 0 makes the search use the first column for every family, so 260 gives
    // position 10, where family 3's column would give 8. Code 256 gives 13 with variant 2 and 9
    // with variant 0.
    return InputCodeToInputIndex(inputCode, dsubVariant, 0);
}

bool CModelCode::GetInputSelectCommands(int position, std::string* terminalCommand, std::string* slotCommand) const {
    const int positionCode = InputCode(position);
    // On a false return neither string is written. On success the one that does not apply keeps
    // its old content, so the caller should clear both before the call.
    if (positionCode == kNone)
        return false;
    const DsubCode dsub = SplitDsubCode(positionCode);
    const int code = dsub.code;
    // The D-SUB variant: -1 when the input is not on the D-SUB terminal.
    int variant = dsub.variant != 0 ? dsub.variant : (code == kPcDsub || code == kVideo ? 0 : -1);

    int parameter = 0;
    const auto fn = Library().getInputTerminal;
    const int kind = fn ? fn(code, &parameter, code_) : kQdrTerminalNone;
    // The lambda holds parameter by reference, so it formats the value at the time of the call,
    // including a change made further down.
    const auto setTerminal = [&](const char* keyword) {
        if (terminalCommand)
            *terminalCommand = Format04(keyword, parameter);
    };
    const auto setSlot = [&](int slot) {
        if (slotCommand)
            *slotCommand = Format04("SLDS", slot);
    };

    if (kind == kQdrTerminalDvi) {
        setTerminal("DVSL");
    } else if (kind == kQdrTerminalHdmi) {
        setTerminal("HDSL");
    } else if (kind == kQdrTerminalBnc) {
        // Component on the D-SUB terminal without a board needs the slot command alone,
        // "SLDS0001".
        if (variant == 1 && !HasExpansionBoard()) {
            setSlot(1);
            return true;
        }
        // With a board the same input gives "BNSL0000" and "SLDS0001"; the library's parameter is
        // dropped.
        if (variant == 1)
            parameter = 0;
        setTerminal("BNSL");
        // A BNC input with parameter 1 that is not on the D-SUB terminal also resets the slot:
        // "BNSL0001" goes with "SLDS0000".
        if (parameter == 1 && variant < 0)
            variant = 0;
    } else if (variant < 0) {
        // Neither a selectable terminal nor the D-SUB one, so there is no command to give. An
        // input with variant 0 passes and gets "SLDS0000" alone.
        return false;
    }
    if (variant >= 0)
        setSlot(variant);
    return true;
}

bool CModelCode::SupportsEnlargeSize(int a, int b) const {
    if (IsPelmarFamily())
        return false;
    // Family 3 takes unequal sizes such as 4 by 3 but nothing above 4. Other families before 5
    // need both sizes equal, while later ones and the unknown model take any pair.
    if (Family() == 3)
        return a <= 4 && b <= 4;
    return a == b || IsFamily5OrLater();
}

// ---- Free functions ----

bool IsPelmarModelName(const char* modelName) {
    return modelName && std::strcmp(modelName, "PELMAR") == 0;
}

bool IsDummyModelName(const char* text) {
    // Looks for "DUMMY" after any six characters, as in "ABC123DUMMY", and ignores what follows.
    // strnlen makes sure that 11 characters exist before memcmp reads at offset 6.
    return text && strnlen(text, 11) == 11 && std::memcmp(text + 6, "DUMMY", 5) == 0;
}

int InputCodeToInputIndex(int inputCode, int dsubVariant, std::uint32_t modelCode) {
    // Joins a code and its D-SUB variant into the program's own code: 257 with 1 becomes 265 and
    // is found at position 12. A variant that does not fit the code is ignored.
    if (inputCode == kComponent && dsubVariant == 1)
        inputCode = kDsubComponent;
    else if (inputCode == kVideo && dsubVariant == 2)
        inputCode = kDsubVideo;
    const bool family3 = (modelCode >> CModelCode::kFamilyShift) == 3;
    for (int position = 0; position < kInputPositionCount; ++position) {
        // The first match wins, so 260 gives position 8 for family 3 and 10 for the others. A code
        // not in the column gives 0.
        if (PositionCode(position, family3) == inputCode)
            return position;
    }
    return 0;
}

const char* GetPcInputName(int position) {
    const int code = PositionCode(position, false);
    // 265 and 266 are the program's own codes, so they are answered here and not passed to the
    // library.
    if (code == kNone || code == kDsubComponent || code == kDsubVideo)
        return nullptr;
    return PcInputName(code);
}

bool IsAnalogInput(int position) {
    // Answered before the library is asked, for the same reason; a position outside the table ends
    // as false below.
    if (position == 12 || position == 13)
        return true;
    const int code = PositionCode(position, false);
    return code != kNone && !IsDigitalInputCode(code);
}

bool IsPelmarInputCode(int value) {
    return value > 100;
}

bool IsCompositeInputIndex(int position) {
    return position == 9 || position == 10 || position == 13;
}

bool IsVideoInputIndex(int position) {
    // The composite positions plus 8, the separate S-Video input.
    return position == 8 || position == 9 || position == 10 || position == 13;
}

void LoadInputLabel(int position, std::string* label) {
    // Cleared first, so a position in neither range gives an empty label. Positions above the
    // table are shown less 100: 101 becomes "INPUT1".
    label->clear();
    if (IsTablePosition(position)) {
        *label = ui::LoadResString(kInputPositions[position].labelId);
    } else if (position >= kPelmarFirstInput && position <= kPelmarLastInput) {
        *label = ui::FormatResString(kPelmarLabelId, {position - 100}); // "INPUT%d"
    }
}
