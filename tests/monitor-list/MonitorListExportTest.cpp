// Export: the rows by the caret, the golden files of a whole tree and a group, the question and the file dialog.
#include "MonitorListTestSupport.h"

#include "Stellwarden/registry/MonitorListFile.h"
#include "TOLVEX/StoredText.h"
#include "tests/support/PickedLink.h"

#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<std::vector<std::string>> Rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> fields;
        std::istringstream cut(line);
        std::string field;
        while (std::getline(cut, field, ',')) {
            fields.push_back(field);
        }
        rows.push_back(fields);
    }
    return rows;
}

} // namespace

using MonitorListExportTest = MonitorListTest;

TEST_F(MonitorListExportTest, TheWholeTreeIsWrittenInTreeOrderWithItsRootLine) {
    WriteSite();
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    const std::string text = Export(*tree, nullptr);
    EXPECT_EQ(Golden("whole-tree.mrf", text), text);

    const auto rows = Rows(text);
    ASSERT_EQ(8u, rows.size());
    EXPECT_EQ((std::vector<std::string>{"MonitorAccountSetting", "2"}), rows[0]);
    EXPECT_EQ((std::vector<std::string>{"Root", "0", "2", "2"}), rows.back());
    for (size_t i = 1; i + 1 < rows.size(); ++i) {
        EXPECT_EQ(51u, rows[i].size()) << i;
    }
    // The LAN monitor: its address as a signed number, its log-in in the stored form, and its enlarge block,
    // which was never executed, written as no block.
    const std::vector<std::string>* lan = nullptr;
    for (const auto& row : rows) {
        if (row.size() > 3 && row[3] == "[002] Lobby B") {
            lan = &row;
        }
    }
    ASSERT_NE(nullptr, lan);
    EXPECT_EQ("-1062731766", (*lan)[14]);
    std::string user;
    std::string password;
    ASSERT_TRUE(DecodeStoredText((*lan)[19].c_str(), &user));
    ASSERT_TRUE(DecodeStoredText((*lan)[20].c_str(), &password));
    EXPECT_EQ("admin", user);
    EXPECT_EQ("p,w\\", password);
    EXPECT_EQ((std::vector<std::string>{"0", "0", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1"}),
              std::vector<std::string>(lan->begin() + 27, lan->begin() + 39));
    EXPECT_EQ("-4", (*lan)[40]);
    EXPECT_EQ("6", (*lan)[41]);
}

TEST_F(MonitorListExportTest, ACaretGroupBringsItsAncestorsAndEverythingBelowIt) {
    WriteSite();
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    const std::string text = Export(*tree, tree->FindItemByNumber(2, true));
    EXPECT_EQ(Golden("group-hall.mrf", text), text);
    const auto rows = Rows(text);
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ("Lobby", rows[1][3]);
    EXPECT_EQ("Hall\\", rows[2][3]);
    EXPECT_EQ("[003] Hall\\", rows[3][3]);
    EXPECT_EQ((std::vector<std::string>{"1", "3", "4", "50", "50", "50", "50", "50", "50"}),
              std::vector<std::string>(rows[2].begin() + 42, rows[2].end()));
}

TEST_F(MonitorListExportTest, ACaretMonitorInTheRootIsWrittenAlone) {
    WriteSite();
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    const auto rows = Rows(Export(*tree, tree->FindItemByNumber(4, false)));
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("Monitor", rows[1][0]);
    EXPECT_EQ("[004] Solo", rows[1][3]);
    EXPECT_EQ("1", rows[1][22]);     // option flags
    EXPECT_EQ("false", rows[1][18]); // not a monitoring target
}

TEST_F(MonitorListExportTest, TheQuestionNamesTheCaretAndOnlyOkGoesOn) {
    WriteSite();
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    struct Case {
        HTREEITEM caret;
        int textId;
        std::string named;
    };
    const std::vector<Case> cases = {{tree->GetRootItem(), kIdsExportAll, ""},
                                     {tree->FindItemByNumber(1, true), kIdsExportGroup, "Lobby"},
                                     {tree->FindItemByNumber(4, false), kIdsExportMonitor, "[004] Solo"}};
    for (const Case& c : cases) {
        tree->setCurrentItem(c.caret);
        prompts_.AnswerMessage(ui::IDCANCEL);
        std::string name = "kept.mrf";
        EXPECT_FALSE(ExportMonitorList(*tree, &name, nullptr));
        EXPECT_EQ("kept.mrf", name);
        const ui::PromptCall call = prompts_.Calls().back();
        EXPECT_EQ(c.textId, call.message.textId);
        EXPECT_EQ(ui::MB_ICONQUESTION, call.Icon());
        EXPECT_EQ(ui::MB_OKCANCEL, call.Buttons());
        if (!c.named.empty()) {
            EXPECT_NE(std::string::npos, call.message.text.find("\n\n  " + c.named)) << call.message.text;
        }
    }

    // OK, then the save dialog offers the last name; cancelling it writes nothing.
    tree->setCurrentItem(tree->GetRootItem());
    prompts_.AnswerMessage(ui::IDOK).AnswerSaveFile(std::nullopt);
    std::string name = "Site.mrf";
    EXPECT_FALSE(ExportMonitorList(*tree, &name, nullptr));
    const ui::PromptCall dialog = prompts_.Calls().back();
    EXPECT_EQ(ui::PromptKind::SaveFile, dialog.kind);
    EXPECT_EQ("Site.mrf", dialog.file.fileName);
    EXPECT_EQ("mrf", dialog.file.defaultExtension);
    EXPECT_EQ("Monitor Control File(*.mrf)|*.mrf||", dialog.file.filter);
    EXPECT_TRUE(dialog.file.overwritePrompt);
}

// The list carries every monitor's LAN log-in in the stored form: like the video wall file, a new one is readable
// by its owner only, whatever the umask would let others read.
TEST_F(MonitorListExportTest, TheExportedListIsItsOwnersOnlyLikeTheWallFile) {
    WriteSite();
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    const mode_t umask = ::umask(0);
    Export(*tree, nullptr);
    ::umask(umask);
    struct stat info {};
    ASSERT_EQ(0, ::stat(folder_.File("out.mrf").c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 07777);
}

// The list exported onto a file the operator picked that is a symbolic link of his: saved where the link leads
// (the file there keeps its mode), the link kept, no box; the next export offers the name he picked.
TEST_F(MonitorListExportTest, APickedLinkIsSavedThrough) {
    WriteSite();
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    const stelltest::PickedLink pick(folder_.Path(), "site.mrf");
    ASSERT_EQ(0, ::chmod(pick.Target().c_str(), 0640));
    prompts_.AnswerMessage(ui::IDOK).AnswerSaveFile(pick.Link());
    std::string name = "MonitorAccount.mrf";
    EXPECT_TRUE(ExportMonitorList(*tree, &name, nullptr));
    EXPECT_EQ(prompts_.Calls().size(), 2u) << "the question and the dialog, no box";
    EXPECT_TRUE(pick.SavedThrough());
    EXPECT_EQ(Golden("whole-tree.mrf", pick.Saved()), pick.Saved());
    struct stat info {};
    ASSERT_EQ(0, ::stat(pick.Target().c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 07777);
    EXPECT_EQ("site.mrf", name);
}

TEST_F(MonitorListExportTest, AFileThatCannotBeWrittenIsReportedWithItsPath) {
    WriteSite();
    auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
    const std::string path = folder_.File("missing/folder/out.mrf");
    prompts_.AnswerMessage(ui::IDOK).AnswerSaveFile(path).AnswerMessage(ui::IDOK);
    std::string name = "MonitorAccount.mrf";
    EXPECT_FALSE(ExportMonitorList(*tree, &name, nullptr));
    EXPECT_EQ("MonitorAccount.mrf", name);
    const ui::PromptCall box = prompts_.Calls().back();
    EXPECT_EQ(kIdsCannotOpenFile, box.message.textId);
    EXPECT_EQ("Cannot open file.\r\n" + path, box.message.text);
    EXPECT_EQ(ui::MB_ICONERROR, box.Icon());
    EXPECT_FALSE(FileExists(path));
}
