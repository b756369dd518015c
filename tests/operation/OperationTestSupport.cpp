/*
 * Builds a four-row operation page over CBaseOperation and the fixtures that run it, or the real
 * tab control, over a tree of simulated monitors. AddMonitors or AddMonitorModels writes the panel
 * records and pairs each with a simulated monitor; OpenPage or OpenTabs then makes the tree,
 * resets the settings record and shows the widget. The page, the receive callback and the fixture
 * share that one ST_MONITOR_SETTING, so a value read from a monitor reaches the controls through
 * it. Select and the input helpers drive the widgets, and Received returns the lines a simulated
 * monitor got after the log was last cleared.
 */
#include "tests/operation/OperationTestSupport.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CSelectMonitorDlg.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"
#include "Stellwarden/operation/tabs/SettingQueries.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "platform/paths.h"
#include "ui/control_id.h"
#include "ui/text.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTest>
#include <cstring>
#include <fstream>

// ---- The test page ----

namespace {

// The label and the check box of a row share one rectangle, because only one of them is visible at
// a time: the label in single mode, the check box in multi mode. SetMultiMode makes the switch.
constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, TestPage::kVolumeLabel, "VOLUME :", 7, 10, 50, 10},
    {ControlKind::CheckBox, TestPage::kVolumeCheck, "VOLUME :", 7, 10, 50, 10},
    {ControlKind::Slider, TestPage::kVolumeSlider, "", 60, 8, 150, 16},
    {ControlKind::Edit, TestPage::kVolumeEdit, "", 215, 8, 50, 14},
    {ControlKind::Label, TestPage::kTrebleLabel, "TREBLE :", 7, 34, 50, 10},
    {ControlKind::CheckBox, TestPage::kTrebleCheck, "TREBLE :", 7, 34, 50, 10},
    {ControlKind::Slider, TestPage::kTrebleSlider, "", 60, 32, 150, 16},
    {ControlKind::Edit, TestPage::kTrebleEdit, "", 215, 32, 50, 14},
    {ControlKind::Label, TestPage::kModeLabel, "COLOR MODE :", 7, 58, 50, 10},
    {ControlKind::CheckBox, TestPage::kModeCheck, "COLOR MODE :", 7, 58, 50, 10},
    {ControlKind::DropDownList, TestPage::kModeList, "", 60, 56, 80, 60},
    {ControlKind::Label, TestPage::kMuteLabel, "MUTE :", 7, 82, 50, 10},
    {ControlKind::CheckBox, TestPage::kMuteCheck, "MUTE :", 7, 82, 50, 10},
    {ControlKind::PushButton, TestPage::kSend, "Send", 200, 300, 50, 14},
    {ControlKind::PushButton, TestPage::kReceive, "Receive", 260, 300, 50, 14},
};
constexpr DialogTemplate kTemplate{"", 372, 322, kControls};

struct ModeItem {
    const char* text;
    int value;
};
// The values skip 1, so a list position is not a BMOD value: VIVID stands at position 1 but means
// 2. OnInitDialog therefore stores the value as each entry's item data.
constexpr ModeItem kModes[] = {{"STD", 0}, {"VIVID", 2}, {"sRGB", 3}};

// Runs as the callback of the single record that BuildReceiveRecords makes. value is the settings
// record passed through a void pointer, and the four answers go straight into its fields. The
// result of the query batch is returned unchanged.
int ReceiveTestPage(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags, void* value) {
    auto* settings = static_cast<ST_MONITOR_SETTING*>(value);
    const CModelCode model(modelName, optionFlags);
    const SETTING_QUERY queries[] = {{"VOLM", &settings->control.VOLM},
                                     {"AUTR", &settings->audio.AUTR},
                                     {"BMOD", &settings->control.BMOD},
                                     {"MUTE", &settings->control.MUTE}};
    return QuerySettingFields(commandText, handle, model, queries);
}

} // namespace

TestPage::TestPage(QWidget* parent) : CBaseOperation(9001, parent, 0, kReceive) {
    BuildDialogControls(this, kTemplate);
    // The two MUTE buttons are latched CPushButton widgets made by hand, so the template has no
    // entry for them. They need their control ids here, since MuteButton and OnCommand look them
    // up by id.
    for (int id : {kMuteOn, kMuteOff}) {
        auto* button = new CPushButton(id == kMuteOn ? QStringLiteral("ON") : QStringLiteral("OFF"), this);
        ui::SetControlId(button, id);
        button->setGeometry(id == kMuteOn ? 90 : 150, 120, 50, 24);
    }
}

// Settings() must already give the attached record when this runs, because the bindings below keep
// addresses of fields inside it. OpenPage calls Attach before Create for that reason.
bool TestPage::OnInitDialog() {
    record_ = Settings();
    CreateUpDown(kVolumeSpin, kVolumeEdit);
    CreateUpDown(kTrebleSpin, kTrebleEdit);
    auto* modes = ui::FindControl<QComboBox>(this, kModeList);
    for (const ModeItem& mode : kModes)
        modes->addItem(QString::fromUtf8(mode.text), mode.value);
    // VOLUME passes false and moves by 1, so the 2 after it has no effect here; TREBLE passes true
    // and moves in multiples of 2.
    BindValueItem({kSendCaption, kVolumeCheck, kVolumeEdit, kVolumeSpin, kVolumeSlider, "VOLM%04d",
                   &record_->control.VOLM, false, 2});
    BindValueItem({kSendCaption, kTrebleCheck, kTrebleEdit, kTrebleSpin, kTrebleSlider, "AUTR%04d",
                   &record_->audio.AUTR, true, 2});
    // Qt emits activated only for a choice made by the user, so filling the list or setting its
    // value from the record does not send a command.
    connect(modes, &QComboBox::activated, this,
            [this] { OnValueComboSelect(kSendCaption, kModeCheck, kModeList, "BMOD%04d", &record_->control.BMOD); });
    OnCommand(this, kMuteOn, [this] { OnMute(1); });
    OnCommand(this, kMuteOff, [this] { OnMute(0); });
    OnCommand(this, kSend, [this] { SendCheckedItems(kSendCaption); });
    OnCommand(this, kReceive, [this] { ReceiveFromOneMonitor(); });
    Refresh();
    return true;
}

CPushButton* TestPage::MuteButton(int id) const {
    return dynamic_cast<CPushButton*>(ui::FindControlWidget(this, id));
}

// The buttons are redrawn from the record after OnValueButton returns, not from the button
// clicked, so they show whatever value the record holds by then.
void TestPage::OnMute(int value) {
    OnValueButton(kSendCaption, kMuteCheck, "MUTE%04d", value, &record_->control.MUTE);
    ShowMute();
}

// Exactly one button is pushed: 0 pushes OFF and any other value pushes ON.
void TestPage::ShowMute() {
    MuteButton(kMuteOn)->SetPushed(record_->control.MUTE != 0);
    MuteButton(kMuteOff)->SetPushed(record_->control.MUTE == 0);
}

void TestPage::SetMultiMode(bool multi) {
    CBaseOperation::SetMultiMode(multi);
    // Relies on each check box id being its label's id plus one, for example 1011 and 1012 for
    // TREBLE. A new row has to keep that spacing in the enum.
    for (int label : {kVolumeLabel, kTrebleLabel, kModeLabel, kMuteLabel}) {
        QWidget* check = ui::FindControlWidget(this, label + 1);
        ui::FindControlWidget(this, label)->setVisible(!multi);
        check->setVisible(multi);
        // Entering multi mode starts with no row ticked. Leaving it only hides the boxes and keeps
        // their state.
        if (multi)
            static_cast<QAbstractButton*>(check)->setChecked(false);
    }
    ui::FindControlWidget(this, kSend)->setVisible(multi);
}

void TestPage::SetInputMode(int inputMode) {
    CBaseOperation::SetInputMode(inputMode);
    // Input 0 means no input is known: ranges and shown values stay as they were.
    if (inputMode == 0)
        return;
    // Ranges come before values because a QSlider clamps its value to its range. Under Qt's
    // default of 0 to 99, a TREBLE of -6 would end up at 0.
    Slider(kVolumeSlider)->setRange(0, 31);
    UpDown(kVolumeSpin)->SetRange(0, 31);
    Slider(kTrebleSlider)->setRange(-10, 10);
    UpDown(kTrebleSpin)->SetRange(-10, 10);
    SetValueControls(kVolumeEdit, kVolumeSpin, kVolumeSlider, record_->control.VOLM);
    SetValueControls(kTrebleEdit, kTrebleSpin, kTrebleSlider, record_->audio.AUTR);
    SetComboValue(kModeList, record_->control.BMOD);
    ShowMute();
}

// Called twice by convention: with a null out it only counts, then it fills an array that must
// have room for that count. Both passes give the same number as long as no tick changes in
// between.
int TestPage::BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) {
    const struct {
        int checkId;
        const char* format;
        int value;
    } rows[] = {{kVolumeCheck, "VOLM%04d", record_->control.VOLM},
                {kTrebleCheck, "AUTR%04d", record_->audio.AUTR},
                {kModeCheck, "BMOD%04d", record_->control.BMOD},
                {kMuteCheck, "MUTE%04d", record_->control.MUTE}};
    int count = 0;
    for (const auto& row : rows) {
        if (!allItems && !ui::FindControl<QAbstractButton>(this, row.checkId)->isChecked())
            continue;
        if (out) {
            ST_MONITOR_COMMAND& record = out[count];
            std::memset(&record, 0, sizeof record);
            record.type = CMD_SET;
            // The number is padded to four characters, sign included: VOLM 12 gives "VOLM0012" and
            // AUTR -6 gives "AUTR-006".
            const std::string text = FormatInt(row.format, row.value);
            // The extra byte copies the terminating zero.
            std::memcpy(record.command, text.c_str(), text.size() + 1);
        }
        ++count;
    }
    return count;
}

// One record is enough for the whole page, since its callback issues all four queries. The value
// pointer has to stay an ST_MONITOR_SETTING, the type ReceiveTestPage casts it back to.
int TestPage::BuildReceiveRecords(ST_MONITOR_COMMAND* out) {
    if (out) {
        std::memset(out, 0, sizeof *out);
        out->type = CMD_CALLBACK;
        out->value = record_;
        out->callback = ReceiveTestPage;
    }
    return 1;
}

// A page without a record never asks to be read.
bool TestPage::NeedsReceive() {
    return record_ && record_->control.received == 0;
}

void TestPage::SetReceived(bool received) {
    if (record_)
        record_->control.received = received ? 1 : 0;
}

// ---- The fixture ----

void OperationPageTest::SetUp() {
    TreeTest::SetUp();
    env.WriteIni();
    // The program settings are global, so they are put back to their defaults both here and in
    // TearDown; otherwise a test that changes them would affect the next one.
    theAppSettings = ST_APP_SETTINGS{};
    WriteGroups(0, {});
}

void OperationPageTest::TearDown() {
    // The page holds a plain pointer to the tree, so the host and the widgets in it go first and
    // the tree after them.
    page = nullptr;
    host.reset();
    tree.reset();
    theAppSettings = ST_APP_SETTINGS{};
    TreeTest::TearDown();
}

void OperationPageTest::AddMonitors(int count, const char* modelName) {
    AddMonitorModels(std::vector<std::string>(static_cast<size_t>(count), modelName));
}

// Numbers start at 1 in each call while monitors keeps growing, so index i - 1 matches monitor i
// only for the first call of a test.
void OperationPageTest::AddMonitorModels(const std::vector<std::string>& models, int optionFlags) {
    std::vector<TOLVEX_PANEL_DATA> records;
    for (int i = 1; i <= static_cast<int>(models.size()); ++i) {
        const char* modelName = models[static_cast<size_t>(i - 1)].c_str();
        const std::string address = "127.0.19." + std::to_string(i);
        sim::Endpoint& endpoint = hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
        sim::Profile profile;
        // The fitted slot of the simulated monitor and the option flags of its record are set
        // independently, so a test can make the two disagree.
        profile.optionSlot = newMonitorOptionSlot;
        monitors.push_back({i, &hub.addMonitor(endpoint, profile)});
        TOLVEX_PANEL_DATA record = Monitor(i, ("[00" + std::to_string(i) + "] Monitor").c_str(), 0, modelName);
        record.interfaceType = 1;
        record.ipAddress = dispatchtest::Ipv4(address);
        record.dataPort = endpoint.port();
        record.optionFlags = optionFlags;
        record.modelCode = newMonitorModelCode;
        records.push_back(record);
    }
    WritePanels(records);
}

void OperationPageTest::OpenPage(bool multi) {
    tree = MakeTree(CPanelTreeCtrl::kModeOperation, multi);
    // The record is reset before the page is attached and shown, so the first values on screen are
    // the defaults for this model on input 1.
    ResetMonitorSettings(&model, "QVR-5501", 0, 1, theAppSettings.Language, &settings, &boardSettings);
    host = std::make_unique<QWidget>();
    host->resize(700, 700);
    auto* created = new TestPage;
    created->SetModel(&model);
    created->Attach(tree.get(), &settings);
    ASSERT_TRUE(created->Create(host.get()));
    // page is set only once Create has succeeded. A failed ASSERT leaves this helper but not the
    // test that called it, so page may still be null there.
    page = created;
    page->SetMultiMode(multi);
    page->SetInputMode(1);
    page->show();
    host->show();
    host->activateWindow();
    // Keyboard focus works only in an active window, and TypeAndEnter depends on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    hub.clearLog();
}

// In multi mode each call adds one more ticked monitor; in single mode it moves the caret, so the
// last call wins.
void OperationPageTest::Select(int number) {
    HTREEITEM item = tree->FindItemByNumber(number, false);
    ASSERT_NE(item, nullptr);
    if (tree->IsCheckMode())
        tree->SetCheck(item, true);
    else
        tree->SelectItemByData(tree->GetItemData(item));
}

CUpDownCtrl* OperationPageTest::Spin(int id) const {
    return dynamic_cast<CUpDownCtrl*>(ui::FindControlWidget(page, id));
}

QComboBox* OperationPageTest::List(int id) const {
    return ui::FindControl<QComboBox>(page, id);
}

void OperationPageTest::ClickArrow(int spinId, bool up) {
    const QList<QToolButton*> arrows = Spin(spinId)->findChildren<QToolButton*>();
    // The arrows are told apart only by their order among the children, up first, so the count is
    // checked before indexing.
    ASSERT_EQ(arrows.size(), 2);
    QToolButton* arrow = arrows[up ? 0 : 1];
    QTest::mousePress(arrow, Qt::LeftButton);
    QTest::mouseRelease(arrow, Qt::LeftButton);
}

void OperationPageTest::TypeAndEnter(int editId, const std::string& text) {
    QLineEdit* edit = Edit(editId);
    edit->setFocus();
    // Typing replaces the selected text. With an empty string no key is typed, so Enter confirms
    // the text that was already there.
    edit->selectAll();
    QTest::keyClicks(edit, ui::ToQString(text));
    QTest::keyClick(edit, Qt::Key_Return);
}

namespace {

// The centre of the slider's thumb when it stands at value.
QPoint ThumbCentre(QSlider* slider, int value) {
    // The style is asked where the thumb would be for the given value, using a filled-in option
    // instead of the slider's own state, so the slider itself does not move.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_All;
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.upsideDown = false;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

} // namespace

// The edit's id must follow the slider's directly, as 1003 and 1004 do for VOLUME. The press lands
// on the thumb's present place so that it is grabbed, and each text is read while the button is
// still held. With no values the thumb is pressed and released in place and the result is empty.
std::vector<std::string> OperationPageTest::Drag(int sliderId, const std::vector<int>& values) {
    QSlider* slider = Slider(sliderId);
    QLineEdit* edit = Edit(sliderId + 1);
    std::vector<std::string> shown;
    QPoint at = ThumbCentre(slider, slider->value());
    Press(slider, at);
    for (int value : values) {
        at = ThumbCentre(slider, value);
        MoveHeld(slider, at);
        shown.push_back(ui::ToStdString(edit->text()));
    }
    Release(slider, at);
    return shown;
}

std::vector<std::string> OperationPageTest::Received(int monitorIndex) const {
    return hub.received(*monitors[static_cast<size_t>(monitorIndex)].sim);
}

// ---- The tab control in its host ----

void OperationTabTest::OpenTabs(bool multi, std::uint16_t authorityMask) {
    tree = MakeTree(CPanelTreeCtrl::kModeOperation, multi);
    ResetMonitorSettings(&model, "", 0, 1, theAppSettings.Language, &settings, &boardSettings);
    host = std::make_unique<QWidget>();
    host->resize(900, 700);
    tabs = new COperationTabCtrl(host.get());
    // The size the operation page's template gives its tab control.
    tabs->setGeometry(DialogUnitsToPixels(host.get(), 0, 0, 376, 356));
    tabs->SetMultiMode(multi);
    tabs->Init(tree.get(), &settings, &boardSettings, authorityMask, &model);
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    hub.clearLog();
}

void OperationTabTest::ShowSelection(int inputMode, bool powered) {
    std::string modelName;
    int modelFlags = 0;
    // Only a result of 1 resets the records; for any other selection the model and the settings
    // keep their earlier contents.
    if (tree->GetSelectionModelKind(&modelName, &modelFlags) == 1)
        ResetMonitorSettings(&model, modelName.c_str(), modelFlags, inputMode, theAppSettings.Language, &settings,
                             &boardSettings);
    tabs->SetInputMode(0, powered, 0);
    tabs->OnSelChange();
    tabs->SetInputMode(inputMode, powered, 0);
}

void OperationTabTest::ClickTab(int index) {
    QTabBar* bar = tabs->TabBar();
    ASSERT_LT(index, bar->count());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

std::vector<std::string> OperationTabTest::TabLabels() const {
    std::vector<std::string> labels;
    for (int i = 0; i < tabs->GetItemCount(); ++i)
        labels.push_back(tabs->GetItemText(i));
    return labels;
}

std::string OperationTabTest::MessageText() const {
    return ui::ToStdString(ui::FindControl<QLabel>(&tabs->MessagePage(), CInvalidOperation::kMessageId)->text());
}

// ---- Faults ----

sim::FaultRule RefuseSets(const std::string& code) {
    sim::FaultRule rule;
    rule.code = code;
    rule.dir = "set";
    rule.fault = "unselected";
    // A count of -1 keeps the rule in force for every matching command instead of using it up.
    rule.count = -1;
    return rule;
}

sim::FaultRule RefuseQueries(const std::string& code) {
    sim::FaultRule rule = RefuseSets(code);
    rule.dir = "query";
    return rule;
}

// ---- The chooser ----

namespace {

// A chooser that exists but is hidden counts as absent.
CSelectMonitorDlg* VisibleChooser() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* chooser = dynamic_cast<CSelectMonitorDlg*>(widget); chooser && chooser->isVisible())
            return chooser;
    }
    return nullptr;
}

} // namespace

// Create the script before the action that opens the chooser. index is captured by value because
// the parameter is gone once the constructor returns.
ChooserScript::ChooserScript(int index)
    : ready_([] { return VisibleChooser() != nullptr; },
             [index] {
                 CSelectMonitorDlg* chooser = VisibleChooser();
                 // Any negative index presses Cancel, not just -1.
                 if (index < 0) {
                     QTest::mouseClick(ui::FindControl<QAbstractButton>(chooser, CSelectMonitorDlg::kCancelId),
                                       Qt::LeftButton);
                     return;
                 }
                 ui::FindControl<QComboBox>(chooser, CSelectMonitorDlg::kMonitorListId)->setCurrentIndex(index);
                 QTest::mouseClick(ui::FindControl<QAbstractButton>(chooser, CSelectMonitorDlg::kOkId), Qt::LeftButton);
             }) {}

// A missing data file gives an empty list and no error.
std::vector<RegisteredModel> DataModels() {
    std::ifstream in(platform::GetProgramFolder() + "/Quadrelle.dat");
    std::vector<RegisteredModel> models;
    for (std::string line; std::getline(in, line);) {
        // An empty line fails the prefix test first, so back() is not reached for it.
        if (line.rfind("[Model ", 0) != 0 || line.back() != ']')
            continue;
        // Drops the seven characters of the prefix and the closing bracket: "[Model QVR-7701]" has
        // 16 characters, so 8 are taken from position 7, giving "QVR-7701".
        const std::string name = line.substr(7, line.size() - 8);
        models.push_back({name, 1});
        if (CModelCode(name.c_str(), 1).IsFamily7())
            models.push_back({name, 0});
    }
    return models;
}
