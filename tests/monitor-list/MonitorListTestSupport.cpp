/*
 * Prepares the monitor list tests and plays the operator for them. Setup points the process-wide
 * model name lookup at a file in the test's own folder, and teardown resets it. A test writes the
 * site tables, then calls the export or import helper, which queues the answers to the expected
 * prompts before running the real function. Answers are consumed in the order they were queued, so
 * that order must follow the dialogs.
 */
#include "MonitorListTestSupport.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/registry/MonitorListFile.h"

#include <cstdlib>
#include <cstring>

void MonitorListTest::SetUp() {
    TreeTest::SetUp();
    WriteModelList();
    CModelCode::SetModelNameFile(ModelList());
}

std::string MonitorListTest::ModelList() const {
    return folder_.File("ModelName.txt");
}

void MonitorListTest::WriteModelList() {
    WriteBytes(ModelList(), "QVR-5501\r\nQXB-4471,PELMAR\r\nPELMAR\r\n");
}

void MonitorListTest::TearDown() {
    CModelCode::SetModelNameFile("");
    TreeTest::TearDown();
}

void MonitorListTest::WriteSite() {
    // The group row is raw file text, so its backslash is escaped: two characters here are read
    // back as the single one in Hall\. The monitor names below are plain field values and carry it
    // once.
    WriteGroups(2, {GroupRow(1, "Lobby", 0), GroupRow(2, "Hall\\\\", 1, 1, 3, 4)});
    TOLVEX_PANEL_DATA a = Monitor(1, "[001] Lobby A", 1);
    std::strcpy(a.text2, "note, with comma");
    std::strcpy(a.serialNo, "S-100");
    a.monitorId = 7;
    a.baudRate = 9600;
    a.comPort = 3;
    TOLVEX_PANEL_DATA b = Monitor(2, "[002] Lobby B", 1);
    b.interfaceType = 1;
    b.ipAddress = 0xC0A8000Au;
    b.dataPort = 7142;
    std::strcpy(b.macAddress, "00:11:22:33:44:55");
    std::strcpy(b.userName, "admin");
    std::strcpy(b.password, "p,w\\");
    // State 1 is a block that is not executed. The round-trip test expects such a block to come
    // back as state 0 with its area filled with -1; state 2 would be kept.
    b.enlargeState = 1;
    b.enlarged = 1;
    b.enlargeArea[0] = 5;
    b.enlargeNo = 3;
    b.adjustH = -4;
    b.adjustV = 6;
    TOLVEX_PANEL_DATA c = Monitor(3, "[003] Hall\\", 2);
    TOLVEX_PANEL_DATA d = Monitor(4, "[004] Solo", 0);
    d.optionFlags = 1;
    d.monitoringTarget = 0;
    WritePanels({a, b, c, d});
}

std::string MonitorListTest::Export(CPanelTreeCtrl& tree, HTREEITEM caret, const std::string& name) {
    tree.setCurrentItem(caret ? caret : tree.GetRootItem());
    const std::string path = folder_.File(name);
    prompts_.AnswerMessage(ui::IDOK).AnswerSaveFile(path);
    EXPECT_TRUE(ExportMonitorList(tree, &exportFileName_, nullptr));
    EXPECT_EQ(name, exportFileName_);
    return ReadBytes(path);
}

bool MonitorListTest::Import(CPanelTreeCtrl& tree, int mode, const std::string& path, std::optional<int> calibration,
                             bool offerCalibration) {
    // The mode question comes first, then the calibration question if it is offered, then the file
    // dialog.
    prompts_.AnswerMessage(mode);
    if (calibration) {
        prompts_.AnswerMessage(*calibration);
    }
    prompts_.AnswerOpenFile(path);
    return ImportMonitorList(tree, offerCalibration, &exportFileName_, nullptr);
}

std::string MonitorListTest::WriteListFile(const std::string& name, const std::string& text) {
    const std::string path = folder_.File(name);
    WriteBytes(path, text);
    return path;
}

std::string MonitorListTest::Golden(const std::string& name, const std::string& actual) {
    const std::string path = std::string(MONITOR_LIST_GOLDEN_DIR) + "/" + name;
    if (std::getenv("STELL_UPDATE_GOLDEN")) {
        // With the variable set, the comparison that follows reads back what was just written, so
        // it proves nothing about the tables.
        WriteBytes(path, actual);
    }
    EXPECT_TRUE(FileExists(path)) << path;
    return FileExists(path) ? ReadBytes(path) : std::string();
}

// A line that already ends in CR LF would get a second CR, so the input must use bare LF.
std::string Crlf(const std::string& lines) {
    std::string text;
    for (const char c : lines) {
        if (c == '\n') {
            text += "\r\n";
        } else {
            text += c;
        }
    }
    return text;
}
