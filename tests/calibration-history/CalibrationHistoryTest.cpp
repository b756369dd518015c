// The calibration history over a calibration page in a host window, offscreen, with a monitor tree, data folder
// and program folder of their own and calibration data files written as the runs write them: which record a row
// shows, deleting the files of the right monitor, taking a row as the calibration tab's target, sorting, and
// the details of a record.
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/pages/CCalibStateDetailedDlg.h"
#include "Stellwarden/calibration/pages/CCalibStateDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationCalibTab.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/calibration/pages/CColorGeometry.h"
#include "Stellwarden/calibration/pages/CalibStateRow.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/PresetFile.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <map>
#include <optional>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Strings = std::vector<std::string>;

// Record times are whole seconds, so a test spaces its records by adding multiples of this to
// kBase.
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kBase = 1'700'000'000; // a moment in November 2023

// The fixture's monitors: two share the name "[001] Lobby".
struct FixtureMonitor {
    // The number picks out a row in the tests, and WriteSite puts numbers from 3 up into the group
    // when asked to.
    int number;
    const char* name;
    // The serial is what keeps monitors 1 and 2 apart: it goes into the data file names, while the
    // shown name does not.
    const char* serial;
};
constexpr FixtureMonitor kMonitors[] = {
    {1, "[001] Lobby", "SN-A"},
    {2, "[001] Lobby", "SN-B"},
    {3, "[003] Hall", "SN-C"},
    {4, "[004] Office", "SN-D"},
};
// Must stay equal to MODELNAME in the display.ini that SetUp writes, since the rows are expected
// to show that entry's maximum brightness. It is also part of each data file's name.
constexpr const char* kModel = "QVR-7705";

// One calibration data file as a run leaves it.
struct Record {
    // One of the kCalibrationType constants. It goes both into the file's name and into its
    // content.
    int type;
    // Goes only into the file name, so one monitor can have several files of the same type, here
    // numbered 1 to 3.
    int generation;
    std::int64_t time;
    double brightness;
    // A position in the input list, not an input code: the tests expect 2 to show as "PC HDMI", 3
    // as "PC D-SUB (VGA)" and 6 as "AV HDMI".
    int inputPosition = 2;
    const char* result = "OK";
};

// Tests follow one order: Write the data files, and WriteSite(true) if groups are needed, then
// OpenHistory, then select and act. The files and the site come first because the window is built
// from what is on disk when it opens.
class CalibrationHistoryTest : public OperationPageTest {
protected:
    void SetUp() override {
        OperationPageTest::SetUp();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it. Binary mode keeps the "\r\n" line ends exactly as written.
        std::ofstream(programFolder_ + "/display.ini", std::ios::binary)
            << "[ModelSection]\r\nMODELNUM=1\r\n"
               "[Model1]\r\nMODELNAME=QVR-7705\r\nCALIBTYPE=2\r\nBrightnessMaxValue=1000\r\n";
        WriteSite(false);
        // The folder has to exist even for a test that writes few files or none. The root delete
        // test later asks whether it is empty, which needs a folder that is there.
        fs::create_directories(GetCalibrationDataFolderPath());
    }
    // The fixture's monitors; with floor, monitors 3 and up stand in the group "Floor".
    void WriteSite(bool floor) {
        std::vector<TOLVEX_PANEL_DATA> records;
        for (const FixtureMonitor& m : kMonitors) {
            // The third argument is the parent group: 1 is the group "Floor" written below, 0 is
            // the root. With floor, monitors 3 and 4 get 1, while the two named "[001] Lobby" stay
            // at 0.
            TOLVEX_PANEL_DATA record = Monitor(m.number, m.name, floor && m.number >= 3 ? 1 : 0, kModel);
            // The size limit cuts a long serial and still ends it with a null, so the fixed array
            // in the record cannot overflow.
            std::snprintf(record.serialNo, sizeof record.serialNo, "%s", m.serial);
            records.push_back(record);
        }
        WritePanels(records);
        if (floor)
            WriteGroups(1, {GroupRow(1, "Floor", 0)});
    }
    // The history window was built over items and calPage, so it goes first, while both still
    // exist. calPage is only cleared, not deleted, as the fixture does not own it through this
    // pointer.
    void TearDown() override {
        history.reset();
        calPage = nullptr;
        OperationPageTest::TearDown();
    }

    // The path is built from type, model, serial and generation, the same parts Write uses, so a
    // test can check for a file it wrote without spelling out the name.
    std::string FilePath(const char* serial, int type, int generation = 1) const {
        return GetCalibrationDataFolderPath() + "/" + CalibrationDataFileName(type, kModel, serial, generation);
    }
    // Saves one record under the name FilePath gives. Beyond the record's own values it uses fixed
    // ones that tests look for later: bright setting 37, red at 0.64/0.33, white at 0.3127/0.3291,
    // 6500 K and gamma 2.2.
    void Write(const char* serial, const Record& r) {
        CCalibrationData data;
        data.SetMonitor(kModel, serial, r.type);
        data.SaveTime = r.time;
        data.VLMP = 37;
        data.INPS = r.inputPosition;
        data.Result = r.result;
        data.ResultComment = "fine";
        data.GetResult().Set(r.brightness, 0.25, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3291, 6500, 2.2, 0, 0,
                             0);
        // A failed ASSERT leaves only this helper, not the test that called it. The failure is
        // recorded, but the test runs on with the file missing.
        ASSERT_TRUE(data.SaveAs(FilePath(serial, r.type, r.generation), true));
    }

    // Builds the page in a new host and leaves the calibration tab in front with monitor 4
    // selected in the tree. The selection is a monitor of its own, so a history that took the
    // page's selection instead of its own row would show up in the tests that use monitors 1 to 3.
    void OpenCalibrationPage() {
        // Assigning a new host destroys the previous one with its child widgets. A history window
        // from an earlier call must therefore be reset before this runs again.
        host = std::make_unique<QWidget>();
        host->resize(1100, 800);
        calPage = new CCalibrationDlg;
        ASSERT_TRUE(calPage->Create(host.get()));
        calPage->show();
        host->show();
        calPage->Tabs().ShowPage(CCalibrationTabCtrl::kCalibrationTab);
        HTREEITEM item = calPage->Tree().FindItemByNumber(4, false);
        ASSERT_NE(item, nullptr);
        calPage->Tree().SelectItemByData(calPage->Tree().GetItemData(item));
    }
    // The history on every item of the page's tree, as the page's button opens it.
    void OpenHistory() {
        OpenCalibrationPage();
        // Items collected from an earlier page's tree must not stay in the array, because that
        // tree is replaced by the new page.
        items.clear();
        calPage->Tree().GetAllItems(&items);
        history = std::make_unique<CCalibStateDlg>(&items, calPage);
        history->show();
    }
    // The list line of the monitor; -1 when it has none.
    int LineOf(int number) const {
        // The search goes by number, as names can repeat. Sorting, deleting and selecting a group
        // change the lines, so tests ask for the line again rather than keep it.
        for (int line = 0; line < history->List().topLevelItemCount(); ++line) {
            if (history->RowMonitorNumber(line) == number)
                return line;
        }
        return -1;
    }
    // A negative line leaves nothing selected. OnDelete then works on the item selected in the
    // history's tree, a group or the root, instead of on one monitor.
    void SelectLine(int line) const {
        history->List().clearSelection();
        if (line >= 0)
            history->List().topLevelItem(line)->setSelected(true);
    }
    // The line must be one the list has: topLevelItem gives null outside the range, and this reads
    // the text without a check.
    std::string Cell(int line, int column) const {
        return ui::ToStdString(history->List().topLevelItem(line)->text(column));
    }
    // The texts run from top to bottom as the list shows them, so a comparison checks both the
    // content and the order.
    Strings Column(int column) const {
        Strings texts;
        for (int line = 0; line < history->List().topLevelItemCount(); ++line)
            texts.push_back(Cell(line, column));
        return texts;
    }

    CCalibrationDlg* calPage = nullptr;
    // Declared before history, so that it is destroyed after the window that was given its
    // address.
    PanelDataArray items;
    std::unique_ptr<CCalibStateDlg> history;
};

// ---- Which record a row shows ----

TEST_F(CalibrationHistoryTest, RowShowsTheNewestRecordSkippingManualGammaWrites) {
    // C1 after M1; W1 is a manual gamma file, so W2 stands for the writes and W3 is never read.
    Write("SN-A", {kCalibrationTypeCalibration, 1, kBase + 2 * kDay, 200});
    // Day 1 is older than C1's day 2, so neither this time nor the brightness 150 may appear in
    // the row.
    Write("SN-A", {kCalibrationTypeMeasurement, 1, kBase + kDay, 150});
    // Day 9 is the newest time of all. If this file were taken as a write, the row would show 999.
    Write("SN-A", {kCalibrationTypeManualGamma, 1, kBase + 9 * kDay, 999});
    Write("SN-A", {kCalibrationTypeWritten, 2, kBase + 3 * kDay, 300, 6});
    // Day 8 is newer than W2's day 3, yet the first generation that is not manual gamma decides.
    // The expected brightness is thus 300 and not 800.
    Write("SN-A", {kCalibrationTypeWritten, 3, kBase + 8 * kDay, 800});
    // Monitor 2: only a measurement, newer than a C1 that is damaged (cannot be read).
    Write("SN-B", {kCalibrationTypeMeasurement, 1, kBase + 4 * kDay, 120, 3, "NG"});
    {
        // The block closes the stream, so the damaged text is on disk before the history reads the
        // folder.
        std::ofstream damaged(FilePath("SN-B", kCalibrationTypeCalibration), std::ios::binary);
        damaged << "[PointAdjustSection]\r\nPositionNum=100000\r\n";
    }
    OpenHistory();

    const ST_CALIB_STATE* a = history->Row(LineOf(1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->hasData, 1);
    EXPECT_DOUBLE_EQ(a->brightness, 300);
    // The two times come from different records: measured from C1, day 2, and calibrated from W2,
    // day 3. The brightness follows the newer of them, W2.
    EXPECT_EQ(a->measured, kBase + 2 * kDay);
    EXPECT_EQ(a->calibrated, kBase + 3 * kDay);
    EXPECT_EQ(a->input, "AV HDMI") << "the stored input is an input-list position";
    // This comes from BrightnessMaxValue in display.ini, found through the model name, and not
    // from a data file.
    EXPECT_EQ(a->maxBrightness, 1000);
    EXPECT_EQ(Cell(LineOf(1), kColumnBrightness), "300.00");
    EXPECT_EQ(Cell(LineOf(1), kColumnWhiteX), "0.3127");
    EXPECT_EQ(Cell(LineOf(1), kColumnBrightSetting), "37");

    const ST_CALIB_STATE* b = history->Row(LineOf(2));
    ASSERT_NE(b, nullptr);
    EXPECT_DOUBLE_EQ(b->brightness, 120);
    EXPECT_EQ(b->measured, kBase + 4 * kDay);
    // Zero stands for no such time. The cell must then be empty rather than show the date that
    // second 0 would give.
    EXPECT_EQ(b->calibrated, 0);
    EXPECT_EQ(Cell(LineOf(2), kColumnCalibrated), "");
    EXPECT_EQ(Cell(LineOf(2), kColumnResult), "NG");
    EXPECT_EQ(Cell(LineOf(2), kColumnInput), "PC D-SUB (VGA)");

    // A monitor without files: no data, the value columns "---", result and input empty.
    const int none = LineOf(3);
    // The line is used as an index below, so the test stops here if the monitor is not listed.
    ASSERT_GE(none, 0);
    EXPECT_EQ(history->Row(none)->hasData, 0);
    EXPECT_EQ(Cell(none, kColumnResult), "");
    EXPECT_EQ(Cell(none, kColumnInput), "");
    // The loop relies on the value columns having consecutive numbers from kColumnBrightness to
    // kColumnBrightSetting.
    for (int column = kColumnBrightness; column <= kColumnBrightSetting; ++column)
        EXPECT_EQ(Cell(none, column), "---") << column;
}

TEST_F(CalibrationHistoryTest, OnEqualTimesCalibrationGoesBeforeMeasurementAndWrite) {
    // All three records have the same time, so only the order of preference can decide. The
    // brightness tells which one won: 210 is the calibration, 150 the measurement and 300 the
    // write.
    Write("SN-A", {kCalibrationTypeCalibration, 1, kBase, 210});
    Write("SN-A", {kCalibrationTypeMeasurement, 1, kBase, 150});
    Write("SN-A", {kCalibrationTypeWritten, 1, kBase, 300});
    Write("SN-B", {kCalibrationTypeManualGamma, 1, kBase, 100});
    Write("SN-B", {kCalibrationTypeManualGamma, 2, kBase, 100});
    Write("SN-B", {kCalibrationTypeManualGamma, 3, kBase, 100});
    OpenHistory();
    EXPECT_DOUBLE_EQ(history->Row(LineOf(1))->brightness, 210);
    EXPECT_EQ(history->Row(LineOf(2))->hasData, 0) << "three manual gamma generations: no write record";
}

// ---- Deleting ----

TEST_F(CalibrationHistoryTest, DeleteRemovesTheFilesOfTheRowsOwnMonitorNotItsNamesake) {
    // Both monitors named "[001] Lobby" get the same two files, so only the serial can tell which
    // files belong to the selected row.
    for (const char* serial : {"SN-A", "SN-B"}) {
        Write(serial, {kCalibrationTypeCalibration, 1, kBase, 200});
        Write(serial, {kCalibrationTypeMeasurement, 1, kBase, 150});
    }
    OpenHistory();
    SelectLine(LineOf(2));

    // The answer is queued before the call, because OnDelete asks its question and acts on the
    // reply before it returns.
    prompts_.AnswerMessage(ui::IDNO);
    history->OnDelete();
    EXPECT_TRUE(fs::exists(FilePath("SN-B", kCalibrationTypeCalibration))) << "No keeps the files";

    prompts_.AnswerMessage(ui::IDYES);
    SelectLine(LineOf(2));
    history->OnDelete();
    const auto calls = prompts_.Calls();
    // The recorded prompts add up over both calls of OnDelete: index 0 is the question answered
    // with No, index 1 the one answered with Yes.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].message.textId, 7720);
    EXPECT_THAT(calls[1].message.text, HasSubstr("[001] Lobby"));
    EXPECT_EQ(calls[1].Buttons(), ui::MB_YESNO);
    // The second button of a Yes/No question is No, so pressing Enter without reading keeps the
    // files.
    EXPECT_EQ(calls[1].DefaultButton(), ui::MB_DEFBUTTON2);

    EXPECT_FALSE(fs::exists(FilePath("SN-B", kCalibrationTypeCalibration)));
    EXPECT_FALSE(fs::exists(FilePath("SN-B", kCalibrationTypeMeasurement)));
    EXPECT_TRUE(fs::exists(FilePath("SN-A", kCalibrationTypeCalibration)));
    EXPECT_TRUE(fs::exists(FilePath("SN-A", kCalibrationTypeMeasurement)));
    // The list was rebuilt from the files.
    EXPECT_EQ(history->Row(LineOf(2))->hasData, 0);
    EXPECT_EQ(history->Row(LineOf(1))->hasData, 1);
}

TEST_F(CalibrationHistoryTest, DeleteWithoutRowAtTheRootRemovesEveryFile) {
    Write("SN-A", {kCalibrationTypeCalibration, 1, kBase, 200});
    Write("SN-C", {kCalibrationTypeMeasurement, 1, kBase, 150});
    OpenHistory();
    // With no row selected and the tree still at its root, the delete covers every monitor. The
    // files are of two monitors and two types, so that a delete limited to one of either would
    // leave something behind.
    SelectLine(-1);
    prompts_.AnswerMessage(ui::IDYES);
    history->OnDelete();
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, 7731);
    EXPECT_TRUE(fs::is_empty(GetCalibrationDataFolderPath()));
    for (int line = 0; line < history->List().topLevelItemCount(); ++line)
        EXPECT_EQ(history->Row(line)->hasData, 0);
}

TEST_F(CalibrationHistoryTest, AGroupListsItsMonitorsAndDeleteTakesOnlyTheirFiles) {
    WriteSite(true);
    for (const char* serial : {"SN-A", "SN-C", "SN-D"})
        Write(serial, {kCalibrationTypeCalibration, 1, kBase, 200});
    OpenHistory();
    // The root also lists the monitors that stand inside groups, so all four are there before the
    // group is selected.
    EXPECT_EQ(history->List().topLevelItemCount(), 4);

    HTREEITEM group = history->Tree().FindGroupItem(1);
    ASSERT_NE(group, nullptr);
    // Selecting the group rebuilds the list at once, which lets the next line read the new rows.
    history->Tree().SelectItemByData(history->Tree().GetItemData(group));
    EXPECT_THAT(Column(kColumnSerial), ElementsAre("SN-C", "SN-D"));

    SelectLine(-1);
    prompts_.AnswerMessage(ui::IDYES);
    history->OnDelete();
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, 7721);
    // The group's name stands indented on a line of its own in the question.
    EXPECT_THAT(prompts_.Calls()[0].message.text, HasSubstr("\n  Floor\n"));
    EXPECT_FALSE(fs::exists(FilePath("SN-C", kCalibrationTypeCalibration)));
    EXPECT_FALSE(fs::exists(FilePath("SN-D", kCalibrationTypeCalibration)));
    EXPECT_TRUE(fs::exists(FilePath("SN-A", kCalibrationTypeCalibration)));
}

// A monitor in calibration mode keeps its preset file through every delete of the history, so that Calibration
// Mode OFF still gives its settings back.
TEST_F(CalibrationHistoryTest, EveryDeleteKeepsThePresetFileOfAMonitorInCalibrationMode) {
    struct Case {
        const char* name;
        int line;   // monitor number of the selected row; 0: none
        bool group; // the group "Floor" is caret instead of the root
        // The id of the question shows which kind of delete really ran: 7720 for a row, 7721 for a
        // group and 7731 for the root.
        int textId;
    };
    const Case cases[] = {{"row", 3, false, 7720}, {"group", 0, true, 7721}, {"root", 0, false, 7731}};
    WriteSite(true);
    // This object serves only to work out the preset file's path, so the model and serial are all
    // it is given.
    PANEL_DATA hall(kPanelKindMonitor);
    hall.modelName = kModel;
    hall.serialNo = "SN-C";
    const std::string preset = CalibrationPresetPath(hall);
    ST_MONITOR_PRESET values;
    // Two different values, so that a mix-up of the fields would show when the file is read back.
    values.powerMgmt = 1;
    values.atbf = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again in each round, because the delete of the round before has removed it.
        Write("SN-C", {kCalibrationTypeCalibration, 1, kBase, 200});
        // The file is created in the first round only. Later rounds find the one that came through
        // the earlier deletes, so the last check covers all three kinds in a row.
        if (!PresetFileExists(preset)) {
            ASSERT_TRUE(CreatePresetFile(preset, kModel, "SN-C", "2024/01/01 00:00:00", values));
        }
        OpenHistory();
        if (c.group) {
            HTREEITEM group = history->Tree().FindGroupItem(1);
            ASSERT_NE(group, nullptr);
            history->Tree().SelectItemByData(history->Tree().GetItemData(group));
        }
        SelectLine(c.line > 0 ? LineOf(c.line) : -1);
        // Prompts add up over the rounds, so the count taken here is the index of this round's
        // question.
        const std::size_t before = prompts_.Calls().size();
        prompts_.AnswerMessage(ui::IDYES);
        history->OnDelete();
        ASSERT_EQ(prompts_.Calls().size(), before + 1);
        EXPECT_EQ(prompts_.Calls()[before].message.textId, c.textId);
        // The calibration file's absence proves that the delete took place; otherwise a kept
        // preset file would mean nothing.
        EXPECT_FALSE(fs::exists(FilePath("SN-C", kCalibrationTypeCalibration)));
        ASSERT_TRUE(PresetFileExists(preset));
        const ST_MONITOR_PRESET kept = ReadPresetFile(preset);
        EXPECT_EQ(kept.powerMgmt, 1);
        EXPECT_EQ(kept.atbf, 2);
        // The window must go before the next round's OpenHistory replaces the host and the page
        // under it.
        history.reset();
    }
}

TEST_F(CalibrationHistoryTest, ThePagesButtonOpensTheHistoryOnItsTree) {
    Write("SN-A", {kCalibrationTypeCalibration, 1, kBase, 200});
    OpenCalibrationPage();
    // Stays -1 if the timer finds no history window, which the expected 4 tells apart from an
    // empty list.
    int rows = -1;
    // The click opens a modal window and does not return until that closes. The timer is therefore
    // set beforehand and fires inside the window's own event loop.
    QTimer::singleShot(0, [&rows] {
        if (auto* dialog = dynamic_cast<CCalibStateDlg*>(QApplication::activeModalWidget())) {
            rows = dialog->List().topLevelItemCount();
            // Ends the modal loop. Without it the click below would never return.
            dialog->reject();
        }
    });
    ui::FindControl<QAbstractButton>(calPage, CCalibrationDlg::kHistoryId)->click();
    EXPECT_EQ(rows, 4);
}

// ---- Set to the target value ----

TEST_F(CalibrationHistoryTest, DarkerRowOfferedAndItsWhiteBecomesTheTarget) {
    // Monitor 3 at 180 is not the darkest, as monitor 4 has 150. Selecting monitor 3 is what
    // brings up the question.
    Write("SN-C", {kCalibrationTypeCalibration, 1, kBase, 180});
    Write("SN-D", {kCalibrationTypeCalibration, 1, kBase, 150});
    OpenHistory();
    SelectLine(LineOf(3));

    prompts_.AnswerMessage(ui::IDCANCEL);
    history->OnSetToTargetValue();
    // Two answers are queued because this call shows two prompts: Yes for the question, then OK
    // for the confirmation.
    prompts_.AnswerMessage(ui::IDYES).AnswerMessage(ui::IDOK);
    history->OnSetToTargetValue();

    const auto calls = prompts_.Calls();
    // One prompt from the cancelled call and two from the second. A third one from the cancelled
    // call would mean that it had gone on to the confirmation.
    ASSERT_EQ(calls.size(), 3u) << "Cancel stops before anything is set";
    EXPECT_EQ(calls[1].Buttons(), ui::MB_YESNOCANCEL);
    EXPECT_EQ(calls[1].message.text,
              "The brightness of the selected monitor[003] is not the minimum.\n"
              "Will you choose the setting of the monitor[004] of the minimum as calibration targeted value?\n"
              "If you select [Yes], the setting of the monitor[004] of the minimum will be chosen.\n"
              "If you select [No], the setting of the monitor[003] will be chosen.");
    // The darker row's 150 cd/m2 and white went to the calibration tab, and the confirmation reads them back.
    std::string brightness, x, y;
    calPage->Tabs().CalibrationTab().GetTargetTexts(&brightness, &x, &y);
    EXPECT_EQ(brightness, "150");
    EXPECT_EQ(calls[2].message.text, "The following value has been set as the target value of calibration.\n"
                                     "  Brightness : 150 cd/m2\n  CIE x(White) : " +
                                         x + "\n  CIE y(White) : " + y + "\n  Gamma : (Standard value)\n");
    // The record's white x of 0.3127 is rounded to three decimals in the tab.
    EXPECT_EQ(x, "0.313");
    EXPECT_EQ(calls[2].Icon(), ui::MB_ICONINFORMATION);
}

TEST_F(CalibrationHistoryTest, NoAnswerKeepsTheSelectedRowAndARowWithoutDataIsRefused) {
    Write("SN-C", {kCalibrationTypeCalibration, 1, kBase, 180});
    Write("SN-D", {kCalibrationTypeCalibration, 1, kBase, 150});
    OpenHistory();
    SelectLine(LineOf(3));
    // No declines the darker monitor 4, so the 180 of the selected monitor 3 is set and then
    // confirmed with OK.
    prompts_.AnswerMessage(ui::IDNO).AnswerMessage(ui::IDOK);
    history->OnSetToTargetValue();
    std::string brightness, x, y;
    calPage->Tabs().CalibrationTab().GetTargetTexts(&brightness, &x, &y);
    EXPECT_EQ(brightness, "180");

    // Monitor 1 has no data file. The call must stop at a single warning, which makes three
    // prompts with the two before it.
    SelectLine(LineOf(1));
    prompts_.AnswerMessage(ui::IDOK);
    history->OnSetToTargetValue();
    const auto calls = prompts_.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].message.textId, 7371);
    EXPECT_EQ(calls[2].message.text, "The brightness of the selected monitor[001] cannot be set as the target value "
                                     "because it is invalid.");
    EXPECT_EQ(calls[2].Icon(), ui::MB_ICONWARNING);
    calPage->Tabs().CalibrationTab().GetTargetTexts(&brightness, &x, &y);
    EXPECT_EQ(brightness, "180") << "the target is unchanged";
}

// ---- Sorting ----

TEST_F(CalibrationHistoryTest, HeaderClicksSortAndTheSameColumnTwiceSortsDescending) {
    Write("SN-A", {kCalibrationTypeCalibration, 1, kBase, 250});
    Write("SN-C", {kCalibrationTypeCalibration, 1, kBase, 180});
    Write("SN-D", {kCalibrationTypeCalibration, 1, kBase, 150});
    OpenHistory();
    EXPECT_THAT(Column(kColumnName), ElementsAre("[001] Lobby", "[001] Lobby", "[003] Hall", "[004] Office"));
    history->OnHeaderClick(kColumnBrightness);
    // Monitor 2 has no data and counts as the greatest value: last when ascending, first when
    // descending. The second click gives the exact reverse of the first.
    EXPECT_THAT(Column(kColumnBrightness), ElementsAre("150.00", "180.00", "250.00", "---"));
    history->OnHeaderClick(kColumnBrightness);
    EXPECT_FALSE(history->SortAscending());
    EXPECT_THAT(Column(kColumnBrightness), ElementsAre("---", "250.00", "180.00", "150.00"));
    // A click on another column starts ascending again, although the last order was descending.
    history->OnHeaderClick(kColumnSerial);
    EXPECT_TRUE(history->SortAscending());
    EXPECT_THAT(Column(kColumnSerial), ElementsAre("SN-A", "SN-B", "SN-C", "SN-D"));
}

// ---- Details ----

class DetailsProbe : public CCalibStateDlg {
public:
    using CCalibStateDlg::CCalibStateDlg;
    // Holds copies of what the details window showed, so the test need not touch the window after
    // RunDetails has returned.
    struct Seen {
        std::string caption;
        std::map<int, std::string> texts;
        std::map<int, bool> hidden;
        std::vector<double> points;
    };
    // One entry for each details window, in the order in which they were asked for.
    std::vector<Seen> seen;

protected:
    // Takes the place of running the details window: it reads the filled controls and returns
    // without calling the base, so no modal loop waits for someone to close it.
    void RunDetails(CCalibStateDetailedDlg& details) override {
        Seen s;
        s.caption = ui::ToStdString(details.windowTitle());
        for (const int id :
             {CCalibStateDetailedDlg::kDateLabelId, CCalibStateDetailedDlg::kWhiteBrightnessId,
              CCalibStateDetailedDlg::kBlackBrightnessId, CCalibStateDetailedDlg::kRedId,
              CCalibStateDetailedDlg::kWhiteId, CCalibStateDetailedDlg::kColorTempId, CCalibStateDetailedDlg::kGammaId,
              CCalibStateDetailedDlg::kBrightSettingId, CCalibStateDetailedDlg::kInputId,
              CCalibStateDetailedDlg::kResultId, CCalibStateDetailedDlg::kTargetTextId}) {
            // Only the ids in this list are kept. A test that looks up another one with at() gets
            // an exception, so new ids have to be added here.
            s.texts[id] = details.Text(id);
        }
        for (const int id : {CCalibStateDetailedDlg::kTargetGroupId, CCalibStateDetailedDlg::kDiagramId}) {
            QWidget* control = ui::FindControlWidget(&details, id);
            // isHidden tells whether the control itself was hidden. isVisible would be false for
            // all of them, as the window is not shown here. A control that does not exist counts
            // as hidden.
            s.hidden[id] = control == nullptr || control->isHidden();
        }
        // kPointCount counts single numbers, not points: eight values make the x and y of red,
        // green, blue and white.
        s.points.assign(details.Diagram().Points(), details.Diagram().Points() + CColorGeometry::kPointCount);
        seen.push_back(s);
    }
};

TEST_F(CalibrationHistoryTest, DetailsOfACalibrationAMeasurementAndNoRecord) {
    Write("SN-A", {kCalibrationTypeCalibration, 1, kBase, 200});
    Write("SN-C", {kCalibrationTypeMeasurement, 1, kBase, 150});
    OpenCalibrationPage();
    calPage->Tree().GetAllItems(&items);
    DetailsProbe probe(&items, calPage);
    // One monitor for each case: 1 has a calibration, 3 a measurement and 4 no file. They become
    // seen[0], seen[1] and seen[2].
    for (const int number : {1, 3, 4}) {
        probe.List().clearSelection();
        // LineOf and SelectLine work on the fixture's history, which this test does not open, so
        // the row is searched for in the probe's own list.
        for (int line = 0; line < probe.List().topLevelItemCount(); ++line) {
            if (probe.RowMonitorNumber(line) == number)
                probe.List().topLevelItem(line)->setSelected(true);
        }
        probe.ShowDetails();
    }
    ASSERT_EQ(probe.seen.size(), 3u);
    using D = CCalibStateDetailedDlg;

    const auto& calibration = probe.seen[0];
    EXPECT_EQ(calibration.caption, "Calibration History : QVR-7705 SN-A");
    EXPECT_EQ(calibration.texts.at(D::kDateLabelId), "Date of last calibration");
    EXPECT_EQ(calibration.texts.at(D::kWhiteBrightnessId), "White  : 200.0 cd/m2");
    EXPECT_EQ(calibration.texts.at(D::kRedId), "Red    : ( 0.6400, 0.3300 )");
    EXPECT_EQ(calibration.texts.at(D::kColorTempId), "6500 K");
    EXPECT_EQ(calibration.texts.at(D::kGammaId), "2.20");
    EXPECT_EQ(calibration.texts.at(D::kInputId), "PC HDMI");
    EXPECT_EQ(calibration.texts.at(D::kResultId), "OK");
    // Write sets no target values, so this text shows the defaults of a record.
    EXPECT_EQ(calibration.texts.at(D::kTargetTextId),
              "Brightness : Max value\nWhite point : 3000 [K]\nGamma : 1.000000");
    EXPECT_FALSE(calibration.hidden.at(D::kTargetGroupId));
    // The comparison is exact, so the coordinates must come through saving and loading without any
    // rounding.
    EXPECT_THAT(calibration.points, ElementsAre(0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3291));

    const auto& measurement = probe.seen[1];
    EXPECT_EQ(measurement.texts.at(D::kDateLabelId), "Date of last measurement");
    // A measurement has no target to show, but its coordinates are still drawn, so only the target
    // group goes.
    EXPECT_TRUE(measurement.hidden.at(D::kTargetGroupId));
    EXPECT_FALSE(measurement.hidden.at(D::kDiagramId));

    const auto& none = probe.seen[2];
    // The details open even for a monitor without a record. The dashes are compared with their
    // spaces, which differ between the labels.
    EXPECT_EQ(none.texts.at(D::kWhiteBrightnessId), "White  : ---");
    EXPECT_EQ(none.texts.at(D::kBlackBrightnessId), "Black  :  ---");
    EXPECT_EQ(none.texts.at(D::kWhiteId), "White  :  ---");
    EXPECT_EQ(none.texts.at(D::kGammaId), " ---");
    EXPECT_TRUE(none.hidden.at(D::kDiagramId));
    EXPECT_TRUE(none.hidden.at(D::kTargetGroupId));
}

} // namespace
