// Every dialog built from a control table, at the default font, as the operator opens it: each checked with the
// geometry rules. Dialogs that run modally are checked while their own modal loop runs and then closed; those
// that start a worker or talk to monitors when they run are checked as their constructor leaves them.
#include "GeometryCheck.h"
#include "tests/logon/LogonTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include "Linnowar/Linnowar.h"
#include "Stellwarden/app/CAuthentificationDlg.h"
#include "Stellwarden/app/CCustomizeAuthorityDlg.h"
#include "Stellwarden/app/CSecurityDlg.h"
#include "Stellwarden/app/CSetPasswordDlg.h"
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"
#include "Stellwarden/calibration/pages/CCalibStateDetailedDlg.h"
#include "Stellwarden/calibration/pages/CCalibStateDlg.h"
#include "Stellwarden/calibration/pages/CGammaCorrectionDlg.h"
#include "Stellwarden/calibration/pages/CalibrationCopyDlg.h"
#include "Stellwarden/dispatch/CCommunicateDlg.h"
#include "Stellwarden/dispatch/CErrorMessageBox.h"
#include "Stellwarden/dispatch/CSelectMonitorDlg.h"
#include "Stellwarden/kit/PropertyPage.h"
#include "Stellwarden/kit/PropertySheet.h"
#include "Stellwarden/layout/CEasyLayoutRemovedDlg.h"
#include "Stellwarden/layout/CEasyLayoutSettingDlg.h"
#include "Stellwarden/operation/CBackupSettingValueDlg.h"
#include "Stellwarden/operation/tabs/CBrightnessSensorDlg.h"
#include "Stellwarden/operation/tabs/CColorManagementDlg.h"
#include "Stellwarden/operation/tabs/CCopyPictureDlg.h"
#include "Stellwarden/registry/CMonitorAccountDlg.h"
#include "Stellwarden/registry/CMonitorFindDlg.h"
#include "Stellwarden/registry/CMonitorPasswordDlg.h"
#include "Stellwarden/schedule/CEnterNameDlg.h"
#include "Stellwarden/schedule/CEspecialScheduleDlg.h"
#include "Stellwarden/schedule/CEveryScheduleDlg.h"
#include "Stellwarden/schedule/CMailAddressDlg.h"
#include "Stellwarden/schedule/CSendMailScheduleDlg.h"
#include "ui/prompt_flags.h"

#include <QApplication>
#include <QTabWidget>
#include <functional>

namespace mainwindowtest {
namespace {

using geometry::ExpectFits;

// Runs run, which opens a modal dialog of kind T, and checks that dialog while it is open; then closes it
// without its own OK or Cancel handling.
template <class T> void ExpectModalFits(const std::string& name, const std::function<void()>& run) {
    // The script is set up before run, because a modal call does not return until its dialog is
    // closed, and it is kept in a variable so that it is still there while the dialog is open.
    auto script = logontest::OnModal<T>([&name](T& dialog) {
        ExpectFits(&dialog, name);
        dialog.QDialog::done(QDialog::Rejected);
    });
    run();
    // Without this check a dialog that never opened would pass, since nothing would have been
    // measured.
    EXPECT_TRUE(script->Ran()) << name << " did not open";
}

// Gives the dialog tests a main window and a list with one named monitor. Dialogs are then checked
// in one of two ways: ExpectModalFits runs them and measures them from inside their modal loop, or
// ExpectFits measures an object that has only been constructed.
class DialogGeometryTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Both settings are filled in before MakeWindow, so they are already in place while the
        // window is being built.
        settings_.HLVCtrlSvr = 1;
        settings_.Calibration = 1;
        window_ = MakeWindow(1);
        lobby_.name = "[001] Lobby";
        lobby_.modelName = "QVR-7709";
        // The list holds a pointer to lobby_, not a copy, so lobby_ has to live as long as the
        // list is used; both are members and do.
        monitors_.push_back(&lobby_);
    }

    PANEL_DATA lobby_{kPanelKindMonitor};
    PanelDataArray monitors_;
};

TEST_F(DialogGeometryTest, LogOnAndSecurityDialogsFit) {
    CAuthentificationDlg logOn(app_);
    ExpectFits(&logOn, "log-on");
    ExpectModalFits<CCustomizeAuthorityDlg>("customize authority", [this] {
        CCustomizeAuthorityDlg customize(settings_);
        customize.DoModal();
    });
    ExpectModalFits<CSecurityDlg>("password setting", [this] {
        CSecurityDlg security(app_);
        security.DoModal();
    });
    ExpectModalFits<CSetPasswordDlg>("set password", [] {
        CSetPasswordDlg password("", nullptr);
        password.DoModal();
    });
}

TEST_F(DialogGeometryTest, EveryPageOfTheConfigurationSheetFits) {
    // One modal run covers the whole sheet. The geometry check skips controls that are hidden
    // within the window, so a page has to be made the active one before it can be measured.
    auto script = logontest::OnModal<PropertySheet>([](PropertySheet& sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            sheet.SetActivePage(sheet.GetPage(i));
            // The template id keeps the page names apart, both in failure messages and in the
            // saved pictures, whose file names are made from this text.
            ExpectFits(&sheet, "configuration page " + std::to_string(sheet.GetPage(i)->TemplateId()));
        }
        sheet.QDialog::done(QDialog::Rejected);
    });
    Click(CStellwardenDlg::IDC_CONFIGURATION);
    EXPECT_TRUE(script->Ran());
}

TEST_F(DialogGeometryTest, RegistryAndDispatchDialogsFit) {
    ExpectModalFits<CMonitorAccountDlg>("monitor control", [] {
        CMonitorAccountDlg account;
        account.DoModal();
    });
    // The lambda below captures the list by reference, so it is declared outside and outlives the
    // modal run.
    const std::vector<int> comPorts = {1, 3};
    ExpectModalFits<CMonitorFindDlg>("monitor search", [&comPorts] {
        CMonitorFindDlg find(comPorts);
        find.DoModal();
    });
    ExpectModalFits<CMonitorPasswordDlg>("monitor password", [] {
        CMonitorPasswordDlg password("admin", "");
        password.DoModal();
    });
    for (const int mode : {CCommunicateDlg::kModeBatch, CCommunicateDlg::kModeSearch}) {
        CCommunicateDlg progress(mode, nullptr, 242);
        ExpectFits(&progress, "progress window mode " + std::to_string(mode));
    }
    CErrorMessageBox error;
    ExpectFits(&error, "communication error");
    CSelectMonitorDlg chooser;
    ExpectFits(&chooser, "monitor chooser");
    // This dialog is opened inside a library function and the test has no class of its own to wait
    // for, so the script looks for a plain QDialog.
    ExpectModalFits<QDialog>("connection setting", [] { LINWA_ConnectionSettingDlg(nullptr); });
}

TEST_F(DialogGeometryTest, OperationAndLayoutDialogsFit) {
    ExpectModalFits<CBackupSettingValueDlg>("backup setting value", [] {
        CBackupSettingValueDlg backup;
        backup.DoModal();
    });
    // The dialogs take a pointer to this zeroed structure, so it is declared outside the loop and
    // serves both modes.
    ST_CMS_SETTING cms{};
    for (const bool multi : {false, true}) {
        CColorManagementDlg colour(multi, 0, &cms, &monitors_);
        ExpectFits(&colour, multi ? "C.M.S. in multi mode" : "C.M.S. in single mode");
    }
    CCopyPictureDlg copy(&monitors_);
    ExpectFits(&copy, "copy picture value");
    int levels[8] = {};
    for (const bool multi : {false, true}) {
        CBrightnessSensorDlg sensor(multi, levels, &monitors_);
        ExpectFits(&sensor, multi ? "brightness sensor in multi mode" : "brightness sensor in single mode");
    }
    // The layout dialog is checked over an empty list of monitors, which has to outlive it because
    // only its address is passed.
    PanelDataArray wall;
    CEasyLayoutSettingDlg easy(&wall, 3, 2);
    ExpectFits(&easy, "easy layout setting");
    // A long group name makes text built from it need more room than a typical short name would.
    CEasyLayoutRemovedDlg removed("A group of monitors with a long name");
    ExpectFits(&removed, "easy layout removed");
}

TEST_F(DialogGeometryTest, ScheduleDialogsFit) {
    CEnterNameDlg name(CEnterNameDlg::kModeScheduleName);
    ExpectFits(&name, "schedule name");
    CMailAddressDlg address("operator@example.com", 0);
    ExpectFits(&address, "mail address");
    // A zeroed schedule stands for an entry with nothing filled in; the dialog is given its
    // address, so it is declared first.
    const ST_MAIL_SCHEDULE mail{};
    CSendMailScheduleDlg sendDay(&mail);
    ExpectFits(&sendDay, "send mail schedule");
    CEveryScheduleDlg every(0, 0);
    ExpectFits(&every, "every-week schedule entry");
    CEspecialScheduleDlg especial(0, 0);
    ExpectFits(&especial, "selected-days schedule entry");
}

TEST_F(DialogGeometryTest, CalibrationDialogsFit) {
    for (const bool several : {false, true}) {
        CMultiCalibrationCancelDlg quit(0, several, true);
        // The dialog is never run here, so its initialisation is called by hand before the check;
        // the state measured is the one after that step.
        quit.OnInitDialog();
        ExpectFits(&quit, several ? "quit question over several monitors" : "quit question");
    }
    // The row is filled with realistic values because the caption check passes over empty labels:
    // a blank row would leave the value fields with nothing to measure.
    ST_CALIB_STATE row;
    row.hasData = 1;
    row.name = "[001] Lobby";
    row.model = "QVR-7709";
    row.serial = "SX1000201";
    row.brightness = 400;
    row.colorTemp = 6500;
    row.whiteX = 0.3127;
    row.whiteY = 0.329;
    row.gamma = 2.2;
    row.result = "OK";
    row.input = "DVI";
    // The details and the gamma dialog below share this default record by address, so it is
    // declared before both and destroyed after them.
    CCalibrationData record;
    CCalibStateDetailedDlg details(&row, &record, nullptr);
    ExpectFits(&details, "calibration history details");
    CCalibStateDlg history(&monitors_, pages_.calibration);
    ExpectFits(&history, "calibration history");
    CGammaCorrectionDlg gamma(false, &record, &monitors_);
    ExpectFits(&gamma, "manual gamma adjustment");
    CalibrationCopyDlg apply(&monitors_, 1);
    ExpectFits(&apply, "apply settings to other input mode");
}

} // namespace
} // namespace mainwindowtest
