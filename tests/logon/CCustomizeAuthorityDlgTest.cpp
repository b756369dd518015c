// Customize Authority: the boxes from the mask, Operation gating its seven items, the buttons shown by the
// settings, and the mask that OK makes.
#include "LogonTestSupport.h"

#include "Stellwarden/app/CCustomizeAuthorityDlg.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using namespace logontest;
using Dlg = CCustomizeAuthorityDlg;

// Operation's own box is left out, since it does the gating. ExpectOperationItemsEnabled and the
// Select All and Select None checks walk this list, so an item missing here would go unchecked in
// them.
constexpr int kOperationItems[] = {Dlg::IDC_SCREEN, Dlg::IDC_PICTURE,  Dlg::IDC_AUDIO,          Dlg::IDC_SETUP,
                                   Dlg::IDC_OPTION, Dlg::IDC_FUNCTION, Dlg::IDC_MONITOR_SETTING};

// Ties a box to its mask bit and to the exact text it must show.
struct Bit {
    int id;
    std::uint16_t bit;
    const char* label;
};
// The seven Operation items fill 0x2000 down to 0x0080 without a gap, and
// EachBitChecksItsBoxAndComesBack relies on that range to tell them from the others. No entry uses
// 0x0002.
constexpr Bit kBits[] = {
    {Dlg::IDC_OPERATION, 0x4000, "Operation"},
    {Dlg::IDC_SCREEN, 0x2000, "SCREEN"},
    {Dlg::IDC_PICTURE, 0x1000, "PICTURE"},
    {Dlg::IDC_AUDIO, 0x0800, "AUDIO"},
    {Dlg::IDC_SETUP, 0x0400, "SETUP"},
    {Dlg::IDC_OPTION, 0x0200, "OPTION"},
    {Dlg::IDC_FUNCTION, 0x0100, "FUNCTION"},
    {Dlg::IDC_MONITOR_SETTING, 0x0080, "Monitor Setting (Send all value, Receive all value)"},
    {Dlg::IDC_SCHEDULE, 0x0040, "Schedule"},
    {Dlg::IDC_VIDEO_WALL, 0x0020, "Video Wall"},
    {Dlg::IDC_PIP_PBYP, 0x0010, "PIP / PbyP"},
    {Dlg::IDC_MONITOR_CONTROL, 0x0008, "Monitor Control"},
    {Dlg::IDC_CALIBRATION, 0x0004, "Calibration"},
    {Dlg::IDC_ADJUST_COLOR, 0x0001, "Adjust Color"},
};

// Each test hands Run a starting mask and a script that clicks through the open dialog, then
// compares the result and the mask that come back. The dialog reads the global theAppSettings, so
// the fixture sets it around each test.
class CustomizeAuthority : public ::testing::Test {
protected:
    // With both settings on, the Schedule and Calibration boxes are shown, so a test sees all the
    // boxes unless it changes the settings itself.
    void SetUp() override {
        theAppSettings.HLVCtrlSvr = 1;
        theAppSettings.Calibration = 1;
    }
    // The settings are global and outlive the test, so they go back to 0 here, also after a test
    // that set its own values.
    void TearDown() override {
        theAppSettings.HLVCtrlSvr = 0;
        theAppSettings.Calibration = 0;
    }

    static QCheckBox* Box(Dlg& dialog, int id) { return ui::FindControl<QCheckBox>(&dialog, id); }

    // Runs the dialog on mask; the script works it and ends it. Returns the dialog's result and mask.
    std::pair<int, std::uint16_t> Run(std::uint16_t mask, std::function<void(Dlg&)> script) {
        // DoModal does not return until the dialog ends, so the script has to be in place before
        // it. The returned object is kept in a local for the whole run.
        const auto modal = OnModal<Dlg>(std::move(script));
        Dlg dialog(theAppSettings);
        dialog.SetMask(mask);
        const int result = dialog.DoModal();
        // The mask is read after the dialog has ended, so it is what OK made or what Cancel left.
        return {result, dialog.GetMask()};
    }

    // Select All and Select None follow Operation just as the seven items do, so they are checked
    // together.
    static void ExpectOperationItemsEnabled(Dlg& dialog, bool enabled) {
        for (const int id : kOperationItems)
            EXPECT_EQ(Box(dialog, id)->isEnabled(), enabled) << id;
        for (const int id : {Dlg::IDC_SELECT_ALL, Dlg::IDC_SELECT_NONE})
            EXPECT_EQ(ui::FindControl<QPushButton>(&dialog, id)->isEnabled(), enabled) << id;
    }
};

TEST_F(CustomizeAuthority, EachBitChecksItsBoxAndComesBack) {
    for (const Bit& bit : kBits) {
        SCOPED_TRACE(bit.label);
        // An operation item's bit only counts with Operation's.
        const std::uint16_t mask = bit.bit | (bit.bit >= 0x0080 && bit.bit < 0x4000 ? 0x4000 : 0);
        // For PICTURE the mask is 0x1000 | 0x4000 = 0x5000, so exactly the Operation and PICTURE
        // boxes must be checked. Schedule lies below 0x0080 and runs as plain 0x0040.
        const auto [result, out] = Run(mask, [&](Dlg& dialog) {
            for (const Bit& other : kBits) {
                EXPECT_EQ(Box(dialog, other.id)->text(), other.label);
                EXPECT_EQ(Box(dialog, other.id)->isChecked(), (mask & other.bit) != 0) << other.label;
            }
            ClickButton(&dialog, ui::IDOK);
        });
        EXPECT_EQ(result, ui::IDOK);
        // OK without any change must rebuild the mask it was given, so no bit is lost or added on
        // the way through the boxes.
        EXPECT_EQ(out, mask);
    }
}

TEST_F(CustomizeAuthority, OperationGatesItsItemsAndTheSelectButtons) {
    // The mask starts without 0x4000, so the items are disabled until the script clicks Operation.
    const auto [result, out] = Run(0x0001, [&](Dlg& dialog) {
        ExpectOperationItemsEnabled(dialog, false);
        ClickButton(&dialog, Dlg::IDC_OPERATION);
        ExpectOperationItemsEnabled(dialog, true);
        ClickButton(&dialog, Dlg::IDC_SELECT_ALL);
        for (const int id : kOperationItems)
            EXPECT_TRUE(Box(dialog, id)->isChecked()) << id;
        ClickButton(&dialog, Dlg::IDC_SELECT_NONE);
        for (const int id : kOperationItems)
            EXPECT_FALSE(Box(dialog, id)->isChecked()) << id;
        // Select All runs once more because Select None has just emptied the boxes. The click on
        // PICTURE then unchecks that one alone.
        ClickButton(&dialog, Dlg::IDC_SELECT_ALL);
        ClickButton(&dialog, Dlg::IDC_PICTURE);
        ClickButton(&dialog, ui::IDOK);
    });
    EXPECT_EQ(result, ui::IDOK);
    // This is 0x6F81: Operation, six of its seven items without PICTURE's 0x1000, and the Adjust
    // Color bit from the starting mask, which no click touched.
    EXPECT_EQ(out, 0x4000 | 0x2000 | 0x0800 | 0x0400 | 0x0200 | 0x0100 | 0x0080 | 0x0001);
}

TEST_F(CustomizeAuthority, UncheckingOperationDropsItsItemsFromTheMask) {
    const auto [result, out] = Run(0x4000 | 0x2000 | 0x1000 | 0x0020, [&](Dlg& dialog) {
        ExpectOperationItemsEnabled(dialog, true);
        ClickButton(&dialog, Dlg::IDC_OPERATION);
        ExpectOperationItemsEnabled(dialog, false);
        // The disabled boxes keep their check marks. Their bits leave the mask because Operation
        // is off, not because the boxes were cleared.
        EXPECT_TRUE(Box(dialog, Dlg::IDC_SCREEN)->isChecked());
        EXPECT_TRUE(Box(dialog, Dlg::IDC_PICTURE)->isChecked());
        ClickButton(&dialog, ui::IDOK);
    });
    EXPECT_EQ(result, ui::IDOK);
    // From 0x7020 only Video Wall's 0x0020 is left, as it does not depend on Operation.
    EXPECT_EQ(out, 0x0020);
}

TEST_F(CustomizeAuthority, ScheduleAndCalibrationShowOnlyWithTheirSettingsAndHiddenBoxesKeepTheirBits) {
    struct Case {
        int server;
        int calibration;
    };
    // The four cases cover each pairing of the two settings, so a box that followed the wrong
    // setting would fail in one of them.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message() << "HLVCtrlSvr " << c.server << " Calibration " << c.calibration);
        theAppSettings.HLVCtrlSvr = c.server;
        theAppSettings.Calibration = c.calibration;
        const std::uint16_t mask = 0x0040 | 0x0004 | 0x0008;
        const auto [result, out] = Run(mask, [&](Dlg& dialog) {
            // isVisible is true only while the dialog itself is on screen, so these checks have to
            // run inside the script.
            EXPECT_EQ(Box(dialog, Dlg::IDC_SCHEDULE)->isVisible(), c.server != 0);
            EXPECT_EQ(Box(dialog, Dlg::IDC_CALIBRATION)->isVisible(), c.calibration != 0);
            EXPECT_TRUE(Box(dialog, Dlg::IDC_MONITOR_CONTROL)->isVisible());
            // Unchecking a box that is shown in every case makes the mask change, so a dialog that
            // merely returned its starting mask would fail.
            ClickButton(&dialog, Dlg::IDC_MONITOR_CONTROL);
            if (c.server)
                ClickButton(&dialog, Dlg::IDC_SCHEDULE);
            ClickButton(&dialog, ui::IDOK);
        });
        EXPECT_EQ(result, ui::IDOK);
        // The start is 0x004C and Monitor Control's 0x0008 always goes. With the server setting
        // on, the Schedule click also takes 0x0040 and leaves 0x0004; with it off, the hidden box
        // keeps its bit, giving 0x0044. Calibration's 0x0004 stays whether its box is shown or
        // hidden.
        EXPECT_EQ(out, c.server ? 0x0004 : 0x0044);
    }
}

TEST_F(CustomizeAuthority, CancelLeavesTheMask) {
    for (const bool escape : {false, true}) {
        const auto [result, out] = Run(0x4000 | 0x0100, [&](Dlg& dialog) {
            // Ended with OK, these two clicks would give 0x0001, so an unchanged mask shows that
            // Cancel dropped them.
            ClickButton(&dialog, Dlg::IDC_OPERATION);
            ClickButton(&dialog, Dlg::IDC_ADJUST_COLOR);
            // QDialog calls reject() for the Esc key, so both ways out must give IDCANCEL and
            // leave the mask alone.
            if (escape)
                dialog.reject();
            else
                ClickButton(&dialog, ui::IDCANCEL);
        });
        EXPECT_EQ(result, ui::IDCANCEL);
        EXPECT_EQ(out, 0x4000 | 0x0100);
    }
}

} // namespace
