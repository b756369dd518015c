// The prompt functions as callers use them, answered by the scripted service.
#include "ui/prompt.h"

#include "demo_ids.h"
#include "test_support.h"
#include "ui/QtPromptService.h"
#include "ui/strings.h"
#include "ui/testing/ScriptedPrompts.h"
#include "ui/text.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <thread>

namespace {

class Prompts : public ::testing::Test {
protected:
    // Runs after each test, including those that loaded no library or set no caption, so no test
    // depends on what an earlier one left behind.
    void TearDown() override {
        ui::SetDefaultCaption({});
        ui::FreeResourceLibrary();
    }
    ui::ScriptedPrompts script_;
};

TEST_F(Prompts, MessageBoxFormsResolveTextAndCaption) {
    QWidget owner;
    // Answers are used in the order they are queued, one for each of the four prompts below.
    script_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDNO).AnswerMessage(ui::IDRETRY).AnswerMessage(ui::IDCANCEL);
    ui::SetDefaultCaption("Quennet");
    // No library is loaded in this test, yet the id resolves to "Quennet". With the test library
    // loaded the same id gives "Quennet (library)", as the file dialog test shows.
    EXPECT_EQ(ui::MessageBox(57344), ui::IDOK);
    EXPECT_EQ(ui::MessageBox("Delete the group?", ui::MB_YESNO | ui::MB_ICONQUESTION), ui::IDNO);
    EXPECT_EQ(ui::MessageBox(&owner, "Cannot open the port.", "Error Information",
                             ui::MB_RETRYCANCEL | ui::MB_ICONERROR | ui::MB_DEFBUTTON2),
              ui::IDRETRY);
    // A text built from a string keeps its id for the record.
    EXPECT_EQ(
        ui::Prompt(
            {.textId = 57344, .text = "Quennet: C:/x.msf", .caption = {}, .type = ui::MB_OKCANCEL, .owner = nullptr}),
        ui::IDCANCEL);

    const auto calls = script_.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].message.textId, 57344);
    EXPECT_EQ(calls[0].message.text, "Quennet");
    // The call named no caption, so the default set above fills it in. The third call passes its
    // own, which is kept.
    EXPECT_EQ(calls[0].message.caption, "Quennet");
    EXPECT_EQ(calls[0].message.type, ui::MB_OK);
    // A text passed directly has no id and is recorded with 0.
    EXPECT_EQ(calls[1].message.textId, 0);
    EXPECT_EQ(calls[1].message.text, "Delete the group?");
    EXPECT_EQ(calls[1].Buttons(), ui::MB_YESNO);
    EXPECT_EQ(calls[1].Icon(), ui::MB_ICONQUESTION);
    EXPECT_EQ(calls[2].message.caption, "Error Information");
    EXPECT_EQ(calls[2].message.owner, &owner);
    EXPECT_EQ(calls[2].DefaultButton(), ui::MB_DEFBUTTON2);
    // When a request has both an id and a text, the text is shown and the id is only recorded.
    EXPECT_EQ(calls[3].message.textId, 57344);
    EXPECT_EQ(calls[3].message.text, "Quennet: C:/x.msf");
}

// Needs the caption to be unset at the start, which TearDown ensures by setting it to an empty
// one.
TEST_F(Prompts, DefaultCaptionIsTheApplicationNameUntilSet) {
    EXPECT_EQ(ui::DefaultCaption(), ui::ToStdString(QCoreApplication::applicationName()));
    // Without this, the comparison above would also pass if both names were empty.
    EXPECT_FALSE(ui::DefaultCaption().empty());
    ui::SetDefaultCaption("Quennet");
    EXPECT_EQ(ui::DefaultCaption(), "Quennet");
}

TEST_F(Prompts, FileAndFolderDialogsResolveTheirStrings) {
    ASSERT_TRUE(ui::LoadResourceLibrary(ProgramFolder(), kTestResourceLibrary));
    script_.AnswerOpenFile("/data/a.msf").AnswerSaveFile(std::nullopt).AnswerFolder("/data");
    // The filter is given only by id, so the recorded request must hold the text loaded from the
    // library.
    EXPECT_EQ(ui::PromptOpenFile({.filterId = kDemoFilter,
                                  .filter = {},
                                  .defaultExtension = "msf",
                                  .fileName = {},
                                  .caption = {},
                                  .overwritePrompt = false,
                                  .owner = nullptr}),
              "/data/a.msf");
    // The scripted nullopt stands for a cancelled dialog and must reach the caller unchanged.
    EXPECT_EQ(ui::PromptSaveFile({.filterId = 0,
                                  .filter = "Monitor Backup File(*.mbf)|*.mbf||",
                                  .defaultExtension = "mbf",
                                  .fileName = "MonitorBackup.mbf",
                                  .caption = {},
                                  .overwritePrompt = true,
                                  .owner = nullptr}),
              std::nullopt);
    EXPECT_EQ(ui::PromptFolder({.titleId = 57344, .title = {}, .folder = "/data", .owner = nullptr}), "/data");

    // The kind of a call tells which part of its record to read: file for the open and save
    // prompts, folder for the folder prompt.
    const auto calls = script_.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, ui::PromptKind::OpenFile);
    EXPECT_EQ(calls[0].file.filter, "Monitor Setting File(*.msf)|*.msf||");
    EXPECT_EQ(calls[0].file.defaultExtension, "msf");
    EXPECT_EQ(calls[1].kind, ui::PromptKind::SaveFile);
    EXPECT_EQ(calls[1].file.fileName, "MonitorBackup.mbf");
    EXPECT_TRUE(calls[1].file.overwritePrompt);
    EXPECT_EQ(calls[2].kind, ui::PromptKind::Folder);
    EXPECT_EQ(calls[2].folder.title, "Quennet (library)");
}

TEST_F(Prompts, WorkerPromptIsAnsweredOnTheGuiThread) {
    script_.AnswerMessage(ui::IDABORT).AnswerSaveFile("/data/b.msf");
    std::atomic<int> answer{0};
    // Needs no atomic: the worker writes it, and this thread reads it only after join().
    std::optional<std::string> path;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = ui::MessageBox("Communication error.", ui::MB_ABORTRETRYIGNORE | ui::MB_ICONWARNING);
        path = ui::PromptSaveFile({});
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(answer, ui::IDABORT);
    EXPECT_EQ(path, "/data/b.msf");
    for (const auto& call : script_.Calls())
        EXPECT_TRUE(call.onGuiThread);
}

TEST_F(Prompts, ScriptFailsLoudlyOnWhatWasNotScripted) {
    // Starts at -1, so the 0 checked below must come from the prompt that failed.
    int answer = -1;
    EXPECT_NONFATAL_FAILURE(answer = ui::MessageBox("Surprise"), "unscripted message box id 0 \"Surprise\"");
    EXPECT_EQ(answer, 0);

    script_.AnswerOpenFile("/data/a.msf");
    // A message box arrives while an open-file answer is next in the queue. The mismatch is
    // reported but the answer stays queued, so the open-file prompt that follows still receives
    // it.
    EXPECT_NONFATAL_FAILURE(answer = ui::MessageBox("Too early"), "expects a open-file prompt next");
    EXPECT_EQ(ui::PromptOpenFile({}), "/data/a.msf");

    // IDYES is not among the buttons of an OK/Cancel box, so the script refuses it and the caller
    // gets 0.
    script_.AnswerMessage(ui::IDYES);
    EXPECT_NONFATAL_FAILURE(answer = ui::MessageBox("Only OK", ui::MB_OKCANCEL), "is not a button of");
    EXPECT_EQ(answer, 0);
    // Failed prompts are recorded too: "Surprise", "Too early", the open-file prompt and "Only
    // OK".
    EXPECT_EQ(script_.Calls().size(), 4u);

    // The leftover answer is reported when the script is destroyed, so it needs its own scope
    // inside the macro.
    EXPECT_NONFATAL_FAILURE(
        {
            ui::ScriptedPrompts unused;
            unused.AnswerFolder("/x");
        },
        "folder answer was never asked for");
}

// Scripts nest: the inner one takes the prompts while it lives, and its destruction makes script_
// current again. The single call recorded by script_ shows that the inner prompt never reached it.
TEST_F(Prompts, ScriptPutsThePreviousServiceBack) {
    {
        ui::ScriptedPrompts inner;
        inner.AnswerMessage(ui::IDOK);
        EXPECT_EQ(&ui::CurrentPromptService(), &inner);
        ui::MessageBox("inner");
    }
    EXPECT_EQ(&ui::CurrentPromptService(), &script_);
    script_.AnswerMessage(ui::IDOK);
    ui::MessageBox("outer");
    ASSERT_EQ(script_.Calls().size(), 1u);
    EXPECT_EQ(script_.Calls()[0].message.text, "outer");
}

// Stands outside the fixture because the first check needs a moment with no script installed.
TEST(PromptService, QtServiceServesWhenNoneIsInstalled) {
    EXPECT_NE(dynamic_cast<ui::QtPromptService*>(&ui::CurrentPromptService()), nullptr);
    ui::ScriptedPrompts script;
    {
        // A null service hides the installed script and selects the Qt service until the scope
        // ends; afterwards the script is current again.
        ui::ScopedPromptService scoped(nullptr);
        EXPECT_NE(dynamic_cast<ui::QtPromptService*>(&ui::CurrentPromptService()), nullptr);
    }
    EXPECT_EQ(&ui::CurrentPromptService(), &script);
}

} // namespace
