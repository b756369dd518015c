// Damaged and hostile monitor list files: each is either refused with its line, leaving both tables, their copies
// and the tree as they were, or imported with exactly what the case names kept.
#include "MonitorListTestSupport.h"

#include "Stellwarden/registry/MonitorListFile.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <tuple>
#include <unistd.h>

namespace {

const std::string kHeader = "MonitorAccountSetting,2\r\n";

// A 41-field monitor row; the named fields (numbered as in the file, 2 to 42) replaced.
std::string Row(std::initializer_list<std::pair<int, std::string>> changes) {
    std::vector<std::string> fields = {
        "Monitor", "1",     "0",  "[001] A", "",     "QVR-5501", "1",  "1",  "38400", "0",  "true", "false", "0",  "0",
        "0",       "10008", "",   "",        "true", "",         "",   "0",  "0",     "0",  "-1",   "-1",    "-1", "0",
        "0",       "-1",    "-1", "-1",      "-1",   "-1",       "-1", "-1", "-1",    "-1", "-1",   "-1",    "0",  "0"};
    for (const auto& [field, value] : changes) {
        fields.at(static_cast<size_t>(field - 1)) = value;
    }
    std::string row;
    for (const std::string& field : fields) {
        row += field + ",";
    }
    row.back() = '\r';
    return row + "\n";
}

std::string Group(int number, int parent, const std::string& name) {
    std::string row = "Group," + std::to_string(number) + "," + std::to_string(parent) + "," + name;
    for (int i = 0; i < 38; ++i) {
        row += ",0";
    }
    return row + ",0,3,4,50,50,50,50,50,50\r\n";
}

struct HostileCase {
    const char* name;
    std::string file;
    int mode = ui::IDYES;
    int refusedId = 0; // 0: imported
    int line = 0;
    std::string shown; // a part of the message
    std::function<void(MonitorListTest&)> setup = nullptr;
    std::function<void(MonitorListTest&)> kept = nullptr;
    std::int64_t bigSize = 0; // the file made this large, without disk space (sparse), when given
};

class MonitorListHostileTest : public MonitorListTest {
public:
    // Helpers the cases' checks call.
    using MonitorListTest::DataFile;
    using MonitorListTest::ModelList;
    using MonitorListTest::StoredGroup;
    using MonitorListTest::StoredPanel;
    using MonitorListTest::StoredPanels;
    using MonitorListTest::WritePanels;
};

std::string Name(const TOLVEX_PANEL_DATA& record) {
    return record.name;
}

std::vector<HostileCase> Cases() {
    std::vector<HostileCase> cases;
    cases.push_back(
        {"wrong header", "MonitorAccount,2\r\n" + Row({}), ui::IDYES, kIdsFileBroken, 0, "This file may be broken."});
    cases.push_back({"empty file", "", ui::IDNO, kIdsFileBroken, 0, "This file may be broken."});
    cases.push_back({.name = "a file of gigabytes picked by mistake",
                     .file = "MonitorAccountSetting,2\r\n" + Row({}),
                     .refusedId = kIdsFileBroken,
                     .shown = "This file may be broken.",
                     .bigSize = std::int64_t{3} << 30});
    cases.push_back({"header key in another case", "monitoraccountsetting,2\r\n" + Row({}), ui::IDYES, kIdsFileBroken,
                     0, "broken"});
    for (const auto& [field, value, what] :
         std::vector<std::tuple<int, std::string, std::string>>{{10, "256", "monitor ID"},
                                                                {10, "-1", "monitor ID"},
                                                                {16, "0", "data port"},
                                                                {16, "65536", "data port"},
                                                                {16, "abc", "data port"},
                                                                {8, "0", "COM port"},
                                                                {8, "257", "COM port"},
                                                                {9, "1234", "baud rate"},
                                                                {9, "", "baud rate"},
                                                                {14, "2", "interface"},
                                                                {14, "-1", "interface"}}) {
        const std::string file = kHeader + Row({}) + Group(4, 0, "G") + Row({{field, value}});
        cases.push_back({"field out of range", file, ui::IDNO, kIdsImportBadField, 4,
                         "Line 4: the " + what + " \"" + value + "\" is out of range."});
    }
    cases.push_back({"row cut short", kHeader + "Monitor,1,0,[001] A,,QVR-5501,1,1,38400,0\r\n", ui::IDYES,
                     kIdsImportBadField, 2, "Line 2: the data port \"\" is out of range."});
    cases.push_back({"backslash names",
                     kHeader + Group(1, 0, "Hall\\") + Row({{3, "1"}, {4, "[001] Desk\\"}, {5, "\\"}, {17, "a\\b"}}),
                     ui::IDYES, 0, 0, "", nullptr, [](MonitorListTest& t) {
                         auto& test = static_cast<MonitorListHostileTest&>(t);
                         EXPECT_EQ("Hall\\", std::string(test.StoredGroup(1).name));
                         EXPECT_EQ(3, test.StoredGroup(1).rows);
                         EXPECT_EQ(4, test.StoredGroup(1).columns);
                         const TOLVEX_PANEL_DATA desk = test.StoredPanel(1);
                         EXPECT_EQ("[001] Desk\\", Name(desk));
                         EXPECT_EQ("\\", std::string(desk.text2));
                         EXPECT_EQ("a\\b", std::string(desk.macAddress));
                         EXPECT_EQ("QVR-5501", std::string(desk.modelName));
                         EXPECT_EQ(1, desk.parentGroup);
                         EXPECT_EQ(10008, desk.dataPort);
                         EXPECT_EQ(38400, desk.baudRate);
                     }});
    cases.push_back({"high numbers",
                     kHeader + Group(INT_MAX, INT_MAX, "Top") +
                         Row({{2, std::to_string(INT_MAX)},
                              {3, std::to_string(INT_MAX)},
                              {4, "[999] Far"},
                              {39, std::to_string(INT_MAX)},
                              {40, std::to_string(INT_MIN)}}),
                     ui::IDYES, 0, 0, "", nullptr, [](MonitorListTest& t) {
                         auto& test = static_cast<MonitorListHostileTest&>(t);
                         EXPECT_EQ(0, test.StoredGroup(1).parentGroup);
                         const TOLVEX_PANEL_DATA far = test.StoredPanel(1);
                         EXPECT_EQ("[001] [999] Far", Name(far));
                         EXPECT_EQ(1, far.parentGroup);
                         EXPECT_EQ(0, far.enlargeNo);
                         EXPECT_EQ(-1, far.wallNo) << "outside any wall";
                     }});
    cases.push_back({"numbers after 999 in use", kHeader + Row({}), ui::IDNO, 0, 0, "",
                     [](MonitorListTest& t) {
                         auto& test = static_cast<MonitorListHostileTest&>(t);
                         test.WritePanels({Monitor(1, "[001] A"), Monitor(999, "[999] Z")});
                     },
                     [](MonitorListTest& t) {
                         // As "Add Monitor": after 999 comes the lowest free number.
                         EXPECT_EQ("[002] A", Name(static_cast<MonitorListHostileTest&>(t).StoredPanel(2)));
                     }});
    {
        std::string many = kHeader;
        for (int i = 0; i < 1000; ++i) {
            many += Row({});
        }
        cases.push_back({"a thousand monitors", many, ui::IDYES, kIdsImportTooManyMonitors, 1001,
                         "the monitor of line 1001 does not fit"});
    }
    cases.push_back({"full table in add mode", kHeader + Row({}) + Row({}), ui::IDNO, kIdsImportTooManyMonitors, 3,
                     "line 3", [](MonitorListTest& t) {
                         std::vector<TOLVEX_PANEL_DATA> monitors;
                         for (int number = 1; number <= 998; ++number) {
                             monitors.push_back(Monitor(number, "[xxx] M"));
                         }
                         static_cast<MonitorListHostileTest&>(t).WritePanels(monitors);
                     }});
    cases.push_back({"unlisted model and other lines",
                     kHeader + Row({{6, "ZZZ"}, {10, "999"}}) + "\r\nJunk,1,2\r\n" + Row({{4, "[001] Kept"}}),
                     ui::IDYES, 0, 0, "", nullptr, [](MonitorListTest& t) {
                         auto& test = static_cast<MonitorListHostileTest&>(t);
                         ASSERT_EQ(1u, test.StoredPanels().size());
                         EXPECT_EQ("[001] Kept", Name(test.StoredPanel(1)));
                     }});
    // A file whose monitors would all be dropped never replaces the registration by one without monitors.
    for (const int mode : {ui::IDYES, ui::IDNO}) {
        cases.push_back({"no model list", kHeader + Group(1, 0, "G") + Row({{3, "1"}}) + Row({}), mode,
                         kIdsImportNoModelList, 0, "ModelName.txt cannot be read or lists no model",
                         [](MonitorListTest& t) {
                             auto& test = static_cast<MonitorListHostileTest&>(t);
                             ::unlink(test.ModelList().c_str());
                         }});
    }
    cases.push_back({"empty model list", kHeader + Row({}), ui::IDYES, kIdsImportNoModelList, 0,
                     "lists no model, so no monitor of this file can be registered.\r\nNothing was imported.",
                     [](MonitorListTest& t) { WriteBytes(static_cast<MonitorListHostileTest&>(t).ModelList(), ""); }});
    cases.push_back({"only unlisted models", kHeader + Row({{6, "ZZZ"}}) + Row({{6, "YYY"}}) + Row({{6, "ZZZ"}}),
                     ui::IDYES, kIdsImportNoListedModel, 0,
                     "No monitor of this file is of a model this program lists (ZZZ, YYY).\r\nNothing was imported."});
    cases.push_back({"groups only without a model list", kHeader + Group(1, 0, "Empty"), ui::IDYES, 0, 0, "",
                     [](MonitorListTest& t) { ::unlink(static_cast<MonitorListHostileTest&>(t).ModelList().c_str()); },
                     [](MonitorListTest& t) {
                         auto& test = static_cast<MonitorListHostileTest&>(t);
                         EXPECT_TRUE(test.StoredPanels().empty());
                         EXPECT_EQ("Empty", std::string(test.StoredGroup(1).name));
                     }});
    // A monitor keeps its schedule only when this machine has a schedule of that number.
    cases.push_back({"schedules of another machine",
                     kHeader + Row({{4, "[001] Kept"}, {12, "true"}, {13, "2"}}) +
                         Row({{4, "[002] Other"}, {12, "true"}, {13, "5"}}) +
                         Row({{4, "[003] Number only"}, {12, "false"}, {13, "7"}}) +
                         Row({{4, "[004] None"}, {12, "false"}, {13, "0"}}),
                     ui::IDYES, 0, 0, "",
                     [](MonitorListTest& t) {
                         auto& test = static_cast<MonitorListHostileTest&>(t);
                         std::filesystem::create_directories(test.DataFile("Schedule"));
                         WriteBytes(test.DataFile("Schedule/ScheduleList.scl"), "7\r\n2,Night\r\n6,Day\r\n");
                     },
                     [](MonitorListTest& t) {
                         auto& test = static_cast<MonitorListHostileTest&>(t);
                         const std::vector<TOLVEX_PANEL_DATA> stored = test.StoredPanels();
                         ASSERT_EQ(4u, stored.size());
                         const std::pair<int, int> expected[] = {{1, 2}, {0, 0}, {0, 0}, {0, 0}};
                         for (size_t i = 0; i < stored.size(); ++i) {
                             EXPECT_EQ(expected[i].first, stored[i].scheduled) << Name(stored[i]);
                             EXPECT_EQ(expected[i].second, stored[i].scheduleNo) << Name(stored[i]);
                         }
                     }});
    cases.push_back({"older wall with negative places",
                     kHeader + Group(1, 0, "Multi Group") +
                         "Monitor,1,1,[001] W,,QVR-5501,1,1,38400,0,true,false,0,0,0,10008,,,true,,,0,0,1,-9,-9,-9,0,0,"
                         "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1\r\n",
                     ui::IDYES, 0, 0, "", nullptr, [](MonitorListTest& t) {
                         const TOLVEX_GROUP_DATA wall = static_cast<MonitorListHostileTest&>(t).StoredGroup(1);
                         EXPECT_EQ("Multi Group-001", std::string(wall.name));
                         EXPECT_EQ(1, wall.rows);
                         EXPECT_EQ(1, wall.columns);
                     }});
    cases.push_back({"older wall with huge places",
                     kHeader + Group(1, 0, "Multi Group") +
                         "Monitor,1,1,[001] W,,QVR-5501,1,1,38400,0,true,false,0,0,0,10008,,,true,,,0,0,1,2147483647,"
                         "2147483647,2147483647,0,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1\r\n",
                     ui::IDYES, 0, 0, "", nullptr, [](MonitorListTest& t) {
                         auto& test = static_cast<MonitorListHostileTest&>(t);
                         const TOLVEX_GROUP_DATA wall = test.StoredGroup(1);
                         EXPECT_EQ(0, wall.portrait);
                         EXPECT_EQ(INT_MAX, wall.rows);
                         EXPECT_EQ(INT_MAX, wall.columns);
                         // The root takes the wall's layout, portrait as its first cell is not 0.
                         EXPECT_EQ(0, ReadBytes(test.DataFile("Groups.csv"))
                                          .rfind("1,0,,0,1,2147483647,2147483647,50,50,50,50,50,50\r\n", 0));
                     }});
    return cases;
}

} // namespace

TEST_F(MonitorListHostileTest, EachFileIsRefusedWholeOrImportedWithWhatItHolds) {
    for (const HostileCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        WriteSite();
        WriteModelList();
        ::unlink(DataFile("Panels.bak").c_str());
        ::unlink(DataFile("Groups.bak").c_str());
        if (c.setup) {
            c.setup(*this);
        }
        const std::string panels = ReadBytes(DataFile("Panels.csv"));
        const std::string groups = ReadBytes(DataFile("Groups.csv"));
        auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
        const size_t items = tree->topLevelItem(0)->childCount();
        if (c.refusedId != 0) {
            const std::string path = WriteListFile("hostile.mrf", c.file);
            if (c.bigSize != 0) {
                ASSERT_EQ(0, ::truncate(path.c_str(), c.bigSize));
            }
            prompts_.AnswerMessage(c.mode).AnswerOpenFile(path).AnswerMessage(ui::IDOK);
            EXPECT_FALSE(ImportMonitorList(*tree, false, &exportFileName_, nullptr));
            const ui::PromptCall box = prompts_.Calls().back();
            EXPECT_EQ(c.refusedId, box.message.textId);
            EXPECT_EQ(ui::MB_ICONERROR, box.Icon());
            EXPECT_NE(std::string::npos, box.message.text.find(c.shown)) << box.message.text;
            // Nothing lost: both tables as they were, no copies made, the tree unchanged.
            EXPECT_EQ(panels, ReadBytes(DataFile("Panels.csv")));
            EXPECT_EQ(groups, ReadBytes(DataFile("Groups.csv")));
            EXPECT_FALSE(FileExists(DataFile("Panels.bak")));
            EXPECT_EQ(items, static_cast<size_t>(tree->topLevelItem(0)->childCount()));
        } else {
            EXPECT_TRUE(Import(*tree, c.mode, WriteListFile("hostile.mrf", c.file)));
            EXPECT_EQ(panels, ReadBytes(DataFile("Panels.bak")));
            EXPECT_EQ(groups, ReadBytes(DataFile("Groups.bak")));
            c.kept(*this);
        }
        EXPECT_EQ(0u, prompts_.PendingAnswers());
    }
}
