/*
 * Prepares an isolated Stellwarden data set for a tree test, drives the tree with synthetic Qt
 * events and reads the result back from disk. SetUp points the app and the store at temporary
 * folders; a test then writes Panels.csv and Groups.csv, and MakeTree loads them when it attaches,
 * so tables have to be written before the tree is made. Input helpers take viewport positions
 * computed from the item geometry. The Stored... readers open the files again on each call, so
 * they show what was saved and not what the tree holds in memory.
 */
#include "TreeTestSupport.h"

#include "Stellwarden/registry/PanelTreeDelegate.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "ui/text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QTreeWidgetItem>
#include <cstring>
#include <filesystem>

// ---- Listener ----

void RecordingListener::GetItemSubText(PANEL_DATA* monitor, std::string* text) {
    // Looked up with find, not operator[], so asking for an unknown number does not add an entry
    // to the map the test filled.
    const auto found = subTexts.find(monitor->number);
    *text = found == subTexts.end() ? std::string() : found->second;
}

// Drops the recordings but keeps dragOverAnswer, allowChange and subTexts, so answers set before
// MakeTree survive its call to this.
void RecordingListener::Clear() {
    clicks.clear();
    selChanges = 0;
    doubleClicks.clear();
    dragOvers.clear();
    dragDrops.clear();
}

// ---- Geometry ----

QRect TestTree::Part(HTREEITEM item, QStyle::SubElement element) const {
    // Rebuilds the style option for the row and asks the style where the element lies, so the
    // tests hold no pixel positions of their own. An item under a collapsed parent has an empty
    // visualRect, so its ancestors must be expanded first.
    const QModelIndex index = indexFromItem(item);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // Runs after the rect is set and before the style is asked, because the layout is computed
    // from the option as the tree's own delegate leaves it.
    static_cast<const PanelTreeDelegate*>(itemDelegate())->InitOption(&option, index);
    return style()->subElementRect(element, &option, this);
}

QPoint TestTree::CheckBoxCenter(HTREEITEM item) const {
    return Part(item, QStyle::SE_ItemViewItemCheckIndicator).center();
}

QPoint TestTree::IconCenter(HTREEITEM item) const {
    return Part(item, QStyle::SE_ItemViewItemDecoration).center();
}

// Aims 6 pixels in from the left edge, since the text rectangle can be much wider than a short
// label and its centre may miss the words.
QPoint TestTree::LabelPoint(HTREEITEM item) const {
    const QRect text = Part(item, QStyle::SE_ItemViewItemText);
    return QPoint(text.left() + 6, text.center().y());
}

// ---- Input ----

void SendMouse(QWidget* viewport, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // button is the one that changed and buttons the ones held after the event. sendEvent delivers
    // synchronously, so the tree has reacted by the time this returns.
    QMouseEvent event(type, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

void Press(QWidget* viewport, QPoint pos, Qt::MouseButton button) {
    SendMouse(viewport, QEvent::MouseButtonPress, pos, button, button);
}

void Release(QWidget* viewport, QPoint pos, Qt::MouseButton button) {
    // No button is held any more once the release happens, hence NoButton for the state.
    SendMouse(viewport, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

// Follows the sequence Qt produces for a real double click: press, release, double click, release.
// The second press is replaced by the double click event.
void DoubleClick(QWidget* viewport, QPoint pos) {
    Press(viewport, pos);
    Release(viewport, pos);
    SendMouse(viewport, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    Release(viewport, pos);
}

void MoveHeld(QWidget* viewport, QPoint pos) {
    // A move changes no button; the held left button in the state is what marks it as part of a
    // drag.
    SendMouse(viewport, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

void Key(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// ---- Records ----

TOLVEX_PANEL_DATA Monitor(int number, const char* name, int parentGroup, const char* model) {
    TOLVEX_PANEL_DATA record = MakeMonitor(number, name);
    record.parentGroup = parentGroup;
    // strncpy fills the remainder with zeros, so a model shorter than the default leaves nothing
    // of it behind. The last byte stays as MakeMonitor set it.
    std::strncpy(record.modelName, model, sizeof record.modelName - 1);
    return record;
}

// GroupRow(2, "Desk", 1) gives "2,Desk,1,0,2,2,50,50,50,50,50,50". The name goes in unquoted, so a
// comma in it would shift the columns after it.
std::string GroupRow(int number, const std::string& name, int parentGroup, int portrait, int rows, int columns) {
    return std::to_string(number) + "," + name + "," + std::to_string(parentGroup) + "," + std::to_string(portrait) +
           "," + std::to_string(rows) + "," + std::to_string(columns) + ",50,50,50,50,50,50";
}

// ---- Fixture ----

void TreeTest::SetUp() {
    namespace fs = std::filesystem;
    dataFolder_ = folder_.File("data");
    programFolder_ = folder_.File("program");
    fs::create_directories(folder_.File("locks"));
    fs::create_directories(programFolder_);
    ::setenv("STELL_LOCK_DIR", folder_.File("locks").c_str(), 1);
    settings_.Folder = dataFolder_;
    settings_.FolderRelative = 0;
    app_ = std::make_unique<CStellwardenApp>(settings_, programFolder_);
    // Stops the setup before the store is initialised if the app resolved a folder other than the
    // temporary one.
    ASSERT_STREQ(dataFolder_.c_str(), app_->GetDataFolder());
    SetPanelTreeApp(app_.get());
    // The recorder exists before error boxes are switched on and the store starts, so boxes raised
    // during initialisation are captured too.
    storeBoxes_ = std::make_unique<platform::MessageRecorder>();
    TOLVEX_ShowErrorMessage(1);
    ASSERT_EQ(1, TOLVEX_Initialize());
}

// The store shuts down while the app and the recorder still exist. The tree's raw app pointer is
// cleared here because app_ is destroyed later, with the fixture.
void TreeTest::TearDown() {
    TOLVEX_Uninitialize();
    SetPanelTreeApp(nullptr);
    storeBoxes_.reset();
}

// Builds the table through the store's own calls, so the file has the format the store writes,
// whereas WriteGroups composes its text by hand.
void TreeTest::WritePanels(const std::vector<TOLVEX_PANEL_DATA>& monitors) {
    TOLVEX_HPANEL panels = TOLVEX_OpenPanel(nullptr);
    for (const TOLVEX_PANEL_DATA& monitor : monitors) {
        TOLVEX_InsertPanelData(panels, -1, &monitor);
    }
    ASSERT_EQ(1, TOLVEX_SavePanel(panels, DataFile("Panels.csv").c_str()));
    TOLVEX_ClosePanel(panels);
}

void TreeTest::WriteGroups(int lastNumber, const std::vector<std::string>& rows, const std::string& rootRow) {
    // The first line puts the last number in front of the root row: 7 with the default root gives
    // "7,0,,0,0,2,2,50,50,50,50,50,50".
    std::string text = std::to_string(lastNumber) + "," + rootRow + "\r\n";
    for (const std::string& row : rows) {
        text += row + "\r\n";
    }
    WriteBytes(DataFile("Groups.csv"), text);
}

namespace {

// The records of a table file as the store reads it back; none when the file is missing.
template <typename Record, typename Open, typename Count, typename Get, typename Close>
std::vector<Record> ReadTable(const std::string& path, Open open, Count count, Get get, Close close) {
    std::vector<Record> records;
    // Checked before opening, so a missing file yields an empty result instead of a failed
    // expectation.
    if (!FileExists(path)) {
        return records;
    }
    void* table = open(path.c_str());
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // the loop condition then skips a null table.
    EXPECT_NE(nullptr, table) << path;
    for (int i = 0; table && i < count(table); ++i) {
        Record record;
        get(table, i, &record);
        records.push_back(record);
    }
    close(table);
    return records;
}

// The record of that number, or none (number -1).
template <typename Record> Record FindRecord(const std::vector<Record>& records, int number, Record none) {
    // The first match wins if a number occurs twice.
    for (const Record& record : records) {
        if (record.number == number) {
            return record;
        }
    }
    none.number = -1;
    return none;
}

} // namespace

std::vector<TOLVEX_PANEL_DATA> TreeTest::StoredPanels(const std::string& name) {
    return ReadTable<TOLVEX_PANEL_DATA>(DataFile(name), TOLVEX_OpenPanel, TOLVEX_GetPanelCount, TOLVEX_GetPanelData,
                                        TOLVEX_ClosePanel);
}

std::vector<TOLVEX_GROUP_DATA> TreeTest::StoredGroups() {
    return ReadTable<TOLVEX_GROUP_DATA>(DataFile("Groups.csv"), TOLVEX_OpenGroup, TOLVEX_GetGroupCount,
                                        TOLVEX_GetGroupData, TOLVEX_CloseGroup);
}

TOLVEX_PANEL_DATA TreeTest::StoredPanel(int number) {
    return FindRecord(StoredPanels(), number, MakeMonitor(-1, ""));
}

TOLVEX_GROUP_DATA TreeTest::StoredGroup(int number) {
    return FindRecord(StoredGroups(), number, MakeGroup("", 0));
}

// Mode, listener and check mode are set before Attach loads the items, and the tree is sized and
// shown so that item rectangles exist. Clearing the listener last keeps notifications from loading
// out of the test's counts. The tree keeps a pointer to listener_, so it must not outlive the
// fixture.
std::unique_ptr<TestTree> TreeTest::MakeTree(int mode, bool multi) {
    auto tree = std::make_unique<TestTree>();
    tree->SetMode(mode);
    tree->SetListener(&listener_);
    tree->SetCheckMode(multi);
    tree->resize(320, 480);
    tree->show();
    tree->Attach();
    listener_.Clear();
    return tree;
}

// Empties the recorder as it reads, so a second call returns just the boxes raised since the
// first.
std::vector<std::string> TreeTest::TakeStoreBoxes() {
    std::vector<std::string> texts;
    for (const platform::MessageRequest& box : storeBoxes_->Requests()) {
        texts.push_back(box.text);
    }
    storeBoxes_->Clear();
    return texts;
}

// A layout is portrait, rows and columns: the default turns Hall's row into
// "4,Hall,0,0,2,2,50,50,50,50,50,50". Hall's layout belongs to the holder of wall 1 and the root's
// to the holder of wall 2.
void TreeTest::WriteWallStructure(const std::string& hallLayout, const std::string& rootLayout) {
    WriteGroups(7,
                {GroupRow(1, "Office", 0), GroupRow(2, "Desk", 1), GroupRow(3, "Store", 0),
                 "4,Hall,0," + hallLayout + ",50,50,50,50,50,50", GroupRow(5, "Multi Group-001", 4),
                 GroupRow(6, "Enlarge Group-001", 5), GroupRow(7, "Multi Group-002", 0)},
                "0,,0," + rootLayout + ",50,50,50,50,50,50");
    TOLVEX_PANEL_DATA member = Monitor(3, "[003] W1", 5);
    member.wallAssigned = 1;
    member.wallNo = 1;
    member.wallCell = 0;
    TOLVEX_PANEL_DATA enlarged = Monitor(4, "[004] E1", 6);
    enlarged.wallAssigned = 1;
    enlarged.wallNo = 1;
    enlarged.wallCell = 1;
    enlarged.enlarged = 1;
    enlarged.enlargeState = 2;
    // This 7 is the enlarge block number, unrelated to group 7, which is Multi Group-002.
    enlarged.enlargeNo = 7;
    enlarged.enlargeArea[0] = 1;
    TOLVEX_PANEL_DATA other = Monitor(5, "[005] W2", 7);
    other.wallAssigned = 1;
    other.wallNo = 2;
    WritePanels({Monitor(1, "[001] Free"), Monitor(2, "[002] InOffice", 1), member, enlarged, other,
                 Monitor(6, "[006] InDesk", 2)});
}

void TreeTest::OfferCalibrationRemoval(bool offered) {
    // The argument changes Calibration alone; CalibrationDataRemove is 1 either way.
    const std::string value = offered ? "1" : "0";
    WriteBytes(programFolder_ + "/HLVCtrlEnv.ini", "[Environment]\r\nCalibration=" + value + "\r\n");
    WriteBytes(programFolder_ + "/Calibration.ini", "[AppSection]\r\nCalibrationDataRemove=1\r\n");
}

// A null item gives an empty list. A child without monitor data is listed as -1, so positions
// still match the tree.
std::vector<int> TreeTest::ChildNumbers(const CPanelTreeCtrl& tree, HTREEITEM item) {
    std::vector<int> numbers;
    for (int i = 0; item && i < item->childCount(); ++i) {
        const PANEL_DATA* data = tree.GetItemData(item->child(i));
        numbers.push_back(data ? data->number : -1);
    }
    return numbers;
}

std::vector<std::string> TreeTest::ChildLabels(HTREEITEM item) {
    std::vector<std::string> labels;
    for (int i = 0; item && i < item->childCount(); ++i) {
        labels.push_back(ui::ToStdString(item->child(i)->text(0)));
    }
    return labels;
}
