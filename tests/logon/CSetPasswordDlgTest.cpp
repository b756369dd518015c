// Set Password: both fields start with the current password; OK needs them equal.
#include "LogonTestSupport.h"

#include "Stellwarden/app/CSetPasswordDlg.h"
#include "Stellwarden/app/LogonStrings.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/testing/ScriptedPrompts.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using namespace logontest;
using Dlg = CSetPasswordDlg;

// text() gives the real contents, not the masking characters that a password field displays.
QString EditText(Dlg& dialog, int id) {
    return ui::FindControl<QLineEdit>(&dialog, id)->text();
}

TEST(SetPassword, BothFieldsStartWithTheCurrentPasswordAsPasswordEdits) {
    Dlg dialog("current", nullptr);
    for (const int id : {Dlg::IDC_NEW_PASSWORD, Dlg::IDC_RETYPE_PASSWORD}) {
        EXPECT_EQ(EditText(dialog, id), "current");
        EXPECT_EQ(ui::FindControl<QLineEdit>(&dialog, id)->echoMode(), QLineEdit::Password);
    }
    // A null current password is allowed and leaves the field empty.
    Dlg none(nullptr, nullptr);
    EXPECT_EQ(EditText(none, Dlg::IDC_NEW_PASSWORD), "");
}

TEST(SetPassword, EqualFieldsEndWithTheNewPassword) {
    struct Case {
        std::string current;
        std::string typed; // into both fields
    };
    // The cases cover a new password with a space and a non-ASCII letter, one cleared to empty,
    // empty kept empty, and one typed the same as before. All are accepted, as the only condition
    // is that the fields match.
    for (const Case& c : {Case{"old", "n\xC3\xA9w pass"}, Case{"old", ""}, Case{"", ""}, Case{"same", "same"}}) {
        SCOPED_TRACE(c.typed);
        const auto script = OnModal<Dlg>([&](Dlg& dialog) {
            TypeText(&dialog, Dlg::IDC_NEW_PASSWORD, c.typed);
            TypeText(&dialog, Dlg::IDC_RETYPE_PASSWORD, c.typed);
            ClickButton(&dialog, ui::IDOK);
        });
        Dlg dialog(c.current.c_str(), nullptr);
        EXPECT_EQ(dialog.DoModal(), ui::IDOK);
        // The fields started with the current password, so getting exactly the typed text also
        // shows that typing replaced it rather than adding to it.
        EXPECT_EQ(dialog.GetNewPassword(), c.typed);
    }
}

TEST(SetPassword, DifferentFieldsWarnAndKeepTheDialog) {
    ui::ScriptedPrompts prompts;
    prompts.AnswerMessage(ui::IDOK);
    const auto script = OnModal<Dlg>([&](Dlg& dialog) {
        TypeText(&dialog, Dlg::IDC_NEW_PASSWORD, "first");
        // Differs from the first field only in the capital letter, so the comparison must be
        // case-sensitive.
        TypeText(&dialog, Dlg::IDC_RETYPE_PASSWORD, "First");
        // Focus is put on the second field on purpose, so that finding it on the first after the
        // warning shows the dialog moved it.
        ui::FindControl<QLineEdit>(&dialog, Dlg::IDC_RETYPE_PASSWORD)->setFocus();
        ClickButton(&dialog, ui::IDOK);
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), ui::FindControl<QLineEdit>(&dialog, Dlg::IDC_NEW_PASSWORD));
        // Only the second field is typed again. The next OK succeeds because the warning left
        // "first" in the other one.
        TypeText(&dialog, Dlg::IDC_RETYPE_PASSWORD, "first");
        ClickButton(&dialog, ui::IDOK);
    });
    Dlg dialog("old", nullptr);
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(dialog.GetNewPassword(), "first");
    const auto calls = prompts.Calls();
    // OK was clicked twice but only the first click may warn.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message.textId, kIdsPasswordsDiffer);
    EXPECT_EQ(calls[0].message.text, "The two passwords are different. Please input again.");
    EXPECT_EQ(calls[0].Icon(), ui::MB_ICONWARNING);
    EXPECT_EQ(calls[0].Buttons(), ui::MB_OK);
}

TEST(SetPassword, CancelEndsWithIdCancel) {
    const auto script = OnModal<Dlg>([&](Dlg& dialog) {
        // Typed into one field only, so the fields differ when Cancel is clicked. No
        // ScriptedPrompts is set up, as Cancel is expected to end the dialog without comparing
        // them.
        TypeText(&dialog, Dlg::IDC_NEW_PASSWORD, "x");
        ClickButton(&dialog, ui::IDCANCEL);
    });
    Dlg dialog("old", nullptr);
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
}

} // namespace
