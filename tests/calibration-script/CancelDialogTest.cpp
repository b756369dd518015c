// The cancel question: which buttons it offers for one or several monitors and with or without going on, its
// caption, and what each button answers.
#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Dlg = CMultiCalibrationCancelDlg;

// Tests the cancel question's dialog without the engine: its buttons, its caption and the code
// DoModal returns. The first test only prepares the dialog, so Visible asks isHidden, which
// reports an explicit hide; isVisible would be false for every button of a window not on screen.
// The second runs the modal loop and queues each click beforehand on a zero timer, since DoModal
// does not return until the dialog is answered.
std::vector<int> Visible(Dlg& dialog) {
    std::vector<int> ids;
    for (int id : {Dlg::kOkId, Dlg::kCancelId, Dlg::kQuitAllId, Dlg::kQuitThisId}) {
        if (!ui::FindControl<QPushButton>(&dialog, id)->isHidden())
            ids.push_back(id);
    }
    return ids;
}

TEST(CancelQuestion, OffersTheButtonsOfItsCase) {
    // Mode 0 is captioned Calibration, modes 1 and 3 Measurement. Several monitors replace OK with
    // the two quit buttons, and allowContinue adds Cancel.
    const struct {
        int mode;
        bool several;
        bool allowContinue;
        const char* caption;
        std::vector<int> buttons;
    } cases[] = {
        {0, false, true, "Calibration", {Dlg::kOkId, Dlg::kCancelId}},
        {1, false, false, "Measurement", {Dlg::kOkId}},
        {0, true, true, "Calibration", {Dlg::kCancelId, Dlg::kQuitAllId, Dlg::kQuitThisId}},
        {3, true, false, "Measurement", {Dlg::kQuitAllId, Dlg::kQuitThisId}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        Dlg dialog(c.mode, c.several, c.allowContinue);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(Visible(dialog), c.buttons);
        // Cancel stays the default button even in the two cases that hide it.
        EXPECT_TRUE(ui::FindControl<QPushButton>(&dialog, Dlg::kCancelId)->isDefault());
    }
}

TEST(CancelQuestion, EachButtonGivesItsAnswer) {
    const std::pair<int, int> clicks[] = {{Dlg::kOkId, ui::IDOK},
                                          {Dlg::kCancelId, ui::IDCANCEL},
                                          {Dlg::kQuitAllId, ui::IDYES},
                                          {Dlg::kQuitThisId, ui::IDNO}};
    for (const auto& [id, answer] : clicks) {
        Dlg dialog(0, true, true);
        QTimer::singleShot(0, &dialog, [&dialog, id = id] {
            QPushButton* button = ui::FindControl<QPushButton>(&dialog, id);
            button->setVisible(true); // OK is hidden with several monitors; its command still answers
            QTest::mouseClick(button, Qt::LeftButton);
        });
        EXPECT_EQ(dialog.DoModal(), answer) << id;
    }
    // One monitor without going on hides Cancel, so this is the case where Esc has no visible
    // button behind it.
    Dlg escaped(0, false, false);
    QTimer::singleShot(0, &escaped, [&escaped] { QTest::keyClick(&escaped, Qt::Key_Escape); });
    EXPECT_EQ(escaped.DoModal(), ui::IDCANCEL) << "Esc is the Cancel command, shown or not";
}

} // namespace
