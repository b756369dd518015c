// Base of every page behind a tab of the operation page: ties the page to the operation dialog's monitor tree,
// settings record and model, keeps the single or multi mode, sends one changed value (at once to the selected
// monitor in single mode, or only ticks its item for the page's Send in multi mode), handles the value items
// (slider, edit and up-down control showing one number) and gives the tab control the page's send and receive
// records.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"
#include "Stellwarden/operation/tabs/CUpDownCtrl.h"
#include "Stellwarden/operation/tabs/ST_MONITOR_SETTING.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <vector>

class CModelCode;
class CPanelTreeCtrl;
class QLineEdit;
class QSlider;

// One value item as a page describes it to the handlers.
struct VALUE_ITEM {
    int captionId; // progress caption string used when the item is sent
    int checkId;   // the item's check box (multi mode)
    int editId;
    int spinId;
    int sliderId;
    const char* format; // the command with one integer conversion, "AUTR%04d"
    int* value;         // the item's field in the settings record
    bool quantise;      // values are multiples of step; the up-down moves by exactly step
    int step;
};

class CBaseOperation : public QDialog {
public:
    // receiveCaptionId: the progress caption of the page's reads; readButtonId: the page's own Receive button, which
    // stays usable while the page waits for a read (0: none).
    CBaseOperation(int templateId, QWidget* parent, int receiveCaptionId = 0, int readButtonId = 0);
    ~CBaseOperation() override;
    CBaseOperation(const CBaseOperation&) = delete;
    CBaseOperation& operator=(const CBaseOperation&) = delete;

    int TemplateId() const { return templateId_; }
    // Makes the page a hidden child window of parent and runs OnInitDialog; false when that fails.
    bool Create(QWidget* parent);

    // The model of the current selection, set by the tab control before the page is created.
    void SetModel(CModelCode* model) { model_ = model; }
    CModelCode* Model() const { return model_; }
    CPanelTreeCtrl* Tree() const { return tree_; }
    ST_MONITOR_SETTING* Settings() const { return settings_; }
    bool IsMultiMode() const { return multiMode_; }
    int InputMode() const { return inputMode_; }

    // ---- The page contract of the tab control and the operation dialog ----
    virtual void SetMultiMode(bool multi);
    virtual void SetInputMode(int inputMode);
    virtual void Attach(CPanelTreeCtrl* tree, ST_MONITOR_SETTING* settings);
    // Re-shows the page from the settings record: SetMultiMode, then SetInputMode, with the stored values.
    virtual void Refresh();
    // Send records of every item (allItems) or of the ticked items, written to out unless it is null; the count.
    virtual int BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out);
    // The records that give the monitor every value of the page's block as the record holds it, whatever the
    // page shows of it (a loaded setting file goes out this way); out and result as BuildSendRecords. By default
    // the records of every item.
    virtual int BuildRestoreRecords(ST_MONITOR_COMMAND* out);
    // Brings every value item's field inside the range its slider has for the model and input; the slider's
    // range is the authority, as for typed values.
    void ClampValuesToRanges();
    // Brings every choice field the page shows as a row of buttons to a choice the page offers the model and input
    // (a loaded file may come from a richer model); by default the page has no such row.
    virtual void FitChoicesToOffer() {}
    // The records that read the page's values, written to out unless it is null; the count.
    virtual int BuildReceiveRecords(ST_MONITOR_COMMAND* out);
    // The records the page's own Receive reads; out and result as BuildReceiveRecords. By default the receive
    // records; a page adds what only its own Receive reads.
    virtual int BuildOwnReceiveRecords(ST_MONITOR_COMMAND* out);
    virtual int GetReceiveCaptionId();
    // True while the page's block has not been read from the monitor: its received flag is 0. A page without a
    // block never needs a read.
    virtual bool NeedsReceive();
    virtual void SetReceived(bool received);
    // In single mode the controls of a page whose block has not been read stay disabled, but for the page's own
    // Receive, until a read succeeds: a value the page never read is not offered as the monitor's, and no change
    // is sent from it. Once read, the page shows itself again by its own rules.
    void EnableByReadState();

    // ---- Sending one change ----
    // Multi mode: ticks check box checkId (when not 0) and returns true. Single mode: the command to the
    // selected monitors under caption captionId; true only when it succeeded on every one. No monitor: "Please
    // select monitor." and false.
    virtual bool SendCommandString(int checkId, const char* command, int captionId);
    // The same for prepared records.
    virtual bool SendCommandRecords(int checkId, int captionId, int count, ST_MONITOR_COMMAND* records);

    // ---- Value item handlers ----
    virtual void OnValueSpinDelta(int captionId, int checkId, int editId, int spinId, int sliderId, const char* format,
                                  int* value, NMUPDOWN* change, bool forceStep, int step);
    virtual void OnValueEditKillFocus(int captionId, int checkId, int editId, int spinId, int sliderId,
                                      const char* format, int* value);
    virtual void OnValueEditEnter(int captionId, int checkId, int editId, int spinId, int sliderId, const char* format,
                                  int* value, bool quantise, int step);
    virtual void OnValueSliderReleased(int captionId, int checkId, int editId, int spinId, int sliderId,
                                       const char* format, int* value, bool quantise, int step);
    virtual void OnValueSliderTrack(int captionId, int checkId, int editId, int spinId, int sliderId,
                                    const char* format, int* value, bool quantise, int step);
    // Shows value in the edit ("%d"), the up-down control and the slider.
    virtual void SetValueControls(int editId, int spinId, int sliderId, int value);

    // Enter moves the focus to the next control, after sending the value typed into a value item's edit. Esc
    // does nothing: neither closes a page.
    virtual void OnOK();
    virtual void OnCancel() {}
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    // Whether the selected monitor's model takes the command (a bare keyword is asked as its query); false without a
    // model.
    bool Supports(const std::string& command) const;
    // Runs once when the page's window is created; false fails Create.
    virtual bool OnInitDialog() { return true; }

    // The received flag of the page's block in the settings record (null: the page has no block to read).
    void SetReceivedFlag(int* flag) { receivedFlag_ = flag; }

    // Makes the up-down control spinId at the right side of its buddy, the edit editId.
    CUpDownCtrl* CreateUpDown(int spinId, int editId);

    // Connects the item's controls to the handlers: the up-down's steps, the edit's focus loss and Enter, the
    // slider's drag, release and keyboard or page moves. The item's ids and value must outlive the page.
    void BindValueItem(const VALUE_ITEM& item);

    // A latched button of a row whose field takes buttonValue: when the field already holds it nothing is sent;
    // otherwise format(buttonValue) goes out through SendCommandString and is stored on success. True when the
    // field changed; the page then shows the row again in either case.
    bool OnValueButton(int captionId, int checkId, const char* format, int buttonValue, int* value);
    // A mode change: *field takes value, then records go out as SendCommandRecords sends them; records[0] sets
    // the mode and the rest read back what follows from it. Multi mode keeps the new value for Send. In single
    // mode, when the set did not succeed on every selected monitor, *field goes back to its old value, so that
    // the page and the record keep the mode the monitor kept. True when *field keeps the new value.
    bool SendModeChange(int checkId, int captionId, int* field, int value, int count, ST_MONITOR_COMMAND* records);
    // A drop-down list whose items carry their values (item data): the chosen value goes out through
    // SendCommandString and is stored on success; on failure the list shows *value again.
    void OnValueComboSelect(int captionId, int checkId, int comboId, const char* format, int* value);
    // Selects the list item whose data is value; none when no item has it.
    void SetComboValue(int comboId, int value);

    // ---- The page commands ----
    // The page's Send: the ticked items' records to every selected monitor under captionId. No monitor: "Please
    // select monitor."; nothing ticked: "Please check the item to send.". True when every record succeeded.
    bool SendCheckedItems(int captionId);
    // The page's Receive: the page's receive records on one selected monitor (chosen by the operator when there
    // are several; Cancel ends it), then the page is re-shown; it is marked received only when every record
    // succeeded, so that a failed read is made again before the block is relied on. No monitor: "Please select
    // monitor." when reportNoMonitor, else nothing. True when the records succeeded.
    bool ReceiveFromOneMonitor(bool reportNoMonitor = true);
    // A reset button: the fixed command to every selected monitor in either mode, caption "Resetting". No
    // monitor: "Please select monitor." and false.
    bool SendResetCommand(const char* command);

    // The selected monitors of the tree (none without a tree).
    PanelDataArray SelectedMonitors() const;
    void ShowSelectMonitorError();
    // The selected monitors into monitors; none: "Please select monitor." and false.
    bool TakeSelectedMonitors(PanelDataArray* monitors);

    // Ticks the check box checkId (none for 0).
    void Tick(int checkId);

    // The widget whose controls the value items, lists and check boxes are, when they are not the page's own
    // (a page of another kind that lends its controls to these handlers); nullptr: the page itself.
    void SetControlHost(QWidget* host) { controlHost_ = host; }
    const QWidget* ControlHost() const { return controlHost_ ? controlHost_ : this; }

    // Controls of the page by id.
    QLineEdit* Edit(int id) const;
    QSlider* Slider(int id) const;
    CUpDownCtrl* UpDown(int id) const;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A right click that no control of the page answers goes on to the main window, which offers its menu there.
    void contextMenuEvent(QContextMenuEvent* event) override;
    const VALUE_ITEM* ItemOfEdit(const QObject* edit) const;
    // Multi mode: ticks checkId and agrees. Single mode: send on the selected monitors, or "Please select
    // monitor." and false without one.
    bool SendOrTick(int checkId, const std::function<bool(PanelDataArray*)>& send);

    int templateId_;
    int receiveCaptionId_;
    int readButtonId_;
    // The controls EnableByReadState disabled, to be enabled again once the page is read.
    std::vector<QPointer<QWidget>> unreadLocked_;
    int* receivedFlag_ = nullptr;
    CModelCode* model_ = nullptr;
    CPanelTreeCtrl* tree_ = nullptr;
    ST_MONITOR_SETTING* settings_ = nullptr;
    bool multiMode_ = false;
    int inputMode_ = 0;
    std::vector<VALUE_ITEM> items_;
    QWidget* controlHost_ = nullptr;
};
