// The model capability rules over the fictional models of the model-data library (libQuadrelle.so and its
// Quadrelle.dat in the program's folder): codes and aliases, predicates, command rules with the reset rewrite,
// input positions, INPS conversions, input-select commands, wall sizes and the free helpers.
#include "Stellwarden/dispatch/CModelCode.h"

#include "tests/TOLVEX/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// A model of the data file as a monitor reports it, with or without the expansion board.
struct Model {
    // Test tables refer to a model by this text, not by its name: "7710" and "7710-nb" share the
    // name QVR-7710 and differ in optionFlags only. Labels therefore have to stay unique, as
    // ModelOf takes the first match.
    const char* label; // how the tables name it
    const char* name;
    // Bit 0 stands for the expansion board. Its absence marks the code of a family 7 model, while
    // QVR-5501 has the same code with flags 0 and 1.
    int optionFlags;
};

// One model per family and per model-number step the rules tell apart. "-nb": registered without the board.
const Model kModels[] = {
    {"none", "", 1},
    {"1204", "QVR-1204", 0},
    {"2306", "QVR-2306", 0},
    {"3101", "QVR-3101", 0},
    {"3102", "QVR-3102", 0},
    {"4401", "QVR-4401", 0},
    {"5501", "QVR-5501", 0},
    {"5503", "QVR-5503", 0},
    {"PELMAR", "PELMAR", 0},
    {"7701", "QVR-7701", 1},
    {"7701-nb", "QVR-7701", 0},
    {"7702", "QVR-7702", 1},
    {"7705", "QVR-7705", 1},
    {"7706", "QVR-7706", 1},
    {"7707", "QVR-7707", 1},
    {"7709", "QVR-7709", 1},
    {"7709-nb", "QVR-7709", 0},
    {"7710", "QVR-7710", 1},
    {"7710-nb", "QVR-7710", 0},
    {"7715", "QVR-7715", 1},
    {"3917", "QVR-3917", 1},
    {"8801", "QVR-8801", 0},
    {"9901", "QVR-9901", 0},
    {"X100", "QVR-X100", 0},
};

// Looks the label up in kModels. An unknown label records a failure without ending the test, and
// the object returned then holds no model, so a misspelled label in a table shows up as this
// message first and possibly as wrong results after it.
CModelCode ModelOf(const std::string& label) {
    for (const Model& model : kModels) {
        if (label == model.label)
            return CModelCode(model.name, model.optionFlags);
    }
    ADD_FAILURE() << "no model labelled " << label;
    return CModelCode(nullptr, 0);
}

// Asks twice, as the interface expects: a null buffer gives the count, then a buffer of that size
// is filled. The count is raised to at least 0 before the cast, because a negative int turned into
// size_t would ask for a huge vector.
std::vector<int> InputList(const CModelCode& model) {
    std::vector<int> positions(static_cast<size_t>(std::max(model.GetInputList(nullptr), 0)));
    // Both calls have to agree on the count, since the buffer was sized from the first one.
    EXPECT_EQ(static_cast<int>(positions.size()), model.GetInputList(positions.data()));
    return positions;
}

// The same two calls as in InputList, for the sub inputs that one main position allows. An empty
// vector means that no sub input is offered, which is also the result for a position outside the
// table.
std::vector<int> SubInputList(const CModelCode& model, int mainPosition) {
    std::vector<int> positions(static_cast<size_t>(std::max(model.GetSubInputList(mainPosition, nullptr), 0)));
    EXPECT_EQ(static_cast<int>(positions.size()), model.GetSubInputList(mainPosition, positions.data()));
    return positions;
}

// Packs the family from bit 16 up, the extra bits into 8 to 15 and the model number into 0 to 7.
// Code(7, 10, 1) gives 0x70000 | 0x100 | 0x0A = 0x7010A. The parts are joined with OR and not
// masked, so number and bits8To15 must each stay below 256 to keep out of the next part.
constexpr std::uint32_t Code(std::uint32_t family, std::uint32_t number, std::uint32_t bits8To15 = 0) {
    return (family << 16) | (bits8To15 << 8) | number;
}

} // namespace

// ---- Codes ----

struct CodeCase {
    const char* name;
    int optionFlags;
    // The whole 32-bit value, not just family and number; 0 means that the name gave no model.
    std::uint32_t code;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// CodeCase. It makes failures show the name and flags where the raw bytes of the struct would
// appear otherwise. The other PrintTo functions below work the same way.
void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << '"' << c.name << "\" flags " << c.optionFlags;
}

class ModelCodeFromName : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ModelCodeFromName, GivesTheCodeOfTheModelData) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(c.code, CModelCode(c.name, c.optionFlags).Code()) << std::hex << "name \"" << c.name << "\"";
}

// Rows come in pairs that differ in one thing. "qvr-1204" gives 0 where "QVR-1204" gives 0x10004,
// so names are case-sensitive. QVR-7710 goes from 0x7000A to 0x7010A when flag bit 0 is missing;
// flags 2 still lack that bit and flags 3 have it. The two QVR-5501 rows show that the board flag
// leaves family 5 alone, where bit 9 is set either way.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelCodeFromName,
    ::testing::Values(CodeCase{"", 1, 0}, CodeCase{"QVR-0000", 1, 0}, CodeCase{"qvr-1204", 0, 0},
                      CodeCase{"QVR-1204", 0, Code(1, 4)}, CodeCase{"QVR-3102", 0, Code(3, 2)},
                      CodeCase{"QVR-5501", 0, Code(5, 1, 2)}, // revision 1 kept
                      CodeCase{"QVR-5501", 1, Code(5, 1, 2)}, CodeCase{"PELMAR", 0, Code(6, 1)},
                      CodeCase{"QXB-4471", 0, Code(6, 1)},     // alias in ModelName.txt
                      CodeCase{"QVR-7710", 1, Code(7, 10)},    // revision 3 cleared
                      CodeCase{"QVR-7710", 0, Code(7, 10, 1)}, // bit 8: no board
                      CodeCase{"QVR-7710", 2, Code(7, 10, 1)}, // bit 1 (option board found) is not the board
                      CodeCase{"QVR-7710", 3, Code(7, 10)}, CodeCase{"QVR-7710E", 1, Code(7, 10)}, // alias only
                      CodeCase{"QVR-7710E", 0, Code(7, 10, 1)}, CodeCase{"QVR-8801", 0, Code(8, 1)},
                      CodeCase{"QVR-X100", 0, Code(100, 1)}));

TEST(ModelCode, NullNameGivesNoModel) {
    EXPECT_EQ(0u, CModelCode(nullptr, 1).Code());
    CModelCode model("QVR-4401", 0);
    // Starts from a model with a valid code, so the check shows that a null name clears the
    // earlier code and does not leave it in place.
    model.SetModelName(nullptr, 0);
    EXPECT_EQ(0u, model.Code());
}

// ---- ModelName.txt ----

class ModelNameFile : public ::testing::Test {
protected:
    // The file is written before CModelCode gets its path, so it does not matter whether the class
    // reads it at once or on a later lookup.
    void Use(const std::string& content) {
        WriteBytes(path_, content);
        CModelCode::SetModelNameFile(path_);
    }
    // The path is static in CModelCode and outlives the test. Without this reset, later tests
    // would look their names up in this test's file.
    void TearDown() override { CModelCode::SetModelNameFile({}); }

    TempFolder folder_;
    // Built from folder_, so it must be declared after it: members are initialised in the order of
    // their declaration.
    std::string path_ = folder_.File("ModelName.txt");
};

TEST_F(ModelNameFile, TheFirstMatchingLineDecides) {
    // The lines end in CRLF, in LF or, for the last, in nothing. Lobby-A sits on a CRLF line and
    // still resolves to QVR-4401, so the carriage return must not become part of the model name.
    Use("Lobby-A,QVR-4401\r\n"
        "Lobby-A,QVR-5501\r\n"
        "Lobby-B,QVR-7706,ignored,fields\n"
        "Lobby-C\n"
        "Lobby-D,NO-SUCH-MODEL\n"
        "Lobby-D,QVR-4401\n"
        "\n"
        "Lobby-E,\n"
        "Lobby-F,QVR-3101");
    EXPECT_EQ(CModelCode::ModelNameFile(), path_);
    EXPECT_EQ(Code(4, 1), CModelCode("Lobby-A", 0).Code());
    // Flags 0 mean no board, so this family 7 model carries bit 8: 0x70106. The fields after the
    // second one have no influence.
    EXPECT_EQ(Code(7, 6, 1), CModelCode("Lobby-B", 0).Code());
    EXPECT_EQ(0u, CModelCode("Lobby-C", 0).Code()); // a line without a model
    EXPECT_EQ(0u, CModelCode("Lobby-D", 0).Code()); // unknown model: reading stops there
    EXPECT_EQ(0u, CModelCode("Lobby-E", 0).Code());
    EXPECT_EQ(Code(3, 1), CModelCode("Lobby-F", 0).Code()); // last line without a line end
    EXPECT_EQ(0u, CModelCode("lobby-a", 0).Code());         // case-sensitive
    EXPECT_EQ(0u, CModelCode("Lobby", 0).Code());           // whole field only
    // QVR-4401 is a known name, but with the comma it is not, and a comma ends a field in the
    // file, so no field can match it either.
    EXPECT_EQ(0u, CModelCode("QVR-4401,", 0).Code());
    // A name the model-data library knows does not need the file.
    EXPECT_EQ(Code(5, 3), CModelCode("QVR-5503", 0).Code());
}

// A file that cannot be found is no error to the caller. An alias then gives code 0, just like an
// unknown name, while PELMAR resolves without the file because the model-data library knows it.
TEST_F(ModelNameFile, AMissingFileLeavesAliasesUnknown) {
    CModelCode::SetModelNameFile(folder_.File("missing.txt"));
    EXPECT_EQ(0u, CModelCode("QXB-4471", 0).Code());
    EXPECT_EQ(Code(6, 1), CModelCode("PELMAR", 0).Code());
}

// ---- Predicates ----

struct PredicateCase {
    const char* predicate;
    // A pointer to a const member function without arguments, so one test body can serve every
    // predicate in the table.
    bool (CModelCode::*test)() const;
    std::set<std::string> trueFor; // labels of kModels; every other model gives false
};

void PrintTo(const PredicateCase& c, std::ostream* os) {
    *os << c.predicate;
}

class ModelPredicate : public ::testing::TestWithParam<PredicateCase> {};

// Each predicate runs over the whole of kModels, so a model that is wrongly accepted fails just
// like one that is wrongly refused. A new row in kModels is therefore checked against every
// predicate and has to be added to the written-out sets where it belongs.
TEST_P(ModelPredicate, HoldsForExactlyTheListedModels) {
    const PredicateCase& c = GetParam();
    for (const Model& model : kModels) {
        const CModelCode code(model.name, model.optionFlags);
        // count gives 1 for a listed label and 0 for any other, which turns the set into the
        // expected bool. The brackets around code.*c.test are needed because a call binds tighter
        // than the member pointer operator.
        EXPECT_EQ(c.trueFor.count(model.label) == 1, (code.*c.test)()) << c.predicate << " on " << model.label;
    }
}

// QVR-3917 belongs here although its number does not start with 7: the predicates below treat it
// as a family 7 model from 9 on that is neither 9 nor 15.
const std::set<std::string> kFamily7 = {"7701", "7701-nb", "7702", "7705",    "7706", "7707",
                                        "7709", "7709-nb", "7710", "7710-nb", "7715", "3917"};

// The first set is taken by value and serves as the result, so the caller's set, such as kFamily7,
// stays unchanged.
std::set<std::string> Union(std::set<std::string> a, const std::set<std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// Builds its result from kModels, so a model added there is expected to be true in every AllBut
// row unless it is excluded. Labels are compared as text and have to be spelled as in kModels.
std::set<std::string> AllBut(const std::set<std::string>& excluded) {
    std::set<std::string> all;
    for (const Model& model : kModels) {
        if (!excluded.count(model.label))
            all.insert(model.label);
    }
    return all;
}

// "none" holds for the "or later" predicates but not for those that name an exact family or model,
// nor for the "Not15" one. PELMAR and X100 are the opposite case: their family numbers are 6 and
// 100, yet both fail IsFamily4OrLater and IsFamily5OrLater, so a plain comparison of the family
// number is not enough. The lambda makes the predicate's name the test name, so it has to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelPredicate,
    ::testing::Values(
        PredicateCase{"IsPelmarFamily", &CModelCode::IsPelmarFamily, {"PELMAR"}},
        PredicateCase{"IsNotFamily100", &CModelCode::IsNotFamily100, AllBut({"X100"})},
        PredicateCase{"IsFamily4OrLater", &CModelCode::IsFamily4OrLater,
                      AllBut({"1204", "2306", "3101", "3102", "PELMAR", "X100"})},
        PredicateCase{"IsFamily5OrLater", &CModelCode::IsFamily5OrLater,
                      AllBut({"1204", "2306", "3101", "3102", "4401", "PELMAR", "X100"})},
        PredicateCase{"IsFamily7OrLater", &CModelCode::IsFamily7OrLater, Union(kFamily7, {"none", "8801", "9901"})},
        PredicateCase{
            "IsFamily7Model5OrLater",
            &CModelCode::IsFamily7Model5OrLater,
            {"none", "7705", "7706", "7707", "7709", "7709-nb", "7710", "7710-nb", "7715", "3917", "8801", "9901"}},
        PredicateCase{"IsFamily7Model6OrLater",
                      &CModelCode::IsFamily7Model6OrLater,
                      {"none", "7706", "7707", "7709", "7709-nb", "7710", "7710-nb", "7715", "3917", "8801", "9901"}},
        PredicateCase{"IsFamily7Model9OrLater",
                      &CModelCode::IsFamily7Model9OrLater,
                      {"none", "7709", "7709-nb", "7710", "7710-nb", "7715", "3917", "8801", "9901"}},
        PredicateCase{"IsFamily7Model9OrLaterNot15",
                      &CModelCode::IsFamily7Model9OrLaterNot15,
                      {"7709", "7709-nb", "7710", "7710-nb", "3917"}},
        PredicateCase{
            "IsFamily7Model6Or9Or15", &CModelCode::IsFamily7Model6Or9Or15, {"7706", "7709", "7709-nb", "7715"}},
        PredicateCase{"IsFamily7Model6", &CModelCode::IsFamily7Model6, {"7706"}},
        PredicateCase{"IsFamily7Model9", &CModelCode::IsFamily7Model9, {"7709", "7709-nb"}},
        PredicateCase{"IsFamily7Model15", &CModelCode::IsFamily7Model15, {"7715"}},
        PredicateCase{"IsFamily7", &CModelCode::IsFamily7, kFamily7},
        PredicateCase{"HasExpansionBoard", &CModelCode::HasExpansionBoard, AllBut({"7701-nb", "7709-nb", "7710-nb"})}),
    [](const auto& info) { return std::string(info.param.predicate); });

// Known means any family but 0 and 100. The output tells whether the family lies between 3 and 7,
// which includes PELMAR with family 6.
TEST(ModelCode, IsKnownModelTellsFamilies3To7) {
    for (const Model& model : kModels) {
        const CModelCode code(model.name, model.optionFlags);
        const int family = code.Family();
        bool family3To7 = false;
        const bool known = code.IsKnownModel(&family3To7);
        EXPECT_EQ(family != 0 && family != 100, known) << model.label;
        // The output is written for a known model only. For an unknown one family3To7 still holds
        // its starting value, so comparing it would say nothing.
        if (known) {
            EXPECT_EQ(family >= 3 && family <= 7, family3To7) << model.label;
        }
        EXPECT_EQ(known, code.IsKnownModel(nullptr));
    }
    // Starts as true because a call that wrongly wrote false would otherwise go unnoticed: X100 is
    // unknown, and the value has to survive the call.
    bool untouched = true;
    EXPECT_FALSE(ModelOf("X100").IsKnownModel(&untouched));
    EXPECT_TRUE(untouched);
}

// ---- Commands ----

struct CommandCase {
    const char* model;
    // Four characters of keyword, followed in most rows by a four-character parameter. The keyword
    // selects the rule, and some rules also look at the parameter.
    const char* command;
    bool supported;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.model << " " << c.command;
}

class ModelCommand : public ::testing::TestWithParam<CommandCase> {};

// Passes the command twice, once as the text to judge and once as a writable copy, because
// IsCommandSupported may change its second argument.
TEST_P(ModelCommand, IsSupportedByTheRules) {
    const CommandCase& c = GetParam();
    char text[16] = {};
    // Copies at most 15 characters into a zeroed buffer of 16, so the text stays terminated even
    // though strncpy adds no terminator when it runs out of room.
    std::strncpy(text, c.command, sizeof(text) - 1);
    EXPECT_EQ(c.supported, ModelOf(c.model).IsCommandSupported(c.command, text)) << c.command << " on " << c.model;
    // The copy has to come back unchanged for refused commands too. The RSET rows in this table
    // use 1204 and PELMAR, whose reset text stays RSET0000; a row such as 7710 would fail here, as
    // its text becomes RSET0101. Such models belong in the ModelReset table.
    EXPECT_STREQ(c.command, text) << "only the reset command is rewritten";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, ModelCommand, ::testing::Values(
    // No model: everything.
    CommandCase{"none", "GAMM0009", true}, CommandCase{"none", "BMOD0001", true}, CommandCase{"none", "HMDA0001", true},
    CommandCase{"none", "STDR0001", true}, CommandCase{"none", "CSYS0001", true},
    // Keywords no rule lists, and texts too short for a keyword.
    CommandCase{"1204", "VOLM0010", true}, CommandCase{"1204", "FLE", true}, CommandCase{"1204", "", true},
    CommandCase{"1204", "fles0000", true},
    // 1: family 4 or later.
    CommandCase{"3101", "FLES0001", false}, CommandCase{"2306", "BNSL0001", false}, CommandCase{"4401", "FLES0001", true},
    CommandCase{"PELMAR", "DATE????", false}, CommandCase{"X100", "HWCK????", false}, CommandCase{"8801", "DVSL0001", true},
    // 2: family 5 or later.
    CommandCase{"4401", "HSIZ0010", false}, CommandCase{"5503", "HDSL0001", true}, CommandCase{"7701", "CRST0001", true},
    CommandCase{"PELMAR", "VRES0001", false}, CommandCase{"X100", "CMVM0001", false}, CommandCase{"9901", "SALT0001", true},
    // 3: family 7 or later, MONO and DCOT not on some family-7 models; PBTN and PCIP belong here.
    CommandCase{"5501", "PMAV0001", false}, CommandCase{"7701", "PMAV0001", true}, CommandCase{"8801", "HPCH0001", true},
    CommandCase{"PELMAR", "BOMD0001", false}, CommandCase{"7702", "PBTN0001", true}, CommandCase{"7702", "PCIP0001", true},
    CommandCase{"5501", "PBTN0001", false}, CommandCase{"7706", "MONO0001", false}, CommandCase{"7709", "MONO0001", false},
    CommandCase{"7715", "MONO0001", false}, CommandCase{"7707", "MONO0001", true}, CommandCase{"7710", "MONO0001", true},
    CommandCase{"7706", "DCOT0001", false}, CommandCase{"7715", "DCOT0001", false}, CommandCase{"7709", "DCOT0001", true},
    // 4: SPSL and HPCT.
    CommandCase{"7710", "SPSL0001", true}, CommandCase{"7710", "SPSL????", true}, CommandCase{"7710-nb", "SPSL0001", false},
    CommandCase{"7709", "SPSL0001", false}, CommandCase{"7706", "SPSL0002", false}, CommandCase{"7715", "SPSL0001", false},
    CommandCase{"7707", "SPSL0001", true}, CommandCase{"5501", "SPSL0001", false}, CommandCase{"PELMAR", "SPSL0001", false},
    CommandCase{"X100", "HPCT0001", false}, CommandCase{"8801", "SPSL0001", true}, CommandCase{"7709", "HPCT0001", true},
    CommandCase{"7709-nb", "HPCT0001", false},
    // 5: family 7 model 5 or later.
    CommandCase{"7702", "OFSR0010", false}, CommandCase{"7705", "OFSR0010", true}, CommandCase{"8801", "ATOF0001", true},
    CommandCase{"5501", "OFSB0010", false},
    // 6: family 7 model 6 or later.
    CommandCase{"7705", "IDDP0001", false}, CommandCase{"7706", "IDDP0001", true}, CommandCase{"7707", "BCLR0001", true},
    CommandCase{"9901", "UGSV0001", true}, CommandCase{"4401", "OPTS????", false},
    // 7: family 7 model 9 or later, LODI and PWSV not on model 15.
    CommandCase{"7707", "DTFT0001", false}, CommandCase{"7709", "DTFT0001", true}, CommandCase{"7715", "AHDR0001", true},
    CommandCase{"7715", "LODI0001", false}, CommandCase{"7715", "PWSV0001", false}, CommandCase{"7710", "LODI0001", true},
    CommandCase{"3917", "PWSV0001", true}, CommandCase{"8801", "PTDB0001", true}, CommandCase{"5501", "ALTG0001", false},
    // 8: SLDS on family 7 from model 9, not 15, never above 7.
    CommandCase{"7709", "SLDS0001", true}, CommandCase{"7710", "SLDS0002", true}, CommandCase{"3917", "SLDS0001", true},
    CommandCase{"7715", "SLDS0001", false}, CommandCase{"7707", "SLDS0001", false}, CommandCase{"8801", "SLDS0001", false},
    // 9: STBM on families 5 and 7.
    CommandCase{"5501", "STBM0001", true}, CommandCase{"7701-nb", "STBM0001", true}, CommandCase{"4401", "STBM0001", false},
    CommandCase{"8801", "STBM0001", false},
    // 10: PFIL QSPC QSAV.
    CommandCase{"3101", "PFIL0001", false}, CommandCase{"7710", "QSPC0001", false}, CommandCase{"5503", "QSAV0001", false},
    CommandCase{"5501", "PFIL0001", true}, CommandCase{"4401", "PFIL0001", true}, CommandCase{"8801", "QSPC0001", true},
    CommandCase{"PELMAR", "PFIL0001", true}, CommandCase{"X100", "PFIL0001", true},
    // 11: HMDA on family 5.
    CommandCase{"5501", "HMDA0001", true}, CommandCase{"7701", "HMDA0001", false},
    // 12: SCAN and TALT.
    CommandCase{"3101", "SCAN0001", false}, CommandCase{"3102", "SCAN0001", true}, CommandCase{"3102", "TALT0001", true},
    CommandCase{"4401", "SCAN0001", false}, CommandCase{"5501", "TALT0001", true}, CommandCase{"1204", "SCAN0001", false},
    // 13: STDR when the model's STDR list has two items or more.
    CommandCase{"2306", "STDR0001", true}, CommandCase{"1204", "STDR0000", false}, CommandCase{"3101", "STDR0000", false},
    CommandCase{"3102", "STDR0001", true}, CommandCase{"7701", "STDR0001", true}, CommandCase{"X100", "STDR0000", false},
    // 14, 15: features.
    CommandCase{"2306", "CSYS0001", true}, CommandCase{"5503", "CSYS0001", false}, CommandCase{"7715", "CSYS0001", true},
    CommandCase{"1204", "CSYS0001", false}, CommandCase{"3102", "SCSV0001", true}, CommandCase{"3101", "MTIM0001", false},
    CommandCase{"9901", "MINT0001", true}, CommandCase{"3101", "SCSV0001", false},
    // 16-18.
    CommandCase{"3101", "OFTM0001", true}, CommandCase{"PELMAR", "OFTM0001", true}, CommandCase{"4401", "OFTM0001", false},
    CommandCase{"7701", "DBSP0001", true}, CommandCase{"7702", "DBSP0001", false}, CommandCase{"8801", "DBSP0001", false},
    CommandCase{"7706", "FNCM0001", true}, CommandCase{"7709", "FNCM0001", true}, CommandCase{"7707", "FNCM0001", false},
    CommandCase{"7715", "FNCM0001", false},
    // 19: PXSL above 6 from family 5.
    CommandCase{"1204", "PXSL0006", true}, CommandCase{"1204", "PXSL0007", false}, CommandCase{"5501", "PXSL0007", true},
    CommandCase{"1204", "PXSL????", true}, CommandCase{"1204", "PXSL-007", true},
    // 20: ALCK of 2 or more not on family 3 model 1.
    CommandCase{"3101", "ALCK0002", false}, CommandCase{"3101", "ALCK0001", true}, CommandCase{"3102", "ALCK0002", true},
    CommandCase{"4401", "ALCK0005", true},
    // 21: BMOD 1 only on family 3.
    CommandCase{"3101", "BMOD0001", true}, CommandCase{"5501", "BMOD0001", false}, CommandCase{"5501", "BMOD0000", true},
    CommandCase{"1204", "BMOD0002", true},
    // 22: CTMP.
    CommandCase{"1204", "CTMP0099", true}, CommandCase{"5501", "CTMP0015", true}, CommandCase{"5501", "CTMP0016", false},
    CommandCase{"7701", "CTMP0016", true}, CommandCase{"8801", "CTMP0016", true}, CommandCase{"X100", "CTMP0016", false},
    CommandCase{"PELMAR", "CTMP0099", true},
    // 23: GAMM.
    CommandCase{"1204", "GAMM0003", true}, CommandCase{"PELMAR", "GAMM0003", true}, CommandCase{"X100", "GAMM0003", true},
    CommandCase{"7701", "GAMM0004", true}, CommandCase{"8801", "GAMM0004", true}, CommandCase{"5501", "GAMM0004", false},
    CommandCase{"5501", "GAMM0005", false}, CommandCase{"7702", "GAMM0005", true}, CommandCase{"7706", "GAMM0006", true},
    CommandCase{"7709", "GAMM0006", true}, CommandCase{"7715", "GAMM0006", true}, CommandCase{"7710", "GAMM0006", true},
    CommandCase{"8801", "GAMM0006", true}, CommandCase{"7707", "GAMM0006", false}, CommandCase{"1204", "GAMM????", true},
    // 24: audio select, on family 7 only with the board; ASC2 and ASV2 from model 9.
    CommandCase{"5501", "ASDP0001", false}, CommandCase{"7701", "ASDP0001", true}, CommandCase{"7701-nb", "ASDP0001", false},
    CommandCase{"8801", "ASVA0001", true}, CommandCase{"7705", "ASC20001", false}, CommandCase{"7709", "ASC20001", true},
    CommandCase{"7709-nb", "ASV20001", false}, CommandCase{"9901", "ASC20001", true},
    // 25: ASHP and ASHA.
    CommandCase{"7701-nb", "ASHP0001", true}, CommandCase{"7701-nb", "ASHP0002", false}, CommandCase{"7701", "ASHP0002", true},
    CommandCase{"5501", "ASHA0002", false}, CommandCase{"8801", "ASHA0005", true},
    // 26, 27: bezel widths.
    CommandCase{"7707", "BZWT0010", false}, CommandCase{"7709", "BZWB0010", true}, CommandCase{"8801", "BZWL0010", true},
    CommandCase{"7707", "BEZH0010", true}, CommandCase{"7709", "BEZV0010", false}, CommandCase{"8801", "BEZH0010", false},
    CommandCase{"5501", "BEZV0010", true},
    // 28: reset is always supported (rewrite below).
    CommandCase{"1204", "RSET0000", true}, CommandCase{"PELMAR", "RSET0000", true}));
// clang-format on

struct ResetCase {
    // A label of kModels, resolved by ModelOf.
    const char* model;
    const char* sent; // what goes out for "RSET0000"
};

void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << c.model;
}

class ModelReset : public ::testing::TestWithParam<ResetCase> {};

// Checks three ways of calling: one buffer for both arguments, two separate buffers, and no buffer
// to rewrite. The answer is true each time, whether or not the text changes.
TEST_P(ModelReset, RewritesTheResetCommandInPlace) {
    const ResetCase& c = GetParam();
    const CModelCode model = ModelOf(c.model);
    // The sender passes its record's own text both as the command and as the text to rewrite.
    char record[16] = "RSET0000";
    // Both arguments point to the same buffer, so the rewrite changes the command while it is
    // being judged. The method must not depend on the old parameter once it has started writing.
    EXPECT_TRUE(model.IsCommandSupported(record, record));
    EXPECT_STREQ(c.sent, record);

    char other[16] = "RSET0000";
    // The command ends in 0009 but the result is the same as for RSET0000, so the keyword alone
    // triggers the rewrite and the new text depends on the model, not on the parameter passed in.
    EXPECT_TRUE(model.IsCommandSupported("RSET0009", other));
    EXPECT_STREQ(c.sent, other);

    EXPECT_TRUE(model.IsCommandSupported("RSET0000", nullptr)); // nothing to rewrite
}

// The last four characters depend on the model and, in family 7, on the board. 7709 gets 0101 and
// 7705 gets 0001, but 7710-nb keeps 0000. "none" also keeps 0000, although it passes the "or
// later" predicates, so those alone cannot decide the rewrite.
INSTANTIATE_TEST_SUITE_P(Models, ModelReset,
                         ::testing::Values(ResetCase{"7710", "RSET0101"}, ResetCase{"7709", "RSET0101"},
                                           ResetCase{"7715", "RSET0101"}, ResetCase{"8801", "RSET0101"},
                                           ResetCase{"7705", "RSET0001"}, ResetCase{"5501", "RSET0001"},
                                           ResetCase{"5503", "RSET0001"}, ResetCase{"7710-nb", "RSET0000"},
                                           ResetCase{"4401", "RSET0000"}, ResetCase{"3101", "RSET0000"},
                                           ResetCase{"PELMAR", "RSET0000"}, ResetCase{"X100", "RSET0000"},
                                           ResetCase{"none", "RSET0000"}));

// ---- Inputs ----

struct InputListCase {
    const char* model;
    // Compared as vectors, so the order of the positions and their number count as well as their
    // values.
    std::vector<int> positions;
};

void PrintTo(const InputListCase& c, std::ostream* os) {
    *os << c.model;
}

class ModelInputList : public ::testing::TestWithParam<InputListCase> {};

TEST_P(ModelInputList, OffersThePositionsOfTheModelsInputs) {
    EXPECT_EQ(GetParam().positions, InputList(ModelOf(GetParam().model)));
}

// 1204 and 3101 offer position 10 and neither 8 nor 9, while 2306 and 4401 offer 8 and 9 and not
// 10. Positions 12 and 13 appear for 7709 but not for 7710, and 7709-nb keeps them, so the main
// list does not depend on the board. PELMAR has its own range from 101 to 107.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelInputList,
    ::testing::Values(InputListCase{"none", {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13}}, InputListCase{"1204", {1, 3, 7, 10}},
                      InputListCase{"2306", {1, 3, 4, 7, 8, 9}}, InputListCase{"3101", {1, 3, 4, 7, 10}},
                      InputListCase{"4401", {1, 3, 4, 5, 7, 8, 9}}, InputListCase{"5501", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      InputListCase{"PELMAR", {101, 102, 103, 104, 105, 106, 107}},
                      InputListCase{"7709", {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13}},
                      InputListCase{"7709-nb", {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13}},
                      InputListCase{"7710", {1, 2, 3, 4, 5, 6, 7, 8, 9}}, InputListCase{"X100", {1, 3}}));

struct SubInputCase {
    const char* model;
    // May lie outside the position table: the rows with -1, 0 and 14 expect an empty list, not a
    // failure.
    int mainPosition;
    std::vector<int> positions;
};

void PrintTo(const SubInputCase& c, std::ostream* os) {
    *os << c.model << " main " << c.mainPosition;
}

class ModelSubInputList : public ::testing::TestWithParam<SubInputCase> {};

TEST_P(ModelSubInputList, AllowsTheSubInputsOfTheMainInput) {
    const SubInputCase& c = GetParam();
    EXPECT_EQ(c.positions, SubInputList(ModelOf(c.model), c.mainPosition)) << c.model << " main " << c.mainPosition;
}

// A PC main input is offered AV positions and an AV main input PC ones, without those on its own
// connector. With 7709, main 1 (PC DVI) leaves out 5 (AV DVI), main 2 leaves out 6, and main 3
// (D-SUB) leaves out 12 and 13. The board matters only for some main inputs: 7709-nb has nothing
// for main 12 but the full list for main 1. A main position need not be in the model's own input
// list, as 7710 with main 12 shows.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelSubInputList,
    ::testing::Values(
        // Family 7 model 9: the D-SUB AV positions follow a PC main input (not D-SUB; RGB gets only the video one).
        SubInputCase{"7709", 1, {6, 7, 8, 9, 12, 13}}, SubInputCase{"7709", 2, {5, 7, 8, 9, 12, 13}},
        SubInputCase{"7709", 3, {5, 6, 7, 8, 9}}, SubInputCase{"7709", 4, {5, 6, 8, 9, 13}},
        SubInputCase{"7709", 5, {2, 3, 4}},
        // D-SUB AV main inputs: passed on as 257 and 256, PC D-SUB left out, RGB added after main 12.
        SubInputCase{"7709", 12, {1, 2, 4}}, SubInputCase{"7709", 13, {1, 2, 4}}, SubInputCase{"7709-nb", 12, {}},
        SubInputCase{"7709-nb", 13, {}}, SubInputCase{"7709-nb", 1, {6, 7, 8, 9, 12, 13}},
        SubInputCase{"7710", 1, {6, 7, 8, 9}}, SubInputCase{"7710", 12, {1, 2, 4}}, SubInputCase{"7710", 7, {1, 2, 3}},
        // Family 3 reads the main input's code from its own column.
        SubInputCase{"3101", 8, {1, 3, 4}}, SubInputCase{"3101", 10, {1, 3, 4}}, SubInputCase{"3101", 2, {}},
        SubInputCase{"3101", 1, {7, 10}},
        // An empty list, no sub input at all, and positions outside the table.
        SubInputCase{"1204", 10, {}}, SubInputCase{"1204", 1, {7, 10}}, SubInputCase{"X100", 1, {}},
        SubInputCase{"none", 1, {}}, SubInputCase{"PELMAR", 101, {}}, SubInputCase{"5501", 14, {}},
        SubInputCase{"5501", -1, {}}, SubInputCase{"5501", 0, {}}));

struct InpsCase {
    const char* model;
    int position;
    // 0 means that the position has no value on this model.
    int inps;
    // Tells positions apart that share one INPS value: 1 for position 12, 2 for position 13 and 0
    // for the other positions in the table, save for PELMAR, where nothing is written.
    int variant;
};

void PrintTo(const InpsCase& c, std::ostream* os) {
    *os << c.model << " position " << c.position;
}

class ModelInps : public ::testing::TestWithParam<InpsCase> {};

TEST_P(ModelInps, ConvertsPositionsToInpsValues) {
    const InpsCase& c = GetParam();
    // 77 is a value that no conversion in the table writes, so finding it afterwards proves that
    // the method left the variable alone, as the PELMAR rows expect.
    int variant = 77;
    EXPECT_EQ(c.inps, ModelOf(c.model).InputIndexToInpsValue(c.position, &variant)) << c.model << " " << c.position;
    EXPECT_EQ(c.variant, variant);
    // The variant is optional: passing null must give the same INPS value.
    EXPECT_EQ(c.inps, ModelOf(c.model).InputIndexToInpsValue(c.position, nullptr));
}

// On 5501, positions 7 and 12 both become INPS 3, and 9 and 13 both become 4, so the value alone
// cannot be turned back without the variant. On 3101, positions 8, 9 and 10 all become 5. The
// variant depends on the position and not on success: "none" with position 12 gives no value but
// still variant 1.
INSTANTIATE_TEST_SUITE_P(Models, ModelInps,
                         ::testing::Values(InpsCase{"5501", 1, 1, 0}, InpsCase{"5501", 2, 10, 0},
                                           InpsCase{"5501", 7, 3, 0}, InpsCase{"5501", 9, 4, 0},
                                           InpsCase{"5501", 12, 3, 1}, InpsCase{"5501", 13, 4, 2},
                                           InpsCase{"5501", 0, 0, 0}, InpsCase{"5501", 11, 0, 0},
                                           InpsCase{"5501", 14, 0, 0}, InpsCase{"5501", -3, 0, 0},
                                           // Family 3: its own column, then the first one.
                                           InpsCase{"3101", 8, 5, 0}, InpsCase{"3101", 9, 5, 0},
                                           InpsCase{"3101", 10, 5, 0}, InpsCase{"3101", 2, 0, 0},
                                           InpsCase{"3101", 1, 1, 0},
                                           // No model: no value, but the variant of the D-SUB positions.
                                           InpsCase{"none", 1, 0, 0}, InpsCase{"none", 12, 0, 1},
                                           // The television type: position minus 100, variant untouched.
                                           InpsCase{"PELMAR", 103, 3, 77}, InpsCase{"PELMAR", 107, 7, 77}));

struct InpsBackCase {
    const char* model;
    int inps;
    int variant;
    // 0 means that no position matches the reported value.
    int position;
};

void PrintTo(const InpsBackCase& c, std::ostream* os) {
    *os << c.model << " INPS " << c.inps << " variant " << c.variant;
}

class ModelInpsBack : public ::testing::TestWithParam<InpsBackCase> {};

// The reverse of ModelInps. It needs the variant as input, because the same INPS value can stand
// for two positions.
TEST_P(ModelInpsBack, ConvertsReportedInpsValuesToPositions) {
    const InpsBackCase& c = GetParam();
    EXPECT_EQ(c.position, ModelOf(c.model).InpsValueToInputIndex(c.inps, c.variant)) << c.model << " " << c.inps;
}

// With 5501, INPS 3 leads to position 7 for variant 0 and to 12 for variant 1, which undoes the
// rows of ModelInps. Family 3 does not round-trip: 3101 turns position 8 into 5, and 5 comes back
// as 10. PELMAR adds the 100 that the other direction took off, so 3 becomes 103.
INSTANTIATE_TEST_SUITE_P(Models, ModelInpsBack,
                         ::testing::Values(InpsBackCase{"5501", 3, 0, 7}, InpsBackCase{"5501", 3, 1, 12},
                                           InpsBackCase{"5501", 4, 2, 13}, InpsBackCase{"5501", 4, 0, 9},
                                           InpsBackCase{"5501", 10, 0, 2}, InpsBackCase{"5501", 99, 0, 0},
                                           InpsBackCase{"3101", 5, 0, 10}, // always the first column
                                           InpsBackCase{"none", 1, 0, 0}, InpsBackCase{"PELMAR", 3, 0, 103}));

// The third argument is a whole model code such as 0x30001, not a family number; 0 stands for no
// model and uses the same column as 5501. The result 0 means not found, whereas the input code 0
// is valid and gives position 1.
TEST(ModelInput, InputCodeToInputIndexPicksTheFamilysColumn) {
    const std::uint32_t family3 = CModelCode("QVR-3101", 0).Code();
    EXPECT_EQ(8, InputCodeToInputIndex(260, 0, family3));
    EXPECT_EQ(10, InputCodeToInputIndex(260, 0, 0));
    EXPECT_EQ(10, InputCodeToInputIndex(260, 0, CModelCode("QVR-5501", 0).Code()));
    // The variant matters only when it fits the input code. 257 with variant 1 gives 12, but with
    // variant 2 falls back to 7; 256 needs variant 2 for 13 and gives 9 with variant 1.
    EXPECT_EQ(12, InputCodeToInputIndex(257, 1, 0));
    EXPECT_EQ(7, InputCodeToInputIndex(257, 2, 0));
    EXPECT_EQ(13, InputCodeToInputIndex(256, 2, 0));
    EXPECT_EQ(9, InputCodeToInputIndex(256, 1, 0));
    EXPECT_EQ(0, InputCodeToInputIndex(257, 1, family3)); // family 3 has no D-SUB AV positions
    EXPECT_EQ(1, InputCodeToInputIndex(0, 0, 0));
    EXPECT_EQ(2, InputCodeToInputIndex(4, 0, 0));
    EXPECT_EQ(0, InputCodeToInputIndex(4, 0, family3));
    EXPECT_EQ(0, InputCodeToInputIndex(999, 0, 0));
}

struct SelectCase {
    const char* model;
    int position;
    // True in the rows where at least one of the two texts is filled; with false, both stay as
    // they were.
    bool result;
    const char* terminal; // "keep" = untouched
    const char* slot;
};

void PrintTo(const SelectCase& c, std::ostream* os) {
    *os << c.model << " position " << c.position;
}

class ModelInputSelect : public ::testing::TestWithParam<SelectCase> {};

// Both texts start as "keep", so the comparison shows what was written and also what was left
// alone. A caller must therefore set its strings before the call and cannot expect them to be
// cleared.
TEST_P(ModelInputSelect, GivesTheTerminalAndSlotCommands) {
    const SelectCase& c = GetParam();
    std::string terminal = "keep";
    std::string slot = "keep";
    EXPECT_EQ(c.result, ModelOf(c.model).GetInputSelectCommands(c.position, &terminal, &slot))
        << c.model << " " << c.position;
    EXPECT_EQ(c.terminal, terminal);
    EXPECT_EQ(c.slot, slot);
}

// The two commands are independent of each other. On 7710, position 1 gives only a terminal
// command, position 3 only a slot command, and positions 7 and 12 give both. Without the board,
// position 12 loses BNSL0000 but keeps SLDS0001 and still returns true. Position 8 is in the input
// list of 7710 and yet needs neither command, so false does not mean that the input is missing.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelInputSelect,
    ::testing::Values(SelectCase{"7710", 1, true, "DVSL0000", "keep"}, SelectCase{"7710", 5, true, "DVSL0001", "keep"},
                      SelectCase{"7710", 2, true, "HDSL0000", "keep"}, SelectCase{"7710", 6, true, "HDSL0001", "keep"},
                      SelectCase{"7710", 4, true, "BNSL0000", "keep"},
                      SelectCase{"7710", 7, true, "BNSL0001", "SLDS0000"}, // BNC 1 selects D-SUB slot 0
                      SelectCase{"7710", 12, true, "BNSL0000", "SLDS0001"},
                      SelectCase{"7710-nb", 12, true, "keep", "SLDS0001"},
                      SelectCase{"7710", 3, true, "keep", "SLDS0000"}, SelectCase{"7710", 9, true, "keep", "SLDS0000"},
                      SelectCase{"7710", 13, true, "keep", "SLDS0002"}, SelectCase{"7710", 8, false, "keep", "keep"},
                      SelectCase{"7710", 0, false, "keep", "keep"}, SelectCase{"7710", 14, false, "keep", "keep"},
                      SelectCase{"4401", 5, true, "DVSL0001", "keep"}, SelectCase{"3101", 2, false, "keep", "keep"},
                      SelectCase{"2306", 7, false, "keep", "keep"}, SelectCase{"none", 1, false, "keep", "keep"},
                      SelectCase{"PELMAR", 101, false, "keep", "keep"}));

// Uses position 12 of 7710 because it yields both commands. With either pointer null, the call has
// to fill the other text and still return true.
TEST(ModelInput, SelectCommandsMayBeAskedForOneTextOnly) {
    std::string slot;
    EXPECT_TRUE(ModelOf("7710").GetInputSelectCommands(12, nullptr, &slot));
    EXPECT_EQ("SLDS0001", slot);
    std::string terminal;
    EXPECT_TRUE(ModelOf("7710").GetInputSelectCommands(12, &terminal, nullptr));
    EXPECT_EQ("BNSL0000", terminal);
}

// ---- Wall sizes ----

struct EnlargeCase {
    const char* model;
    // The two sizes are not simply interchangeable with their product: the rule looks at each
    // number and at whether they are equal.
    int a;
    int b;
    bool allowed;
};

void PrintTo(const EnlargeCase& c, std::ostream* os) {
    *os << c.model << " " << c.a << "x" << c.b;
}

class ModelEnlarge : public ::testing::TestWithParam<EnlargeCase> {};

TEST_P(ModelEnlarge, AllowsTheWallSizesOfTheFamily) {
    const EnlargeCase& c = GetParam();
    EXPECT_EQ(c.allowed, ModelOf(c.model).SupportsEnlargeSize(c.a, c.b)) << c.model << " " << c.a << "x" << c.b;
}

// 1204 and X100 take 3x3 but not 2x3, and 4401 refuses 3x2, so these models need equal sides. 3101
// and 3102 allow unequal sides up to 4: 4x2 passes, while 5x1 and 1x5 fail on one side each. 5501,
// 7710-nb, 8801 and "none" have a row with unequal sides that passes, and PELMAR refuses even 1x1.
INSTANTIATE_TEST_SUITE_P(Models, ModelEnlarge,
                         ::testing::Values(EnlargeCase{"PELMAR", 1, 1, false}, EnlargeCase{"PELMAR", 2, 2, false},
                                           EnlargeCase{"3101", 4, 4, true}, EnlargeCase{"3102", 4, 2, true},
                                           EnlargeCase{"3101", 5, 1, false}, EnlargeCase{"3101", 1, 5, false},
                                           EnlargeCase{"3101", 5, 5, false}, EnlargeCase{"1204", 3, 3, true},
                                           EnlargeCase{"1204", 2, 3, false}, EnlargeCase{"4401", 3, 2, false},
                                           EnlargeCase{"5501", 2, 3, true}, EnlargeCase{"7710-nb", 10, 2, true},
                                           EnlargeCase{"8801", 2, 3, true}, EnlargeCase{"X100", 3, 3, true},
                                           EnlargeCase{"X100", 2, 3, false}, EnlargeCase{"none", 7, 2, true}));

// ---- Free helpers ----

TEST(ModelHelpers, PelmarAndDummyNames) {
    // The comparison is exact, so case and a trailing space matter. The alias QXB-4471 is refused
    // although CModelCode gives it the same code as PELMAR: this helper looks at the text alone
    // and does not read the model name file.
    EXPECT_TRUE(IsPelmarModelName("PELMAR"));
    EXPECT_FALSE(IsPelmarModelName("pelmar"));
    EXPECT_FALSE(IsPelmarModelName("PELMAR "));
    EXPECT_FALSE(IsPelmarModelName("QXB-4471"));
    EXPECT_FALSE(IsPelmarModelName(nullptr));

    // The word has to follow the bracketed number and one space, in capitals, and more text may
    // come after it. DUMMY without the number, or without the space, does not count.
    EXPECT_TRUE(IsDummyModelName("[001] DUMMY"));
    EXPECT_TRUE(IsDummyModelName("[999] DUMMY in the hall"));
    EXPECT_FALSE(IsDummyModelName("[001] dummy"));
    EXPECT_FALSE(IsDummyModelName("[001] DUMM"));
    EXPECT_FALSE(IsDummyModelName("DUMMY"));
    EXPECT_FALSE(IsDummyModelName("[001]DUMMY"));
    EXPECT_FALSE(IsDummyModelName(""));
    EXPECT_FALSE(IsDummyModelName(nullptr));
}

TEST(ModelHelpers, InputKindsByPosition) {
    // Only positions 1 to 4 have a PC name. All others give null and not an empty string, so a
    // caller has to check before it uses the result as text.
    EXPECT_STREQ("DVI", GetPcInputName(1));
    EXPECT_STREQ("HDMI", GetPcInputName(2));
    EXPECT_STREQ("D-SUB", GetPcInputName(3));
    EXPECT_STREQ("RGB", GetPcInputName(4));
    for (int position : {-1, 0, 5, 7, 11, 12, 13, 14, 101})
        EXPECT_EQ(nullptr, GetPcInputName(position)) << position;

    // Position 11 counts as analog although its label is only "---". The loop runs from -1 to 15
    // and so passes both ends of the table, where the answer must be false.
    const std::set<int> analog = {3, 4, 7, 8, 9, 10, 11, 12, 13};
    for (int position = -1; position <= 15; ++position)
        EXPECT_EQ(analog.count(position) == 1, IsAnalogInput(position)) << position;
    EXPECT_FALSE(IsAnalogInput(101));

    // The television positions start at 101, so 100 is the last value that must be refused.
    EXPECT_FALSE(IsPelmarInputCode(100));
    EXPECT_TRUE(IsPelmarInputCode(101));
    for (int position = -1; position <= 14; ++position) {
        // The composite positions are a subset of the video ones: position 8, S-Video, is the only
        // one that is video but not composite.
        EXPECT_EQ(position == 9 || position == 10 || position == 13, IsCompositeInputIndex(position)) << position;
        EXPECT_EQ(position == 8 || position == 9 || position == 10 || position == 13, IsVideoInputIndex(position))
            << position;
    }
}

// Positions in the table without an input, 0 and 11, give "---", while positions outside it give
// an empty text. The television labels count from 1, so 101 becomes INPUT1 and 107 INPUT7, and 100
// and 108 just miss that range.
TEST(ModelHelpers, InputLabels) {
    const std::pair<int, const char*> labels[] = {{0, "---"},
                                                  {1, "PC DVI"},
                                                  {2, "PC HDMI"},
                                                  {3, "PC D-SUB (VGA)"},
                                                  {4, "PC RGB (5BNC)"},
                                                  {5, "AV DVI"},
                                                  {6, "AV HDMI"},
                                                  {7, "AV Component (3BNC)"},
                                                  {8, "AV S-Video"},
                                                  {9, "AV Video (Composite)"},
                                                  {10, "AV Video/S-Video"},
                                                  {11, "---"},
                                                  {12, "AV Component (D-SUB)"},
                                                  {13, "AV Video (D-SUB)"},
                                                  {101, "INPUT1"},
                                                  {107, "INPUT7"},
                                                  {14, ""},
                                                  {-1, ""},
                                                  {100, ""},
                                                  {108, ""}};
    for (const auto& [position, text] : labels) {
        // Starts with other text so that the rows expecting "" prove that the label is cleared.
        // This differs from GetInputSelectCommands, which leaves its strings alone when it has
        // nothing to give.
        std::string label = "old";
        LoadInputLabel(position, &label);
        EXPECT_EQ(text, label) << position;
    }
}
