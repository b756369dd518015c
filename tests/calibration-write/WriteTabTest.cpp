// The calibration page's write tab in a host window, offscreen, over its own monitor tree, data folder and program
// folder, against simulated LAN monitors through the real batch sender, dispatcher and link: calibration data files
// read back and written to a monitor (checked in the monitor and by reading it back), the files and monitors it
// refuses, the factory reset, and the manual gamma editor opened from the tab.
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationTime.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/calibration/pages/CColorGeometry.h"
#include "Stellwarden/calibration/pages/CGammaCorrectionDlg.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "tests/calibration-data/GammaFaults.h"
#include "tests/calibration-page/FakeCalibrator.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>

namespace fs = std::filesystem;

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Tab = CCalibrationWriteTab;

// The models of the test's display.ini.
constexpr char kGammaModel[] = "QVR-7706";       // CALIBTYPE 2
constexpr char kOtherGammaModel[] = "QVR-7708";  // CALIBTYPE 2
constexpr char kPointsModel[] = "QVR-3917";      // CALIBTYPE 1, six points
// Its point count sets it apart from the two six-point models: a six-point file is refused here
// with an error, while between the other two the tab asks and can go on.
constexpr char kEightPointModel[] = "QVR-3918";  // CALIBTYPE 1, eight points
constexpr char kOtherPointsModel[] = "QVR-3919"; // CALIBTYPE 1, six points

// Describes one monitor twice over, as the simulated device and as its record in the tree. Open
// numbers the specs by their position, so the first is monitor 1 and stands at monitors[0].
struct MonitorSpec {
    std::string model;
    std::string serial;
    std::string name;
};

// A table of the record's kind with values that no monitor holds by default.
CCalibrationData TableRecord(const std::string& model, const std::string& serial, int calibType) {
    CCalibrationData data;
    data.SetMonitor(model, serial, 1);
    data.SetBright(20);
    if (calibType == 2) {
        data.SetGammaRange(512);
        // All three curves stay within 0 to 1023 and differ from one another, so swapped colours
        // would show. Red wraps: entry 341 is 1023 and entry 342 is 1026 % 1024 = 2. Green falls
        // from 1023 to 1 at entry 511. Blue reaches 1023 at entry 508 and is held there by
        // std::min.
        for (int i = 0; i < 512; ++i)
            data.GetGammaTable()[i] = {(i * 3) % 1024, 1023 - 2 * i, std::min(1023, i * 2 + 7)};
    } else {
        data.SetPointCount(6);
        // Gives positions 40, 190, 340, 490, 640 and 790. The levels start at 900, 910 and 920 and
        // rise by one for each point, so no two levels in the table are equal and a mixed-up point
        // or colour shows in a comparison.
        for (int n = 0; n < 6; ++n)
            data.GetPoints()[n] = {40 + 150 * n, 900 + n, 910 + n, 920 + n};
    }
    return data;
}

// The table of a record of the kind as numbers in order.
std::vector<int> RecordTable(const CCalibrationData& data, int calibType) {
    std::vector<int> values;
    if (calibType == 2) {
        // The record's own count sets the length, so a table of the wrong size gives a vector of
        // another length and fails the comparison instead of being cut to fit.
        for (int i = 0; i < data.GetRange(); ++i)
            values.insert(values.end(),
                          {data.GetGammaTable()[i].R, data.GetGammaTable()[i].G, data.GetGammaTable()[i].B});
    } else {
        for (int n = 0; n < data.GetPositionNum(); ++n) {
            const ST_WB_POINT& p = data.GetPoints()[n];
            values.insert(values.end(), {p.Position, p.LevelR, p.LevelG, p.LevelB});
        }
    }
    return values;
}

// The same table as the simulated monitor holds it.
std::vector<int> MonitorTable(const sim::Monitor& monitor, int calibType) {
    std::vector<int> values;
    if (calibType == 2) {
        // The simulated monitor keeps one array for each colour, the record one R, G, B triple for
        // each entry. Reading across the colours gives the order of RecordTable, so that the two
        // vectors can be compared directly.
        const sim::GammaTable table = monitor.userGamma();
        for (int i = 0; i < 512; ++i)
            values.insert(values.end(), {table[0][i], table[1][i], table[2][i]});
    } else {
        for (const sim::WbPoint& p : monitor.wbPoints())
            values.insert(values.end(), {p.position, p.r, p.g, p.b});
    }
    return values;
}

// Fixture for the write tab. SetUp prepares the model table and the calibrator kinds, Open then
// builds the monitors and the page, and the tests drive the tab through Save, Read and Click.
// Answers to boxes have to be queued before the click that raises them, because the boxes are
// handled within that click.
class WriteTab : public OperationPageTest {
protected:
    void SetUp() override {
        OperationPageTest::SetUp();
        // The stream is a temporary that ends with this statement, so the table is complete on
        // disk before any page is created. Binary mode keeps the line ends exactly as written
        // here.
        std::ofstream(programFolder_ + "/display.ini", std::ios::binary)
            << "[ModelSection]\r\nMODELNUM=5\r\n"
               "[Model1]\r\nMODELNAME=QVR-7706\r\nCALIBTYPE=2\r\n"
               "[Model2]\r\nMODELNAME=QVR-7708\r\nCALIBTYPE=2\r\n"
               "[Model3]\r\nMODELNAME=QVR-3917\r\nCALIBTYPE=1\r\nCALIBPOINTNUM=6\r\n"
               "[Model4]\r\nMODELNAME=QVR-3918\r\nCALIBTYPE=1\r\nCALIBPOINTNUM=8\r\n"
               "[Model5]\r\nMODELNAME=QVR-3919\r\nCALIBTYPE=1\r\nCALIBPOINTNUM=6\r\n";
        kinds.Install();
    }
    void TearDown() override {
        // Both are plain pointers that own nothing. They are cleared before the base class tears
        // down its part, so neither is left pointing at a widget that has gone.
        tab = nullptr;
        calibrationPage = nullptr;
        OperationPageTest::TearDown();
    }

    // LAN monitors numbered from 1, each on a loopback address of its own, the simulated one of the same model
    // and serial number; then the page over them, shown, with monitor 1 chosen.
    void Open(const std::vector<MonitorSpec>& specs) {
        std::vector<TOLVEX_PANEL_DATA> records;
        for (std::size_t i = 0; i < specs.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            const std::string address = "127.0.23." + std::to_string(number);
            sim::Endpoint& endpoint = hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
            sim::Profile profile;
            profile.model = specs[i].model;
            profile.serial = specs[i].serial;
            monitors.push_back({number, &hub.addMonitor(endpoint, profile)});
            TOLVEX_PANEL_DATA record = Monitor(number, specs[i].name.c_str(), 0, specs[i].model.c_str());
            // snprintf cuts a serial number that is too long for the field and still ends it with
            // a null character.
            std::snprintf(record.serialNo, sizeof record.serialNo, "%s", specs[i].serial.c_str());
            record.interfaceType = 1;
            record.ipAddress = dispatchtest::Ipv4(address);
            // The port is taken from the endpoint after it was added, so the record leads to the
            // simulated monitor created for the same spec.
            record.dataPort = endpoint.port();
            records.push_back(record);
        }
        // The records have to be stored before the page is created, since the page's tree is
        // expected to contain them when Choose looks up monitor 1 below.
        WritePanels(records);
        host = std::make_unique<QWidget>();
        host->resize(1100, 800);
        calibrationPage = new CCalibrationDlg;
        ASSERT_TRUE(calibrationPage->Create(host.get()));
        calibrationPage->show();
        host->show();
        calibrationPage->Tabs().TabBar()->setCurrentIndex(CCalibrationTabCtrl::kWriteTab);
        tab = &calibrationPage->Tabs().WriteTab();
        Choose(1);
    }
    void Choose(int number) {
        CPanelTreeCtrl& tree = calibrationPage->Tree();
        HTREEITEM item = tree.FindItemByNumber(number, false);
        ASSERT_NE(item, nullptr);
        tree.SelectItemByData(tree.GetItemData(item));
        ASSERT_TRUE(tab->IsAvailable());
        // Drops whatever opening the page and selecting the monitor sent. What a test later finds
        // in the log therefore came after the last Choose, unless it cleared the log again itself.
        hub.clearLog();
    }

    // Two folders are in play: the files an operator picks are saved under CalibrationUserData,
    // while the files the page writes by itself when sending are looked for under CalibrationData.
    std::string UserFile(const std::string& name) const { return DataFile("CalibrationUserData/" + name); }
    std::string DataFolderFile(const std::string& name) const { return DataFile("CalibrationData/" + name); }
    // Saves the record, with its results, as a file of the user-data folder.
    std::string Save(const std::string& name, CCalibrationData data, bool withResults = true) {
        fs::create_directories(DataFile("CalibrationUserData"));
        EXPECT_TRUE(data.SaveAs(UserFile(name), withResults));
        return UserFile(name);
    }
    // Writes the text byte for byte without going through a record, which lets a test store
    // damaged files as well.
    std::string SaveText(const std::string& name, const std::string& text) {
        fs::create_directories(DataFile("CalibrationUserData"));
        std::ofstream(UserFile(name), std::ios::binary) << text;
        return UserFile(name);
    }

    QAbstractButton* Button(int id) const { return ui::FindControl<QAbstractButton>(tab, id); }
    // isHidden() gives the control's own state and does not depend on its parents being visible,
    // so the answer holds even if the page around it is not on the screen.
    bool Shown(int id) const { return !ui::FindControlWidget(tab, id)->isHidden(); }
    void Click(int id) {
        QAbstractButton* button = Button(id);
        ASSERT_TRUE(Shown(id)) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
    }
    // The operator chooses the file in the open dialog of "Read files".
    void Read(const std::string& path, std::initializer_list<int> answers = {}) {
        // The path and the message answers must all be queued before the click: the open dialog
        // and the boxes that follow it come up while the click is being handled. The answers are
        // used in the order given.
        prompts_.AnswerOpenFile(path);
        for (const int answer : answers)
            prompts_.AnswerMessage(answer);
        Click(Tab::kReadFilesId);
    }
    // Lists the text ids of the message boxes in the order they came up and leaves out the open
    // dialogs. The list covers the whole test so far, so a caller interested in one step has to
    // compare with the count before it.
    std::vector<int> MessageIds() const {
        std::vector<int> ids;
        for (const ui::PromptCall& call : prompts_.Calls()) {
            if (call.kind == ui::PromptKind::Message)
                ids.push_back(call.message.textId);
        }
        return ids;
    }
    // Works on a copy of the calls and drops entries from its end until a message box is last.
    // Without any message box it returns a default PromptCall, so a test's check of the text id
    // fails rather than reading from an empty list.
    ui::PromptCall LastMessage() const {
        std::vector<ui::PromptCall> calls = prompts_.Calls();
        while (!calls.empty() && calls.back().kind != ui::PromptKind::Message)
            calls.pop_back();
        return calls.empty() ? ui::PromptCall{} : calls.back();
    }
    std::vector<std::string> DataFolderFiles() const {
        std::vector<std::string> names;
        if (fs::exists(DataFile("CalibrationData"))) {
            for (const auto& entry : fs::directory_iterator(DataFile("CalibrationData")))
                names.push_back(entry.path().filename().string());
        }
        // The order of directory_iterator is unspecified, so the names are sorted before tests
        // compare them with fixed lists. The dot sorts before W, which puts "_SN001_.ini" ahead of
        // "_SN001_W1.ini". A folder that does not exist counts as empty.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before kinds, so it is constructed first and destroyed after it.
    calpagetest::KindsReset resetKinds;
    calpagetest::FakeKinds kinds;
    CCalibrationDlg* calibrationPage = nullptr;
    Tab* tab = nullptr;
};

// ---- Writing a file back ----

struct RoundTripCase {
    const char* name;
    const char* model;
    int calibType;
};

// Runs the same round trip for a gamma table and for white balance points; calibType selects which
// table the helpers build and compare.
class RoundTrip : public WriteTab, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, ASavedFileIsWrittenToTheMonitorAndReadsBackEqual) {
    const RoundTripCase& c = GetParam();
    Open({{c.model, "SN001", "[001] Lobby"}});
    sim::Monitor& monitor = *monitors[0].sim;
    // Taken before anything is sent, because the current-data file checked at the end must hold
    // this table and not the new one.
    const std::vector<int> before = MonitorTable(monitor, c.calibType);

    CCalibrationData file = TableRecord(c.model, "SN001", c.calibType);
    file.GetResult().Set(180.5, 0.4, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06, 0.3127, 0.329, 6500, 2.2, 0, 0, 0);
    file.SaveTime = ParseCalibrationTime("2024/05/06 07:08:09");
    const std::string path = Save(std::string(c.model) + "_SN001_W.ini", file);
    Read(path);
    const ui::PromptCall dialog = prompts_.Calls().front();
    EXPECT_EQ(dialog.file.fileName, path) << "the monitor's own written-data file is offered";
    EXPECT_EQ(dialog.file.filter, "Target File (*.ini)|*.ini||");

    EXPECT_EQ(tab->Text(Tab::kFileId), path);
    // The texts are rounded to fixed decimals: 0.329 shows as 0.3290 and 2.2 as 2.20. The diagram
    // below is checked against the number itself.
    EXPECT_EQ(tab->Text(Tab::kBrightnessId), "White  : 180.5 cd/m2");
    EXPECT_EQ(tab->Text(Tab::kWhitePointId), "White  : ( 0.3127, 0.3290 )");
    EXPECT_EQ(tab->Text(Tab::kGammaId), "2.20");
    EXPECT_EQ(tab->Text(Tab::kDateId), "2024/05/06 07:08:09");
    EXPECT_TRUE(tab->HasDiagram());
    EXPECT_TRUE(Shown(Tab::kDiagramId));
    EXPECT_DOUBLE_EQ(tab->Diagram().Points()[CColorGeometry::kWhiteX], 0.3127);
    EXPECT_TRUE(Button(Tab::kSendId)->isEnabled());

    prompts_.AnswerMessage(ui::IDYES);
    Click(Tab::kSendId);
    const ui::PromptCall question = LastMessage();
    EXPECT_EQ(question.message.textId, 7322);
    EXPECT_EQ(question.message.text, ui::FillFormat(ui::LoadResString(7322), {std::string("[001]")}));
    // The second button is the default, so pressing Enter on the question does not start a write.
    EXPECT_EQ(question.DefaultButton(), ui::MB_DEFBUTTON2);

    // On the monitor, and read back through the page's transfer.
    EXPECT_EQ(MonitorTable(monitor, c.calibType), RecordTable(file, c.calibType));
    // 20 is the backlight value TableRecord puts in each record; it has to reach the monitor along
    // with the table.
    EXPECT_EQ(monitor.get("BCLB"), 20);
    CCalibrationData readBack;
    // Six is the CALIBPOINTNUM of the points model in display.ini. In the gamma case the count has
    // no effect on the check, because RecordTable then looks at the gamma table alone.
    readBack.SetPointCount(6);
    PanelDataArray chosen = calibrationPage->ModelMonitors();
    ASSERT_EQ(calibrationPage->Communication().ReadCalibration(&readBack, &chosen), 1);
    EXPECT_EQ(RecordTable(readBack, c.calibType), RecordTable(file, c.calibType));

    // The monitor's data before the write, and what it holds after it, in their files.
    EXPECT_THAT(DataFolderFiles(),
                ElementsAre(std::string(c.model) + "_SN001_.ini", std::string(c.model) + "_SN001_W1.ini"));
    CCalibrationData current;
    ASSERT_EQ(current.Load(DataFolderFile(std::string(c.model) + "_SN001_.ini")), 1);
    EXPECT_EQ(RecordTable(current, c.calibType), before);
    CCalibrationData written;
    ASSERT_EQ(written.Load(DataFolderFile(std::string(c.model) + "_SN001_W1.ini")), 1);
    // The kept file is not a plain copy of the one read: its type is 3 where the operator's file
    // has 1, and it carries the monitor's usage time. Table and results are carried over
    // unchanged.
    EXPECT_EQ(written.Type, 3);
    EXPECT_EQ(written.UsageTime, 1000);
    EXPECT_EQ(RecordTable(written, c.calibType), RecordTable(file, c.calibType));
    EXPECT_DOUBLE_EQ(written.GetResult().BrightnessWhite, 180.5) << "the results of the file go with it";
}

// The lambda turns the case name into the test's suffix. GoogleTest requires these suffixes to be
// unique and made of letters, digits and underscores, so the name fields must keep to that.
INSTANTIATE_TEST_SUITE_P(Kinds, RoundTrip,
                         ::testing::Values(RoundTripCase{"UserGamma", kGammaModel, 2},
                                           RoundTripCase{"WhiteBalancePoints", kPointsModel, 1}),
                         [](const auto& info) { return info.param.name; });

// A file the operator picks that is a symbolic link of his is read where the link leads, as it was saved there;
// the tab names the file he picked.
TEST_F(WriteTab, APickedLinkIsReadThrough) {
    Open({{kGammaModel, "SN001", "[001] Lobby"}});
    const std::string saved = Save("lobby.ini", TableRecord(kGammaModel, "SN001", 2));
    // The link has another name and another folder than its target, so the path shown in the tab
    // tells which of the two was kept.
    const std::string link = DataFile("picked.ini");
    fs::create_symlink(saved, link);
    Read(link);
    EXPECT_TRUE(MessageIds().empty());
    EXPECT_EQ(tab->Text(Tab::kFileId), link);
    EXPECT_TRUE(Button(Tab::kSendId)->isEnabled());
}

// ---- What the tab shows ----

TEST_F(WriteTab, AFileWithoutResultsShowsDashesAndNoDiagramButCanBeSent) {
    Open({{kGammaModel, "SN001", "[001] Lobby"}, {kPointsModel, "SN002", "[002] Hall"}});
    for (const int id : {Tab::kReadFilesId, Tab::kSendId, Tab::kGammaEditorId, Tab::kFactoryResetId, Tab::kFileId})
        EXPECT_TRUE(Shown(id)) << id;
    EXPECT_FALSE(Shown(Tab::kStatusId));
    EXPECT_FALSE(Shown(Tab::kDiagramId));
    EXPECT_FALSE(Button(Tab::kSendId)->isEnabled()) << "nothing to send before a file is read";
    EXPECT_TRUE(Button(Tab::kGammaEditorId)->isEnabled());

    Read(Save("plain.ini", TableRecord(kGammaModel, "SN001", 2), false));
    // Dashes mean that a file is loaded but has no results. After a refused file the same fields
    // are empty instead, which RefusedReads checks.
    for (const int id : {Tab::kBrightnessId, Tab::kWhitePointId, Tab::kGammaId, Tab::kDateId})
        EXPECT_EQ(tab->Text(id), "---") << id;
    EXPECT_FALSE(tab->HasDiagram());
    EXPECT_FALSE(Shown(Tab::kDiagramId));
    EXPECT_FALSE(Shown(Tab::kScaleXId));
    EXPECT_TRUE(Button(Tab::kSendId)->isEnabled());
    EXPECT_TRUE(hub.received(*monitors[0].sim).empty()) << "reading a file sends nothing";

    // A points model has no gamma editor; "Single Mode" again leaves only the guide text.
    Choose(2);
    // The editor button follows the chosen monitor, not the file: the gamma file read for monitor
    // 1 is still loaded here.
    EXPECT_FALSE(Button(Tab::kGammaEditorId)->isEnabled());
    QTest::mouseClick(ui::FindControl<QAbstractButton>(calibrationPage, CCalibrationDlg::kSingleModeId),
                      Qt::LeftButton);
    EXPECT_TRUE(Shown(Tab::kStatusId));
    EXPECT_EQ(tab->StatusText(), ui::LoadResString(183));
    for (const int id : {Tab::kReadFilesId, Tab::kSendId, Tab::kDataGroupId, Tab::kFileId, Tab::kFactoryResetId})
        EXPECT_FALSE(Shown(id)) << id;
}

// ---- Files the tab refuses to read ----

struct RefusedRead {
    const char* name;
    // The file chosen, made in the user-data folder (empty: a path where no file is).
    std::function<std::string(CCalibrationData& good)> text;
    int answer; // to the box
    // Text id of the one box the file must raise; for the cases with a key it is also the format
    // of the expected text.
    int box;
    unsigned icon;
    std::string key = {}; // for 7323 and 7324: the key the box names
};

// Changes the first match only and returns the text unchanged when there is none. A case built on
// a line that FormatText no longer writes would then offer an intact file, and the test would fail
// for want of a box.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class RefusedReads : public WriteTab, public ::testing::WithParamInterface<RefusedRead> {};

TEST_P(RefusedReads, ARefusedFileLeavesTheTabEmptyAndSendsNothing) {
    const RefusedRead& c = GetParam();
    Open({{kGammaModel, "SN001", "[001] Lobby"}});
    CCalibrationData good = TableRecord(kGammaModel, "SN001", 2);
    // A good file is loaded first so that the tab has a path, values and a diagram to lose. On an
    // empty tab the checks after the refusal would pass without proving anything.
    const std::string goodPath = Save("good.ini", good);
    Read(goodPath);
    ASSERT_EQ(tab->FilePath(), goodPath);
    ASSERT_TRUE(Shown(Tab::kDiagramId));
    // Counts the boxes up to here, so that the check below proves exactly one more for the refused
    // file.
    const std::size_t asked = MessageIds().size();

    const std::string text = c.text(good);
    // An empty text stands for a file that does not exist: the path is formed, but nothing is
    // saved there.
    const std::string path = text.empty() ? UserFile("missing.ini") : SaveText("bad.ini", text);
    Read(path, {c.answer});

    const std::vector<int> ids = MessageIds();
    ASSERT_EQ(ids.size(), asked + 1);
    EXPECT_EQ(ids.back(), c.box);
    const ui::PromptCall box = LastMessage();
    EXPECT_EQ(box.Icon(), c.icon);
    if (!c.key.empty()) {
        // The box names the key first and then the file without its folder, for example Type and
        // bad.ini.
        EXPECT_EQ(box.message.text, ui::FormatResString(c.box, {c.key, fs::path(path).filename().string()}));
    }
    // Nothing of the previous file stands beside the box: no path, values, diagram or Send.
    EXPECT_EQ(tab->FilePath(), "");
    for (const int id : {Tab::kFileId, Tab::kBrightnessId, Tab::kWhitePointId, Tab::kGammaId, Tab::kDateId})
        EXPECT_EQ(tab->Text(id), "") << id;
    EXPECT_FALSE(tab->HasDiagram());
    EXPECT_FALSE(Shown(Tab::kDiagramId));
    EXPECT_FALSE(Button(Tab::kSendId)->isEnabled());
    EXPECT_TRUE(hub.received(*monitors[0].sim).empty());
}

// Works on a copy, so the record passed in stays as it was. The change is made through the
// record's own setters, and the file written from it is well formed apart from the value under
// test.
CCalibrationData Changed(const CCalibrationData& good, const std::function<void(CCalibrationData&)>& change) {
    CCalibrationData data;
    data.Copy(good);
    change(data);
    return data;
}

constexpr unsigned kError = ui::MB_ICONERROR;
constexpr unsigned kAsked = ui::MB_ICONQUESTION;

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedReads,
    ::testing::Values(
        RefusedRead{"OtherModelOfOtherType",
                    [](CCalibrationData&) { return TableRecord(kPointsModel, "SN001", 1).FormatText(true); }, ui::IDOK,
                    7247, kError},
        RefusedRead{"OtherModelDeclined",
                    [](CCalibrationData&) { return TableRecord(kOtherGammaModel, "SN001", 2).FormatText(true); },
                    ui::IDNO, 7248, kAsked},
        RefusedRead{"OtherSerialDeclined",
                    [](CCalibrationData&) { return TableRecord(kGammaModel, "SN999", 2).FormatText(true); }, ui::IDNO,
                    7249, kAsked},
        RefusedRead{"ModelNotInTheTable",
                    [](CCalibrationData&) { return TableRecord("QVR-0000", "SN001", 2).FormatText(true); }, ui::IDOK,
                    7125, ui::MB_ICONWARNING},
        RefusedRead{"ControlCharacterInTheModel",
                    [](CCalibrationData& good) {
                        // The bracket is not a hexadecimal digit, so the escape ends after 1b and
                        // the name gets a single ESC character followed by "[2J". The expected box
                        // is the one for a model that the table does not list.
                        return Replace(good.FormatText(true), "ModelName=QVR-7706", "ModelName=QVR-7706\x1b[2J");
                    },
                    ui::IDOK, 7125, ui::MB_ICONWARNING},
        RefusedRead{"NoType", [](CCalibrationData& good) { return Replace(good.FormatText(true), "Type=1\r\n", ""); },
                    ui::IDOK, 7323, kError, "Type"},
        RefusedRead{"PresetFileType",
                    [](CCalibrationData& good) { return Replace(good.FormatText(true), "Type=1\r\n", "Type=5\r\n"); },
                    ui::IDOK, 7324, kError, "Type"},
        RefusedRead{"ShortGammaTable",
                    [](CCalibrationData& good) {
                        // 100 entries instead of 512 give a readable file with an unusable table,
                        // so the box names the key Range. The count of 99999 further down ends in
                        // box 7250 instead, the same as a missing file.
                        return Changed(good, [](CCalibrationData& d) { d.SetGammaRange(100); }).FormatText(true);
                    },
                    ui::IDOK, 7324, kError, "Range"},
        RefusedRead{
            "GammaValueBeyondTenBits",
            [](CCalibrationData& good) {
                // Ten bits end at 1023. One value of 4000 among otherwise valid entries is enough
                // to refuse the file, and the box names Range, the key of the table, rather than
                // the entry.
                return Changed(good, [](CCalibrationData& d) { d.GetGammaTable()[6].R = 4000; }).FormatText(true);
            },
            ui::IDOK, 7324, kError, "Range"},
        RefusedRead{"BacklightBeyondFourDigits",
                    [](CCalibrationData& good) {
                        // 123456 has six digits, two more than the field may have.
                        return Changed(good, [](CCalibrationData& d) { d.SetBright(123456); }).FormatText(true);
                    },
                    ui::IDOK, 7324, kError, "Bright"},
        RefusedRead{"CountBeyondAnyTable",
                    [](CCalibrationData& good) { return Replace(good.FormatText(true), "Range=512", "Range=99999"); },
                    ui::IDOK, 7250, kError},
        RefusedRead{"NoFileThere", [](CCalibrationData&) { return std::string(); }, ui::IDOK, 7250, kError}),
    [](const auto& info) { return info.param.name; });

// ---- Sending ----

TEST_F(WriteTab, SendAsksOrRefusesForEveryOtherMonitorAndSendsNothingUnlessConfirmed) {
    Open({{kPointsModel, "SN001", "[001] Hall"},
          {kPointsModel, "SN002", "Lobby"},
          {kGammaModel, "SN003", "[003] Gamma"},
          {kEightPointModel, "SN004", "[004] Eight"},
          {kOtherPointsModel, "SN005", "[005] Other"}});
    // The file belongs to monitor 1. The other four differ from it in one respect each: serial
    // number, kind of table, number of points, and model.
    const std::string path = Save("points.ini", TableRecord(kPointsModel, "SN001", 1));
    Read(path);
    ASSERT_TRUE(Button(Tab::kSendId)->isEnabled());

    // One row for each monitor: the box expected, the texts that fill it in order, and its icon. A
    // question icon means that the operator may go on, an error icon that the write is refused
    // outright.
    const struct {
        int monitor;
        int box;
        std::vector<std::string> args;
        unsigned icon;
    } cases[] = {
        {1, 7322, {"[001]"}, kAsked},
        {2, 7321, {"points.ini", ""}, kAsked}, // a name without "]" gives no label
        {3, 7319, {"points.ini", "[003]"}, kError},
        {4, 61350, {"PositionNum", "points.ini", "[004]"}, kError},
        {5, 7320, {"points.ini", "[005]"}, kAsked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.monitor);
        // The file stays loaded while the choice moves on, so one read serves all the rows. Choose
        // also clears the log, which makes the check for silence below apply to this row alone.
        Choose(c.monitor);
        prompts_.AnswerMessage(c.icon == kAsked ? ui::IDNO : ui::IDOK);
        Click(Tab::kSendId);
        const ui::PromptCall box = LastMessage();
        EXPECT_EQ(box.message.textId, c.box);
        std::string expected = ui::LoadResString(c.box);
        // The rows have one to three arguments, so the placeholders are filled one call at a time
        // from left to right. An empty label still has to take its place, as in the row for
        // monitor 2.
        for (const std::string& arg : c.args)
            expected = ui::FillFormat(expected, {arg});
        EXPECT_EQ(box.message.text, expected);
        EXPECT_EQ(box.Icon(), c.icon);
        // Looks at all the monitors, not just the chosen one, so data sent to the wrong address
        // would be noticed too.
        for (const SimMonitor& monitor : monitors)
            EXPECT_TRUE(hub.received(*monitor.sim).empty()) << monitor.number;
        // Not even the file with the monitor's present data may be made before the operator has
        // agreed.
        EXPECT_TRUE(DataFolderFiles().empty());
    }

    // Yes to the other model: the data goes to that monitor and is kept under its own name.
    Choose(5);
    prompts_.AnswerMessage(ui::IDYES);
    Click(Tab::kSendId);
    // monitors counts from 0, so monitor 5 is at index 4. TableRecord gives the same values on
    // each call, so a fresh record can stand in for the file.
    EXPECT_EQ(MonitorTable(*monitors[4].sim, 1), RecordTable(TableRecord(kPointsModel, "SN001", 1), 1));
    EXPECT_THAT(DataFolderFiles(), ElementsAre("QVR-3919_SN005_.ini", "QVR-3919_SN005_W1.ini"));
    // After the write the tab's record names the monitor that received the data, no longer the
    // QVR-3917 with SN001 from the file.
    EXPECT_EQ(tab->ReadRecord().ModelName, kOtherPointsModel);
    EXPECT_EQ(tab->ReadRecord().Serial, "SN005");
}

TEST_F(WriteTab, AFailedWriteEndsBeforeTheUsageTimeAndTheWrittenDataFile) {
    Open({{kPointsModel, "SN001", "[001] Hall"}});
    sim::Monitor& monitor = *monitors[0].sim;
    const std::vector<int> before = MonitorTable(monitor, 1);
    monitor.addFault(RefuseSets("WBST"));
    Read(Save("points.ini", TableRecord(kPointsModel, "SN001", 1)));
    prompts_.AnswerMessage(ui::IDYES);
    // The refused command is reported through a box of the sending side, which has its own queue
    // of answers. The Yes queued above answers the tab's question before that.
    boxes.Answer(dispatchtest::Choice::Abort);
    Click(Tab::kSendId);

    const std::vector<std::string> received = hub.received(monitor);
    const auto write = std::find(received.begin(), received.end(), "FACT0001");
    ASSERT_NE(write, received.end());
    // The search starts at FACT0001, where the write begins, so a usage-time query sent before the
    // write would not count.
    EXPECT_EQ(std::find(write, received.end(), "UTIM????"), received.end()) << "no usage time after the failure";
    EXPECT_EQ(received.back(), "FACT0104") << "the monitor is let out of factory mode";
    EXPECT_EQ(MonitorTable(monitor, 1), before);
    // The present data is saved before the write begins, so its file remains, while the one for
    // written data is missing.
    EXPECT_THAT(DataFolderFiles(), ElementsAre("QVR-3917_SN001_.ini"));
}

TEST_F(WriteTab, WrittenDataThatCannotBeReadBackIsReportedAndNotFiled) {
    Open({{kGammaModel, "SN001", "[001] Lobby"}});
    // The monitor has its current-data file already, so the first gamma read is the one after the write.
    fs::create_directories(DataFile("CalibrationData"));
    std::ofstream(DataFolderFile("QVR-7706_SN001_.ini"), std::ios::binary) << "[CalibrationSection]\r\nType=0\r\n";
    hub.addFault(GammaQueryFault("UGBR", "gammaNonDigit", -1));
    const CCalibrationData file = TableRecord(kGammaModel, "SN001", 2);
    Read(Save("gamma.ini", file));
    // Two boxes are expected in this order: the question before sending, and the warning that the
    // data could not be read back.
    prompts_.AnswerMessage(ui::IDYES).AnswerMessage(ui::IDOK);
    Click(Tab::kSendId);

    // The fault concerns the gamma query, so the table itself still arrives. What fails is the
    // check after it, and that is enough to keep the written-data file from being made.
    EXPECT_EQ(MonitorTable(*monitors[0].sim, 2), RecordTable(file, 2));
    const ui::PromptCall box = LastMessage();
    EXPECT_EQ(box.message.textId, 7814);
    EXPECT_EQ(box.Icon(), ui::MB_ICONWARNING);
    EXPECT_THAT(DataFolderFiles(), ElementsAre("QVR-7706_SN001_.ini"));
}

// ---- Factory reset ----

TEST_F(WriteTab, FactoryResetSendsItsThreeSettingsOnlyAfterOk) {
    Open({{kGammaModel, "SN001", "[001] Lobby"}});
    sim::Monitor& monitor = *monitors[0].sim;
    sim::GammaTable shaped{};
    // A flat curve at 300 and a BCLM of 1 both differ from the state after a reset, so the checks
    // at the end can tell that the reset took effect.
    for (auto& colour : shaped)
        colour.fill(300);
    monitor.setUserGamma(shaped);
    monitor.set("BCLM", 1);

    prompts_.AnswerMessage(ui::IDCANCEL);
    Click(Tab::kFactoryResetId);
    const ui::PromptCall question = LastMessage();
    EXPECT_EQ(question.message.textId, 297);
    EXPECT_EQ(question.Buttons(), ui::MB_OKCANCEL);
    EXPECT_EQ(question.Icon(), ui::MB_ICONWARNING);
    EXPECT_TRUE(hub.received(monitor).empty());

    prompts_.AnswerMessage(ui::IDOK);
    Click(Tab::kFactoryResetId);
    // ElementsAre fixes the order and the number of commands: these three and nothing else, with
    // no query among them.
    EXPECT_THAT(hub.received(monitor), ElementsAre("BCLM0000", "PRST0001", "UGRS0000"));
    EXPECT_EQ(monitor.get("BCLM"), 0);
    EXPECT_EQ(monitor.userGamma()[1][511], 1023);
    // The reset curve is a straight line from 0 to 1023 over 512 entries: entry 100 is 100 * 1023
    // / 511, about 200.2, which gives 200. Before the reset it was 300.
    EXPECT_EQ(monitor.userGamma()[1][100], 200);
}

// ---- The manual gamma editor ----

// What the editor showed when it opened; it is closed at once.
struct EditorSeen {
    // Stays false when no editor comes up, which is how a test sees that the operator's No was
    // respected.
    bool opened = false;
    bool transmitEnabled = false;
    GammaCurve red{};
    // Holds the window title of the editor.
    std::string model;
};

// Has to exist before the click that opens the editor: the editor is modal, so the click does not
// return until something closes it. The watch waits for the active modal window to be the editor,
// notes what it shows and presses Close. The EditorSeen must outlive the watch.
class EditorWatch {
public:
    explicit EditorWatch(EditorSeen* seen)
        : ready_([] { return dynamic_cast<CGammaCorrectionDlg*>(QApplication::activeModalWidget()) != nullptr; },
                 [seen] {
                     auto* editor = dynamic_cast<CGammaCorrectionDlg*>(QApplication::activeModalWidget());
                     seen->opened = true;
                     seen->transmitEnabled =
                         ui::FindControlWidget(editor, CGammaCorrectionDlg::kTransmitId)->isEnabled();
                     // The curve is copied while the editor is open; the Close click has to remain
                     // the last step, since the dialog may not be used after it.
                     seen->red = editor->WorkTables()[CGammaCorrectionDlg::kRed];
                     seen->model = ui::ToStdString(editor->windowTitle());
                     ui::FindControl<QAbstractButton>(editor, CGammaCorrectionDlg::kCloseId)->click();
                 }) {}

private:
    dispatchtest::WhenReady ready_;
};

GammaCurve RedCurve(const CCalibrationData& data) {
    GammaCurve curve{};
    for (int i = 0; i < 512; ++i)
        curve[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(data.GetGammaTable()[i].R);
    return curve;
}

TEST_F(WriteTab, TheGammaEditorAsksForTheStandardColourModeAndOpensOnTheFileRead) {
    Open({{kGammaModel, "SN001", "[001] Lobby"}});
    sim::Monitor& monitor = *monitors[0].sim;
    // A mode other than the standard one is needed to make the tab ask; with the monitor in mode 0
    // the editor opens without a question.
    monitor.set("BMOD", 3);
    const CCalibrationData file = TableRecord(kGammaModel, "SN001", 2);
    Read(Save("gamma.ini", file));

    EditorSeen declined;
    {
        // Kept in place although no editor is expected: if one did open, the watch would record
        // and close it, and the test would fail instead of hanging.
        EditorWatch watch(&declined);
        prompts_.AnswerMessage(ui::IDNO);
        Click(Tab::kGammaEditorId);
    }
    const ui::PromptCall question = LastMessage();
    EXPECT_EQ(question.message.textId, 474);
    EXPECT_EQ(question.message.text, ui::FormatResString(474, {std::string("sRGB"), std::string("sRGB")}));
    EXPECT_FALSE(declined.opened);
    EXPECT_EQ(monitor.get("BMOD"), 3);
    // Declining costs a single query; the mode is read but not set.
    EXPECT_THAT(hub.received(monitor), ElementsAre("BMOD????"));

    // Without this the query of the declined attempt would still be in the log and would appear in
    // the list checked below.
    hub.clearLog();
    EditorSeen seen;
    {
        EditorWatch watch(&seen);
        prompts_.AnswerMessage(ui::IDYES);
        Click(Tab::kGammaEditorId);
    }
    EXPECT_THAT(hub.received(monitor), ElementsAre("BMOD????", "BMOD0000"));
    EXPECT_EQ(monitor.get("BMOD"), 0);
    ASSERT_TRUE(seen.opened);
    EXPECT_TRUE(seen.transmitEnabled) << "the file's curves can be sent at once";
    EXPECT_EQ(seen.red, RedCurve(file));
}

TEST_F(WriteTab, AFileWithoutAUserGammaTableGivesTheEditorNoCurves) {
    Open({{kGammaModel, "SN001", "[001] Lobby"}, {kPointsModel, "SN002", "[002] Hall"}});
    Choose(2);
    // Read while the points monitor is chosen, because for the gamma monitor this file would be
    // refused as the wrong kind. Choosing monitor 1 afterwards leaves it loaded.
    Read(Save("points.ini", TableRecord(kPointsModel, "SN002", 1)));
    Choose(1);
    EditorSeen seen;
    {
        EditorWatch watch(&seen);
        Click(Tab::kGammaEditorId);
    }
    ASSERT_TRUE(seen.opened);
    EXPECT_FALSE(seen.transmitEnabled);
    // With no gamma table in the file the editor starts from the identity curve, and sending stays
    // disabled.
    EXPECT_EQ(seen.red, IdentityGammaCurve());
    // The mode is queried and found to be the standard one already, so no command to set it
    // follows and no answer had to be queued.
    EXPECT_THAT(hub.received(*monitors[0].sim), ElementsAre("BMOD????"));
}

} // namespace
