// The model data shipped beside the program, read the way the program reads it (from the library's folder): the
// fictional models, what each is there to exercise, and the ModelName.txt and display.ini samples that name them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "QuadrelleCalls.h"
#include "QuadrelleTestFiles.h"
#include "outside/Quadrelle/Quadrelle.h"

namespace {

using quadrelle_test::Lines;
using quadrelle_test::ModelList;
using quadrelle_test::ModelSectionNames;
using quadrelle_test::ProgramFolder;
using quadrelle_test::ReadFile;
using quadrelle_test::SubInputs;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Compares a table of expected facts about the shipped models with what the QDR_ functions answer.
// No test here names a data file, so the results depend on the library's default being in force. A
// model name goes through CodeOf to a packed code, and Inps and Terminal turn the calls that write
// through pointers into plain return values. One test checks rules across all the models together.
// The last two read text samples from the program's folder and follow each entry from alias to
// model name to code.
struct ShippedModel {
    const char* name;
    uint32_t family;
    uint32_t number;
    uint32_t revision;
    bool colorsys;
    bool motion;
    int stdrItems;
};

// Every model of Quadrelle.dat, in file order.
const ShippedModel kShipped[] = {
    {"QVR-1204", 1, 4, 0, false, false, 1}, {"QVR-2306", 2, 6, 0, true, false, 2},
    {"QVR-3101", 3, 1, 0, true, false, 1},  {"QVR-3102", 3, 2, 0, true, true, 2},
    {"QVR-4401", 4, 1, 0, true, true, 2},   {"QVR-5501", 5, 1, 1, true, true, 2},
    {"QVR-5503", 5, 3, 0, false, true, 2},  {"PELMAR", 6, 1, 0, false, false, 0},
    {"QVR-7701", 7, 1, 0, true, true, 2},   {"QVR-7702", 7, 2, 0, true, true, 2},
    {"QVR-7705", 7, 5, 0, true, true, 2},   {"QVR-7706", 7, 6, 0, true, true, 2},
    {"QVR-7707", 7, 7, 0, true, true, 2},   {"QVR-7709", 7, 9, 0, true, true, 2},
    {"QVR-7710", 7, 10, 3, true, true, 2},  {"QVR-7715", 7, 15, 0, true, true, 2},
    {"QVR-3917", 7, 16, 0, true, true, 2},  {"QVR-8801", 8, 1, 0, true, true, 2},
    {"QVR-9901", 9, 1, 0, false, true, 2},  {"QVR-X100", 100, 1, 0, false, false, 0},
};

// An unknown name is recorded as a failure and gives 0, a code without family or number, so the
// caller's later checks run on but find no model. EXPECT is used because the fatal assertions need
// a function that returns void.
uint32_t CodeOf(const char* name) {
    uint32_t code = 0;
    EXPECT_EQ(QDR_LookupModelCode(name, &code), 1) << name;
    return code;
}

// Gives 0 when the model lacks the input. That cannot be mistaken for a real value, since a data
// file with INPS value 0 is refused.
int Inps(int inputCode, uint32_t code) {
    // The call overwrites its argument, so it works on a copy.
    int value = inputCode;
    return QDR_InputCodeToInpsValue(kQdrListInputCodes, &value, code) != 0 ? value : 0;
}

// Callers that need just the kind leave the parameter out, and it then goes into a local that is
// thrown away.
int Terminal(int inputCode, uint32_t code, int* parameter = nullptr) {
    int ignored = 0;
    return QDR_GetInputTerminal(inputCode, parameter != nullptr ? parameter : &ignored, code);
}

TEST(QuadrelleShippedData, EveryModelOfTheFileHasItsCode) {
    std::vector<std::string> expected;
    for (const ShippedModel& model : kShipped) {
        expected.emplace_back(model.name);
        // For QVR-7710, family 7, revision 3 and number 10 give 0x70000 + 0x600 + 10 = 0x7060A.
        EXPECT_EQ(CodeOf(model.name), (model.family << 16) | (model.revision << 9) | model.number) << model.name;
    }
    // The lookups above cannot notice a model that the table lacks. Comparing the section names in
    // order does, so a new model in the data file needs a row in the table at the same place.
    EXPECT_EQ(ModelSectionNames(ReadFile(ProgramFolder() + "/" + kQdrDataFileName)), expected);
}

TEST(QuadrelleShippedData, FeaturesAndStdrItemsPerModel) {
    for (const ShippedModel& model : kShipped) {
        uint32_t code = CodeOf(model.name);
        EXPECT_EQ(QDR_HasModelFeature("colorsys", code), model.colorsys ? 1 : 0) << model.name;
        EXPECT_EQ(QDR_HasModelFeature("motion", code), model.motion ? 1 : 0) << model.name;
        EXPECT_EQ(QDR_GetModelList(kQdrListStdrItems, nullptr, code), model.stdrItems) << model.name;
        // With two items the values themselves are fixed as 0 and 1; for the other models the
        // count is all that is checked.
        if (model.stdrItems == 2) {
            EXPECT_THAT(ModelList(kQdrListStdrItems, code), ElementsAre(0, 1)) << model.name;
        }
    }
}

TEST(QuadrelleShippedData, FamilyThreeUsesItsOwnVideoInputCode) {
    for (const char* name : {"QVR-3101", "QVR-3102"}) {
        uint32_t code = CodeOf(name);
        EXPECT_THAT(ModelList(kQdrListInputCodes, code), ElementsAre(0, 2, 3, 257, 260)) << name;
        // Both directions are checked, 260 to 5 and 5 back to 260.
        EXPECT_EQ(Inps(260, code), 5);
        int value = 5;
        EXPECT_EQ(QDR_InpsValueToInputCode(kQdrListInputCodes, &value, code), 1);
        EXPECT_EQ(value, 260);
        // 256 and 263 are inputs of QVR-7709 but not of this family, so the helper gives 0 for
        // both.
        EXPECT_EQ(Inps(256, code), 0);
        EXPECT_EQ(Inps(263, code), 0);
    }
    EXPECT_THAT(ModelList(kQdrListInputCodes, CodeOf("QVR-7709")), Not(Contains(260)));
}

// Positions 12 and 13 reach the component and video inputs through the D-SUB terminal; the program passes them
// as 257 and 256 and adds the slot command itself.
TEST(QuadrelleShippedData, DsubVariantsOfModelNine) {
    uint32_t code = CodeOf("QVR-7709");
    EXPECT_THAT(ModelList(kQdrListInputCodes, code), ElementsAre(0, 4, 2, 3, 261, 262, 257, 263, 256));
    EXPECT_EQ(Inps(257, code), 3);
    EXPECT_EQ(Inps(256, code), 4);
    // Starts at a value that neither expected result has, so a call that wrote nothing would show.
    int parameter = -1;
    EXPECT_EQ(Terminal(257, code, &parameter), kQdrTerminalBnc);
    EXPECT_EQ(parameter, 1);
    EXPECT_EQ(Terminal(3, code, &parameter), kQdrTerminalBnc);
    EXPECT_EQ(parameter, 0);
    // Not every input has a terminal listed; none here means that the input holds no terminal
    // against a sub input.
    EXPECT_EQ(Terminal(256, code), kQdrTerminalNone);
    EXPECT_EQ(Terminal(2, code), kQdrTerminalNone);
    // Inputs 257 and 3 are both on the BNC terminal, so 3 is missing from this list. 256 has no
    // terminal entry and may be combined with 3, as the next check shows.
    EXPECT_THAT(SubInputs(257, code), ElementsAre(0, 4, 2)); // D-SUB PC input listed; 5BNC shares the BNC terminal
    EXPECT_THAT(SubInputs(256, code), ElementsAre(0, 4, 2, 3));
    EXPECT_STREQ(QDR_GetPcInputName(2), "D-SUB");
    EXPECT_EQ(QDR_GetPcInputName(265), nullptr);
    EXPECT_EQ(QDR_GetPcInputName(266), nullptr);
}

TEST(QuadrelleShippedData, PelmarIsTheTelevisionFamilyUnderItsBrandNameOnly) {
    // Shifting out the low 16 bits leaves the family alone.
    EXPECT_EQ(CodeOf("PELMAR") >> 16, 6u);
    uint32_t code = 0;
    EXPECT_EQ(QDR_LookupModelCode("QXB-4471", &code), 0); // the operator's name reaches it through ModelName.txt
    // The count is 0 although the model is known. An unknown model gives the same count, so it is
    // CodeOf that shows the difference.
    EXPECT_EQ(QDR_GetModelList(kQdrListInputCodes, nullptr, CodeOf("PELMAR")), 0);
}

TEST(QuadrelleShippedData, FamilyHundredHasNoSubInputs) {
    uint32_t code = CodeOf("QVR-X100");
    EXPECT_THAT(ModelList(kQdrListInputCodes, code), ElementsAre(0, 2));
    // A lone -1 means that the input has no sub input list, in contrast to the empty list of
    // QVR-1204 at the end.
    EXPECT_THAT(SubInputs(0, code), ElementsAre(-1));
    EXPECT_THAT(SubInputs(2, code), ElementsAre(-1));
    EXPECT_THAT(SubInputs(260, CodeOf("QVR-1204")), IsEmpty()); // listed, but with no sub input
}

TEST(QuadrelleShippedData, PcInputNamesAndDigitalInputs) {
    // Holds just the inputs that have a PC name; a code from the loop that is missing here must
    // give a null name.
    const std::map<int, const char*> pcNames = {{0, "DVI"}, {2, "D-SUB"}, {3, "RGB"}, {4, "HDMI"}};
    for (int inputCode : {0, 2, 3, 4, 256, 257, 260, 261, 262, 263, 264}) {
        auto pc = pcNames.find(inputCode);
        if (pc != pcNames.end()) {
            EXPECT_STREQ(QDR_GetPcInputName(inputCode), pc->second);
        } else {
            EXPECT_EQ(QDR_GetPcInputName(inputCode), nullptr) << inputCode;
        }
        // Digital and PC are separate properties: 2 and 3 are PC inputs but not digital, while 261
        // and 262 are digital without a PC name.
        bool digital = inputCode == 0 || inputCode == 4 || inputCode == 261 || inputCode == 262;
        EXPECT_EQ(QDR_IsDigitalInput(inputCode), digital ? 1 : 0) << inputCode;
    }
}

// Rules every model of the shipped data keeps, so that the simulated monitors and the PIP pages agree with it:
// one INPS value per input code across models, both conversions agree, a sub input is of the other kind (PC or
// AV) than the main input, and it never needs the terminal the main input holds.
TEST(QuadrelleShippedData, EveryModelKeepsTheInputRules) {
    // Filled as the models are visited: the first model with an input code fixes the INPS value
    // for all that follow.
    std::map<int, int> inpsOfCode;
    for (const ShippedModel& model : kShipped) {
        SCOPED_TRACE(model.name);
        uint32_t code = CodeOf(model.name);
        std::vector<int> inputs = ModelList(kQdrListInputCodes, code);
        for (int input : inputs) {
            int inps = Inps(input, code);
            ASSERT_GT(inps, 0) << input;
            // emplace leaves an existing entry alone, so fresh is false from the second model on
            // and the stored value is compared. Since 257 is 3 for QVR-7709, it must be 3 wherever
            // else it occurs.
            auto [known, fresh] = inpsOfCode.emplace(input, inps);
            EXPECT_TRUE(fresh || known->second == inps) << input;
            int back = inps;
            EXPECT_EQ(QDR_InpsValueToInputCode(kQdrListInputCodes, &back, code), 1);
            EXPECT_EQ(back, input);
            // Having a PC name is what makes an input a PC input here; all others count as AV.
            bool mainIsPc = QDR_GetPcInputName(input) != nullptr;
            int mainTerminal = Terminal(input, code);
            for (int sub : SubInputs(input, code)) {
                // The mark for a missing list is not an input code and would fail the checks
                // below.
                if (sub == -1) {
                    continue;
                }
                EXPECT_THAT(inputs, Contains(sub));
                // Compares two yes or no answers, which must differ: one PC and one AV input.
                EXPECT_NE(QDR_GetPcInputName(sub) != nullptr, mainIsPc) << input << " " << sub;
                if (mainTerminal != kQdrTerminalNone) {
                    // The kinds alone are compared. BNC/1 and BNC/0 are the same terminal for this
                    // rule, whatever their parameters.
                    EXPECT_NE(Terminal(sub, code), mainTerminal) << input << " " << sub;
                }
            }
        }
    }
}

// ModelName.txt lines as (alias, model) pairs.
std::vector<std::pair<std::string, std::string>> ModelNameLines() {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& line : Lines(ReadFile(ProgramFolder() + "/ModelName.txt"))) {
        if (line.empty()) {
            continue;
        }
        size_t comma = line.find(',');
        EXPECT_NE(comma, std::string::npos) << line;
        // A line without a comma has already been recorded as a failure; it is kept with an empty
        // model name so that the reading goes on.
        pairs.emplace_back(line.substr(0, comma), comma == std::string::npos ? "" : line.substr(comma + 1));
    }
    return pairs;
}

TEST(QuadrelleShippedData, ModelNameSampleNamesEveryModelAndOnlyKnownOnes) {
    std::vector<std::pair<std::string, std::string>> pairs = ModelNameLines();
    ASSERT_FALSE(pairs.empty());
    std::set<std::string> aliases;
    for (const auto& [alias, model] : pairs) {
        // insert reports false for a name already in the set, which is how a repeated alias is
        // found.
        EXPECT_TRUE(aliases.insert(alias).second) << "alias twice: " << alias;
        uint32_t code = 0;
        EXPECT_EQ(QDR_LookupModelCode(model.c_str(), &code), 1) << alias << " -> " << model;
    }
    // The other direction: every model must also be listed under its own name, so none can be left
    // out of the sample.
    for (const ShippedModel& model : kShipped) {
        EXPECT_THAT(pairs, Contains(std::make_pair(std::string(model.name), std::string(model.name))));
    }
    EXPECT_THAT(pairs, Contains(std::make_pair(std::string("QXB-4471"), std::string("PELMAR"))));
}

TEST(QuadrelleShippedData, DisplayIniSampleListsModelsTheProgramResolves) {
    std::map<std::string, std::string> aliases;
    for (const auto& [alias, model] : ModelNameLines()) {
        aliases.emplace(alias, model);
    }
    // Starts at -1 so that a file without the key cannot agree with an empty list of names.
    int modelNum = -1;
    std::vector<std::string> names;
    int calibTypes = 0;
    std::string section;
    for (const std::string& line : Lines(ReadFile(ProgramFolder() + "/display.ini"))) {
        if (!line.empty() && line.front() == '[') {
            section = line;
            // "[ModelSection]" begins with the same letters as the numbered sections and has to be
            // left out.
            if (line.rfind("[Model", 0) == 0 && line != "[ModelSection]") {
                // The expected number is one more than the names collected so far: after two names
                // the next header must be [Model3]. A gap in the numbers or a section without a
                // name therefore fails here.
                EXPECT_EQ(line, "[Model" + std::to_string(names.size() + 1) + "]");
            }
        } else if (line.rfind("MODELNUM=", 0) == 0) {
            EXPECT_EQ(section, "[ModelSection]");
            modelNum = std::stoi(line.substr(9));
        } else if (line.rfind("MODELNAME=", 0) == 0) {
            names.push_back(line.substr(10));
        } else if (line.rfind("CALIBTYPE=", 0) == 0) {
            ++calibTypes; // absent it would read as 2 (calibrated)
        }
    }
    EXPECT_EQ(modelNum, static_cast<int>(names.size()));
    // One key per model is required, so no entry relies on the value that an absent key would get.
    EXPECT_EQ(calibTypes, modelNum);
    for (const std::string& name : names) {
        auto alias = aliases.find(name);
        // Fatal, because the iterator is read just below and must not be the end.
        ASSERT_NE(alias, aliases.end()) << name;
        uint32_t code = 0;
        EXPECT_EQ(QDR_LookupModelCode(alias->second.c_str(), &code), 1) << name;
    }
    EXPECT_THAT(names, Contains("QVR-3917"));
    EXPECT_THAT(names, Contains("PELMAR"));
}

} // namespace
