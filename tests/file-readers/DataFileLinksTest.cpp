// Data files of the group-shared data folder at whose names another member of the group planted a symbolic link
// to a file of the operator's: each is reported as a file that cannot be read (or read as the missing file the
// Windows rules make of it), every save of it fails, and the file the link names is never copied into the data
// folder, where the whole group could read it. A folder of the data folder replaced by a link to a folder of the
// operator's is refused alike, at any depth, and nothing is made, changed or deleted where it leads.
#include "Stellwarden/app/CAuthentificationDlg.h"
#include "Stellwarden/app/LogonStrings.h"
#include "Stellwarden/app/PasswordFile.h"
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationHistory.h"
#include "Stellwarden/calibration/engine/CalibrationLog.h"
#include "Stellwarden/calibration/pages/CalibrationResultFiles.h"
#include "Stellwarden/calibration/pages/CalibrationRunRecord.h"
#include "Stellwarden/calibration/pages/DcpFile.h"
#include "Stellwarden/calibration/pages/PresetFile.h"
#include "Stellwarden/calibration/pages/UnfinishedRun.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/registry/CalibrationDataFiles.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Stellwarden/schedule/CConfigMailPage.h"
#include "Stellwarden/schedule/CMailAddressDlg.h"
#include "Stellwarden/schedule/CMailScheduleList.h"
#include "Stellwarden/schedule/store/CScheduleStore.h"
#include "Stellwarden/schedule/store/ScheduleFiles.h"
#include "TOLVEX/TOLVEX.h"
#include "platform/paths.h"
#include "tests/logon/LogonTestSupport.h"
#include "tests/schedule/ScheduleTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QCheckBox>
#include <QTableWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using scheduletest::ReadFile;
using scheduletest::WriteFile;

constexpr int kIdsCannotReadFile = 62500;
constexpr int kIdsCannotCreateMailAddress = 206;
constexpr int kIdsCannotCreateSchedule = 168;

// A file of the operator's that each data format would take: an address line, an INI section, a schedule line.
constexpr char kSecret[] =
    "victim-secret@example.com,3\r\n[Config]\r\nCustomize=7\r\nAuthority=2\r\n1,08:00,,0,127\r\n";
constexpr char kMarker[] = "victim-secret";

class DataFileLinksTest : public scheduletest::AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        // The data folder as the program makes it: shared with the group, so a copy would be the group's to read.
        fs::permissions(DataFile(""), fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
        fs::create_directories(folder_.File("home"));
        WriteFile(secret_, kSecret);
        fs::permissions(secret_, fs::perms::owner_read | fs::perms::owner_write);
    }

    // Plants the link at name in the data folder.
    void Plant(const std::string& name) {
        fs::create_directories(fs::path(DataFile(name)).parent_path());
        fs::create_symlink(secret_, DataFile(name));
    }

    // The text ids of the boxes shown since the last call, each answered with OK, each with the error icon.
    std::vector<int> TakeBoxes() {
        std::vector<int> ids;
        for (const ui::PromptCall& call : TakeCalls()) {
            ids.push_back(call.message.textId);
            EXPECT_EQ(call.Icon(), ui::MB_ICONERROR) << call.message.text;
        }
        return ids;
    }

    // The boxes shown since the last call.
    std::vector<ui::PromptCall> TakeCalls() {
        const std::vector<ui::PromptCall> calls = prompts_.Calls();
        std::vector<ui::PromptCall> taken(calls.begin() + static_cast<std::ptrdiff_t>(seenBoxes_), calls.end());
        seenBoxes_ = calls.size();
        return taken;
    }

    // The plain files below the data folder that hold a piece of the operator's file.
    std::vector<std::string> Copies() const {
        std::vector<std::string> copies;
        for (const auto& entry : fs::recursive_directory_iterator(DataFile(""))) {
            if (entry.is_regular_file() && !entry.is_symlink() &&
                ReadFile(entry.path().string()).find(kMarker) != std::string::npos) {
                copies.push_back(entry.path().string());
            }
        }
        return copies;
    }

    std::string secret_ = folder_.File("home/private.txt");
    ui::ScriptedPrompts prompts_;
    std::size_t seenBoxes_ = 0;

public:
    // What the cases use.
    using AppFolderTest::app_;
    using AppFolderTest::DataFile;
    QWidget host_;
};

struct LinkCase {
    const char* name; // in the data folder
    std::function<void(DataFileLinksTest&)> readAndSave;
    std::vector<int> boxes; // what the operator is told
};

TEST_F(DataFileLinksTest, APlantedLinkIsRefusedAndNothingIsCopied) {
    const LinkCase cases[] = {
        {"HLVCtrl.ini",
         [](DataFileLinksTest& t) {
             // With no password set, the log-on of every start writes the administrator's level at once.
             CAuthentificationDlg logOn(*t.app_);
             EXPECT_EQ(logOn.DoModal(), kAuthorityAdministrator);
             EXPECT_EQ(ReadConfigInt(*t.app_, kAuthorityKey, -1), -1);
         },
         {}},
        {"DCP.ini",
         [](DataFileLinksTest&) {
             EXPECT_EQ(ReadDcpValue(kDcpInput, 1, -1), -1);
             EXPECT_FALSE(WriteDcpValue(kDcpInput, 1, 5));
         },
         {}},
        {kMailAddressFileName,
         [](DataFileLinksTest& t) {
             CConfigMailPage page;
             page.setParent(&t.host_);
             t.host_.show();
             page.show(); // reads the file
             auto* list = ui::FindControl<QTableWidget>(&page, CConfigMailPage::IDC_LIST);
             EXPECT_EQ(list->rowCount(), 0);
             const auto enter = logontest::OnModal<CMailAddressDlg>([](CMailAddressDlg& dialog) {
                 logontest::TypeText(&dialog, CMailAddressDlg::IDC_ADDRESS, "ops@example.com");
                 logontest::ClickButton(&dialog, ui::IDOK);
             });
             logontest::ClickButton(&page, CConfigMailPage::IDC_ADD);
             EXPECT_EQ(list->rowCount(), 1) << "the list keeps the change";
         },
         {kIdsCannotReadFile, kIdsCannotCreateMailAddress}},
        {kMailScheduleFileName,
         [](DataFileLinksTest& t) {
             CMailScheduleList list(t.DataFile(""));
             list.LoadMailSchedule();
             EXPECT_EQ(list.GetCount(), 0);
             list.AddEntry(1, 8, 0);
             EXPECT_FALSE(list.SaveMailSchedule());
         },
         {kIdsCannotReadFile, kIdsCannotCreateSchedule}},
        {"Schedule/ScheduleList.scl",
         [](DataFileLinksTest& t) {
             CScheduleStore store(t.DataFile(""));
             store.LoadScheduleList();
             EXPECT_EQ(store.GetScheduleCount(), 0);
             EXPECT_FALSE(store.AddSchedule("Lobby"));
         },
         {kIdsCannotReadFile, kIdsCannotCreateSchedule}},
        {kPasswordFileName,
         [](DataFileLinksTest& t) {
             Passwords passwords;
             EXPECT_EQ(ReadPasswordFile(t.DataFile(kPasswordFileName), passwords), PasswordFileState::Unreadable);
             EXPECT_FALSE(WritePasswordFile(t.DataFile(kPasswordFileName), passwords));
         },
         {}},
        {"Panels.csv",
         [](DataFileLinksTest& t) {
             const std::string path = t.DataFile("Panels.csv");
             EXPECT_EQ(TOLVEX_OpenPanel(path.c_str()), nullptr);
             EXPECT_NE(std::string(TOLVEX_GetLastErrorMessage()).find(path), std::string::npos);
         },
         {}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Plant(c.name);
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            prompts_.AnswerMessage(ui::IDOK);
        }
        c.readAndSave(*this);
        EXPECT_EQ(TakeBoxes(), c.boxes);
        EXPECT_TRUE(fs::is_symlink(DataFile(c.name))) << "the link stays as it was";
        EXPECT_EQ(ReadFile(secret_), kSecret);
        EXPECT_EQ(Copies(), std::vector<std::string>{});
        fs::remove(DataFile(c.name));
    }
}

struct FolderLinkCase {
    const char* what;
    const char* folder; // below the data folder, replaced by the link
    std::function<void(DataFileLinksTest&, const std::string& folder)> use;
    std::vector<std::string> boxes; // what the operator is told: the start of each box's text
};

// The calibration data files of monitor [001] "QVR-3917" with serial "S1".
const std::string kStem = CalibrationFileStem("QVR-3917", "S1");

PANEL_DATA CalibratedMonitor() {
    PANEL_DATA monitor(kPanelKindMonitor);
    monitor.number = 1;
    monitor.name = "[001]Lobby";
    monitor.modelName = "QVR-3917";
    monitor.serialNo = "S1";
    return monitor;
}

TEST_F(DataFileLinksTest, AFolderReplacedByALinkIsRefusedAndNothingIsMadeWhereItLeads) {
    const std::string operatorsFolder = folder_.File("home/documents");
    fs::create_directories(operatorsFolder);
    // Files of the operator's at every name that the program's saves, deletes and renames in these folders touch:
    // the generations of a calibration history with the hidden names of its moves, the preset file and the run
    // record. Only he may change them.
    std::vector<std::string> operatorsFiles = {kStem + "_C1.ini",
                                               kStem + "_C2.ini",
                                               kStem + "_C3.ini",
                                               "." + kStem + "_C1.ini.new",
                                               "." + kStem + "_C1.ini.journal",
                                               "." + kStem + "_C3.ini.old",
                                               kStem + CalibrationPresetSuffix(),
                                               kStem + kRunRecordSuffix,
                                               kStem + kRunCalibrationSuffix};
    std::sort(operatorsFiles.begin(), operatorsFiles.end());
    for (const std::string& name : operatorsFiles) {
        WriteFile(operatorsFolder + "/" + name, kSecret);
        fs::permissions(operatorsFolder + "/" + name, fs::perms::owner_read | fs::perms::owner_write);
    }
    // A folder the program made below the data folder, shared with the group as the data folder is.
    ASSERT_TRUE(platform::CreateDirectoryTree(DataFile("CalibrationUserData"), 02770));
    const std::string listPath = DataFile("Schedule/ScheduleList.scl");
    const FolderLinkCase cases[] = {
        {"schedules",
         "Schedule",
         [](DataFileLinksTest& t, const std::string&) {
             CScheduleStore store(t.DataFile(""));
             store.LoadScheduleList();
             EXPECT_EQ(store.GetScheduleCount(), 0);
             EXPECT_FALSE(store.AddSchedule("Lobby"));
         },
         {"Cannot read file.\r\n" + listPath, "Cannot create schedule file."}},
        {"calibration data",
         "CalibrationData",
         [](DataFileLinksTest&, const std::string& folder) {
             DeleteCalibrationFiles(folder, nullptr);
             EXPECT_FALSE(CalibrationFileSave(folder, kCalibrationTypeCurrent, "QVR-3917", "S1").Save("new"));
         },
         {}},
        // A history save moves the generations up and deletes its own hidden files.
        {"calibration history",
         "CalibrationData",
         [](DataFileLinksTest&, const std::string& folder) {
             CalibrationFileSave history(folder, kCalibrationTypeCalibration, "QVR-3917", "S1");
             EXPECT_FALSE(history.Save("new"));
             EXPECT_EQ(history.ErrorText(), folder + "/" + kStem + "_C1.ini\n" + std::strerror(ELOOP));
             EXPECT_FALSE(history.FreeNewestName());
         },
         {}},
        // Calibration mode and the display pattern: the file is looked for, written, marked, cleared and deleted.
        {"preset file",
         "CalibrationData",
         [](DataFileLinksTest&, const std::string& folder) {
             const std::string path = folder + "/" + kStem + CalibrationPresetSuffix();
             EXPECT_FALSE(PresetFileExists(path)) << "the operator's file is no preset file";
             EXPECT_FALSE(CreatePresetFile(path, "QVR-3917", "S1", "2024/01/01 12:00:00", ST_MONITOR_PRESET{}));
             EXPECT_FALSE(MarkPresetPatternOn(path, 9));
             EXPECT_FALSE(ClearPresetPattern(path));
             EXPECT_FALSE(DeletePresetFile(path));
         },
         {}},
        // A run's record: looked for, begun (and dropped when it cannot be written), and removed.
        {"run record",
         "CalibrationData",
         [](DataFileLinksTest&, const std::string& folder) {
             PANEL_DATA monitor = CalibratedMonitor();
             ASSERT_EQ(CalibrationRunRecord::RecordPath(monitor), folder + "/" + kStem + kRunRecordSuffix);
             EXPECT_FALSE(CalibrationRunRecord::Exists(monitor));
             CalibrationRunRecord record;
             CCalibrationData before;
             before.SetMonitor("QVR-3917", "S1", kCalibrationTypeCalibration);
             ST_PREPARE_STATE prepare;
             ST_BACKLIGHT_STATE backlight;
             const RunStart start = StartRunRecord(&record, &monitor, false, &before, 1, &prepare, &backlight);
             EXPECT_EQ(start, RunStart::NotWritten);
             EXPECT_EQ(RunStartText(start, monitor), "The run record of Monitor[001] could not be written in the "
                                                     "calibration data folder, so the run went no further.");
             EXPECT_FALSE(CalibrationRunRecord::Remove(monitor));
         },
         {}},
        {"calibration log",
         "CalibrationLog",
         [](DataFileLinksTest&, const std::string& folder) {
             CalibrationLog log;
             log.SetMode(CalibrationLog::kFile);
             log.SetFolder(folder);
             log.SetModelName("QVR-3917");
             EXPECT_EQ(log.Write("run started"), CalibrationLog::kCannotOpen);
         },
         {"Can not open log file."}},
        {"result log",
         "CalibrationUserData/20240101120000",
         [](DataFileLinksTest& t, const std::string& folder) {
             platform::LocalTime now;
             now.year = 2024;
             now.month = 1;
             now.day = 1;
             now.hour = 12;
             EXPECT_EQ(MakeResultLogFolder(t.DataFile("CalibrationUserData"), now), folder + "/");
             CCalibrationData data;
             data.SetMonitor("QVR-3917", "S1", kCalibrationTypeCalibration);
             EXPECT_FALSE(data.SaveAs(folder + "/QVR-3917_S1_C.ini", true));
         },
         {}},
    };
    for (const FolderLinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string link = DataFile(c.folder);
        fs::create_directory_symlink(operatorsFolder, link);
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            prompts_.AnswerMessage(ui::IDOK);
        }
        c.use(*this, link);
        std::vector<std::string> told;
        for (const ui::PromptCall& box : TakeCalls()) {
            const std::size_t shown = told.size() < c.boxes.size() ? c.boxes[told.size()].size() : std::string::npos;
            told.push_back(box.message.text.substr(0, shown));
        }
        EXPECT_EQ(told, c.boxes);
        EXPECT_TRUE(fs::is_symlink(link)) << "the link stays as it was";
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(operatorsFolder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, operatorsFiles) << "nothing made, renamed or deleted there";
        for (const std::string& name : operatorsFiles) {
            EXPECT_EQ(ReadFile(operatorsFolder + "/" + name), kSecret) << name;
            EXPECT_EQ(fs::status(operatorsFolder + "/" + name).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write)
                << name << ": its mode as it was";
        }
        EXPECT_EQ(Copies(), std::vector<std::string>{});
        fs::remove(link);
    }
}

} // namespace
