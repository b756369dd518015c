// The kit at work in a small dialog: controls found by id, a question answered by the script, a worker that
// posts its progress and asks from its own thread.
#include "DemoListDialog.h"
#include "demo_ids.h"
#include "test_support.h"
#include "ui/control_id.h"
#include "ui/strings.h"
#include "ui/testing/ScriptedPrompts.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DemoDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The library comes first because the caption is string 57344 read from it, "Quennet
        // (library)". A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(ui::LoadResourceLibrary(ProgramFolder(), kTestResourceLibrary));
        ui::SetDefaultCaption(ui::LoadResString(57344));
        dialog_.show();
    }
    // The caption and the library are set through free functions and would outlast the fixture, so
    // they are reset for the next test.
    void TearDown() override {
        ui::SetDefaultCaption({});
        ui::FreeResourceLibrary();
    }
    void Click(int id) {
        auto* button = ui::FindControl<QPushButton>(&dialog_, id);
        // A failed ASSERT here leaves only Click; the calling test goes on.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    int ListCount() { return ui::FindControl<QListWidget>(&dialog_, DemoListDialog::kListId)->count(); }

    // Constructing the script makes it the current prompt service. Declared before dialog_, it is
    // there first and is destroyed last.
    ui::ScriptedPrompts prompts_;
    DemoListDialog dialog_;
};

TEST_F(DemoDialog, ClearAsksAndTheAnswerDecides) {
    struct Case {
        int answer;
        int listCount;
        QString status;
    };
    // Both cases use the same dialog, so No has to come first: it leaves the three entries that
    // Yes then removes.
    for (const Case& c : {Case{ui::IDNO, 3, ""}, Case{ui::IDYES, 0, "Cleared"}}) {
        prompts_.AnswerMessage(c.answer);
        Click(DemoListDialog::kClearId);
        EXPECT_EQ(prompts_.PendingAnswers(), 0u);
        EXPECT_EQ(ListCount(), c.listCount);
        EXPECT_EQ(ui::FindControl<QLabel>(&dialog_, DemoListDialog::kStatusId)->text(), c.status);
    }
    const auto calls = prompts_.Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.kind, ui::PromptKind::Message);
        EXPECT_EQ(call.message.textId, kDemoAskClear);
        EXPECT_EQ(call.message.text, "Remove every entry from the list?");
        EXPECT_EQ(call.message.caption, "Quennet (library)");
        EXPECT_EQ(call.Buttons(), ui::MB_YESNO);
        EXPECT_EQ(call.Icon(), ui::MB_ICONQUESTION);
        EXPECT_EQ(call.DefaultButton(), ui::MB_DEFBUTTON2);
        EXPECT_EQ(call.message.owner, &dialog_);
        EXPECT_TRUE(call.onGuiThread);
    }
}

TEST_F(DemoDialog, WorkerPostsProgressAndAsksThroughTheGuiThread) {
    for (const int answer : {ui::IDOK, ui::IDCANCEL}) {
        // A new dialog for each answer, because a dialog starts its worker only once.
        DemoListDialog dialog;
        prompts_.AnswerMessage(answer);
        auto* check = ui::FindControl<QPushButton>(&dialog, DemoListDialog::kCheckId);
        ASSERT_NE(check, nullptr);
        check->click();
        // Waiting this way keeps the event loop turning, which the posted messages and the
        // worker's question need. The worker posts its progress before the answer, so the count is
        // already 3 when the answer arrives.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.CheckAnswer() != 0; }, 5000));
        EXPECT_EQ(dialog.CheckAnswer(), answer);
        EXPECT_EQ(dialog.CheckedCount(), 3);
        EXPECT_EQ(ui::FindControl<QLabel>(&dialog, DemoListDialog::kStatusId)->text(), "3 checked");
        EXPECT_EQ(ui::FindControl<QListWidget>(&dialog, DemoListDialog::kListId)->count(),
                  answer == ui::IDCANCEL ? 0 : 3);

        // The script records the calls of both passes, so the last one belongs to this pass.
        const auto call = prompts_.Calls().back();
        EXPECT_EQ(call.message.textId, kDemoCheckDone);
        EXPECT_EQ(call.message.text, "All entries checked.\nKeep the list?");
        EXPECT_EQ(call.message.type, ui::MB_OKCANCEL | ui::MB_ICONINFORMATION);
        EXPECT_TRUE(call.onGuiThread);
    }
}

} // namespace
