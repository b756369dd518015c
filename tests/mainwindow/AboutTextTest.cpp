// The About box: About.txt as the template with its first two "%s" filled by the model list and the version,
// the model list of ModelName.txt five names to a line, and the box the About button shows.
#include "MainWindowTestSupport.h"

#include "Stellwarden/app/AboutText.h"
#include "Stellwarden/kit/ModuleFileVersion.h"
#include "platform/paths.h"
#include "ui/prompt_flags.h"
#include "ui/testing/ScriptedPrompts.h"

namespace mainwindowtest {
namespace {

using Dlg = CStellwardenDlg;

// A ModelName.txt of count lines "M01,alias" .. and its model list as the box shows it.
std::string ModelNameFile(int count) {
    std::string content;
    for (int i = 1; i <= count; ++i) {
        content += "M" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ",alias\r\n";
    }
    return content;
}

class AboutTextTest : public ::testing::Test {
protected:
    TempDir folder_;
};

TEST_F(AboutTextTest, ElevenModelNamesBreakBeforeTheSixthAndTheEleventh) {
    WriteFile(folder_.File("ModelName.txt"), ModelNameFile(11));
    EXPECT_EQ(ReadModelList(folder_.Path()),
              "M01 / M02 / M03 / M04 / M05 / \n   M06 / M07 / M08 / M09 / M10 / \n   M11");
}

TEST_F(AboutTextTest, ModelListsOfOneFiveAndSixNames) {
    const std::pair<int, const char*> cases[] = {
        {1, "M01"}, {5, "M01 / M02 / M03 / M04 / M05"}, {6, "M01 / M02 / M03 / M04 / M05 / \n   M06"}};
    for (const auto& [count, list] : cases) {
        WriteFile(folder_.File("ModelName.txt"), ModelNameFile(count));
        EXPECT_EQ(ReadModelList(folder_.Path()), list) << count;
    }
}

TEST_F(AboutTextTest, AboutTxtLinesAreJoinedAfterTheFirstNonEmptyText) {
    WriteFile(folder_.File("About.txt"), "\r\nFirst\r\n\r\nLast\n");
    EXPECT_EQ(ReadAboutTemplate(folder_.Path()), "First\n\nLast");
}

TEST_F(AboutTextTest, MissingFilesGiveEmptyParts) {
    EXPECT_EQ(ReadAboutTemplate(folder_.Path()), "");
    EXPECT_EQ(ReadModelList(folder_.Path()), "");
    EXPECT_EQ(FormatAboutText("", "", ""), "[Model] \n[Version] \n");
}

TEST(FormatAboutTextTest, OnlyTheFirstTwoPlaceholdersAreFilled) {
    const struct {
        const char* aboutTemplate;
        const char* expected;
    } cases[] = {
        {"Models: %s  Version: %s", "Models: A / B  Version: 1.2"},
        {"", "[Model] A / B\n[Version] 1.2\n"},
        {"%s", "A / B"},
        {"no placeholder", "no placeholder"},
        // Nothing else is a format: %d, %% and a third %s stay as written.
        {"%d %% %s %s %s", "%d %% A / B 1.2 %s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAboutText(c.aboutTemplate, "A / B", "1.2"), c.expected) << c.aboutTemplate;
    }
    // A placeholder inside a model name is a name, not the version's place.
    EXPECT_EQ(FormatAboutText("%s|%s", "X%s", "1.2"), "X%s|1.2");
}

TEST_F(MainWindowTest, TheAboutButtonShowsTheTextWithItsOwnLabelAsCaption) {
    WriteFile(program_.File("About.txt"), "Quennet %s (%s)\r\n");
    WriteFile(program_.File("ModelName.txt"), ModelNameFile(11));
    std::string version;
    ASSERT_TRUE(GetModuleFileVersion(version));
    EXPECT_FALSE(version.empty());
    window_ = MakeWindow(1);

    const ui::PromptCall box = ClickForOkBox(Dlg::IDC_ABOUT);
    EXPECT_EQ(box.message.text,
              "Quennet M01 / M02 / M03 / M04 / M05 / \n   M06 / M07 / M08 / M09 / M10 / \n   M11 (" + version + ")");
    EXPECT_EQ(box.message.caption, "About");
}

TEST(ShippedAboutTest, TheSampleBesideTheProgramHoldsTheModelsAndTheVersion) {
    const std::string folder = platform::GetProgramFolder();
    std::string version;
    ASSERT_TRUE(GetModuleFileVersion(version));
    const std::string text = FormatAboutText(ReadAboutTemplate(folder), ReadModelList(folder), version);
    EXPECT_NE(text.find("[Model] QVR-1204 / "), std::string::npos) << text;
    EXPECT_NE(text.find("[Version] " + version), std::string::npos) << text;
    EXPECT_EQ(text.find("%s"), std::string::npos) << text;
}

} // namespace
} // namespace mainwindowtest
