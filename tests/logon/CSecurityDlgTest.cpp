// Password Setting driven through its controls and sub-dialogs: passwords and the mask saved and read back from
// both files, clearing, the input-mode box, failed writes, and the notice to the companion server.
#include "LogonTestSupport.h"

#include "Stellwarden/app/CAuthentificationDlg.h"
#include "Stellwarden/app/CCustomizeAuthorityDlg.h"
#include "Stellwarden/app/CSecurityDlg.h"
#include "Stellwarden/app/CSetPasswordDlg.h"
#include "Stellwarden/app/LogonStrings.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/ServerNotice.h"
#include "platform/window_messages.h"
#include "ui/control_id.h"
#include "ui/testing/ScriptedPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace logontest;
using Dlg = CSecurityDlg;

// Runs Password Setting against real files in the data folder, with server_ standing in for the
// companion server's window and prompts_ answering the message boxes. Scripts nest: the outer one
// works the dialog, and inner ones work the sub-dialogs its buttons open.
class PasswordSetting : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDataFolder();
        // The window class is registered before server_ opens on it, and both come before any
        // dialog runs, so that a notice has somewhere to arrive.
        ASSERT_TRUE(platform::RegisterWindowClass(kServerWindowClassName));
        ASSERT_TRUE(server_.Open(kServerWindowClassName));
    }
    void TearDown() override { ResetDataFolder(); }

    // Sets the level's password through Set Password, typing it into both fields.
    static void SetPassword(Dlg& dialog, int button, const std::string& password) {
        // The script must be set before the click, since the click opens Set Password and the
        // script is what ends it. It is held until the click returns.
        const auto script = OnModal<CSetPasswordDlg>([&](CSetPasswordDlg& setPassword) {
            TypeText(&setPassword, CSetPasswordDlg::IDC_NEW_PASSWORD, password);
            TypeText(&setPassword, CSetPasswordDlg::IDC_RETYPE_PASSWORD, password);
            ClickButton(&setPassword, ui::IDOK);
        });
        ClickButton(&dialog, button);
    }

    // The notices the companion server's window received.
    std::vector<std::uint32_t> Notices() {
        std::vector<std::uint32_t> notices;
        platform::WindowMessage message;
        while (server_.Receive(message)) {
            EXPECT_EQ(message.wParam, 0u);
            EXPECT_EQ(message.lParam, 0);
            notices.push_back(message.message);
        }
        return notices;
    }

    // The order of these members matters: the folder must exist before its path goes into the
    // environment variable, and the variable is set before server_ is built. They are destroyed in
    // the reverse order.
    platform::test::TempDir runtime_;
    platform::test::ScopedEnv runtimeEnv_{"STELL_RUNTIME_DIR", runtime_.Path()};
    platform::WindowClassReceiver server_;
    ui::ScriptedPrompts prompts_;
};

TEST_F(PasswordSetting, SavesPasswordsMaskAndInputModeAndTellsTheServer) {
    const auto script = OnModal<Dlg>([&](Dlg& dialog) {
        SetPassword(dialog, Dlg::IDC_SET_ADMINISTRATOR, "Adm1n");
        // The accented letter is two bytes in UTF-8, so this password also checks that the text
        // survives the field, the file and the later log-on.
        SetPassword(dialog, Dlg::IDC_SET_RESTRICTED_OPERATOR, "r\xC3\xA9stricted");
        const auto customize = OnModal<CCustomizeAuthorityDlg>([&](CCustomizeAuthorityDlg& customizeDialog) {
            // The data folder was just reset, so no authority is stored yet and the mask starts at
            // 0.
            EXPECT_EQ(customizeDialog.GetMask(), 0);
            ClickButton(&customizeDialog, CCustomizeAuthorityDlg::IDC_OPERATION);
            ClickButton(&customizeDialog, CCustomizeAuthorityDlg::IDC_SCREEN);
            ClickButton(&customizeDialog, CCustomizeAuthorityDlg::IDC_VIDEO_WALL);
            ClickButton(&customizeDialog, ui::IDOK);
        });
        ClickButton(&dialog, Dlg::IDC_CUSTOMIZE_AUTHORITY);
        ClickButton(&dialog, Dlg::IDC_INPUT_MODE_AVAILABLE);
        // The sub-dialogs have already ended with OK here, so their OK alone must not announce
        // anything.
        EXPECT_TRUE(Notices().empty()) << "nothing is told before the dialog closes";
        ClickButton(&dialog, ui::IDOK);
    });
    Dlg dialog(theApp);
    dialog.DoModal();

    // One line for each level in the order administrator, normal operator, restricted operator.
    // The level that was not set still has its empty line, which keeps the third password in third
    // place.
    EXPECT_EQ(ReadPasswordLines(), (std::vector<std::string>{"Adm1n", "", "r\xC3\xA9stricted"}));
    // The mask is stored as decimal text: 0x6020 is written as 24608.
    EXPECT_EQ(ConfigValue(kCustomizeKey), std::to_string(0x4000 | 0x2000 | 0x0020));
    EXPECT_EQ(ConfigValue(kInputModeAvailableKey), "1");
    // Both files were written, but the server gets a single notice.
    EXPECT_EQ(Notices(), std::vector<std::uint32_t>{WM_SVR_SETTINGS_CHANGED});
    EXPECT_TRUE(prompts_.Calls().empty());

    // The next log-on asks for the passwords just saved.
    const auto logOn = OnModal<CAuthentificationDlg>([&](CAuthentificationDlg& logOnDialog) {
        // The levels are listed in the same order as the lines of the password file, so index 2 is
        // the restricted operator.
        ui::FindControl<QComboBox>(&logOnDialog, CAuthentificationDlg::IDC_LEVEL)->setCurrentIndex(2);
        TypeText(&logOnDialog, CAuthentificationDlg::IDC_PASSWORD, "r\xC3\xA9stricted");
        ClickButton(&logOnDialog, ui::IDOK);
    });
    CAuthentificationDlg logOnDialog(theApp);
    EXPECT_EQ(logOnDialog.DoModal(), kAuthorityRestrictedOperator);
}

TEST_F(PasswordSetting, ShowsWhatTheFilesHoldAndKeepsWhatIsNotChanged) {
    WritePasswords("one", "two", "three");
    SetConfigValue(kCustomizeKey, "82000"); // kept in 16 bits: 82000 - 65536
    SetConfigValue(kInputModeAvailableKey, "1");
    const auto script = OnModal<Dlg>([&](Dlg& dialog) {
        EXPECT_EQ(dialog.GetPasswords(), (Passwords{"one", "two", "three"}));
        // 82000 - 65536 is 16464, or 0x4050: the bits of Operation, Schedule and PIP / PbyP.
        EXPECT_EQ(dialog.GetCustomize(), 82000 - 65536);
        EXPECT_TRUE(ui::FindControl<QCheckBox>(&dialog, Dlg::IDC_INPUT_MODE_AVAILABLE)->isChecked());
        const auto setPassword = OnModal<CSetPasswordDlg>([&](CSetPasswordDlg& setDialog) {
            EXPECT_EQ(setDialog.GetNewPassword(), "two") << "the current password is offered";
            ClickButton(&setDialog, ui::IDCANCEL);
        });
        ClickButton(&dialog, Dlg::IDC_SET_NORMAL_OPERATOR);
        const auto customize = OnModal<CCustomizeAuthorityDlg>([&](CCustomizeAuthorityDlg& customizeDialog) {
            EXPECT_EQ(customizeDialog.GetMask(), 82000 - 65536);
            // Would add 0x0001 to the mask if it were kept. The Cancel that follows must drop it,
            // so the saved value stays 16464.
            ClickButton(&customizeDialog, CCustomizeAuthorityDlg::IDC_ADJUST_COLOR);
            ClickButton(&customizeDialog, ui::IDCANCEL);
        });
        ClickButton(&dialog, Dlg::IDC_CUSTOMIZE_AUTHORITY);
        // The box starts checked from the stored 1, so this click clears it. The 0 found in the
        // file afterwards proves that Esc saved.
        ClickButton(&dialog, Dlg::IDC_INPUT_MODE_AVAILABLE);
        QTest::keyClick(&dialog, Qt::Key_Escape); // Esc saves as Close does
    });
    Dlg dialog(theApp);
    dialog.DoModal();
    EXPECT_EQ(ReadPasswordLines(), (std::vector<std::string>{"one", "two", "three"}));
    // Saving writes back the 16-bit value, so 82000 itself does not stay in the file.
    EXPECT_EQ(ConfigValue(kCustomizeKey), std::to_string(82000 - 65536));
    EXPECT_EQ(ConfigValue(kInputModeAvailableKey), "0");
    EXPECT_EQ(Notices(), std::vector<std::uint32_t>{WM_SVR_SETTINGS_CHANGED});
}

TEST_F(PasswordSetting, ClearPasswordsAsksFirst) {
    struct Case {
        int answer;
        std::vector<std::string> saved;
    };
    // Cancel comes first and OK last, because the checks after the loop need the files as the OK
    // round leaves them.
    for (const Case& c : {Case{ui::IDCANCEL, {"one", "two", "three"}}, Case{ui::IDOK, {"", "", ""}}}) {
        SCOPED_TRACE(c.answer);
        WritePasswords("one", "two", "three");
        // The answer is queued before the dialog runs, ready for the question that the Clear
        // Passwords click raises.
        prompts_.AnswerMessage(c.answer);
        const auto script = OnModal<Dlg>([&](Dlg& dialog) {
            ClickButton(&dialog, Dlg::IDC_CLEAR_PASSWORDS);
            dialog.close(); // the close box saves too
        });
        Dlg dialog(theApp);
        dialog.DoModal();
        EXPECT_EQ(ReadPasswordLines(), c.saved);
    }
    // Clearing keeps the file and its three lines, each one empty and ended by CR LF.
    EXPECT_EQ(ReadFile(PasswordFile()), "\r\n\r\n\r\n");
    const auto calls = prompts_.Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.message.textId, kIdsClearPasswords);
        EXPECT_EQ(call.message.text, "All passwords will be cleared.");
        EXPECT_EQ(call.Buttons(), ui::MB_OKCANCEL);
        EXPECT_EQ(call.Icon(), ui::MB_ICONQUESTION);
    }

    // With no password left, the next start asks nobody.
    CAuthentificationDlg logOn(theApp);
    // No script is set up for this dialog. With all three passwords empty, DoModal must give
    // administrator authority without anyone working it.
    EXPECT_EQ(logOn.DoModal(), kAuthorityAdministrator);
}

// A file that cannot be written is reported and stays as it was; the other is still written, and the server is
// told only when one of them was.
TEST_F(PasswordSetting, AFileThatCannotBeWrittenIsReportedKeptAndNotAnnounced) {
    struct Case {
        const char* what;
        bool iniWritable;
        bool passwordsWritable;
    } cases[] = {
        {"password file read-only", true, false},
        {"HLVCtrl.ini read-only", false, true},
        {"both read-only", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round builds both files anew, so neither the contents nor the read-only modes of
        // the round before carry over.
        ResetDataFolder();
        WritePasswords("old", "", "");
        SetConfigValue(kInputModeAvailableKey, "0");
        const std::string passwordsBefore = ReadFile(PasswordFile());
        const std::string iniBefore = ReadFile(ConfigIni());
        if (!c.passwordsWritable) {
            // Mode 0400 lets the owner read but not write, so loading still works and only saving
            // fails. It does not bind root, so the test needs an ordinary user.
            ASSERT_EQ(::chmod(PasswordFile().c_str(), 0400), 0);
        }
        if (!c.iniWritable) {
            ASSERT_EQ(::chmod(ConfigIni().c_str(), 0400), 0);
        }
        // prompts_ collects calls over all the rounds. The count taken here lets this round's
        // boxes be cut out afterwards.
        const std::size_t before = prompts_.Calls().size();
        prompts_.AnswerMessage(ui::IDOK);
        // There is one error box for each file that fails. Every case has at least one, so only
        // the round with both read-only needs a second answer.
        if (!c.iniWritable && !c.passwordsWritable)
            prompts_.AnswerMessage(ui::IDOK);
        const auto script = OnModal<Dlg>([&](Dlg& dialog) {
            SetPassword(dialog, Dlg::IDC_SET_ADMINISTRATOR, "new");
            ClickButton(&dialog, Dlg::IDC_INPUT_MODE_AVAILABLE);
            ClickButton(&dialog, ui::IDOK);
        });
        Dlg dialog(theApp);
        dialog.DoModal();

        std::vector<ui::PromptCall> boxes = prompts_.Calls();
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(before));
        std::vector<std::string> expected;
        // The boxes are compared by position, so the order counts: the settings error comes before
        // the password error when both files fail.
        if (!c.iniWritable)
            expected.push_back("The authority settings cannot be saved.\r\n" + ConfigIni());
        if (!c.passwordsWritable)
            expected.push_back("Cannot open password file!");
        // Must stop the test on a mismatch, since the loop below indexes expected by the number of
        // boxes.
        ASSERT_EQ(boxes.size(), expected.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].message.text, expected[i]);
            EXPECT_EQ(boxes[i].Icon(), ui::MB_ICONERROR);
        }
        if (c.iniWritable) {
            EXPECT_EQ(ConfigValue(kInputModeAvailableKey), "1");
        } else {
            // The failed file must match byte for byte, so a save that emptied it before failing
            // would be caught.
            EXPECT_EQ(ReadFile(ConfigIni()), iniBefore);
        }
        if (c.passwordsWritable) {
            EXPECT_EQ(ReadPasswordLines(), (std::vector<std::string>{"new", "", ""}));
        } else {
            EXPECT_EQ(ReadFile(PasswordFile()), passwordsBefore);
        }
        const bool oneWritten = c.iniWritable || c.passwordsWritable;
        // With only the password file read-only, the settings are still saved and one notice goes
        // out. With both read-only nothing changed, so the server hears nothing.
        EXPECT_EQ(Notices(),
                  oneWritten ? std::vector<std::uint32_t>{WM_SVR_SETTINGS_CHANGED} : std::vector<std::uint32_t>{});
    }
}

TEST_F(PasswordSetting, TheLevelNamesStandBesideTheirButtons) {
    Dlg dialog(theApp);
    QStringList labels;
    // The dialog is never shown here; its labels exist once it is constructed. All QLabel children
    // are collected in child order, so another label or a different order in the dialog would fail
    // the comparison.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{"Administrator", "Normal Operator", "Restricted Operator"}));
    for (const int id : {Dlg::IDC_SET_ADMINISTRATOR, Dlg::IDC_SET_NORMAL_OPERATOR, Dlg::IDC_SET_RESTRICTED_OPERATOR})
        EXPECT_EQ(ui::FindControl<QPushButton>(&dialog, id)->text(), "Set Password...");
}

} // namespace
