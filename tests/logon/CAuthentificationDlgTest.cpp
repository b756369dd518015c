// The log-on dialog driven through its controls: each level with its right and a wrong password, cancel, no
// password set, the level remembered in HLVCtrl.ini, and a password file that cannot be read.
#include "LogonTestSupport.h"

#include "Stellwarden/app/CAuthentificationDlg.h"
#include "Stellwarden/app/LogonStrings.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "TOLVEX/StoredText.h"
#include "platform/profile.h"
#include "ui/control_id.h"
#include "ui/testing/ScriptedPrompts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace logontest;
using Dlg = CAuthentificationDlg;

// Runs the modal dialog with scripted input. A test first registers a script through OnModal and
// then calls DoModal, which returns only when the dialog is closed, so the script has to end it by
// a successful OK, a cancel or Escape.
class LogOn : public ::testing::Test {
protected:
    // Reset on both sides, so that neither a password file nor a stored level passes from one test
    // to the next.
    void SetUp() override { ResetDataFolder(); }
    void TearDown() override { ResetDataFolder(); }

    QComboBox* Combo(Dlg& dialog) { return ui::FindControl<QComboBox>(&dialog, Dlg::IDC_LEVEL); }

    // Chooses the level's entry, types the password and presses OK.
    void Enter(Dlg& dialog, int level, const std::string& password) {
        // Levels count from 1 and combo entries from 0: the administrator, level 1, is entry 0,
        // and the restricted operator, level 3, is entry 2.
        Combo(dialog)->setCurrentIndex(level - 1);
        TypeText(&dialog, Dlg::IDC_PASSWORD, password);
        ClickButton(&dialog, ui::IDOK);
    }

    // The count covers the whole test, since prompts_ records the boxes of all its dialogs. A
    // failed ASSERT_EQ leaves only this helper, not the calling test.
    void ExpectWrongPasswordBoxes(std::size_t count) {
        const auto calls = prompts_.Calls();
        ASSERT_EQ(calls.size(), count);
        for (const auto& call : calls) {
            EXPECT_EQ(call.message.textId, kIdsWrongPassword);
            EXPECT_EQ(call.message.text, "Wrong password!");
            EXPECT_EQ(call.Buttons(), ui::MB_OK);
            EXPECT_EQ(call.Icon(), ui::MB_ICONWARNING);
        }
    }

    ui::ScriptedPrompts prompts_;
};

TEST_F(LogOn, EachLevelWithItsRightAndAWrongPassword) {
    // The passwords go in level order: administrator, normal operator, restricted operator.
    WritePasswords("Adm1n", "norm", "Restricted");
    struct Case {
        int level;
        std::string right;
        std::string wrong; // refused first
    };
    // The wrong entries differ in case, belong to another level, or carry a trailing blank, so the
    // comparison has to be exact and tied to the chosen level.
    const Case cases[] = {
        {kAuthorityAdministrator, "Adm1n", "adm1n"}, // case matters
        {kAuthorityNormalOperator, "norm", "Adm1n"}, // another level's password
        {kAuthorityRestrictedOperator, "Restricted", "Restricted "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Starting from "1" shows that a refused password does not store the chosen level; only
        // the accepted one does.
        SetConfigValue(kAuthorityKey, "1");
        prompts_.AnswerMessage(ui::IDOK);
        const auto script = OnModal<Dlg>([&](Dlg& dialog) {
            Enter(dialog, c.level, c.wrong);
            ASSERT_TRUE(dialog.isVisible()) << "a wrong password keeps the dialog";
            EXPECT_EQ(ConfigValue(kAuthorityKey), "1");
            Enter(dialog, c.level, c.right);
        });
        Dlg dialog(theApp);
        EXPECT_EQ(dialog.DoModal(), c.level);
        EXPECT_EQ(ConfigValue(kAuthorityKey), std::to_string(c.level));
    }
    // Three rounds with one refused password in each.
    ExpectWrongPasswordBoxes(3);
}

TEST_F(LogOn, TheComboListsTheLevelsAndOffersTheLastOne) {
    // One password has to be set, or DoModal would return without showing the dialog and the
    // script would have nothing to look at.
    WritePasswords("a", "", "");
    struct Case {
        std::string authority; // as in HLVCtrl.ini; empty: no file
        int selected;
    };
    // The stored level less one is the entry offered: "3" selects entry 2. Without a file the
    // first entry is offered; a level outside 1 to 3 leaves nothing selected.
    for (const Case& c : {Case{"", 0}, Case{"2", 1}, Case{"3", 2}, Case{"0", -1}, Case{"7", -1}}) {
        SCOPED_TRACE(c.authority);
        // Drops the level stored by the round before, so that the empty case really runs without a
        // file.
        std::filesystem::remove(ConfigIni());
        if (!c.authority.empty())
            SetConfigValue(kAuthorityKey, c.authority);
        const auto script = OnModal<Dlg>([&](Dlg& dialog) {
            QComboBox* combo = Combo(dialog);
            ASSERT_EQ(combo->count(), 3);
            EXPECT_EQ(combo->itemText(0), "Administrator");
            EXPECT_EQ(combo->itemText(1), "Normal Operator");
            EXPECT_EQ(combo->itemText(2), "Restricted Operator");
            EXPECT_EQ(combo->currentIndex(), c.selected);
            EXPECT_EQ(ui::FindControl<QLineEdit>(&dialog, Dlg::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
            ClickButton(&dialog, ui::IDCANCEL);
        });
        Dlg dialog(theApp);
        EXPECT_EQ(dialog.DoModal(), kAuthorityNone);
    }
}

TEST_F(LogOn, OkWithoutAChosenLevelIsAWrongPassword) {
    WritePasswords("a", "", "");
    // Level 9 has no entry, so the combo starts without a selection. The typed "a" is the
    // administrator's password, yet it is refused because no level is chosen.
    SetConfigValue(kAuthorityKey, "9");
    prompts_.AnswerMessage(ui::IDOK);
    const auto script = OnModal<Dlg>([&](Dlg& dialog) {
        TypeText(&dialog, Dlg::IDC_PASSWORD, "a");
        ClickButton(&dialog, ui::IDOK);
        ASSERT_TRUE(dialog.isVisible());
        // The refused OK left the dialog open, so Escape is needed for DoModal to return.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    Dlg dialog(theApp);
    EXPECT_EQ(dialog.DoModal(), kAuthorityNone);
    ExpectWrongPasswordBoxes(1);
    EXPECT_EQ(ConfigValue(kAuthorityKey), "9");
}

TEST_F(LogOn, CancelEndsWithLevelZeroAndKeepsTheLastLevel) {
    WritePasswords("a", "b", "c");
    SetConfigValue(kAuthorityKey, "2");
    for (const bool escape : {false, true}) {
        const auto script = OnModal<Dlg>([&](Dlg& dialog) {
            // This is the right password for the offered level 2, so OK would have let the user
            // in; the result of zero comes from the cancel alone.
            TypeText(&dialog, Dlg::IDC_PASSWORD, "b");
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                ClickButton(&dialog, ui::IDCANCEL);
        });
        Dlg dialog(theApp);
        EXPECT_EQ(dialog.DoModal(), kAuthorityNone);
    }
    EXPECT_EQ(ConfigValue(kAuthorityKey), "2");
}

TEST_F(LogOn, WithoutAnyPasswordNoQuestionIsAskedAndTheLevelIsAdministrator) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    // A missing file and a file with only empty lines count alike, also when the lines end in a
    // bare CR.
    const Case cases[] = {
        {"no password file", [] {}},
        {"three empty lines", [] { WritePasswords("", "", ""); }},
        {"empty lines with CR-only ends", [] { WriteFile(PasswordFile(), "\r\r\r"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDataFolder();
        c.prepare();
        // Stored as "3" so that the "1" expected afterwards must have been written by DoModal
        // itself.
        SetConfigValue(kAuthorityKey, "3");
        const auto guard = OnModal<Dlg>(
            [](Dlg& dialog) {
                // Should the dialog appear after all, the test is marked as failed and the dialog
                // rejected, so that DoModal returns instead of waiting for input.
                ADD_FAILURE() << "the log-on was shown";
                dialog.reject();
            },
            false);
        Dlg dialog(theApp);
        EXPECT_EQ(dialog.DoModal(), kAuthorityAdministrator);
        EXPECT_EQ(ConfigValue(kAuthorityKey), "1");
    }
}

TEST_F(LogOn, OnlyTheAdministratorsPasswordSetLeavesTheOtherLevelsOpen) {
    // One password that is not empty is enough for the dialog to be shown. A level whose own
    // password is empty is then entered with an empty field.
    WritePasswords("boss", "", "");
    const auto script = OnModal<Dlg>([&](Dlg& dialog) { Enter(dialog, kAuthorityNormalOperator, ""); });
    Dlg dialog(theApp);
    EXPECT_EQ(dialog.DoModal(), kAuthorityNormalOperator);
    EXPECT_EQ(ConfigValue(kAuthorityKey), "2");
}

// A password file that exists but cannot be read, or is damaged, never counts as "no passwords": the
// log-on still asks, lets nobody in, and names the file instead of blaming the password.
TEST_F(LogOn, APasswordFileThatCannotBeReadIsNamedAndLetsNobodyIn) {
    std::string admin;
    EncodeStoredText("secret", &admin);
    // In turn: a folder stands where the file belongs, the first line is damaged, and a
    // well-formed first line is followed by a damaged second one. The last shows that one bad line
    // makes the whole file count as unreadable.
    const std::function<void()> damages[] = {
        [] { std::filesystem::create_directory(PasswordFile()); },
        [&] { WriteFile(PasswordFile(), "zz\r\n\r\n\r\n"); },
        [&] { WriteFile(PasswordFile(), admin + "\r\nabc\r\n\r\n"); },
    };
    for (const auto& damage : damages) {
        ResetDataFolder();
        damage();
        // A fresh recorder for each round, so that the count of two below covers this round's
        // attempts only.
        ui::ScriptedPrompts prompts;
        prompts.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);
        const auto script = OnModal<Dlg>([&](Dlg& dialog) {
            // Empty passwords are tried because they would open a level without a password; here
            // an unreadable line must not be taken for an empty one.
            Enter(dialog, kAuthorityAdministrator, "");
            Enter(dialog, kAuthorityRestrictedOperator, "");
            ASSERT_TRUE(dialog.isVisible());
            ClickButton(&dialog, ui::IDCANCEL);
        });
        Dlg dialog(theApp);
        EXPECT_EQ(dialog.DoModal(), kAuthorityNone);
        const auto calls = prompts.Calls();
        ASSERT_EQ(calls.size(), 2u);
        for (const auto& call : calls) {
            EXPECT_EQ(call.message.text, "The password file cannot be read.\n\n" + PasswordFile());
            EXPECT_EQ(call.Icon(), ui::MB_ICONERROR);
        }
        // No level was stored, as nobody got in.
        EXPECT_EQ(ConfigValue(kAuthorityKey), "<none>");
    }
}

} // namespace

// The log-on reads and writes the data folder of the application object it is given: here one of other settings,
// with a password, while the process's own data folder holds none.
TEST_F(LogOn, WorksOnTheDataFolderOfTheApplicationItIsGiven) {
    // Declared before the application object, so the folder outlives it.
    platform::test::TempDir other;
    ST_APP_SETTINGS settings;
    settings.Folder = other.Path();
    settings.FolderRelative = 0;
    CStellwardenApp app(settings, other.Path());
    // Checked first, because everything below relies on the application using this folder and not
    // the process's own.
    ASSERT_EQ(std::string(app.GetDataFolder()), other.Path());
    // Only the restricted operator has a password here. Had the dialog looked in the process's
    // folder, which holds none, it would have returned the administrator's level without asking.
    ASSERT_TRUE(WritePasswordFile(PasswordFilePath(app), Passwords{"", "", "secret"}));
    const auto script = OnModal<Dlg>([&](Dlg& dialog) { Enter(dialog, kAuthorityRestrictedOperator, "secret"); });
    Dlg dialog(app);
    EXPECT_EQ(dialog.DoModal(), kAuthorityRestrictedOperator);
    // Read through the given application's path, whereas ConfigValue below looks in the process's
    // own file.
    EXPECT_EQ(platform::ReadProfileString(kConfigSection, kAuthorityKey, "<none>", ConfigIniPath(app)), "3");
    EXPECT_EQ(ConfigValue(kAuthorityKey), "<none>") << "the process's own HLVCtrl.ini is left alone";
}
