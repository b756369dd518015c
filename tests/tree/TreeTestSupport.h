#pragma once
// Shared pieces of the monitor tree tests: a data folder and program folder of their own, the store initialised
// with its boxes recorded, prompts answered by script, a recording listener and table helpers.

#include "../TOLVEX/StoreTestSupport.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "ui/testing/ScriptedPrompts.h"

#include <QMouseEvent>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Records every notification; the answers of OnDragOver and CanChangeSelection and the sub texts are set by
// the test.
class RecordingListener : public CPanelTreeListner {
public:
    struct Click {
        HTREEITEM item;
        bool checkClick;
    };
    void OnItemClick(HTREEITEM item, bool checkClick) override { clicks.push_back({item, checkClick}); }
    void OnSelChanged() override { ++selChanges; }
    void OnItemDblClk(HTREEITEM caret) override { doubleClicks.push_back(caret); }
    bool OnDragOver(const QPoint& screenPoint) override {
        dragOvers.push_back(screenPoint);
        return dragOverAnswer;
    }
    void OnDragDrop(const QPoint& screenPoint) override { dragDrops.push_back(screenPoint); }
    void GetItemSubText(PANEL_DATA* monitor, std::string* text) override;
    bool CanChangeSelection() override { return allowChange; }

    void Clear();

    std::vector<Click> clicks;
    int selChanges = 0;
    std::vector<HTREEITEM> doubleClicks;
    std::vector<QPoint> dragOvers;
    std::vector<QPoint> dragDrops;
    bool dragOverAnswer = false;
    bool allowChange = true;
    std::map<int, std::string> subTexts; // by monitor number
};

// The tree with the geometry of its items and the auto-scroll tick open to the tests.
class TestTree : public CPanelTreeCtrl {
public:
    using CPanelTreeCtrl::CPanelTreeCtrl;
    QPoint CheckBoxCenter(HTREEITEM item) const;
    QPoint IconCenter(HTREEITEM item) const;
    QPoint LabelPoint(HTREEITEM item) const;
    void Tick() { OnAutoScrollTimer(); }

private:
    QRect Part(HTREEITEM item, QStyle::SubElement element) const;
};

// Mouse events sent to a tree's viewport (positions in viewport coordinates).
void SendMouse(QWidget* viewport, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons);
void Press(QWidget* viewport, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
void Release(QWidget* viewport, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
void DoubleClick(QWidget* viewport, QPoint pos);
void MoveHeld(QWidget* viewport, QPoint pos);
void Key(QWidget* widget, int key);

// A monitor record of the registration's defaults, with the given number, name, parent group and model.
TOLVEX_PANEL_DATA Monitor(int number, const char* name, int parentGroup = 0, const char* model = "QVR-5501");

// A Groups.csv row: number, name, parent, portrait, rows, columns and six bezels of 50.
std::string GroupRow(int number, const std::string& name, int parentGroup, int portrait = 0, int rows = 2,
                     int columns = 2);

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string DataFile(const std::string& name) const { return dataFolder_ + "/" + name; }
    void WritePanels(const std::vector<TOLVEX_PANEL_DATA>& monitors);
    // Groups.csv with its first line (last number and root row) and the group rows.
    void WriteGroups(int lastNumber, const std::vector<std::string>& rows,
                     const std::string& rootRow = "0,,0,0,2,2,50,50,50,50,50,50");
    // The monitor rows of Panels.csv (or another file of that form in the data folder), read back by the store.
    std::vector<TOLVEX_PANEL_DATA> StoredPanels(const std::string& name = "Panels.csv");
    std::vector<TOLVEX_GROUP_DATA> StoredGroups();
    // The stored monitor of that number; number -1 when there is none.
    TOLVEX_PANEL_DATA StoredPanel(int number);
    TOLVEX_GROUP_DATA StoredGroup(int number);
    // A tree of the mode, attached (loaded) and shown, with the recording listener.
    std::unique_ptr<TestTree> MakeTree(int mode, bool multi = false);
    std::vector<std::string> TakeStoreBoxes();
    // Groups Office (1) with Desk (2), Store (3), the holder Hall (4) of the wall group Multi Group-001 (5) with
    // the enlarge group Enlarge Group-001 (6), and Multi Group-002 (7) held by the root; monitors [001] in the
    // root, [002] in Office, wall member [003] (wall 1) in 5, executed enlarge member [004] (wall 1, block 7) in
    // 6, wall member [005] (wall 2) in 7 and [006] in Desk.
    void WriteWallStructure(const std::string& hallLayout = "0,2,2", const std::string& rootLayout = "0,2,2");
    // Writes HLVCtrlEnv.ini and Calibration.ini beside the program with the two calibration switches.
    void OfferCalibrationRemoval(bool offered);
    // The numbers of the monitor items directly below item, in their order.
    static std::vector<int> ChildNumbers(const CPanelTreeCtrl& tree, HTREEITEM item);
    // The labels of the items directly below item.
    static std::vector<std::string> ChildLabels(HTREEITEM item);

    TempFolder folder_;
    std::string dataFolder_;
    std::string programFolder_;
    ST_APP_SETTINGS settings_;
    std::unique_ptr<CStellwardenApp> app_;
    std::unique_ptr<platform::MessageRecorder> storeBoxes_;
    ui::ScriptedPrompts prompts_;
    RecordingListener listener_;
};
