// The real boxes and dialogs, shown offscreen and answered by clicking them from inside their own loop.
#include "ui/QtPromptService.h"

#include "test_support.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Runs act on the modal widget of kind T as soon as it is shown (its exec() turns the event loop).
template <class T> void WhenShown(std::function<void(T*)> act) {
    // Call this before the blocking call that opens the dialog. The timer can tick only once that
    // call turns its event loop, and from then on it looks for the active modal widget every 5 ms.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries = 0]() mutable {
        auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        // Only misses are counted. The 1000th miss, after about five seconds, falls through to the
        // failure below, while a widget of kind T goes on at once.
        if (!widget && ++tries < 1000)
            return;
        // Stopped before act runs, because act may process events itself and another tick would
        // run it a second time. The deletion is deferred since this lambda is running from the
        // timer's own signal.
        timer->stop();
        timer->deleteLater();
        if (!widget) {
            ADD_FAILURE() << "no modal dialog was shown";
            return;
        }
        act(widget);
    });
    timer->start();
}

// One message type with the box it must produce. The test opens a new box for each entry of
// buttons, so a case with three buttons is shown three times.
struct BoxCase {
    unsigned type;
    std::vector<std::pair<QMessageBox::StandardButton, int>> buttons; // each button and its answer
    QMessageBox::StandardButton defaultButton;
    QMessageBox::Icon icon;
};

const BoxCase kBoxCases[] = {
    {ui::MB_OK, {{QMessageBox::Ok, ui::IDOK}}, QMessageBox::Ok, QMessageBox::NoIcon},
    {ui::MB_OKCANCEL | ui::MB_ICONINFORMATION | ui::MB_DEFBUTTON2,
     {{QMessageBox::Ok, ui::IDOK}, {QMessageBox::Cancel, ui::IDCANCEL}},
     QMessageBox::Cancel,
     QMessageBox::Information},
    {ui::MB_ABORTRETRYIGNORE | ui::MB_ICONERROR | ui::MB_DEFBUTTON3,
     {{QMessageBox::Abort, ui::IDABORT}, {QMessageBox::Retry, ui::IDRETRY}, {QMessageBox::Ignore, ui::IDIGNORE}},
     QMessageBox::Ignore,
     QMessageBox::Critical},
    // A default button beyond the box's buttons means the first.
    {ui::MB_YESNOCANCEL | ui::MB_ICONWARNING | ui::MB_DEFBUTTON4,
     {{QMessageBox::Yes, ui::IDYES}, {QMessageBox::No, ui::IDNO}, {QMessageBox::Cancel, ui::IDCANCEL}},
     QMessageBox::Yes,
     QMessageBox::Warning},
    {ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2,
     {{QMessageBox::Yes, ui::IDYES}, {QMessageBox::No, ui::IDNO}},
     QMessageBox::No,
     QMessageBox::Question},
    {ui::MB_RETRYCANCEL | ui::MB_TOPMOST,
     {{QMessageBox::Retry, ui::IDRETRY}, {QMessageBox::Cancel, ui::IDCANCEL}},
     QMessageBox::Retry,
     QMessageBox::NoIcon},
    // An unknown button kind shows OK alone.
    {0x7, {{QMessageBox::Ok, ui::IDOK}}, QMessageBox::Ok, QMessageBox::NoIcon},
};

// Each pass arms the click first and then blocks in ShowMessage until the click ends the box. The
// seven cases make 14 boxes, one for each button listed.
TEST(QtPromptService, MessageBoxShowsTheStyleAndAnswersEachButton) {
    ui::QtPromptService service;
    QWidget owner;
    for (const BoxCase& c : kBoxCases) {
        // The union of the case's buttons is compared with the box's whole set, so an extra button
        // fails the test just as a missing one does.
        QMessageBox::StandardButtons all;
        for (const auto& [button, answer] : c.buttons)
            all |= button;
        for (const auto& [button, answer] : c.buttons) {
            SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type << " button " << button);
            WhenShown<QMessageBox>([&, button = button](QMessageBox* box) {
                EXPECT_EQ(box->standardButtons(), all);
                EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
                EXPECT_EQ(box->icon(), c.icon);
                // The text holds a tag and a line break on purpose. Qt's automatic format
                // detection could take it for rich text and hide the tag, so the format must be
                // plain.
                EXPECT_EQ(box->text(), "<b>Monitor</b> 1\nis off");
                EXPECT_EQ(box->textFormat(), Qt::PlainText);
                EXPECT_EQ(box->windowTitle(), "Quennet");
                EXPECT_EQ(box->parentWidget(), &owner);
                // One case carries MB_TOPMOST and the others do not, so the hint is checked both
                // set and unset.
                EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), (c.type & ui::MB_TOPMOST) != 0);
                box->button(button)->click();
            });
            EXPECT_EQ(service.ShowMessage({.textId = 0,
                                           .text = "<b>Monitor</b> 1\nis off",
                                           .caption = "Quennet",
                                           .type = c.type,
                                           .owner = &owner}),
                      answer);
        }
    }
}

// A box with Cancel answers IDCANCEL to Escape, and a box with OK alone answers IDOK. Yes/No and
// Abort/Retry/Ignore have no button that stands for leaving, so the box has to stay open until one
// is clicked.
TEST(QtPromptService, EscapeGivesCancelOrOkAndNothingOnBoxesWithoutCancel) {
    ui::QtPromptService service;
    struct Case {
        unsigned type;
        int escapeAnswer; // 0: Esc and close do nothing, Yes/Abort is clicked afterwards
    };
    for (const Case c :
         {Case{ui::MB_OK, ui::IDOK}, Case{ui::MB_OKCANCEL, ui::IDCANCEL}, Case{ui::MB_YESNOCANCEL, ui::IDCANCEL},
          Case{ui::MB_YESNO, 0}, Case{ui::MB_ABORTRETRYIGNORE, 0}}) {
        SCOPED_TRACE(c.type);
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            QTest::keyClick(box, Qt::Key_Escape);
            // Escape has already answered these boxes, so there is nothing left to click.
            if (c.escapeAnswer != 0)
                return;
            box->close();
            // Lets any pending effect of Escape or close happen first; otherwise the visibility
            // check could pass too early.
            QCoreApplication::processEvents();
            EXPECT_TRUE(box->isVisible());
            // The box decides which button it lists first, so the check after ShowMessage accepts
            // each answer these two kinds of box can give.
            box->buttons().front()->click();
        });
        const int answer = service.ShowMessage({.textId = 0, .text = "?", .caption = {}, .type = c.type, .owner = {}});
        if (c.escapeAnswer != 0)
            EXPECT_EQ(answer, c.escapeAnswer);
        else
            EXPECT_TRUE(answer == ui::IDYES || answer == ui::IDNO || answer == ui::IDABORT || answer == ui::IDRETRY ||
                        answer == ui::IDIGNORE)
                << answer;
    }
}

TEST(ToQtNameFilters, TurnsBarSeparatedPairsIntoQtFilters) {
    const std::pair<const char*, QStringList> cases[] = {
        {"Monitor Control File(*.mrf)|*.mrf||", {"Monitor Control File(*.mrf)"}},
        {"Setting (*.msf)|*.msf", {"Setting (*.msf)"}},
        {"Texts|*.txt;*.log|All Files (*.*)|*.*||", {"Texts (*.txt *.log)", "All Files (*.*) (*)"}},
        {"Other (txt)|*.txt||", {"Other (txt) (*.txt)"}},
        {"", {}},
        {"||", {}},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(ui::ToQtNameFilters(filter), expected) << filter;
}

class FileDialogs : public ::testing::Test {
protected:
    // Must stay above dir_, which is initialised from it; members are initialised in the order of
    // their declaration.
    TempFolder temp_;
    const fs::path dir_ = temp_.Path();
    ui::QtPromptService service_;
};

TEST_F(FileDialogs, OpenReturnsTheChosenFileAndNothingOnCancel) {
    const fs::path file = dir_ / "a.msf";
    // The file has to exist because the dialog's mode is ExistingFile. The temporary stream closes
    // it at the end of this statement.
    std::ofstream(file) << "x";
    const ui::FileRequest request{.filterId = 0,
                                  .filter = "Monitor Setting File(*.msf)|*.msf||",
                                  .defaultExtension = "msf",
                                  .fileName = {},
                                  .caption = "Open",
                                  .overwritePrompt = true,
                                  .owner = nullptr};
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog->nameFilters(), QStringList{"Monitor Setting File(*.msf)"});
        EXPECT_EQ(dialog->defaultSuffix(), "msf");
        EXPECT_EQ(dialog->windowTitle(), "Open");
        dialog->selectFile(QString::fromStdString(file.string()));
        // QFileDialog declares accept() protected while it is public in QDialog. The cast makes
        // the call compile, and virtual dispatch still runs the QFileDialog version.
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as the Open or Save button does
    });
    EXPECT_EQ(service_.ShowOpenFile(request), file.string());

    // The same request is cancelled this time, and the result must be nullopt rather than an empty
    // path.
    WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(service_.ShowOpenFile(request), std::nullopt);
}

// The file is never created, so no overwrite question comes up in either pass; the prompt setting
// is checked through the dialog's option alone.
TEST_F(FileDialogs, SaveAddsTheDefaultExtensionAndHonoursTheOverwritePrompt) {
    for (const bool overwritePrompt : {true, false}) {
        WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            // The two flags have opposite senses: a request with overwritePrompt true must leave
            // DontConfirmOverwrite unset.
            EXPECT_EQ(dialog->testOption(QFileDialog::DontConfirmOverwrite), !overwritePrompt);
            EXPECT_EQ(dialog->nameFilters(), QStringList{"Monitor Backup File(*.mbf)"});
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as the Open or Save button does
        });
        // The handler selects nothing, so the path comes from the request: "MonitorBackup" has no
        // extension and the default "mbf" makes it "MonitorBackup.mbf".
        const auto path = service_.ShowSaveFile({.filterId = 0,
                                                 .filter = "Monitor Backup File(*.mbf)|*.mbf||",
                                                 .defaultExtension = "mbf",
                                                 .fileName = (dir_ / "MonitorBackup").string(),
                                                 .caption = {},
                                                 .overwritePrompt = overwritePrompt,
                                                 .owner = nullptr});
        EXPECT_EQ(path, (dir_ / "MonitorBackup.mbf").string());
    }
}

TEST_F(FileDialogs, FolderDialogReturnsTheFolder) {
    fs::create_directory(dir_ / "Data");
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_EQ(dialog->windowTitle(), "Choose the folder");
        // Accepted without a selection, so the folder the request starts in is itself the answer.
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as the Open or Save button does
    });
    EXPECT_EQ(service_.ShowFolder(
                  {.titleId = 0, .title = "Choose the folder", .folder = (dir_ / "Data").string(), .owner = nullptr}),
              (dir_ / "Data").string());
}

} // namespace
