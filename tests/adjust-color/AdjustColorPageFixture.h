// The colour adjustment page in a host window, offscreen, over its own monitor tree and data folder, against
// simulated LAN monitors: the fixture the page tests share.
#pragma once

#include "Stellwarden/calibration/pages/CAdjustColorDlg.h"
#include "Stellwarden/calibration/pages/DisplayPatternSwitch.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/layout/CEnlargeChildWnd.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/operation/tabs/CUpDownCtrl.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <functional>

inline std::ostream& operator<<(std::ostream& out, const RGB_CONTRAST& c) {
    return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

namespace adjusttest {

using Strings = std::vector<std::string>;
using Dlg = CAdjustColorDlg;

// A model of family 7, model number 6, whose gamma USER keeps the white balance from USER.
inline constexpr char kGammaModel[] = "QVR-7706";
// A later model: it shows the internal patterns, and its gamma does not matter.
inline constexpr char kPatternModel[] = "QVR-7710";

// What the page reads on every single-mode selection before it decides on the white balance.
inline const Strings kCheckReads{"CTMP????", "GAMM????", "BMOD????", "INPS????"};
inline const Strings kContrastReads{"VLMP????", "CRTR????", "CRTG????", "CRTB????"};

inline Strings Join(std::initializer_list<Strings> parts) {
    Strings all;
    for (const Strings& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Records the page's calls around its patterns and answers the preparation.
class RecordingPatternSwitch : public DisplayPatternSwitch {
public:
    RecordingPatternSwitch(Strings& log, bool prepared) : log_(log), prepared_(prepared) {}
    bool PrepareDisplayPattern(CAdjustColorDlg&) override {
        log_.push_back("prepare");
        return prepared_;
    }
    void RestoreDisplayPatternMonitors(CAdjustColorDlg&) override { log_.push_back("restore"); }

private:
    Strings& log_;
    bool prepared_;
};

class AdjustColorPageTest : public OperationPageTest {
protected:
    void TearDown() override {
        dialog = nullptr;
        OperationPageTest::TearDown();
    }

    // Monitors of the model, each with the white balance preset USER and the gains given.
    void AddUserMonitors(int count, const char* model = kPatternModel, RGB_CONTRAST gains = {}) {
        AddMonitorModels(std::vector<std::string>(static_cast<size_t>(count), model));
        for (SimMonitor& monitor : monitors) {
            monitor.sim->set("CTMP", 99);
            SetGains(monitor, gains);
        }
    }
    static void SetGains(SimMonitor& monitor, const RGB_CONTRAST& gains) {
        monitor.sim->set("CRTR", gains.red);
        monitor.sim->set("CRTG", gains.green);
        monitor.sim->set("CRTB", gains.blue);
    }
    static RGB_CONTRAST GainsOf(const SimMonitor& monitor) {
        return {monitor.sim->get("CRTR"), monitor.sim->get("CRTG"), monitor.sim->get("CRTB")};
    }

    // The page created in a host window, as the main window does, and shown.
    void OpenDialog(std::unique_ptr<DisplayPatternSwitch> patternSwitch = nullptr) {
        host = std::make_unique<QWidget>();
        host->resize(1100, 800);
        dialog = new CAdjustColorDlg;
        if (patternSwitch)
            dialog->SetDisplayPatternSwitch(std::move(patternSwitch));
        ASSERT_TRUE(dialog->Create(host.get()));
        dialog->show();
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        hub.clearLog();
    }
    CPanelTreeCtrl& Tree() { return dialog->Tree(); }
    // Single mode: the caret on the monitor, as the keyboard moves it. Multi mode: its check box ticked, as a
    // click on it does.
    void Choose(int number) {
        HTREEITEM item = Tree().FindItemByNumber(number, false);
        ASSERT_NE(item, nullptr);
        if (Tree().IsCheckMode()) {
            Tree().SetCheck(item, true);
            dialog->OnItemClick(item, true);
        } else {
            Tree().SelectItemByData(Tree().GetItemData(item));
        }
    }
    // A mouse click on the monitor's item in the tree.
    void ClickItem(int number) {
        HTREEITEM item = Tree().FindItemByNumber(number, false);
        ASSERT_NE(item, nullptr);
        const QRect place = Tree().visualItemRect(item);
        const QPoint at(place.left() + 40, place.center().y());
        Press(Tree().viewport(), at);
        Release(Tree().viewport(), at);
    }
    int CaretNumber() {
        const PANEL_DATA* data = Tree().GetCaretItemData();
        return data ? data->number : 0;
    }
    void ClickOn(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(dialog, id), Qt::LeftButton); }
    bool Visible(int id) { return ui::FindControlWidget(dialog, id)->isVisible(); }
    bool Enabled(int id) { return ui::FindControlWidget(dialog, id)->isEnabled(); }
    std::string Text(int id) {
        if (auto* edit = ui::FindControl<QLineEdit>(dialog, id))
            return ui::ToStdString(edit->text());
        return ui::ToStdString(ui::FindControl<QLabel>(dialog, id)->text());
    }
    RGB_CONTRAST ShownGains() {
        return {std::stoi(Text(Dlg::kContrastRedEditId)), std::stoi(Text(Dlg::kContrastGreenEditId)),
                std::stoi(Text(Dlg::kContrastBlueEditId))};
    }
    void ChooseLevel(int level) {
        QComboBox* combo = ui::FindControl<QComboBox>(dialog, Dlg::kLevelComboId);
        combo->setCurrentIndex(level - 1);
        emit combo->activated(level - 1);
    }
    // Presses and releases an arrow of the page's up-down control, as a click does.
    void ClickArrow(int spinId, bool up) {
        auto* spin = dynamic_cast<CUpDownCtrl*>(ui::FindControlWidget(dialog, spinId));
        ASSERT_NE(spin, nullptr);
        const QList<QToolButton*> arrows = spin->findChildren<QToolButton*>();
        ASSERT_EQ(arrows.size(), 2);
        QTest::mousePress(arrows[up ? 0 : 1], Qt::LeftButton);
        QTest::mouseRelease(arrows[up ? 0 : 1], Qt::LeftButton);
    }
    // Enter typed into a value edit of the page.
    void TypeInto(int editId, const std::string& text) {
        QLineEdit* edit = ui::FindControl<QLineEdit>(dialog, editId);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, ui::ToQString(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A pattern button, then the level typed into the red level row when one is given: what the first monitor got.
    Strings PressPattern(int button, const char* level) {
        hub.clearLog();
        ClickOn(button);
        if (level)
            TypeInto(Dlg::kLevelRedEditId, level);
        return Received(0);
    }
    std::vector<int> MessageIds() {
        std::vector<int> ids;
        for (const ui::PromptCall& call : prompts_.Calls())
            ids.push_back(call.message.textId);
        return ids;
    }
    // Undo, Redo and Save/Cancel Changes enabled, as "URS" with "-" for a disabled one.
    std::string UndoButtons() {
        std::string state;
        state += Enabled(Dlg::kUndoId) ? 'U' : '-';
        state += Enabled(Dlg::kRedoId) ? 'R' : '-';
        state += Enabled(Dlg::kSaveChangesId) && Enabled(Dlg::kCancelChangesId) ? 'S' : '-';
        return state;
    }

    CAdjustColorDlg* dialog = nullptr;
};

} // namespace adjusttest
