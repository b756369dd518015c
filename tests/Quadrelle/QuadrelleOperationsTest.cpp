// Every operation of Quadrelle against a small data file of the test's own: what the callers rely on, the answers
// for an unknown model, and clean failure for a missing or malformed file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuadrelleCalls.h"
#include "QuadrelleTestFiles.h"
#include "outside/Quadrelle/Quadrelle.h"

namespace {

using quadrelle_test::ModelList;
using quadrelle_test::SubInputs;
using quadrelle_test::TempFolder;
using quadrelle_test::WriteFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the QDR_ functions on a data file that the fixture writes to a temporary folder and loads
// before the test body. The loaded file is a setting of the library shared by all tests in the
// process, so the fixture sets it and gives it up again around each test. Questions about a model
// take a packed code, and the expected answers can be read straight off the text below. Later
// tests load other files over this one, and two helpers hold the failure answers they share. The
// malformed files are made by one replacement in a text that a separate test shows to load, so a
// refusal comes from that one change.
const char* const kFixture = R"(; test models
[InputCodes]
0=DVI,digital
2=D-SUB,analog
257=-,analog
261=-,digital

[Model TST-A]
Family=7
Number=9
Revision=2
Inputs=0:1 2:2 261:7 257:3
SubInputs=0:257 2:261,257 257:-
Terminals=0:DVI/0 261:DVI/1 257:BNC/1
Features=motion
StdrItems=0 1

# the same lists but a narrower input set; Features emptied
[Model TST-B]
Like=TST-A
Family=3
Number=1
Inputs=0:1 257:3
SubInputs=0:257
Terminals=
Features=
)";

// The family sits from bit 16 up, the revision in bits 9 to 15 and the number in bits 0 to 7. For
// TST-A, 7, 2 and 9 give 0x70000 + 0x400 + 9 = 0x70409.
constexpr uint32_t kCodeA = (7u << 16) | (2u << 9) | 9u;
// TST-B has no Revision line, so its revision bits are 0 and the code is 0x30001.
constexpr uint32_t kCodeB = (3u << 16) | 1u;
// No section of the fixture has family 99, so this well-formed code must find nothing.
constexpr uint32_t kUnknownCode = (99u << 16) | 1u;

// A new object is made for each test, so a test may write files and load them without disturbing
// the next one.
class QuadrelleOperations : public ::testing::Test {
protected:
    // The assertion is fatal: if the fixture file does not load, GoogleTest skips the test body
    // instead of reporting a string of follow-on failures.
    void SetUp() override {
        WriteFile(folder_.File("models.dat"), kFixture);
        ASSERT_EQ(QDR_SetDataFile(folder_.File("models.dat").c_str()), 1);
    }
    // Runs before the members are destroyed, so the setting changes while the folder still exists.
    // It would otherwise carry this test's path over to the next test.
    void TearDown() override { QDR_SetDataFile(nullptr); }

    // Holds models.dat and any further file a test writes beside it; it has to outlive the loads
    // that read from it.
    TempFolder folder_;
};

TEST_F(QuadrelleOperations, LookupGivesTheCodeOfFamilyNumberAndRevision) {
    uint32_t code = 0;
    EXPECT_EQ(QDR_LookupModelCode("TST-A", &code), 1);
    EXPECT_EQ(code, kCodeA);
    // The variable still holds TST-A's code here, so a call that returned 1 without writing would
    // fail the next check.
    EXPECT_EQ(QDR_LookupModelCode("TST-B", &code), 1);
    EXPECT_EQ(code, kCodeB); // revision is not inherited through Like
}

TEST_F(QuadrelleOperations, LookupOfAnUnknownNameFailsAndLeavesTheCode) {
    // The first four are near misses of TST-A: other case, a trailing blank, a mere prefix and no
    // text. The match must be exact, without trimming.
    for (const char* name : {"tst-a", "TST-A ", "TST", "", "QVR-7709"}) {
        // The marker is set anew for each name, so one wrong write cannot hide behind another.
        uint32_t code = 0xDEADBEEF;
        EXPECT_EQ(QDR_LookupModelCode(name, &code), 0) << name;
        EXPECT_EQ(code, 0xDEADBEEF) << name;
    }
    uint32_t code = 0;
    EXPECT_EQ(QDR_LookupModelCode(nullptr, &code), 0);
    EXPECT_EQ(QDR_LookupModelCode("TST-A", nullptr), 0);
}

TEST_F(QuadrelleOperations, ListsCountFirstThenFillInFileOrder) {
    // A null buffer asks for the count alone; TST-A has four Inputs entries.
    EXPECT_EQ(QDR_GetModelList(kQdrListInputCodes, nullptr, kCodeA), 4);
    // 261 comes before 257 because the Inputs line has them so; a sorted list would fail here.
    EXPECT_THAT(ModelList(kQdrListInputCodes, kCodeA), ElementsAre(0, 2, 261, 257));
    EXPECT_EQ(QDR_GetModelList(kQdrListStdrItems, nullptr, kCodeA), 2);
    EXPECT_THAT(ModelList(kQdrListStdrItems, kCodeA), ElementsAre(0, 1));
    // TST-B's own Inputs line replaces the inherited one. Were the two merged, 2 and 261 would
    // appear as well.
    EXPECT_THAT(ModelList(kQdrListInputCodes, kCodeB), ElementsAre(0, 257));
    EXPECT_THAT(ModelList(kQdrListStdrItems, kCodeB), ElementsAre(0, 1)); // inherited through Like
}

TEST_F(QuadrelleOperations, ListOfAnotherKindIsEmpty) {
    for (int kind : {0, 1, 3, 7, 9, -1}) {
        // A single int is enough room, because for these kinds nothing may be written to the
        // buffer.
        int untouched = 12345;
        EXPECT_EQ(QDR_GetModelList(kind, &untouched, kCodeA), 0) << kind;
        EXPECT_EQ(untouched, 12345);
    }
}

// Callers pass the code with bit 8 and bits 9-15 rewritten (family 7 with or without a board): same model.
TEST_F(QuadrelleOperations, CodeBitsEightToFifteenDoNotChangeTheModel) {
    // All four keep family 7 and number 9: 0x70409, 0x70009 with revision 0, 0x70109 with bit 8
    // set, and 0x7FF09 with bits 8 to 15 all set.
    for (uint32_t code : {kCodeA, (7u << 16) | 9u, (7u << 16) | 0x100u | 9u, kCodeA | 0xFF00u}) {
        EXPECT_THAT(ModelList(kQdrListInputCodes, code), ElementsAre(0, 2, 261, 257)) << std::hex << code;
        EXPECT_EQ(QDR_HasModelFeature("motion", code), 1);
    }
    // These two show that no more than bits 8 to 15 is ignored: a change of 1 in the number or in
    // the family finds no model.
    EXPECT_EQ(QDR_GetModelList(kQdrListInputCodes, nullptr, (7u << 16) | 8u), 0); // another model number
    EXPECT_EQ(QDR_GetModelList(kQdrListInputCodes, nullptr, (8u << 16) | 9u), 0); // another family
}

// Both calls overwrite their argument with the result, so the input code and the INPS value pass
// through the same variable.
TEST_F(QuadrelleOperations, InputCodesAndInpsValuesConvertBothWays) {
    struct Case {
        int inputCode;
        int inps;
    };
    for (Case c : {Case{0, 1}, Case{2, 2}, Case{261, 7}, Case{257, 3}}) {
        // The second call starts from what the first one wrote: 261 becomes 7 and then 261 again,
        // which proves the two directions agree.
        int value = c.inputCode;
        EXPECT_EQ(QDR_InputCodeToInpsValue(kQdrListInputCodes, &value, kCodeA), 1) << c.inputCode;
        EXPECT_EQ(value, c.inps);
        EXPECT_EQ(QDR_InpsValueToInputCode(kQdrListInputCodes, &value, kCodeA), 1) << c.inps;
        EXPECT_EQ(value, c.inputCode);
    }
}

TEST_F(QuadrelleOperations, ConversionFailsForAnInputTheModelLacksOrAnotherKind) {
    // The code 2 is in the [InputCodes] table, but the answer depends on the model's own Inputs
    // list. On failure the value must stay as it was.
    int value = 2; // TST-B has no D-SUB input
    EXPECT_EQ(QDR_InputCodeToInpsValue(kQdrListInputCodes, &value, kCodeB), 0);
    EXPECT_EQ(value, 2);
    value = 7; // nor AV DVI
    EXPECT_EQ(QDR_InpsValueToInputCode(kQdrListInputCodes, &value, kCodeB), 0);
    EXPECT_EQ(value, 7);
    // 0 is a valid input code of TST-A, so the wrong list kind is the one reason for this call to
    // fail. The same holds for INPS value 1 below.
    value = 0;
    EXPECT_EQ(QDR_InputCodeToInpsValue(kQdrListStdrItems, &value, kCodeA), 0);
    value = 1;
    EXPECT_EQ(QDR_InpsValueToInputCode(1, &value, kCodeA), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(QDR_InputCodeToInpsValue(kQdrListInputCodes, nullptr, kCodeA), 0);
    EXPECT_EQ(QDR_InpsValueToInputCode(kQdrListInputCodes, nullptr, kCodeA), 0);
}

TEST_F(QuadrelleOperations, SubInputsCountFirstThenFill) {
    // The entry "2:261,257" has two sub inputs, and the null buffer again asks for the count.
    EXPECT_EQ(QDR_GetSubInputCodes(2, nullptr, kCodeA), 2);
    EXPECT_THAT(SubInputs(2, kCodeA), ElementsAre(261, 257));
    EXPECT_THAT(SubInputs(0, kCodeA), ElementsAre(257));
    EXPECT_THAT(SubInputs(0, kCodeB), ElementsAre(257));
}

// A caller must be able to tell a main input that is listed without sub inputs from one that has
// no list at all. The first gives an empty result, the second a lone -1.
TEST_F(QuadrelleOperations, SubInputsTellAnEmptyListFromNoneAllowed) {
    EXPECT_THAT(SubInputs(257, kCodeA), IsEmpty());       // listed with "-"
    EXPECT_THAT(SubInputs(261, kCodeA), ElementsAre(-1)); // main input without an entry
    EXPECT_THAT(SubInputs(2, kCodeB), ElementsAre(-1));   // input the model lacks
    // TST-A lists 257 with "-", so an inherited entry would give an empty list. The -1 shows that
    // TST-B's line replaces the whole list and not just the entry for 0.
    EXPECT_THAT(SubInputs(257, kCodeB), ElementsAre(-1)); // Like's SubInputs replaced
}

// These calls take no model code. A name of "-" in the table reads as no PC name, while the
// digital mark is independent of it: 261 is digital and has no name.
TEST_F(QuadrelleOperations, PcInputNamesAndDigitalInputsComeFromTheInputCodeTable) {
    ASSERT_NE(QDR_GetPcInputName(0), nullptr);
    EXPECT_STREQ(QDR_GetPcInputName(0), "DVI");
    EXPECT_STREQ(QDR_GetPcInputName(2), "D-SUB");
    EXPECT_EQ(QDR_GetPcInputName(257), nullptr);
    EXPECT_EQ(QDR_GetPcInputName(261), nullptr);
    EXPECT_EQ(QDR_GetPcInputName(4), nullptr); // not in this file
    EXPECT_EQ(QDR_IsDigitalInput(0), 1);
    EXPECT_EQ(QDR_IsDigitalInput(261), 1);
    EXPECT_EQ(QDR_IsDigitalInput(2), 0);
    EXPECT_EQ(QDR_IsDigitalInput(257), 0);
    EXPECT_EQ(QDR_IsDigitalInput(4), 0);
}

TEST_F(QuadrelleOperations, FeaturesAreExactNamesPerModel) {
    EXPECT_EQ(QDR_HasModelFeature("motion", kCodeA), 1);
    EXPECT_EQ(QDR_HasModelFeature("colorsys", kCodeA), 0);
    // Feature names differ by case, as model names do.
    EXPECT_EQ(QDR_HasModelFeature("Motion", kCodeA), 0);
    EXPECT_EQ(QDR_HasModelFeature("", kCodeA), 0);
    EXPECT_EQ(QDR_HasModelFeature(nullptr, kCodeA), 0);
    // An empty value counts as a value. A key left out altogether, such as StdrItems in TST-B, is
    // inherited instead.
    EXPECT_EQ(QDR_HasModelFeature("motion", kCodeB), 0); // "Features=" empties what Like gave
}

TEST_F(QuadrelleOperations, TerminalKindAndParameterPerInput) {
    struct Case {
        int inputCode;
        int kind;
        int parameter;
    };
    for (Case c : {Case{0, kQdrTerminalDvi, 0}, Case{261, kQdrTerminalDvi, 1}, Case{257, kQdrTerminalBnc, 1},
                   Case{2, kQdrTerminalNone, 0}, Case{4, kQdrTerminalNone, 0}}) {
        // The odd start value proves that the parameter is written even when there is no terminal:
        // it must then be 0, not -5.
        int parameter = -5;
        EXPECT_EQ(QDR_GetInputTerminal(c.inputCode, &parameter, kCodeA), c.kind) << c.inputCode;
        EXPECT_EQ(parameter, c.parameter) << c.inputCode;
    }
    // The parameter is optional; the kind is returned without it.
    EXPECT_EQ(QDR_GetInputTerminal(261, nullptr, kCodeA), kQdrTerminalDvi);
    int parameter = -5;
    EXPECT_EQ(QDR_GetInputTerminal(257, &parameter, kCodeB), kQdrTerminalNone); // "Terminals=" empties them
    EXPECT_EQ(parameter, 0);
}

// What every operation gives for a model the data does not know, so that callers fall back to family 0.
void ExpectUnknownModelAnswers(uint32_t code) {
    int buffer = 777;
    EXPECT_EQ(QDR_GetModelList(kQdrListInputCodes, nullptr, code), 0);
    EXPECT_EQ(QDR_GetModelList(kQdrListInputCodes, &buffer, code), 0);
    EXPECT_EQ(QDR_GetModelList(kQdrListStdrItems, nullptr, code), 0);
    EXPECT_EQ(buffer, 777);
    // 0 and, further down, 1 are a real input code and INPS value of the fixture's models, so the
    // failure can come from nothing but the model code.
    int value = 0;
    EXPECT_EQ(QDR_InputCodeToInpsValue(kQdrListInputCodes, &value, code), 0);
    EXPECT_EQ(value, 0);
    value = 1;
    EXPECT_EQ(QDR_InpsValueToInputCode(kQdrListInputCodes, &value, code), 0);
    EXPECT_EQ(value, 1);
    // The result must be below 0 here, since 0 would mean a known main input with an empty sub
    // input list.
    EXPECT_LT(QDR_GetSubInputCodes(0, nullptr, code), 0);
    EXPECT_LT(QDR_GetSubInputCodes(0, &buffer, code), 0);
    EXPECT_EQ(buffer, 777);
    EXPECT_EQ(QDR_HasModelFeature("motion", code), 0);
    EXPECT_EQ(QDR_HasModelFeature("colorsys", code), 0);
    int parameter = -5;
    EXPECT_EQ(QDR_GetInputTerminal(261, &parameter, code), kQdrTerminalNone);
    EXPECT_EQ(parameter, 0);
}

TEST_F(QuadrelleOperations, UnknownModelGivesTheFailureResults) {
    uint32_t code = 0;
    EXPECT_EQ(QDR_LookupModelCode("NOT-A-MODEL", &code), 0);
    // 0 has neither family nor number, and the last code has every bit set, which is family 65535
    // and number 255.
    for (uint32_t unknown : {0u, kUnknownCode, 0xFFFFFFFFu}) {
        // The checks sit in a helper, so the trace is what tells which code was being tried when
        // one fails.
        SCOPED_TRACE(unknown);
        ExpectUnknownModelAnswers(unknown);
    }
}

// With no data every question fails cleanly, and a good file afterwards is read again.
void ExpectNoData() {
    uint32_t code = 0xDEADBEEF;
    EXPECT_EQ(QDR_LookupModelCode("TST-A", &code), 0);
    EXPECT_EQ(code, 0xDEADBEEF);
    // kCodeA is a known model while the fixture file is loaded, so these answers show that the
    // earlier data is gone. It also equals M-1 of the malformed files in family and number, so a
    // half-read file would be noticed.
    ExpectUnknownModelAnswers(kCodeA);
    EXPECT_EQ(QDR_GetPcInputName(0), nullptr);
    EXPECT_EQ(QDR_IsDigitalInput(0), 0);
}

TEST_F(QuadrelleOperations, MissingDataFileFailsCleanly) {
    // A failed load does not fall back on the file loaded before: models.dat was in use until here
    // and must no longer answer.
    EXPECT_EQ(QDR_SetDataFile(folder_.File("absent.dat").c_str()), 0);
    ExpectNoData();
    EXPECT_EQ(QDR_SetDataFile(folder_.Path().c_str()), 0); // a folder, not a file
    ExpectNoData();
    EXPECT_EQ(QDR_SetDataFile(folder_.File("models.dat").c_str()), 1);
    uint32_t code = 0;
    EXPECT_EQ(QDR_LookupModelCode("TST-A", &code), 1);
}

TEST_F(QuadrelleOperations, PcInputNameStaysValidAfterAnotherFileIsLoaded) {
    // The pointer is kept across the load below, so the text it points to has to outlive the data
    // it came from.
    const char* name = QDR_GetPcInputName(0);
    ASSERT_NE(name, nullptr);
    WriteFile(folder_.File("other.dat"), "[InputCodes]\n0=DVI-D,digital\n[Model X]\nFamily=1\nNumber=1\n");
    ASSERT_EQ(QDR_SetDataFile(folder_.File("other.dat").c_str()), 1);
    // Code 0 now has another name, yet the old pointer must still read the old one; callers may
    // therefore hold on to it.
    EXPECT_STREQ(name, "DVI");
    EXPECT_STREQ(QDR_GetPcInputName(0), "DVI-D");
}

TEST_F(QuadrelleOperations, CrLfLinesBlanksAndCommentsAreRead) {
    std::string text;
    // The blanks stand round the header, the equals sign and the comma, inside the model header
    // and at line ends, and a tab precedes the feature name.
    for (const char* line : {"# comment", "  [InputCodes]  ", " 0 = DVI , digital ", "", "; more", "[Model  CR-1 ]",
                             "Family = 4", "Number=3", "Inputs= 0:1 ", "Features=\tmotion "}) {
        // The carriage return must be dropped along with the blanks, or it would become part of
        // names such as "motion".
        text += std::string(line) + "\r\n";
    }
    WriteFile(folder_.File("crlf.dat"), text);
    ASSERT_EQ(QDR_SetDataFile(folder_.File("crlf.dat").c_str()), 1);
    uint32_t code = 0;
    ASSERT_EQ(QDR_LookupModelCode("CR-1", &code), 1);
    // Without a Revision line the revision is 0, which leaves family 4 and number 3: 0x40003.
    EXPECT_EQ(code, (4u << 16) | 3u);
    EXPECT_THAT(ModelList(kQdrListInputCodes, code), ElementsAre(0));
    EXPECT_STREQ(QDR_GetPcInputName(0), "DVI");
    EXPECT_EQ(QDR_HasModelFeature("motion", code), 1);
}

// A malformed file is refused whole: nothing of it is used, and nothing crashes.
struct MalformedCase {
    // Doubles as the name of the generated test, so it must be unique and made of letters and
    // digits.
    const char* what;
    const char* find; // text of the good file (nullptr: all of it) ...
    const char* with; // ... replaced by this
};

// Kept apart from the input code table so that the NoModel case can cut out all the models in one
// replacement. M-2 has no lists of its own and takes all three from M-1.
const char* const kGoodModels = "[Model M-1]\n"
                                "Family=7\n"
                                "Number=9\n"
                                "Inputs=0:1 257:3\n"
                                "SubInputs=0:257\n"
                                "Terminals=257:BNC/1\n"
                                "[Model M-2]\n"
                                "Like=M-1\n"
                                "Family=7\n"
                                "Number=10\n";
const std::string kGood = std::string("[InputCodes]\n0=DVI,digital\n257=-,analog\n") + kGoodModels;

// GoogleTest finds this by argument type and prints the case's name; without it the raw bytes of
// the struct would be shown.
void PrintTo(const MalformedCase& c, std::ostream* out) {
    *out << c.what;
}

// Deriving from the fixture means that good data is loaded when the bad file arrives, so a refusal
// must also clear what was there.
class QuadrelleMalformed : public QuadrelleOperations, public ::testing::WithParamInterface<MalformedCase> {};

// The control for the cases below: if this text did not load, their refusals would prove nothing.
TEST_F(QuadrelleOperations, TheGoodFileOfTheMalformedCasesLoads) {
    WriteFile(folder_.File("good.dat"), kGood);
    ASSERT_EQ(QDR_SetDataFile(folder_.File("good.dat").c_str()), 1);
    uint32_t code = 0;
    EXPECT_EQ(QDR_LookupModelCode("M-2", &code), 1);
    EXPECT_THAT(SubInputs(0, code), ElementsAre(257));
}

TEST_P(QuadrelleMalformed, FileIsRefusedWhole) {
    const MalformedCase& c = GetParam();
    std::string text = kGood;
    // A null find selects the whole text, which an empty replacement turns into an empty file.
    std::string find = c.find != nullptr ? c.find : kGood;
    size_t at = text.find(find);
    // Stops a case whose search text no longer occurs in the good file; replacing at npos would
    // throw.
    ASSERT_NE(at, std::string::npos) << find;
    // Just the first match is replaced, so "Number=9" changes M-1 while "Number=10" changes M-2.
    text.replace(at, find.size(), c.with);
    WriteFile(folder_.File("bad.dat"), text);
    EXPECT_EQ(QDR_SetDataFile(folder_.File("bad.dat").c_str()), 0);
    ExpectNoData();
    uint32_t code = 0;
    // The helper above asks for TST-A by name, so the names in the refused file need their own
    // check.
    EXPECT_EQ(QDR_LookupModelCode("M-1", &code), 0);
    EXPECT_EQ(QDR_LookupModelCode("M-2", &code), 0);
}

// The numeric limits follow from the packed code: family 65536 needs 17 bits, number 256 needs 9
// and revision 128 needs 8, one more than each has room for. In LikeThenNarrowerInputs, M-2 offers
// input 0 alone but inherits a sub input and a terminal for 257, so inherited lists are checked
// too. In InputCodeTwice, 0257 reads as 257. A repeated INPS value is refused because the way back
// to an input code would be ambiguous.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuadrelleMalformed,
    ::testing::Values(
        MalformedCase{"EmptyFile", nullptr, ""}, MalformedCase{"Binary", "Number=9\n", "Number=9\n\x01\x02\x7f\n"},
        MalformedCase{"NoInputCodes", "[InputCodes]\n0=DVI,digital\n257=-,analog\n", ""},
        MalformedCase{"TwoInputCodeSections", "[Model M-1]", "[InputCodes]\n[Model M-1]"},
        MalformedCase{"NoModel", kGoodModels, ""}, MalformedCase{"UnknownSection", "[Model M-2]", "[Modell M-2]"},
        MalformedCase{"ModelWithoutName", "[Model M-2]", "[Model ]"},
        MalformedCase{"HeaderWithoutBracket", "[Model M-2]", "[Model M-2"},
        MalformedCase{"KeyOutsideSection", "[InputCodes]", "Family=1\n[InputCodes]"},
        MalformedCase{"LineWithoutEquals", "Number=9", "Number 9"},
        MalformedCase{"EmptyKey", "Number=9", "Number=9\n=3"},
        MalformedCase{"UnknownKey", "Number=9", "Number=9\nColour=1"},
        MalformedCase{"KeyTwice", "Number=9", "Number=9\nNumber=9"},
        MalformedCase{"FamilyMissing", "Family=7\nNumber=9", "Number=9"},
        MalformedCase{"NumberMissing", "Number=10\n", ""},
        MalformedCase{"FamilyZero", "Family=7\nNumber=9", "Family=0\nNumber=9"},
        MalformedCase{"FamilyTooLarge", "Family=7\nNumber=9", "Family=65536\nNumber=9"},
        MalformedCase{"NumberTooLarge", "Number=9", "Number=256"},
        MalformedCase{"RevisionTooLarge", "Number=9", "Number=9\nRevision=128"},
        MalformedCase{"NumberNotANumber", "Number=9", "Number=9x"},
        MalformedCase{"NegativeNumber", "Number=9", "Number=-9"},
        MalformedCase{"NameTwice", "[Model M-2]", "[Model M-1]"},
        MalformedCase{"FamilyAndNumberTwice", "Number=10", "Number=9"},
        MalformedCase{"LikeUnknown", "Like=M-1", "Like=M-3"}, MalformedCase{"LikeItself", "Like=M-1", "Like=M-2"},
        MalformedCase{"InputCodeNotInTable", "Inputs=0:1 257:3", "Inputs=0:1 257:3 4:10"},
        MalformedCase{"InputTwice", "Inputs=0:1 257:3", "Inputs=0:1 257:3 0:4"},
        MalformedCase{"InpsValueTwice", "Inputs=0:1 257:3", "Inputs=0:1 257:1"},
        MalformedCase{"InpsValueZero", "Inputs=0:1 257:3", "Inputs=0:0 257:3"},
        MalformedCase{"InputWithoutColon", "Inputs=0:1 257:3", "Inputs=0:1 257"},
        MalformedCase{"SubInputNotOffered", "SubInputs=0:257", "SubInputs=0:257,2"},
        MalformedCase{"MainInputNotOffered", "SubInputs=0:257", "SubInputs=0:257 261:0"},
        MalformedCase{"SubInputListEmpty", "SubInputs=0:257", "SubInputs=0:"},
        MalformedCase{"SubInputTwice", "SubInputs=0:257", "SubInputs=0:257,257"},
        MalformedCase{"MainInputTwice", "SubInputs=0:257", "SubInputs=0:257 0:-"},
        MalformedCase{"TerminalKindUnknown", "257:BNC/1", "257:VGA/1"},
        MalformedCase{"TerminalWithoutParameter", "257:BNC/1", "257:BNC"},
        MalformedCase{"TerminalInputNotOffered", "257:BNC/1", "257:BNC/1 2:DVI/0"},
        MalformedCase{"LikeThenNarrowerInputs", "Number=10\n", "Number=10\nInputs=0:1\n"},
        MalformedCase{"InputCodeWithoutKind", "0=DVI,digital", "0=DVI"},
        MalformedCase{"InputCodeKindUnknown", "0=DVI,digital", "0=DVI,optical"},
        MalformedCase{"InputCodeNotANumber", "257=-,analog", "AV=-,analog"},
        MalformedCase{"InputCodeTwice", "257=-,analog", "257=-,analog\n0257=-,digital"},
        MalformedCase{"FeatureTwice", "Number=10\n", "Number=10\nFeatures=motion motion\n"},
        MalformedCase{"StdrItemTwice", "Number=10\n", "Number=10\nStdrItems=0 0\n"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.what); });

} // namespace
