// Shared pieces of the operation page tests: a small page over the framework with one value item of each kind
// (a plain and a quantised slider, edit and up-down item, a drop-down list and a row of latched buttons), and a
// fixture with a monitor tree over a data folder of its own whose monitors are simulated on loopback.
#pragma once

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/operation/tabs/CBaseOperation.h"
#include "Stellwarden/operation/tabs/ST_MONITOR_SETTING.h"
#include "tests/Zelvarin/ZelvarinTestSupport.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "tests/tree/TreeTestSupport.h"
#include "tools/monitor-sim/Hub.h"
#include "ui/control_id.h"

#include <QSlider>
#include <QToolButton>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COperationTabCtrl;
class CPushButton;
class QComboBox;

// The test page: VOLUME (VOLM, 0-31, moves by 1) and TREBLE (AUTR, -10 to 10, multiples of 2), COLOR MODE
// (BMOD: STD 0, VIVID 2, sRGB 3) and MUTE (ON 1, OFF 0), with Send and Receive.
class TestPage : public CBaseOperation {
public:
    enum : int {
        kVolumeLabel = 1001,
        kVolumeCheck,
        kVolumeSlider,
        kVolumeEdit,
        kVolumeSpin,
        kTrebleLabel = 1011,
        kTrebleCheck,
        kTrebleSlider,
        kTrebleEdit,
        kTrebleSpin,
        kModeLabel = 1021,
        kModeCheck,
        kModeList,
        kMuteLabel = 1031,
        kMuteCheck,
        kMuteOn,
        kMuteOff,
        kSend = 1041,
        kReceive,
    };
    static constexpr int kSendCaption = 218;
    static constexpr int kReceiveCaption = 242;

    explicit TestPage(QWidget* parent = nullptr);

    void SetMultiMode(bool multi) override;
    void SetInputMode(int inputMode) override;
    int BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) override;
    int BuildReceiveRecords(ST_MONITOR_COMMAND* out) override;
    int GetReceiveCaptionId() override { return kReceiveCaption; }
    bool NeedsReceive() override;
    void SetReceived(bool received) override;

    CPushButton* MuteButton(int id) const;

protected:
    bool OnInitDialog() override;

private:
    void OnMute(int value);
    void ShowMute();

    ST_MONITOR_SETTING* record_ = nullptr;
};

// A model of the model data as a monitor of it is registered: its name and whether it carries the expansion board.
struct RegisteredModel {
    std::string name;
    int optionFlags = 0;
    std::string Label() const { return name + (optionFlags ? "" : " (no board)"); }
};

// Every model section of the model data in the program's folder; family 7 models with and without the board.
std::vector<RegisteredModel> DataModels();

// A monitor of the tree: its number and its simulated counterpart.
struct SimMonitor {
    int number;
    sim::Monitor* sim;
};

class OperationPageTest : public TreeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // LAN monitors [001], [002], ... on their own loopback addresses, stored in Panels.csv.
    void AddMonitors(int count, const char* model = "QVR-5501");
    // The same with one monitor per model name, in order, each with the option flags (bit 0: expansion board).
    void AddMonitorModels(const std::vector<std::string>& models, int optionFlags = 0);
    // What AddMonitorModels gives each new monitor beside its model: the model code it reported at registration
    // and whether its simulated counterpart has the option slot fitted.
    int newMonitorModelCode = 1;
    bool newMonitorOptionSlot = false;
    // The tree (single or multi mode) and the page over it, shown; the settings record reset for the model.
    void OpenPage(bool multi);
    // Single mode: the caret on monitor number. Multi mode: its check box ticked.
    void Select(int number);

    // The page's controls.
    QSlider* Slider(int id) const { return ui::FindControl<QSlider>(page, id); }
    QLineEdit* Edit(int id) const { return ui::FindControl<QLineEdit>(page, id); }
    CUpDownCtrl* Spin(int id) const;
    QAbstractButton* Button(int id) const { return ui::FindControl<QAbstractButton>(page, id); }
    QComboBox* List(int id) const;
    // Presses and releases an arrow of the up-down control, as a click does.
    void ClickArrow(int spinId, bool up);
    // Types text into the edit (replacing its text) and presses Enter.
    void TypeAndEnter(int editId, const std::string& text);
    // Drags the slider's thumb to the places of the values, one move each, then releases it; the edit's texts
    // seen after each move.
    std::vector<std::string> Drag(int sliderId, const std::vector<int>& values);

    // Lines each simulated monitor received since the page opened.
    std::vector<std::string> Received(int monitorIndex) const;

    zlvtest::Environment& env = zlvtest::Environment::Get();
    sim::Hub hub;
    std::vector<SimMonitor> monitors;
    dispatchtest::ErrorBoxScript boxes; // an unscripted box fails the test
    ST_MONITOR_SETTING settings{};
    ST_QXB_SETTING boardSettings{};
    CModelCode model{"", 0};
    std::unique_ptr<TestTree> tree;
    std::unique_ptr<QWidget> host;
    TestPage* page = nullptr;
};

// The operation tab control in a host standing in for the operation page, over the fixture's tree and records.
class OperationTabTest : public OperationPageTest {
protected:
    // The tree (single or multi mode) and the tab control initialised with the authority mask, shown.
    void OpenTabs(bool multi, std::uint16_t authorityMask = 0xFFFF);
    // As the operation page does after a selection change and after reading power and input: the records
    // reset for the selection's model and input, the input cleared, the page chosen again, then the input and
    // power state given.
    void ShowSelection(int inputMode, bool powered);
    // A click on the tab at index.
    void ClickTab(int index);
    // The tab labels in order.
    std::vector<std::string> TabLabels() const;
    // The message page's text.
    std::string MessageText() const;

    COperationTabCtrl* tabs = nullptr;
};

// A fault rule by which a simulated monitor refuses every set of the command ("UNSELECTED", never retried, so
// each send shows one error box).
sim::FaultRule RefuseSets(const std::string& code);
// The same for every query of the command.
sim::FaultRule RefuseQueries(const std::string& code);

// Answers the one-monitor chooser: picks the entry at index with OK, or Cancel when index is -1.
class ChooserScript {
public:
    explicit ChooserScript(int index);
    bool Ran() const { return ready_.Ran(); }

private:
    dispatchtest::WhenReady ready_;
};
