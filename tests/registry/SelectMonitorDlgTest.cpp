// The one-monitor chooser on the offscreen platform: listing, choosing by position, OK, Cancel and Esc.
#include "Stellwarden/dispatch/CSelectMonitorDlg.h"

#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The fixture's four monitors live in owned_, while monitors_ holds plain pointers to them in the
// same order. Two of them share the name "Hall" after their number, so a choice made by that name
// would be ambiguous. The tests compare addresses, which tells the records apart.
class SelectMonitorDlg : public ::testing::Test {
protected:
    void SetUp() override {
        const char* names[] = {"[001] Lobby", "[002] Hall", "[003] Hall", "[004] Stair"};
        // Numbers start at 1 and positions at 0, so monitors_[2] carries number 3.
        int number = 1;
        for (const char* name : names) {
            auto item = std::make_unique<PANEL_DATA>(kPanelKindMonitor);
            item->number = number++;
            item->name = name;
            // The raw pointer has to be taken before the move on the next line, because item is
            // null after it.
            monitors_.push_back(item.get());
            owned_.push_back(std::move(item));
        }
    }

    // Runs the dialog modally; act works on it once it is shown.
    int Run(CSelectMonitorDlg& dialog, const std::function<void(CSelectMonitorDlg&)>& act) {
        // DoModal blocks until the dialog closes, so the work is queued first and runs from the
        // event loop that DoModal starts. The lambda can refer to act and dialog because Run is
        // still waiting then.
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_TRUE(dialog.isVisible());
            act(dialog);
            // A failed ASSERT inside act returns from act's own function, not from the test, so
            // control still arrives here.
            if (dialog.isVisible()) { // a failed step must not leave the test waiting
                ADD_FAILURE() << "the dialog is still open";
                dialog.done(QDialog::Rejected);
            }
        });
        return dialog.DoModal();
    }

    static QComboBox* List(CSelectMonitorDlg& dialog) {
        return ui::FindControl<QComboBox>(&dialog, CSelectMonitorDlg::kMonitorListId);
    }
    static void Click(CSelectMonitorDlg& dialog, int id) {
        auto* button = ui::FindControl<QPushButton>(&dialog, id);
        // On a missing button this leaves Click alone; the dialog then stays open and Run reports
        // and closes it.
        ASSERT_NE(nullptr, button) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // These own the records for the whole test, so pointers in monitors_ and in a dialog's chosen
    // stay valid after the dialog is gone.
    std::vector<std::unique_ptr<PANEL_DATA>> owned_;
    PanelDataArray monitors_;
};

} // namespace

TEST_F(SelectMonitorDlg, ListsTheMonitorsInArrayOrderWithTheFirstSelected) {
    CSelectMonitorDlg dialog;
    dialog.monitors = &monitors_;
    EXPECT_EQ("Select Monitor", dialog.windowTitle());
    ASSERT_NE(nullptr, List(dialog));
    EXPECT_NE(nullptr, dialog.findChild<QLabel*>());
    EXPECT_EQ("Monitor Name :", dialog.findChild<QLabel*>()->text());
    EXPECT_EQ("OK", ui::FindControl<QPushButton>(&dialog, CSelectMonitorDlg::kOkId)->text());
    EXPECT_EQ("Cancel", ui::FindControl<QPushButton>(&dialog, CSelectMonitorDlg::kCancelId)->text());

    const int result = Run(dialog, [&](CSelectMonitorDlg& d) {
        QComboBox* list = List(d);
        ASSERT_EQ(4, list->count());
        EXPECT_FALSE(list->isEditable());
        EXPECT_EQ("[001] Lobby", list->itemText(0));
        EXPECT_EQ("[002] Hall", list->itemText(1));
        EXPECT_EQ("[003] Hall", list->itemText(2));
        EXPECT_EQ("[004] Stair", list->itemText(3));
        EXPECT_EQ(0, list->currentIndex());
        Click(d, CSelectMonitorDlg::kOkId);
    });
    // OK at once chooses the array's first monitor.
    EXPECT_EQ(ui::IDOK, result);
    // The same object is expected, not a copy with equal fields.
    EXPECT_EQ(monitors_[0], dialog.chosen);
    // The caller's array is neither changed nor kept.
    EXPECT_EQ(4u, monitors_.size());
    EXPECT_EQ("[001] Lobby", monitors_[0]->name);
}

TEST_F(SelectMonitorDlg, TwoMonitorsOfOneNameAreToldApartByPosition) {
    CSelectMonitorDlg dialog;
    dialog.monitors = &monitors_;
    const int result = Run(dialog, [&](CSelectMonitorDlg& d) {
        // Position 2 is the second "Hall", so chosen must be monitors_[2] with number 3; position
        // 1 would give number 2.
        List(d)->setCurrentIndex(2);
        Click(d, CSelectMonitorDlg::kOkId);
    });
    EXPECT_EQ(ui::IDOK, result);
    // Fatal on a mismatch, since the next line reads through the pointer.
    ASSERT_EQ(monitors_[2], dialog.chosen);
    EXPECT_EQ(3, dialog.chosen->number);
}

TEST_F(SelectMonitorDlg, EnterAcceptsTheSelectedMonitor) {
    CSelectMonitorDlg dialog;
    dialog.monitors = &monitors_;
    const int result = Run(dialog, [&](CSelectMonitorDlg& d) {
        List(d)->setCurrentIndex(3);
        // The key goes to the dialog itself and no button is clicked, so Enter has to lead to OK
        // by the dialog's own handling.
        QTest::keyClick(&d, Qt::Key_Return);
    });
    EXPECT_EQ(ui::IDOK, result);
    EXPECT_EQ(monitors_[3], dialog.chosen);
}

TEST_F(SelectMonitorDlg, CancelAndEscapeChooseNothing) {
    for (const bool escape : {false, true}) {
        CSelectMonitorDlg dialog;
        dialog.monitors = &monitors_;
        // Starting from a non-null value makes the nullptr check below prove that the dialog
        // clears it.
        dialog.chosen = monitors_[1]; // left over from an earlier use
        const int result = Run(dialog, [&](CSelectMonitorDlg& d) {
            List(d)->setCurrentIndex(1);
            if (escape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                Click(d, CSelectMonitorDlg::kCancelId);
        });
        EXPECT_EQ(ui::IDCANCEL, result) << (escape ? "Esc" : "Cancel");
        EXPECT_EQ(nullptr, dialog.chosen);
    }
}

TEST_F(SelectMonitorDlg, AnEmptyListNeverGivesAMonitor) {
    PanelDataArray none;
    CSelectMonitorDlg dialog;
    dialog.monitors = &none;
    const int result = Run(dialog, [&](CSelectMonitorDlg& d) {
        EXPECT_EQ(0, List(d)->count());
        // With no entry to choose, pressing OK has to end as IDCANCEL, so a caller that sees IDOK
        // can count on a monitor.
        Click(d, CSelectMonitorDlg::kOkId);
    });
    EXPECT_EQ(ui::IDCANCEL, result);
    EXPECT_EQ(nullptr, dialog.chosen);
}

TEST_F(SelectMonitorDlg, ShowingAgainListsTheCurrentArray) {
    CSelectMonitorDlg dialog;
    dialog.monitors = &monitors_;
    Run(dialog, [&](CSelectMonitorDlg& d) { Click(d, CSelectMonitorDlg::kCancelId); });
    // Both the size and the order differ from the first run. Entries added to the old list would
    // count 6 instead of 2, and looking up position 0 in the old array would give monitors_[0]
    // instead of monitors_[3].
    PanelDataArray two = {monitors_[3], monitors_[1]};
    dialog.monitors = &two;
    const int result = Run(dialog, [&](CSelectMonitorDlg& d) {
        ASSERT_EQ(2, List(d)->count());
        EXPECT_EQ("[004] Stair", List(d)->itemText(0));
        Click(d, CSelectMonitorDlg::kOkId);
    });
    EXPECT_EQ(ui::IDOK, result);
    EXPECT_EQ(monitors_[3], dialog.chosen);
}
