#pragma once
// The "Operation" function page of the main window (template 130): the operator selects monitors in the tree (one
// caret monitor or group in single mode, ticked monitors in multi mode), switches them on and off, changes their
// input, works through the operation tabs and sends or reads all values at once. The page owns the settings
// records the tab pages work on, and a grid preview under the tree shows the wall of the caret monitor.

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/MonitorCommand.h"
#include "Stellwarden/kit/CBaseDialog.h"
#include "Stellwarden/layout/CEnlargeOwner.h"
#include "Stellwarden/operation/tabs/ST_MONITOR_SETTING.h"

#include <cstdint>
#include <string>
#include <vector>

class CCsvFile;
class CEnlargeFrame;
class COperationTabCtrl;
class CPanelTreeCtrl;
class CPushButton;
class QComboBox;

class COperationDlg : public CBaseDialog, public CEnlargeOwner {
public:
    static constexpr int IDD = 130;
    // Controls of template 130.
    static constexpr int kTabId = 1001;
    static constexpr int kSingleModeId = 1003;
    static constexpr int kMultiModeId = 1004;
    static constexpr int kOnId = 1006;
    static constexpr int kOffId = 1007;
    static constexpr int kInputListId = 1008;
    static constexpr int kReceiveAllId = 1009;
    static constexpr int kSendAllId = 1010;
    static constexpr int kSaveFileId = 1011;
    static constexpr int kLoadFileId = 1012;
    static constexpr int kRestoreFileId = 1013;
    static constexpr int kBackupFileId = 1016;
    static constexpr int kTreeId = 1277;
    static constexpr int kSettingGroupId = 1303;
    static constexpr int kInputGroupId = 1304;
    static constexpr int kSelectGroupId = 1305;
    static constexpr int kPowerGroupId = 1306;
    static constexpr int kPreviewAreaId = 7652;

    // What SendPowerAndInput sends.
    static constexpr int kSendPower = 1;
    static constexpr int kSendInput = 2;

    explicit COperationDlg(QWidget* parent = nullptr);
    ~COperationDlg() override;

    // What the operator may use on the page (the Customize bits); every bit is set unless the main window
    // gives a Normal Operator's mask before the page is created.
    std::uint16_t AuthorityMask() const { return authorityMask_; }
    void SetAuthorityMask(std::uint16_t mask) { authorityMask_ = mask; }

    // The main window lays itself out in its simple form: the page keeps only the monitor selection and power
    // (and the input with inputModeAllowed).
    virtual void ShowSimpleLayout(bool inputModeAllowed);

    void RefreshPage() override;
    // Hides the page, returns it to single mode with nothing selected, and always agrees.
    bool CanLeavePage() override;

    // A click on a preview cell: the monitor shown there becomes the tree's caret.
    void SelectLayoutCell(int cell, bool selectInTree, bool force) override;

    // Re-evaluates the page after the selection or the monitors changed: the settings record for the model, the
    // power, input and file controls, the input list, and the tab page chosen again.
    void UpdateForSelection();
    // Resets the settings records to the defaults of the model and input.
    void ResetSettings(const char* modelName, int modelFlags, int inputMode);
    // Power (what bit 0) and input (bit 1) records run on the selected monitors; the batch's result, false when
    // no record was built or no monitor is selected.
    bool SendPowerAndInput(bool powerOn, int inputMode, int what, bool poll);
    // Rebuilds the preview for the caret's wall; setRect first gives it the remembered area.
    void UpdateLayoutPreview(bool setRect);

    // Button handlers.
    void SetMultiMode(bool multi);
    void OnPowerOn();
    void OnPowerOff();
    void OnSendAll();
    void OnReceiveAll();

    // ---- The file buttons ----
    // Save file: the settings of one selected monitor, brought up to date first, into a setting file.
    void SaveSettingFile();
    // Load file: a setting file into the settings record; in single mode also sent to the monitor. A damaged
    // file is reported and changes nothing.
    void LoadSettingFile();
    // Backup file: the monitor's backlight, user gamma and own backup data into a backup file.
    void BackupSettings();
    // Restore file: a backup file sent back to the monitor, only when every line of it is sound.
    void RestoreSettings();
    // The two variants of the setting file, written to a file open for writing.
    void WriteSettingFile(CCsvFile* file, const char* modelName);
    void WriteTvSettingFile(CCsvFile* file, const char* modelName);
    // 0 with the file's model name, or the string id of what is wrong (200, 201).
    int ReadSettingFileHeader(CCsvFile* file, std::string* modelName);
    // The body of each variant into the record, power state and input: 0, or 200 or 201 with nothing changed.
    int ReadSettingFile(CCsvFile* file);
    int ReadTvSettingFile(CCsvFile* file);
    // 0 with the file's model name, or the string id of what is wrong (200, 462).
    int ReadBackupFileHeader(CCsvFile* file, std::string* modelName);

    // State for the owner and tests.
    bool IsMultiMode() const { return multiMode_; }
    bool IsPowered() const { return powered_; }
    int InputMode() const { return inputMode_; }
    CPanelTreeCtrl& Tree() const { return *tree_; }
    COperationTabCtrl& Tabs() const { return *tabs_; }
    CEnlargeFrame& Preview() const { return *preview_; }
    QComboBox& InputList() const { return *inputList_; }
    ST_MONITOR_SETTING& Settings() { return settings_; }
    const CModelCode& Model() const { return model_; }

    // ---- The tree's notifications ----
    void OnItemClick(HTREEITEM item, bool checkClick) override;
    void OnSelChanged() override;
    // The caret stays where it is in multi mode.
    bool CanChangeSelection() override { return !multiMode_; }

    // ---- Record callbacks (batch worker thread); value is the dialog, or for the input ones the position ----
    static int ReceivePowerInputCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName,
                                         int modelFlags, void* value);
    static int PollPowerOnCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int modelFlags,
                                   void* value);
    // value: an INPUT_SELECT_STATE with the position in, the state out.
    static int ReceiveInputSelectCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName,
                                          int modelFlags, void* value);
    static int SetInputModeCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int modelFlags,
                                    void* value);

protected:
    bool OnInitDialog() override;

private:
    void EnableFileButtons(bool allowed, bool tvType);
    void ResetInputToNone();
    void FillInputCombo();
    void SyncInputCombo(int requestedTab);
    void PushPowerButtons();
    void EnableInputControls();
    // Reads the monitors' power state and input; false when the read failed.
    bool ReceivePowerInput(PanelDataArray* monitors);
    void OnInputSelected();
    bool ConfirmInputChange(int position);
    void ChangeInput(int position);
    // Every page's values to the monitors; wholeBlocks: each page's whole block, as a loaded file needs. False
    // when the batch failed; true also when there was nothing to send.
    bool SendAllValues(PanelDataArray* monitors, bool wholeBlocks = false);
    // Reads every page's values from the monitor. A page or block is marked read only when all of its records
    // succeeded; the string ids naming the others go into unread (when given).
    void ReceiveAllValues(PanelDataArray* monitors, std::vector<int>* unread = nullptr);
    // As ReceiveAllValues, but only the pages and colour management blocks not read yet.
    void ReceivePendingValues(PanelDataArray* monitors, std::vector<int>* unread = nullptr);
    void ReceiveValues(PanelDataArray* monitors, bool pendingOnly, std::vector<int>* unread);
    // Save file's read of what the file is to hold; false, after telling the operator what could not be read,
    // when any of it failed.
    bool ReadValuesToSave(PanelDataArray* monitors);
    // Several monitors: the one-monitor chooser makes the list the chosen one; false after Cancel.
    bool ChooseOneMonitor(PanelDataArray* monitors);
    void ShowCannotOpen(const std::string& path);
    // The open dialog of the file kind, then the chosen file opened for reading; false after Cancel or a
    // failed open (reported).
    bool OpenChosenFile(CCsvFile* file, int filterId, const char* extension, std::string* path);
    // A message box of the file buttons: text, or the string textId when text is empty.
    void ShowFileMessage(int textId, const std::string& text, unsigned type);
    // The C.M.S. blocks take part in sending and reading all values for this model and input.
    bool CmsTakesPart(const CModelCode& first) const;
    // The C.M.S. block of a mode (0 hue, 1 saturation, 2 value).
    ST_CMS_SETTING* CmsBlock(int mode);
    bool TakeSelectedMonitors(PanelDataArray* monitors);
    void ShowSelectMonitorError();
    void EnableControl(int id, bool enabled);
    QWidget* Control(int id) const;
    int SelectionModelKind(std::string* modelName, int* modelFlags) const;

    CModelCode model_{"", 0};
    COperationTabCtrl* tabs_ = nullptr;
    CPushButton* singleButton_ = nullptr;
    CPushButton* multiButton_ = nullptr;
    CPushButton* offButton_ = nullptr;
    CPushButton* onButton_ = nullptr;
    bool multiMode_ = true;
    std::uint16_t authorityMask_ = 0xFFFF;
    ST_MONITOR_SETTING settings_{};
    ST_QXB_SETTING boardSettings_{};
    CPanelTreeCtrl* tree_ = nullptr;
    CEnlargeFrame* preview_ = nullptr;
    QRect previewArea_;
    int currentCell_ = -1;
    QComboBox* inputList_ = nullptr;
    bool placeholderInList_ = false;
    int inputMode_ = 0;
    bool powered_ = false;
    std::string settingFileName_;
    std::string backupFileName_;
};

// The state ReceiveInputSelectCallback works out for an input position.
struct INPUT_SELECT_STATE {
    int position = 0;
    int state = 0; // bit 0: a PIP/PbyP window is on; bit 1: the input's sub-selection differs
};
