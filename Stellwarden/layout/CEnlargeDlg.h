#pragma once
// The "Video Wall" function page of the main window (template 138): the operator arranges the monitors of a
// group into a wall of columns x rows cells, marks blocks of cells that show one enlarged picture, and keeps the
// layout in the monitor tree and its store. The tree copies Panels.csv and Groups.csv before its first change,
// so that an unfinished layout can be undone at the next start of the page.

#include "Stellwarden/kit/CBaseDialog.h"
#include "Stellwarden/kit/CPanelTreeListner.h"
#include "Stellwarden/layout/CEnlargeOwner.h"
#include "Stellwarden/layout/WallRecords.h"

#include <string>
#include <utility>
#include <vector>

class CCsvFile;
class CEnlargeFrame;
class CModelCode;
class CPanelTreeCtrl;
class QComboBox;
class QLineEdit;
struct PANEL_DATA;
struct VideoWallFileContent;

class CEnlargeDlg : public CBaseDialog, public CEnlargeOwner {
public:
    static constexpr int IDD = 138;

    // Control ids of the page.
    static constexpr int kIdNew = 1195;
    static constexpr int kIdLoad = 1196;
    static constexpr int kIdSave = 1197;
    static constexpr int kIdColumns = 1044;
    static constexpr int kIdRows = 1045;
    static constexpr int kIdLandscape = 1213;
    static constexpr int kIdPortrait = 1217;
    static constexpr int kIdTree = 1277;
    static constexpr int kIdPreview = 1474;
    static constexpr int kIdPath = 1823;
    static constexpr int kIdAssign = 1066;
    static constexpr int kIdRemove = 1067;
    static constexpr int kIdExecuteEnlarge = 7318;
    static constexpr int kIdCancelEnlarge = 1003;
    static constexpr int kIdBezelHorizontal = 1203;
    static constexpr int kIdBezelVertical = 1205;
    static constexpr int kIdBezelTop = 1244;
    static constexpr int kIdBezelBottom = 1246;
    static constexpr int kIdBezelLeft = 1248;
    static constexpr int kIdBezelRight = 1241;
    static constexpr int kIdBezelGroup = 1393;
    static constexpr int kIdSend = 1207;
    static constexpr int kIdUp = 1214;
    static constexpr int kIdDown = 1216;
    static constexpr int kIdLeft = 1215;
    static constexpr int kIdRight = 1211;
    static constexpr int kIdPositionH = 1209;
    static constexpr int kIdPositionV = 1212;
    static constexpr int kIdInputMode = 7276;
    static constexpr int kIdIdOn = 7277;
    static constexpr int kIdIdOff = 7278;
    static constexpr int kIdEasyLayout = 1781;

    // String ids.
    static constexpr int kIdsDiscardLayout = 213;
    static constexpr int kIdsDefaultWallFile = 7905;
    static constexpr int kIdsEasyLayoutTooFew = 1835;
    static constexpr int kIdsEasyLayoutTooMany = 1836;

    enum class ResetMode { New, Select, Start, Leave };

    explicit CEnlargeDlg(QWidget* parent = nullptr);
    ~CEnlargeDlg() override;

    // The root group's wall layout, read in place by the main window.
    int rootColumns = 2;
    int rootRows = 2;
    int rootPortrait = 0;
    int rootBezel[6] = {50, 50, 50, 50, 50, 50};

    // The page's current wall size and direction (portrait non-zero = portrait).
    void GetWallSize(int* columns, int* rows, int* portrait) const;
    // Rebuilds the preview cells for the current wall size; the main window's full refresh calls it before
    // RefreshPage.
    virtual void RebuildWallCells();
    // Writes the current wall's monitors into the preview cells; called after RefreshPage.
    virtual void FillWallCells();

    // ---- The monitor-grid preview's calls ----
    void SelectLayoutCell(int cell, bool selectInTree, bool force) override;
    void BeginBlockMark(int cell) override;
    void EndBlockMark(int cell) override;
    void AssignSelectedMonitor() override;

    void RefreshPage() override;
    bool CanLeavePage() override;

    // ---- The tree's notifications ----
    void OnItemClick(HTREEITEM item, bool checkClick) override;
    void OnSelChanged() override;
    void OnItemDblClk(HTREEITEM caret) override;
    bool OnDragOver(const QPoint& screenPoint) override;
    void OnDragDrop(const QPoint& screenPoint) override;

    // ---- Commands ----
    void OnNew();
    void OnRemove();
    void OnExecuteEnlarge();
    void OnCancelEnlarge();
    // A size or orientation chosen by the operator: asks before a shown layout is discarded; 1 x 1 is refused.
    // True when the page took the new values.
    bool ChangeWallLayout(int columns, int rows, int portrait);

    // Before a shown layout is discarded: Yes saves the video wall file first, No goes on, Cancel stops.
    bool ConfirmDiscardLayout();
    void ResetLayout(ResetMode mode);

    // ---- Video wall file and Easy Layout ----
    // "Save": asks for the file and writes it; true when it was written.
    bool SaveVideoWallFile();
    void WriteVideoWallFile(CCsvFile* file);
    // "Load": asks, lets the operator choose the file and replaces the registration with it.
    void LoadVideoWallFile();
    // 0, or the string id of the message to show (message, when given, gets its text). Nothing is changed unless
    // the whole file was read and the new tables were stored.
    int ReadVideoWallFile(CCsvFile* file, std::string* message = nullptr);
    // "Easy Layout Setting": fills the wall of the caret's group in the walk the operator chooses.
    void OnEasyLayout();

    CPanelTreeCtrl* Tree() const { return tree_; }
    CEnlargeFrame* Frame() const { return frame_; }
    int GetCurrentCell() const { return currentCell_; }
    bool IsBlockMarked() const { return blockMarked_; }
    const int* Bezels() const { return bezel_; }
    std::pair<int, int> CellShift(int cell) const;
    const std::string& WallFileName() const { return fileName_; }

    // ---- Commands to the monitors (the page's command file) ----
    // "Send": the wall records to the ticked wall monitors, the clearing records to those that left the wall.
    void OnSend();
    // "Up", "Down", "Left", "Right": the current cell's shift by one step, sent at once.
    void OnPositionButton(int buttonId);
    // Enter in a position edit: the typed shift, sent at once when it fits the command's parameter.
    void OnPositionEnter(bool horizontal);
    // "ON" and "OFF" of the ID indication.
    void OnIdIndicationOn();
    void OnIdIndicationOff();
    // The input position chosen in the combo; a position other than 0 is sent to the ticked monitors.
    void ChangeInputMode(int position);
    bool SendInputMode(int position);
    bool IsSent() const { return sent_; }
    int InputMode() const { return inputMode_; }
    // The layout the wall records are built from.
    WALL_LAYOUT CurrentLayout() const;

protected:
    bool OnInitDialog() override;
    // Writes the video wall file; true when it was written. The file itself belongs to the file commands.
    virtual bool SaveWallFile();
    // Whether a ticked monitor belongs to the wall being edited or may start one; Send is enabled by it.
    virtual bool HasSendableMonitors() const;
    // The ticked monitors of the group that holds the wall, of its wall groups and of their enlarge groups.
    void CollectTickedWallMonitors(PanelDataArray* out) const;
    void customEvent(QEvent* event) override;

    int wallColumns_ = 2;
    int wallRows_ = 2;
    int wallPortrait_ = 0;

private:
    void BuildTreeAndPreview();
    void ConnectControls();
    void FillSizeCombos();
    void ShowLayoutControls();
    void ReadEnvironment();
    void LoadRootLayout();
    void StoreLayout();
    void StoreWallGroupBezels();
    void ShowBezelValues();
    // Clamps and takes over every bezel edit.
    void ReadBezelEdits();
    void ShowBezelControls(const CModelCode& model);
    void ShowBezelControlsFor(const PANEL_DATA* monitor);
    void EnableBezelControls(bool on);
    void SetButtons(bool assign, bool remove, bool execute, bool cancel);
    void EnableSend();
    void EnableEasyLayout();
    void ShowAssignedMonitors();
    void ShowPath(HTREEITEM holder);
    // Empties the current cell when the caret is a monitor outside any block; true when the wall group was
    // deleted with its last monitor.
    bool RemoveCurrentCell();
    void DissolveMarkedBlock();
    // The layout changed since the last Send: the Adjustment controls, which act on a sent layout, go off.
    void ClearSent();
    void ClearEnlargeFields(PANEL_DATA* monitor, int cell);
    bool CellHasMonitor(int cell, PANEL_DATA** monitor) const;
    int HighestWallField(bool enlarge) const;
    void SetPositionEdits(int cell);
    void TakeGroupLayout(const PANEL_DATA* holder);
    // The page after a load: the file's layout, an empty wall of that size, the file's cell shifts.
    void ShowLoadedLayout(const VideoWallFileContent& content);
    // Makes the first wall of the tree current and shows it in the preview; nothing when there is none.
    void ShowFirstWall();
    // The monitors of Easy Layout in tree order: those directly in group and those of its wall groups with their
    // enlarge groups; wallGroupName gets the name of the last wall group met (empty when none).
    std::vector<int> CollectEasyLayoutMonitors(HTREEITEM group, std::string* wallGroupName) const;
    void PlaceEasyLayoutMonitors(const std::vector<int>& numbers);

    // Commands to the monitors.
    void ConnectCommandControls();
    // The Adjustment controls, for the current cell's monitor when on.
    void EnablePositionButtons(bool on);
    // Sends the shift; true when it went out.
    bool SendPositionAdjustment(bool horizontal, int value);
    // The current cell's shift into its monitor's stored adjustH and adjustV.
    void StoreCellAdjustment();
    // The current cell's shift becomes (h, v) once the monitor took it; false when it was not sent.
    bool ShiftCurrentCell(bool changeH, int h, int v);
    // The monitor shown in the current cell, nullptr for none.
    PANEL_DATA* CurrentCellMonitor() const;
    void FillInputModeCombo();
    void ResetInputModeCombo();
    void SelectInputModeEntry();
    void UpdateInputModeForSelection();
    // After ticks, assignments and layout resets: the selection's model and controls, the combo refilled.
    void RefreshInputModeControls();
    void EnableInputAndIdControls();
    void OnInputModeActivated(int index);
    bool eventFilter(QObject* watched, QEvent* event) override;

    CPanelTreeCtrl* tree_ = nullptr;
    CEnlargeFrame* frame_ = nullptr;
    QComboBox* columnsCombo_ = nullptr;
    QComboBox* rowsCombo_ = nullptr;
    QComboBox* inputCombo_ = nullptr;
    bool inputPlaceholder_ = false;
    std::vector<QLineEdit*> bezelEdits_;
    std::vector<QWidget*> bezelLabels_;

    int currentCell_ = -1;
    std::vector<std::pair<int, int>> cellShifts_;
    int bezel_[6] = {50, 50, 50, 50, 50, 50};
    bool marking_ = false;
    bool blockMarked_ = false;
    int startCell_ = -1;
    int endCell_ = -1;
    int blockCellCount_ = 0;
    bool sent_ = false;
    bool selectionHandling_ = true;
    bool assignBusy_ = false;
    bool executeBusy_ = false;
    bool resetBusy_ = false;
    std::string fileName_;
    bool deleteCalibrationData_ = false;
    std::string pageModelName_;
    int pageModelFlags_ = 0;
    int inputMode_ = 0;
    int maxRows_ = 100;
    int maxColumns_ = 10;
};
