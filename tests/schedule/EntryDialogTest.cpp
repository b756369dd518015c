// The schedule name and entry dialogs, run modally offscreen and worked through their controls as an operator
// would: what they show for a record, what OK reads back, and what they refuse.
#include "Stellwarden/schedule/CEnterNameDlg.h"
#include "Stellwarden/schedule/CEspecialScheduleDlg.h"
#include "Stellwarden/schedule/CEveryScheduleDlg.h"
#include "Stellwarden/schedule/ScheduleFamilies.h"
#include "tests/logon/LogonTestSupport.h"
#include "tests/schedule/ScheduleTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace scheduletest {
namespace {

using logontest::OnModal;
using E = CScheduleEntryDlg;

// The expectation is non-fatal because gtest's ASSERT macros need a function returning void. It
// puts the missing id in the log before the caller uses the pointer.
template <class T> T* Find(QWidget* dialog, int id) {
    T* control = ui::FindControl<T>(dialog, id);
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control;
}

// Goes through the common button base class, so the same helper reads check boxes (the days, the
// input change) and radio buttons (power choice, family).
bool Checked(QWidget* dialog, int id) {
    return Find<QAbstractButton>(dialog, id)->isChecked();
}

// Qt reports a widget as disabled when a parent is disabled too, so this tells whether the
// operator could use the control, not just its own flag.
bool Enabled(QWidget* dialog, int id) {
    return Find<QWidget>(dialog, id)->isEnabled();
}

std::string ComboText(QWidget* dialog, int id) {
    return ui::ToStdString(Find<QComboBox>(dialog, id)->currentText());
}

// Items come back in list order, so comparing with an expected vector checks order and count as
// well as wording.
std::vector<std::string> ComboItems(QWidget* dialog, int id) {
    std::vector<std::string> items;
    auto* combo = Find<QComboBox>(dialog, id);
    for (int i = 0; i < combo->count(); ++i) {
        items.push_back(ui::ToStdString(combo->itemText(i)));
    }
    return items;
}

// Runs the dialog modally with the action and returns DoModal's result.
template <class Dialog> int RunModal(Dialog& dialog, std::function<void(Dialog&)> action) {
    // The action has to be in place before DoModal, which blocks until the dialog closes, and the
    // handle stays alive in this scope until then. The action must therefore end by closing the
    // dialog, through an accepted OK or reject(). Blocking also lets the lambdas capture the
    // caller's locals by reference.
    auto script = OnModal<Dialog>(std::move(action));
    return dialog.DoModal();
}

// The main family's list in display order. Position and stored code part ways near the end: index
// 1 reads back as 2, but the last two entries, at indexes 9 and 10, are codes 12 and 13, because
// 10 and 11 are not offered.
const std::vector<std::string> kMainInputs = {"PC DVI",
                                              "PC HDMI",
                                              "PC D-SUB (VGA)",
                                              "PC RGB (5BNC)",
                                              "AV DVI",
                                              "AV HDMI",
                                              "AV Component (3BNC)",
                                              "AV S-Video",
                                              "AV Video (Composite)",
                                              "AV Component (D-SUB)",
                                              "AV Video (D-SUB)"};
// Here the stored code is 101 plus the index: INPUT1 is 101, INPUT4 is 104 and INPUT7 is 107, so
// 108 is the first code past the list.
const std::vector<std::string> kTvInputs = {"INPUT1", "INPUT2", "INPUT3", "INPUT4", "INPUT5", "INPUT6", "INPUT7"};

class EntryDialogTest : public DataFolderTest {};

// Names that cannot stand in the schedule list, refused with a box that keeps the dialog open: an empty name, a
// comma (typed), and every control character (C0, DEL and the C1 controls), which can only arrive pasted.
TEST_F(EntryDialogTest, ScheduleNameRefusesEmptyNamesCommasAndControlCharacters) {
    // Each row gives a trace label, the name, and the text id of the expected box. The C1 rows
    // join a QChar between two strings because a hex escape takes as many hex digits as follow it:
    // the "ea" of "east" would be read as part of the character code.
    const struct {
        const char* what;
        QString name;
        int box;
        // Chooses key-by-key entry instead of setting the field's text directly. Only the comma
        // row needs it.
        bool typed = false;
    } refused[] = {
        {"empty", QString(), 165},
        {"comma", QStringLiteral("Lobby, east"), 7800, true},
        {"line feed", QStringLiteral("Lobby\neast"), 7800},
        {"carriage return", QStringLiteral("Lobby\reast"), 7800},
        {"BEL", QStringLiteral("Lobby\aeast"), 7800},
        {"ESC", QStringLiteral("Lobby\x1b[31meast"), 7800},
        {"TAB", QStringLiteral("Lobby\teast"), 7800},
        {"DEL", QStringLiteral("Lobby\x7f"), 7800},
        {"NUL", QString("Lobby") + QChar(0) + QString("east"), 7800},
        {"C1 next line", QString("Lobby") + QChar(0x85) + QString("east"), 7800},
        {"C1 control sequence", QString("Lobby") + QChar(0x9B) + QString("31m"), 7800},
    };
    // One answer is queued for each row before the dialog runs, since the boxes come up inside the
    // modal loop, where the test can no longer step in.
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        prompts_.AnswerMessage(ui::IDOK);
    }
    CEnterNameDlg dialog(CEnterNameDlg::kModeScheduleName);
    const int result = RunModal<CEnterNameDlg>(dialog, [&refused](CEnterNameDlg& d) {
        EXPECT_EQ(ui::ToStdString(d.windowTitle()), "Enter new schedule name");
        EXPECT_EQ(ui::ToStdString(Find<QLabel>(&d, CEnterNameDlg::IDC_NAME_LABEL)->text()), "Schedule Name :");
        // All rows go through one dialog, each replacing the previous name, so a refusal must also
        // leave the dialog fit for another try.
        for (const auto& name : refused) {
            if (name.typed) {
                logontest::TypeText(&d, CEnterNameDlg::IDC_NAME, ui::ToStdString(name.name));
            } else {
                Find<QLineEdit>(&d, CEnterNameDlg::IDC_NAME)->setText(name.name);
            }
            ClickButton(&d, ui::IDOK);
            // Still visible means OK was refused; had it been accepted, the remaining rows would
            // have no open dialog to work on.
            EXPECT_TRUE(d.isVisible()) << name.what;
        }
        // A good name at the end closes the dialog, and shows that an ampersand is allowed and
        // comes back single.
        logontest::TypeText(&d, CEnterNameDlg::IDC_NAME, "Lobby & hall");
        ClickButton(&d, ui::IDOK);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(dialog.GetName(), "Lobby & hall");
    const auto calls = prompts_.Calls();
    // Fatal, because the loop below indexes both arrays with the same i. The exact count also
    // proves that the final, valid name raised no box.
    ASSERT_EQ(calls.size(), std::size(refused));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].message.textId, refused[i].box) << refused[i].what;
        // Zero means the box carries no icon flag, unlike the error icon expected when no weekday
        // is ticked.
        EXPECT_EQ(calls[i].Icon(), 0u) << refused[i].what;
    }
    // Index 1 is the comma row; it shares its text id with the control character rows.
    EXPECT_EQ(calls[1].message.text, "A schedule name cannot hold a comma or a control character.");
}

// Letters beyond ASCII, a no-break space and punctuation are names like any other.
TEST_F(EntryDialogTest, ScheduleNameTakesTextBeyondAscii) {
    for (const QString& name : {QStringLiteral("Foyer \u2013 S\u00fcd"), QStringLiteral("Halle\u00a0B"),
                                QStringLiteral("\u30ed\u30d3\u30fc"), QStringLiteral("Lobby & hall (2)")}) {
        CEnterNameDlg dialog(CEnterNameDlg::kModeScheduleName);
        const int result = RunModal<CEnterNameDlg>(dialog, [&name](CEnterNameDlg& d) {
            Find<QLineEdit>(&d, CEnterNameDlg::IDC_NAME)->setText(name);
            ClickButton(&d, ui::IDOK);
        });
        EXPECT_EQ(result, ui::IDOK) << ui::ToStdString(name);
        EXPECT_EQ(dialog.GetName(), ui::ToStdString(name));
    }
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(EntryDialogTest, ANewWeeklyEntryOpensWithEveryDayBothTimesAtMidnightAndNoInputChange) {
    // The first argument is the input family used by the schedule's other entries, the second that
    // of its monitors. None for both means neither can cause a refusal. SetRecord is not called,
    // so what shows is the dialog's own default.
    CEveryScheduleDlg dialog(kInputFamilyNone, kInputFamilyNone);
    const int result = RunModal<CEveryScheduleDlg>(dialog, [](CEveryScheduleDlg& d) {
        for (const int id : CEveryScheduleDlg::kDayIds) {
            EXPECT_TRUE(Checked(&d, id)) << id;
        }
        EXPECT_TRUE(Checked(&d, E::IDC_BOTH));
        EXPECT_FALSE(Checked(&d, E::IDC_CHANGE_INPUT));
        // A family is selected even while no input change is asked for. The input list is
        // therefore already filled, though it and the TV radio stay disabled until the change box
        // is ticked.
        EXPECT_TRUE(Checked(&d, E::IDC_MAIN_FAMILY));
        EXPECT_FALSE(Checked(&d, E::IDC_TV_FAMILY));
        for (const int id : {E::IDC_ON_HOUR, E::IDC_ON_MINUTE, E::IDC_OFF_HOUR, E::IDC_OFF_MINUTE}) {
            EXPECT_EQ(ComboText(&d, id), "00") << id;
        }
        EXPECT_EQ(ComboItems(&d, E::IDC_ON_HOUR).size(), 24u);
        // Minutes go in steps of five, so the last item is 55 and an index times five gives the
        // minute.
        EXPECT_EQ(ComboItems(&d, E::IDC_OFF_MINUTE).back(), "55");
        EXPECT_EQ(ComboItems(&d, E::IDC_INPUT), kMainInputs);
        EXPECT_TRUE(Enabled(&d, E::IDC_ON_HOUR));
        EXPECT_TRUE(Enabled(&d, E::IDC_OFF_HOUR));
        EXPECT_TRUE(Enabled(&d, E::IDC_CHANGE_INPUT));
        EXPECT_FALSE(Enabled(&d, E::IDC_INPUT));
        EXPECT_FALSE(Enabled(&d, E::IDC_TV_FAMILY));
        ClickButton(&d, ui::IDOK);
    });
    EXPECT_EQ(result, ui::IDOK);
    // Fields run on flag, hour, minute, off flag, hour, minute, input, weekdays. Input 0 means no
    // change, and 127 is the sum of the seven day bits, 1 to 64.
    EXPECT_EQ(dialog.GetRecord(), (ST_SCHEDULE_EVERY{1, 0, 0, 1, 0, 0, 0, 127}));
}

TEST_F(EntryDialogTest, StoredEntriesComeBackUnchangedThroughOk) {
    // Records survive the round trip only in the form the dialog writes: minutes in fives, and
    // zeros for the time of a power action that is off. The weekday masks cover Monday to Friday
    // (62 = 2+4+8+16+32), Sunday alone (1), Saturday alone (64) and the whole week (127).
    const ST_SCHEDULE_EVERY weekly[] = {
        {1, 8, 30, 0, 0, 0, 12, 62},
        {1, 23, 55, 1, 0, 5, 13, 1},
        {0, 0, 0, 1, 18, 0, 0, 64},
        {1, 6, 0, 1, 21, 15, 107, 127},
    };
    for (const ST_SCHEDULE_EVERY& record : weekly) {
        SCOPED_TRACE(record.input);
        CEveryScheduleDlg dialog(kInputFamilyNone, kInputFamilyNone);
        dialog.SetRecord(record);
        ASSERT_EQ(RunModal<CEveryScheduleDlg>(dialog, [](CEveryScheduleDlg& d) { ClickButton(&d, ui::IDOK); }),
                  ui::IDOK);
        EXPECT_EQ(dialog.GetRecord(), record);
    }
    // The first seven fields match the weekly record; the from and to dates follow as year, month,
    // day. Equal dates make a single day, different ones a term. The rows include a leap day, a
    // term running into the next year, and an entry that switches power neither on nor off.
    const ST_SCHEDULE_ESPECIAL selectedDays[] = {
        {1, 9, 0, 1, 17, 0, 12, 2012, 5, 3, 2012, 5, 10},
        {0, 0, 0, 0, 0, 0, 0, 2026, 12, 24, 2026, 12, 24},
        {1, 7, 45, 0, 0, 0, 101, 2024, 2, 29, 2024, 2, 29},
        {0, 0, 0, 1, 22, 0, 0, 2030, 1, 1, 2031, 12, 31},
    };
    for (const ST_SCHEDULE_ESPECIAL& record : selectedDays) {
        SCOPED_TRACE(record.fromYear);
        CEspecialScheduleDlg dialog(kInputFamilyNone, kInputFamilyNone);
        dialog.SetRecord(record);
        ASSERT_EQ(RunModal<CEspecialScheduleDlg>(dialog, [](CEspecialScheduleDlg& d) { ClickButton(&d, ui::IDOK); }),
                  ui::IDOK);
        EXPECT_EQ(dialog.GetRecord(), record);
    }
}

TEST_F(EntryDialogTest, AStoredInputOpensWithItsFamilyAndItsEntrySelected) {
    struct Case {
        int input;
        bool tv;
        const char* label;
    };
    // 12 and 13 lie beyond the gap in the main codes, so selecting by code minus one would pick
    // the wrong item or none. 104 must bring up the TV list at index 3.
    for (const Case c :
         {Case{12, false, "AV Component (D-SUB)"}, Case{13, false, "AV Video (D-SUB)"}, Case{104, true, "INPUT4"}}) {
        SCOPED_TRACE(c.input);
        CEveryScheduleDlg dialog(kInputFamilyNone, kInputFamilyNone);
        dialog.SetRecord({1, 8, 0, 1, 20, 0, c.input, 127});
        RunModal<CEveryScheduleDlg>(dialog, [&](CEveryScheduleDlg& d) {
            EXPECT_TRUE(Checked(&d, E::IDC_CHANGE_INPUT));
            EXPECT_EQ(Checked(&d, E::IDC_TV_FAMILY), c.tv);
            EXPECT_EQ(ComboItems(&d, E::IDC_INPUT), c.tv ? kTvInputs : kMainInputs);
            EXPECT_EQ(ComboText(&d, E::IDC_INPUT), c.label);
            EXPECT_TRUE(Enabled(&d, E::IDC_INPUT));
            // Only the opening state matters here, so the dialog is cancelled and its result
            // ignored.
            d.reject();
        });
    }
}

// An input code the family's list does not offer (a file written elsewhere) is shown after the list and kept by
// OK; choosing another input or family replaces it.
TEST_F(EntryDialogTest, AnUnlistedInputIsShownAndKeptUnlessTheOperatorChoosesAnother) {
    // The input is the stored code, tv the family expected to be selected for it, and label the
    // text the extra item should carry.
    struct Case {
        int input;
        bool tv;
        const char* label;
    };
    // Code 10 has a label of its own, while the others fall back to "Input" and the number. The
    // family still follows from the code: 50 counts as main and 108 as TV.
    for (const Case c : {Case{10, false, "AV Video/S-Video"}, Case{11, false, "Input 11"}, Case{50, false, "Input 50"},
                         Case{108, true, "Input 108"}}) {
        SCOPED_TRACE(c.input);
        // Works on a copy, so the shared list stays as it is for the other tests; the unlisted
        // item is expected last.
        std::vector<std::string> items = c.tv ? kTvInputs : kMainInputs;
        items.push_back(c.label);
        const ST_SCHEDULE_EVERY weekly{1, 8, 0, 1, 20, 0, c.input, 127};
        CEveryScheduleDlg kept(kInputFamilyNone, kInputFamilyNone);
        kept.SetRecord(weekly);
        RunModal<CEveryScheduleDlg>(kept, [&](CEveryScheduleDlg& d) {
            EXPECT_TRUE(Checked(&d, E::IDC_CHANGE_INPUT));
            EXPECT_EQ(Checked(&d, E::IDC_TV_FAMILY), c.tv);
            EXPECT_EQ(ComboItems(&d, E::IDC_INPUT), items);
            EXPECT_EQ(ComboText(&d, E::IDC_INPUT), c.label);
            ClickButton(&d, ui::IDOK);
        });
        EXPECT_EQ(kept.GetRecord(), weekly);

        // The selected-day dialog must keep the unlisted code as well, so the same input is put
        // through it in a one-day record.
        const ST_SCHEDULE_ESPECIAL day{1, 7, 0, 0, 0, 0, c.input, 2030, 1, 1, 2030, 1, 1};
        CEspecialScheduleDlg keptDay(kInputFamilyNone, kInputFamilyNone);
        keptDay.SetRecord(day);
        RunModal<CEspecialScheduleDlg>(keptDay, [](CEspecialScheduleDlg& d) { ClickButton(&d, ui::IDOK); });
        EXPECT_EQ(keptDay.GetRecord(), day);

        CEveryScheduleDlg chosen(kInputFamilyNone, kInputFamilyNone);
        chosen.SetRecord(weekly);
        RunModal<CEveryScheduleDlg>(chosen, [](CEveryScheduleDlg& d) {
            // Index 1 is an ordinary item in both lists, giving 2 for main or 102 for TV; the
            // unlisted code must not survive the choice.
            Find<QComboBox>(&d, E::IDC_INPUT)->setCurrentIndex(1);
            ClickButton(&d, ui::IDOK);
        });
        EXPECT_EQ(chosen.GetRecord().input, c.tv ? 102 : 2);

        CEveryScheduleDlg otherFamily(kInputFamilyNone, kInputFamilyNone);
        otherFamily.SetRecord(weekly);
        RunModal<CEveryScheduleDlg>(otherFamily, [&](CEveryScheduleDlg& d) {
            // Switching family refills the list without the extra item and selects the first
            // entry, hence 1 or 101 below.
            ClickButton(&d, c.tv ? E::IDC_MAIN_FAMILY : E::IDC_TV_FAMILY);
            EXPECT_EQ(ComboItems(&d, E::IDC_INPUT), c.tv ? kMainInputs : kTvInputs);
            ClickButton(&d, ui::IDOK);
        });
        EXPECT_EQ(otherFamily.GetRecord().input, c.tv ? 1 : 101);
    }
}

TEST_F(EntryDialogTest, PowerOnOnlyStoresTheOffTimeDisabledWhateverItsCombosShow) {
    CEveryScheduleDlg dialog(kInputFamilyNone, kInputFamilyNone);
    RunModal<CEveryScheduleDlg>(dialog, [](CEveryScheduleDlg& d) {
        // The off time is set to 19:30 while its combos are still enabled, so that there is
        // something to discard once power on only is chosen. The on time becomes 07:45, minute
        // index 9 times five.
        Find<QComboBox>(&d, E::IDC_OFF_HOUR)->setCurrentIndex(19);
        Find<QComboBox>(&d, E::IDC_OFF_MINUTE)->setCurrentIndex(6);
        Find<QComboBox>(&d, E::IDC_ON_HOUR)->setCurrentIndex(7);
        Find<QComboBox>(&d, E::IDC_ON_MINUTE)->setCurrentIndex(9);
        ClickButton(&d, E::IDC_ON_ONLY);
        EXPECT_FALSE(Enabled(&d, E::IDC_OFF_HOUR));
        EXPECT_TRUE(Enabled(&d, E::IDC_ON_HOUR));
        ClickButton(&d, CEveryScheduleDlg::kDayIds[0]); // Sunday off
        ClickButton(&d, ui::IDOK);
    });
    // The off flag and both off fields are zero despite the 19:30 left in the combos. The weekdays
    // are 127 less Sunday's bit, 1, which gives 126.
    EXPECT_EQ(dialog.GetRecord(), (ST_SCHEDULE_EVERY{1, 7, 45, 0, 0, 0, 0, 126}));
}

TEST_F(EntryDialogTest, ModelRadiosSwitchTheInputListOnlyWhenTheOtherFamilyIsChosen) {
    CEveryScheduleDlg dialog(kInputFamilyNone, kInputFamilyNone);
    RunModal<CEveryScheduleDlg>(dialog, [](CEveryScheduleDlg& d) {
        // Needed first: a new entry starts with the family and input controls disabled.
        ClickButton(&d, E::IDC_CHANGE_INPUT);
        EXPECT_TRUE(Enabled(&d, E::IDC_TV_FAMILY));
        Find<QComboBox>(&d, E::IDC_INPUT)->setCurrentIndex(3);
        ClickButton(&d, E::IDC_MAIN_FAMILY); // already shown: the choice stays
        EXPECT_EQ(ComboText(&d, E::IDC_INPUT), "PC RGB (5BNC)");
        ClickButton(&d, E::IDC_TV_FAMILY);
        EXPECT_EQ(ComboItems(&d, E::IDC_INPUT), kTvInputs);
        EXPECT_EQ(ComboText(&d, E::IDC_INPUT), "INPUT1");
        // Qt makes radio buttons under one parent exclude each other unless they are grouped, so
        // this checks that picking a family leaves the power choice alone.
        EXPECT_TRUE(Checked(&d, E::IDC_BOTH));
        Find<QComboBox>(&d, E::IDC_INPUT)->setCurrentIndex(6);
        ClickButton(&d, ui::IDOK);
    });
    // The seventh TV item, at index 6, is stored as 101 + 6.
    EXPECT_EQ(dialog.GetRecord().input, 107);
}

TEST_F(EntryDialogTest, NoTickedDayKeepsTheWeeklyDialogOpen) {
    // A single answer is enough: only the first OK, with no day ticked, should raise a box.
    prompts_.AnswerMessage(ui::IDOK);
    CEveryScheduleDlg dialog(kInputFamilyNone, kInputFamilyNone);
    const int result = RunModal<CEveryScheduleDlg>(dialog, [](CEveryScheduleDlg& d) {
        ClickButton(&d, CEveryScheduleDlg::IDC_SELECT_NONE);
        ClickButton(&d, ui::IDOK);
        EXPECT_TRUE(d.isVisible());
        ClickButton(&d, CEveryScheduleDlg::IDC_SELECT_ALL);
        // Clicking a ticked day clears it. The day at index 3 has bit 1 << 3 = 8, so the stored
        // mask is 127 - 8 = 119.
        ClickButton(&d, CEveryScheduleDlg::kDayIds[3]);
        ClickButton(&d, ui::IDOK);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(dialog.GetRecord().weekdays, 127 & ~8);
    // Fatal, because the next lines read the first call.
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, 208);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONERROR);
}

TEST(ScheduleFamilyTest, EntryInputsAreCheckedAgainstTheOtherEntriesAndTheMonitors) {
    // The refusal is the text id of the message to show, or 0 when the input is accepted.
    struct Case {
        int input, entryFamily, monitorFamily, refusal;
    };
    // An input of 0 passes whatever the families are. 283 means the other entries use the opposite
    // family, 284 a TV input on monitors that are not purely TV, 285 a main input on monitors that
    // are not purely main. Both works differently on each side: as the monitors' family it refuses
    // either kind of input, but entries that are already mixed refuse nothing.
    const Case cases[] = {
        {0, kInputFamilyMain, kInputFamilyTv, 0},       {103, kInputFamilyNone, kInputFamilyNone, 0},
        {103, kInputFamilyMain, kInputFamilyNone, 283}, {103, kInputFamilyMain, kInputFamilyTv, 283},
        {103, kInputFamilyNone, kInputFamilyMain, 284}, {103, kInputFamilyTv, kInputFamilyBoth, 284},
        {103, kInputFamilyBoth, kInputFamilyTv, 0},     {5, kInputFamilyTv, kInputFamilyNone, 283},
        {5, kInputFamilyNone, kInputFamilyTv, 285},     {5, kInputFamilyMain, kInputFamilyBoth, 285},
        {5, kInputFamilyMain, kInputFamilyMain, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << " " << c.entryFamily << " " << c.monitorFamily);
        EXPECT_EQ(CheckEntryInputFamily(c.input, c.entryFamily, c.monitorFamily), c.refusal);
    }
}

TEST(ScheduleFamilyTest, EntryFamiliesLeaveOutTheEditedEntryAndMonitorsFollowTheirModelKind) {
    // Inputs 0, 3 and 105 stand for no change, main and TV. The selected-day record leaves its
    // dates at zero, as they play no part in the family.
    const std::vector<ST_SCHEDULE_EVERY> every = {{1, 0, 0, 1, 0, 0, 0, 127}, {1, 0, 0, 1, 0, 0, 3, 127}};
    const std::vector<ST_SCHEDULE_ESPECIAL> especial = {{1, 0, 0, 1, 0, 0, 105}};
    // The last two arguments are the positions of an entry to skip in the weekly and selected-day
    // lists, -1 skipping none. Leaving out weekly entry 1 removes the only main input and leaves
    // TV; leaving out selected-day entry 0 removes the only TV input and leaves main. Without
    // this, changing an entry's family would clash with its own old value.
    EXPECT_EQ(InputFamilyOfEntries(every, especial, -1, -1), kInputFamilyBoth);
    EXPECT_EQ(InputFamilyOfEntries(every, especial, 1, -1), kInputFamilyTv);
    EXPECT_EQ(InputFamilyOfEntries(every, especial, -1, 0), kInputFamilyMain);
    // An entry without an input change adds no family, so a schedule made only of such entries
    // fits any monitor.
    EXPECT_EQ(InputFamilyOfEntries({every[0]}, {}, -1, -1), kInputFamilyNone);

    EXPECT_EQ(MonitorFamilyOfKind(0, ""), kInputFamilyNone);
    // For kind 1 the model string decides between TV and main, while kind 3 gives both even for a
    // model that is TV under kind 1.
    EXPECT_EQ(MonitorFamilyOfKind(1, "PELMAR"), kInputFamilyTv);
    EXPECT_EQ(MonitorFamilyOfKind(1, "QVR-3917"), kInputFamilyMain);
    EXPECT_EQ(MonitorFamilyOfKind(2, "QVR-3917"), kInputFamilyMain);
    EXPECT_EQ(MonitorFamilyOfKind(3, "PELMAR"), kInputFamilyBoth);

    // Assigning monitors compares the family of the whole schedule with theirs and reuses the
    // entry check's ids: 285 when main entries meet monitors that are not purely main, 284 for the
    // TV counterpart. Schedules with mixed inputs or none are accepted even on kind 3.
    EXPECT_EQ(CheckAssignFamily(kInputFamilyMain, 1, "PELMAR"), 285);
    EXPECT_EQ(CheckAssignFamily(kInputFamilyMain, 3, "QVR-3917"), 285);
    EXPECT_EQ(CheckAssignFamily(kInputFamilyMain, 2, "QVR-3917"), 0);
    EXPECT_EQ(CheckAssignFamily(kInputFamilyTv, 1, "QVR-3917"), 284);
    EXPECT_EQ(CheckAssignFamily(kInputFamilyTv, 3, "PELMAR"), 284);
    EXPECT_EQ(CheckAssignFamily(kInputFamilyTv, 1, "PELMAR"), 0);
    EXPECT_EQ(CheckAssignFamily(kInputFamilyBoth, 3, "PELMAR"), 0);
    EXPECT_EQ(CheckAssignFamily(kInputFamilyNone, 3, "PELMAR"), 0);
}

TEST_F(EntryDialogTest, ATvInputIsRefusedBesideMainFamilyEntriesEvenWithoutMonitors) {
    prompts_.AnswerMessage(ui::IDOK);
    // Only the other entries set a limit here; the monitor family is none, so the refusal cannot
    // come from there.
    CEspecialScheduleDlg dialog(kInputFamilyMain, kInputFamilyNone);
    dialog.SetRecord({1, 8, 0, 1, 20, 0, 102, 2026, 1, 2, 2026, 1, 2});
    const int result = RunModal<CEspecialScheduleDlg>(dialog, [](CEspecialScheduleDlg& d) {
        ClickButton(&d, ui::IDOK);
        EXPECT_TRUE(d.isVisible());
        // The box was ticked by stored input 102, so this click clears it. The input then reads
        // back as 0, which suits either family.
        ClickButton(&d, E::IDC_CHANGE_INPUT); // no input change: accepted
        ClickButton(&d, ui::IDOK);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(dialog.GetRecord().input, 0);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, 283);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), 0u);
}

TEST_F(EntryDialogTest, ATermOpensInTermModeAndItsPickersKeepFromBeforeTo) {
    CEspecialScheduleDlg dialog(kInputFamilyNone, kInputFamilyNone);
    // The dates differ, so the dialog has to open as a term; equal dates would open it as a single
    // day.
    dialog.SetRecord({1, 8, 0, 1, 20, 0, 0, 2012, 5, 3, 2012, 5, 10});
    RunModal<CEspecialScheduleDlg>(dialog, [](CEspecialScheduleDlg& d) {
        using S = CEspecialScheduleDlg;
        EXPECT_TRUE(Checked(&d, S::IDC_TERM));
        EXPECT_FALSE(Enabled(&d, S::IDC_DAY_DATE));
        EXPECT_TRUE(Enabled(&d, S::IDC_FROM_DATE));
        auto* from = Find<QDateEdit>(&d, S::IDC_FROM_DATE);
        auto* to = Find<QDateEdit>(&d, S::IDC_TO_DATE);
        EXPECT_EQ(from->date(), QDate(2012, 5, 3));
        EXPECT_EQ(to->date(), QDate(2012, 5, 10));
        // Moving one picker past the other drags the other along, so the range cannot run
        // backwards. From 20 May passes to 10 May and pulls it to 20 May; then to 30 April falls
        // before from and pulls that back to 30 April.
        from->setDate(QDate(2012, 5, 20));
        EXPECT_EQ(to->date(), QDate(2012, 5, 20));
        to->setDate(QDate(2012, 4, 30));
        EXPECT_EQ(from->date(), QDate(2012, 4, 30));
        // With neither power action chosen, the 8:00 and 20:00 of the record are stored as zeros
        // with both flags off.
        ClickButton(&d, E::IDC_NEITHER);
        EXPECT_FALSE(Enabled(&d, E::IDC_ON_HOUR));
        EXPECT_FALSE(Enabled(&d, E::IDC_OFF_HOUR));
        ClickButton(&d, ui::IDOK);
    });
    EXPECT_EQ(dialog.GetRecord(), (ST_SCHEDULE_ESPECIAL{0, 0, 0, 0, 0, 0, 0, 2012, 4, 30, 2012, 4, 30}));
}

TEST_F(EntryDialogTest, ADayEntryWithoutAPlausibleDateShowsTodayAndStoresIt) {
    CEspecialScheduleDlg dialog(kInputFamilyNone, kInputFamilyNone);
    // 31 February does not exist, so QDate cannot hold it. The two dates are equal, which still
    // selects single-day mode.
    dialog.SetRecord({1, 8, 0, 1, 20, 0, 0, 2023, 2, 31, 2023, 2, 31});
    RunModal<CEspecialScheduleDlg>(dialog, [](CEspecialScheduleDlg& d) {
        EXPECT_TRUE(Checked(&d, CEspecialScheduleDlg::IDC_DAY));
        EXPECT_EQ(Find<QDateEdit>(&d, CEspecialScheduleDlg::IDC_DAY_DATE)->date(), QDate::currentDate());
        ClickButton(&d, ui::IDOK);
    });
    const QDate today = QDate::currentDate();
    // A single day is written to both the from and the to fields; the power times are kept
    // although the date was replaced.
    EXPECT_EQ(dialog.GetRecord(), (ST_SCHEDULE_ESPECIAL{1, 8, 0, 1, 20, 0, 0, today.year(), today.month(), today.day(),
                                                        today.year(), today.month(), today.day()}));
}

} // namespace
} // namespace scheduletest
