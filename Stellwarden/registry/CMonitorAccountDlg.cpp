/*
 * Runs a dialog that edits a tree of monitors and groups through a panel showing the item at the
 * caret. Refill carries the caret's record into fields_ and the controls; ReadControls and
 * TakePanelValues carry the edits back, either straight into the record (StoreInformation) or
 * through a copy handed to the tree (ApplyInformation). Before the user moves the caret or closes
 * the dialog, pending edits are validated and applied. modified_ marks edits not yet applied,
 * while busy_, storing_ and validating_ keep the dialog from reacting to notifications that its
 * own work sets off. current_ points at the caret's monitor and is renewed by Refill.
 */
#include "Stellwarden/registry/CMonitorAccountDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/CMonitorFindDlg.h"
#include "Stellwarden/registry/CMonitorPasswordDlg.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/MonitorListFile.h"
#include "Stellwarden/registry/MonitorRegistration.h"
#include "Stellwarden/registry/MonitorSearch.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "link/common/TpxTypes.h"
#include "platform/number_text.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStringList>
#include <algorithm>

namespace {

constexpr int kIdsNoUse = 119;
constexpr int kIdsMonitorNameLabel = 120;
constexpr int kIdsGroupNameLabel = 121;
constexpr int kIdsEnterMonitorName = 147;
constexpr int kIdsFoundMonitors = 159;
constexpr int kIdsFoundNoMonitor = 164;
constexpr int kIdsBadNameCharacters = 169;
constexpr int kIdsSameMonitorName = 170;
constexpr int kIdsDeleteRootMonitors = 211;
constexpr int kIdsReceivingInformation = 235;
constexpr int kIdsEnablePowerOnQuestion = 287;
constexpr int kIdsEnablingPowerOn = 288;
constexpr int kIdsDataPortOutOfRange = 289;
constexpr int kIdsIdsAutomatically = 290;
constexpr int kIdsEnterGroupName = 292;
constexpr int kIdsUnsupportedMonitor = 362;
constexpr int kIdsDeleteRootCalibration = 7722;
constexpr int kIdsDeleteMonitorCalibration = 7723;
constexpr int kIdsEnterInteger = 61660;
constexpr int kIdsComPortNotOpened = 62621;  // no monitor: the one COM port searched cannot be opened
constexpr int kIdsComPortUnanswered = 62622; // no monitor: nothing on the one COM port searched identified itself
constexpr int kIdsRegistryFull = 63300;      // monitors that answered did not fit: 999 are registered
constexpr int kIdsLinksNotLocked = 63303;    // no monitor: the lock folder stood in the way, and why
constexpr int kIdsNoMonitorAdded = 63310;    // "Add Monitor" with 999 registered
constexpr int kIdsSearchEnded = 63311;       // after monitors found: the lock folder ended the search, and why

constexpr int kComPortCount = 256;
constexpr int kMaxMonitorId = 255;
constexpr int kBaudRates[] = {9600, 19200, 38400};
constexpr int kInitialBaudRate = 38400;
constexpr int kMinDataPort = 1025;
constexpr int kMaxDataPort = 65535;
constexpr int kPlainGroup = 0;
constexpr int kGroupDepthBelowLimit = -2;

// The closing box of a search that added no monitor and found none the full registry refused. It says why where
// it can: the lock folder could not be used, or, for one COM port, the port could not be opened or no monitor on
// it identified itself.
ui::MessageRequest EmptySearchBox(const std::vector<int>& entries, const std::vector<std::string>& rejected,
                                  const SearchReport& report) {
    ui::MessageRequest box;
    box.type = ui::MB_OK;
    box.textId = kIdsFoundNoMonitor;
    if (!report.lockTrouble.empty()) {
        box.type |= ui::MB_ICONEXCLAMATION;
        box.textId = kIdsLinksNotLocked;
        box.text = ui::FormatResString(kIdsLinksNotLocked, {report.lockTrouble});
        return box;
    }
    const std::vector<SearchMiss>& misses = report.misses;
    // Entries hold COM ports under their own numbers, from 1 up, so a positive single entry means
    // that one COM port was searched.
    const bool oneComPort = entries.size() == 1 && entries.front() > 0;
    // A rejected monitor did answer and has been named in a box of its own by OnSearch, so the
    // text about an unanswered port would be wrong for it.
    if (oneComPort && rejected.empty() && !misses.empty()) {
        const SearchMiss& miss = misses.front();
        const bool notOpened = miss.result == TPX_CANNOT_OPEN || miss.result == TPX_LOCKED;
        box.textId = notOpened ? kIdsComPortNotOpened : kIdsComPortUnanswered;
        box.text = ui::FormatResString(box.textId, {miss.comPort, miss.comPort});
    }
    return box;
}

// The search's closing box: the monitors added, then those the full registry could not take, then, when the
// lock folder ended the search before its last place, why.
ui::MessageRequest SearchResultBox(int found, const std::vector<int>& entries, const std::vector<std::string>& rejected,
                                   const SearchReport& report) {
    if (found == 0 && report.refusedFull == 0) {
        return EmptySearchBox(entries, rejected, report);
    }
    ui::MessageRequest box;
    box.type = ui::MB_OK;
    box.textId = kIdsFoundMonitors;
    box.text = found > 0 ? ui::FormatResString(kIdsFoundMonitors, {found}) : std::string();
    // Each warning goes on a line of its own, and textId ends up as that of the last one. With 2
    // added, 3 refused and no lock trouble, the box has the found line, then the refused line, and
    // carries kIdsRegistryFull.
    const auto addWarning = [&box](int textId, const std::string& line) {
        box.type |= ui::MB_ICONEXCLAMATION;
        box.textId = textId;
        box.text += (box.text.empty() ? "" : "\r\n") + line;
    };
    if (report.refusedFull > 0) {
        addWarning(kIdsRegistryFull, ui::FormatResString(kIdsRegistryFull, {report.refusedFull}));
    }
    if (!report.lockTrouble.empty()) {
        addWarning(kIdsSearchEnded, ui::FormatResString(kIdsSearchEnded, {report.lockTrouble}));
    }
    return box;
}

using Dlg = CMonitorAccountDlg;

// The IP address and COM port rows share one place, and so do the data port and baud rate rows. Of
// kLanIds and kSerialIds just one set may therefore be visible at a time, which
// ShowInformationPanel and ShowInterfaceControls see to.
constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Dlg::IDC_NAME_LABEL, "Monitor Name :", 200, 10, 70, 10},
    {ControlKind::Edit, Dlg::IDC_NAME, "", 272, 8, 190, 14},
    {ControlKind::GroupBox, Dlg::IDC_INTERFACE_BOX, "Interface", 200, 28, 262, 26},
    {ControlKind::RadioButton, Dlg::IDC_RS232C, "RS-232C", 210, 38, 60, 12},
    {ControlKind::RadioButton, Dlg::IDC_LAN, "LAN", 280, 38, 60, 12},
    {ControlKind::Label, Dlg::IDC_IP_LABEL, "IP Address :", 200, 62, 70, 10},
    {ControlKind::IpAddress, Dlg::IDC_IP_ADDRESS, "", 272, 60, 100, 14},
    {ControlKind::Label, Dlg::IDC_COM_LABEL, "COM Port :", 200, 62, 70, 10},
    {ControlKind::DropDownList, Dlg::IDC_COM_PORT, "", 272, 60, 100, 120},
    {ControlKind::Label, Dlg::IDC_ID_LABEL, "ID No. :", 200, 80, 70, 10},
    {ControlKind::DropDownList, Dlg::IDC_MONITOR_ID, "", 272, 78, 100, 120},
    {ControlKind::Label, Dlg::IDC_DATA_PORT_LABEL, "Data Port :", 200, 98, 70, 10},
    {ControlKind::Edit, Dlg::IDC_DATA_PORT, "", 272, 96, 60, 14},
    {ControlKind::Label, Dlg::IDC_BAUD_LABEL, "Baud Rate :", 200, 98, 70, 10},
    {ControlKind::DropDownList, Dlg::IDC_BAUD_RATE, "", 272, 96, 100, 80},
    {ControlKind::Label, Dlg::IDC_MAC_LABEL, "MAC Address :", 200, 116, 70, 10},
    {ControlKind::Edit, Dlg::IDC_MAC_ADDRESS, "", 272, 114, 100, 14},
    {ControlKind::PushButton, Dlg::IDC_PASSWORD, "Register Password...", 376, 114, 86, 14},
    {ControlKind::Label, Dlg::IDC_MODEL_LABEL, "Model Name :", 200, 134, 70, 10},
    {ControlKind::DropDownList, Dlg::IDC_MODEL, "", 272, 132, 100, 120},
    {ControlKind::Label, Dlg::IDC_SERIAL_LABEL, "Serial No. :", 200, 152, 70, 10},
    {ControlKind::Edit, Dlg::IDC_SERIAL, "", 272, 150, 100, 14},
    {ControlKind::CheckBox, Dlg::IDC_EXPANSION_BOARD, "With Expansion Board", 376, 134, 90, 12},
    {ControlKind::PushButton, Dlg::IDC_GET_INFORMATION, "Get Monitor's Information", 272, 168, 120, 14},
    {ControlKind::CheckBox, Dlg::IDC_MONITORING_TARGET, "Monitoring target", 200, 188, 90, 12},
    {ControlKind::CheckBox, Dlg::IDC_IN_USE, "Use this monitor", 296, 188, 80, 12},
    {ControlKind::CheckBox, Dlg::IDC_DUMMY, "Dummy monitor", 380, 188, 80, 12},
    {ControlKind::PushButton, Dlg::IDC_POWER_ON, "Enable Power On", 272, 206, 120, 14},
    {ControlKind::PushButton, Dlg::IDC_ADD_MONITOR, "Add Monitor", 200, 284, 62, 14},
    {ControlKind::PushButton, Dlg::IDC_ADD_GROUP, "Add Group", 266, 284, 62, 14},
    {ControlKind::PushButton, Dlg::IDC_DELETE, "Delete...", 332, 284, 62, 14},
    {ControlKind::PushButton, Dlg::IDC_SEARCH, "Search for Monitors...", 200, 304, 94, 14},
    {ControlKind::PushButton, Dlg::IDC_SET_IP_ADDRESS, "Set IPaddress...", 298, 304, 62, 14},
    {ControlKind::PushButton, Dlg::IDC_EXPORT, "Export...", 7, 310, 60, 14},
    {ControlKind::PushButton, Dlg::IDC_IMPORT, "Import...", 71, 310, 60, 14},
    {ControlKind::PushButton, ui::IDCANCEL, "Close", 400, 310, 62, 14},
};
constexpr DialogTemplate kTemplate{"Monitor Control", 470, 330, kControls};

// The panel controls below the name that only a monitor shows.
constexpr int kMonitorOnlyIds[] = {
    Dlg::IDC_INTERFACE_BOX,
    Dlg::IDC_RS232C,
    Dlg::IDC_LAN,
    Dlg::IDC_MODEL_LABEL,
    Dlg::IDC_MODEL,
    Dlg::IDC_GET_INFORMATION,
    Dlg::IDC_IN_USE,
    Dlg::IDC_DUMMY,
    Dlg::IDC_SERIAL_LABEL,
    Dlg::IDC_SERIAL,
    Dlg::IDC_ID_LABEL,
    Dlg::IDC_MONITOR_ID,
    Dlg::IDC_MONITORING_TARGET,
};
constexpr int kLanIds[] = {Dlg::IDC_IP_LABEL,  Dlg::IDC_IP_ADDRESS,  Dlg::IDC_DATA_PORT_LABEL, Dlg::IDC_DATA_PORT,
                           Dlg::IDC_MAC_LABEL, Dlg::IDC_MAC_ADDRESS, Dlg::IDC_PASSWORD};
constexpr int kSerialIds[] = {Dlg::IDC_COM_LABEL, Dlg::IDC_COM_PORT, Dlg::IDC_BAUD_LABEL, Dlg::IDC_BAUD_RATE};

// The highest byte comes first: 0xC0A80005 gives 192.168.0.5. ParseDottedAddress is the reverse.
QString DottedAddress(std::uint32_t address) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg((address >> 24) & 0xFFu)
        .arg((address >> 16) & 0xFFu)
        .arg((address >> 8) & 0xFFu)
        .arg(address & 0xFFu);
}

// The IP address field's four numbers; an empty or missing number counts 0.
std::uint32_t ParseDottedAddress(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    std::uint32_t address = 0;
    for (int i = 0; i < 4; ++i) {
        // toUInt gives 0 for text that is no number, and 300 is cut to 255, so a part cannot spill
        // into the byte beside it.
        const unsigned part = i < parts.size() ? std::min(parts[i].toUInt(), 255u) : 0u;
        address = address << 8 | part;
    }
    return address;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return QString::compare(ui::ToQString(a), ui::ToQString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// The order matters: BuildDialogControls creates the controls, BuildControls looks them up by ID,
// and ConnectControls uses the pointers found. The lists stay empty here; OnInitDialog fills them
// at each opening.
CMonitorAccountDlg::CMonitorAccountDlg(QWidget* parent) : QDialog(parent) {
    BuildDialogControls(this, kTemplate);
    tree_ = new CPanelTreeCtrl(this);
    ui::SetControlId(tree_, IDC_TREE);
    tree_->setGeometry(QRect(10, 10, 260, 420));
    tree_->SetMode(CPanelTreeCtrl::kModeRegistration);
    BuildControls();
    ConnectControls();
    exportFileName_ = ui::LoadResString(kIdsMonitorListFileName);
}

CMonitorAccountDlg::~CMonitorAccountDlg() {
    // The tree reports to this object until it goes with it.
    tree_->SetListener(nullptr);
}

void CMonitorAccountDlg::BuildControls() {
    comCombo_ = ui::FindControl<QComboBox>(this, IDC_COM_PORT);
    idCombo_ = ui::FindControl<QComboBox>(this, IDC_MONITOR_ID);
    modelCombo_ = ui::FindControl<QComboBox>(this, IDC_MODEL);
    baudCombo_ = ui::FindControl<QComboBox>(this, IDC_BAUD_RATE);
    nameEdit_ = ui::FindControl<QLineEdit>(this, IDC_NAME);
    dataPortEdit_ = ui::FindControl<QLineEdit>(this, IDC_DATA_PORT);
    ipEdit_ = ui::FindControl<QLineEdit>(this, IDC_IP_ADDRESS);
    macEdit_ = ui::FindControl<QLineEdit>(this, IDC_MAC_ADDRESS);
    serialEdit_ = ui::FindControl<QLineEdit>(this, IDC_SERIAL);
    nameLabel_ = ui::FindControl<QLabel>(this, IDC_NAME_LABEL);
    inUseCheck_ = ui::FindControl<QCheckBox>(this, IDC_IN_USE);
    monitoringCheck_ = ui::FindControl<QCheckBox>(this, IDC_MONITORING_TARGET);
    boardCheck_ = ui::FindControl<QCheckBox>(this, IDC_EXPANSION_BOARD);
    dummyCheck_ = ui::FindControl<QCheckBox>(this, IDC_DUMMY);
    rsRadio_ = ui::FindControl<QRadioButton>(this, IDC_RS232C);
    lanRadio_ = ui::FindControl<QRadioButton>(this, IDC_LAN);
    macEdit_->setReadOnly(true);
    // Digits are the only characters accepted, which rules out signs and spaces; the range is
    // checked later in ValidateInformation.
    dataPortEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), dataPortEdit_));
    // "Set IPaddress..." is kept hidden and does nothing.
    SetVisible(IDC_SET_IP_ADDRESS, false);
    SetEnabled(IDC_SET_IP_ADDRESS, false);
    nameEdit_->installEventFilter(this);
}

void CMonitorAccountDlg::ConnectControls() {
    // textEdited and activated fire for the user's actions and not for setText or setCurrentIndex,
    // so filling the panel from a record does not count as an edit. Code that changes a control
    // and wants it stored has to set modified_ itself, as OnAddMonitor does.
    const auto setModified = [this] { modified_ = true; };
    connect(nameEdit_, &QLineEdit::textEdited, this, setModified);
    connect(dataPortEdit_, &QLineEdit::textEdited, this, setModified);
    connect(ipEdit_, &QLineEdit::textEdited, this, setModified);
    connect(serialEdit_, &QLineEdit::textEdited, this, setModified);
    connect(comCombo_, &QComboBox::activated, this, setModified);
    connect(idCombo_, &QComboBox::activated, this, setModified);
    connect(baudCombo_, &QComboBox::activated, this, setModified);
    connect(modelCombo_, &QComboBox::activated, this, [this] { OnModelChanged(); });
    OnCommand(this, IDC_MONITORING_TARGET, setModified);
    OnCommand(this, IDC_EXPANSION_BOARD, setModified);
    OnCommand(this, IDC_DUMMY, setModified);
    OnCommand(this, IDC_RS232C, [this] { OnInterfaceClicked(false); });
    OnCommand(this, IDC_LAN, [this] { OnInterfaceClicked(true); });
    OnCommand(this, IDC_IN_USE, [this] { OnInUseClicked(); });
    OnCommand(this, IDC_ADD_MONITOR, [this] { OnAddMonitor(); });
    OnCommand(this, IDC_ADD_GROUP, [this] { OnAddGroup(); });
    OnCommand(this, IDC_DELETE, [this] { OnDelete(); });
    OnCommand(this, IDC_PASSWORD, [this] { OnRegisterPassword(); });
    OnCommand(this, IDC_GET_INFORMATION, [this] { OnGetInformation(); });
    OnCommand(this, IDC_POWER_ON, [this] { OnEnablePowerOn(); });
    OnCommand(this, IDC_SEARCH, [this] { OnSearch(); });
    OnCommand(this, IDC_EXPORT, [this] { OnExport(); });
    OnCommand(this, IDC_IMPORT, [this] { OnImport(); });
}

int CMonitorAccountDlg::DoModal() {
    OnInitDialog();
    return exec();
}

void CMonitorAccountDlg::OnInitDialog() {
    tree_->SetListener(this);
    tree_->SetCheckMode(false);

    comPorts_.clear();
    // Offers COM1 to COM256 whether or not the machine has them; the same list later gives the
    // search its ports.
    for (int port = 1; port <= kComPortCount; ++port) {
        comPorts_.push_back(port);
    }
    offerCalibrationRemoval_ = IsCalibrationDataRemovalOffered();

    comCombo_->clear();
    for (const int port : comPorts_) {
        // The port number travels as item data because SelectComPort may insert items, after which
        // an index no longer tells the port.
        comCombo_->addItem(QStringLiteral("COM%1").arg(port), port);
    }
    if (comPorts_.empty()) {
        comCombo_->addItem(QStringLiteral("COM1"), 1);
    }
    comCombo_->setCurrentIndex(0);

    // Kept apart from the list box because SelectModel may add unlisted names to the box, while
    // OnGetInformation accepts just the models read here.
    models_ = ReadModelNameList(CModelCode::ModelNameFile());
    modelCombo_->clear();
    for (const std::string& model : models_) {
        modelCombo_->addItem(ui::ToQString(model));
    }

    idCombo_->clear();
    // This entry takes index 0, so from here on the index of an item equals its monitor ID, up to
    // 255. Refill and TakePanelValues rely on that and use the index directly.
    idCombo_->addItem(ui::LoadResQString(kIdsNoUse));
    for (int id = 1; id <= kMaxMonitorId; ++id) {
        idCombo_->addItem(QString::number(id));
    }
    idCombo_->setCurrentIndex(0);
    baudCombo_->clear();
    for (const int rate : kBaudRates) {
        baudCombo_->addItem(QStringLiteral("%1 bps").arg(rate), rate);
    }
    baudCombo_->setCurrentIndex(baudCombo_->findData(kInitialBaudRate));

    if (!tree_->IsAttached()) {
        // While busy_ is above 0, OnSelChanged, OnItemClick and CanChangeSelection let the tree's
        // notifications pass, so attaching does not touch a panel that is not filled yet. It is a
        // counter so that guarded calls can nest.
        ++busy_;
        tree_->Attach();
        --busy_;
    }
    modified_ = false;
    FillControls();
    ShowInformationPanel(false, false, TreeHasItems(), false, false);
    PANEL_DATA* caret = tree_->GetCaretItemData();
    current_ = caret && caret->kind == kPanelKindMonitor ? caret : nullptr;
}

// ---- Controls and fields ----

bool CMonitorAccountDlg::ReadControls() {
    // The port is the one value that can fail, and it is checked before fields_ is touched, so a
    // refused read leaves the earlier values whole. The interface, model, COM port, ID and baud
    // rate are not read here; TakePanelValues gets them from their controls.
    const std::string portText = ui::ToStdString(dataPortEdit_->text());
    const int port = platform::ParseLeadingInt(portText);
    // Five digits are enough for 65535 and short enough for an int. 99999 passes here and is
    // caught by the range check in ValidateInformation.
    if (portText.empty() || portText.size() > 5) {
        ui::MessageBox(kIdsEnterInteger, ui::MB_OK | ui::MB_ICONEXCLAMATION, this);
        dataPortEdit_->setFocus();
        return false;
    }
    fields_.dataPort = port;
    fields_.name = ui::ToStdString(nameEdit_->text());
    fields_.inUse = inUseCheck_->isChecked();
    fields_.address = ParseDottedAddress(ipEdit_->text());
    fields_.macAddress = ui::ToStdString(macEdit_->text());
    fields_.serialNo = ui::ToStdString(serialEdit_->text());
    fields_.monitoringTarget = monitoringCheck_->isChecked();
    fields_.expansionBoard = boardCheck_->isChecked();
    fields_.dummy = dummyCheck_->isChecked();
    return true;
}

// The counterpart of ReadControls, covering the same fields_ values. Code that changes fields_ has
// to bring the controls in line before the next ReadControls, or the old texts come back from
// them.
void CMonitorAccountDlg::FillControls() {
    nameEdit_->setText(ui::ToQString(fields_.name));
    inUseCheck_->setChecked(fields_.inUse);
    dataPortEdit_->setText(QString::number(fields_.dataPort));
    ipEdit_->setText(DottedAddress(fields_.address));
    macEdit_->setText(ui::ToQString(fields_.macAddress));
    serialEdit_->setText(ui::ToQString(fields_.serialNo));
    monitoringCheck_->setChecked(fields_.monitoringTarget);
    boardCheck_->setChecked(fields_.expansionBoard);
    dummyCheck_->setChecked(fields_.dummy);
}

void CMonitorAccountDlg::SetVisible(int id, bool visible) {
    if (QWidget* control = ui::FindControlWidget(this, id)) {
        control->setVisible(visible);
    }
}

void CMonitorAccountDlg::SetEnabled(int id, bool enabled) {
    if (QWidget* control = ui::FindControlWidget(this, id)) {
        control->setEnabled(enabled);
    }
}

bool CMonitorAccountDlg::IsLanSelected() const {
    return !rsRadio_->isChecked();
}

bool CMonitorAccountDlg::TreeHasItems() const {
    return tree_->GetRootItem() && tree_->GetRootItem()->childCount() > 0;
}

std::string CMonitorAccountDlg::ModelText() const {
    return ui::ToStdString(modelCombo_->currentText());
}

// ---- Panel ----

void CMonitorAccountDlg::ShowInformationPanel(bool item, bool deleteEnabled, bool exportEnabled, bool group, bool lan) {
    SetEnabled(IDC_DELETE, deleteEnabled);
    // A monitor inside a wall can be neither deleted nor taken out of use, so both controls follow
    // the one flag.
    SetEnabled(IDC_IN_USE, deleteEnabled);
    SetEnabled(IDC_EXPORT, exportEnabled);
    SetVisible(IDC_NAME_LABEL, item);
    SetVisible(IDC_NAME, item);
    if (item) {
        nameLabel_->setText(ui::LoadResQString(group ? kIdsGroupNameLabel : kIdsMonitorNameLabel));
    }
    const bool monitor = item && !group;
    for (const int id : kMonitorOnlyIds) {
        SetVisible(id, monitor);
    }
    for (const int id : kLanIds) {
        SetVisible(id, monitor && lan);
    }
    for (const int id : kSerialIds) {
        SetVisible(id, monitor && !lan);
    }
    // The expansion board and power-on controls depend on the model as well, so they are just
    // hidden here; UpdateModelDependentButtons decides when to show them.
    if (!monitor) {
        SetVisible(IDC_EXPANSION_BOARD, false);
        SetVisible(IDC_POWER_ON, false);
    }
}

// Unlike ShowInformationPanel, this takes for granted that a monitor is shown. It swaps the two
// overlapping sets and leaves the rest of the panel as it is.
void CMonitorAccountDlg::ShowInterfaceControls(bool lan) {
    for (const int id : kLanIds) {
        SetVisible(id, lan);
    }
    for (const int id : kSerialIds) {
        SetVisible(id, !lan);
    }
}

void CMonitorAccountDlg::UpdateModelDependentButtons() {
    const bool monitor =
        current_ != nullptr || (tree_->GetCaretItemData() && tree_->GetCaretItemData()->kind == kPanelKindMonitor);
    const std::string model = ModelText();
    SetVisible(IDC_EXPANSION_BOARD, monitor && CModelCode(model.c_str(), 0).IsFamily7());
    SetVisible(IDC_POWER_ON, monitor && model == kPowerOnModelName);
}

void CMonitorAccountDlg::SelectComPort(int port) {
    int index = comCombo_->findData(port);
    if (index < 0) {
        // A port missing from the list is inserted in ascending order. With COM1 to COM256
        // present, 300 finds no larger port and goes to the end, at index 256.
        index = comCombo_->count();
        for (int i = 0; i < comCombo_->count(); ++i) {
            if (comCombo_->itemData(i).toInt() > port) {
                index = i;
                break;
            }
        }
        comCombo_->insertItem(index, QStringLiteral("COM%1").arg(port), port);
    }
    comCombo_->setCurrentIndex(index);
}

void CMonitorAccountDlg::SelectModel(const std::string& modelName) {
    if (modelName.empty()) {
        modelCombo_->setCurrentIndex(modelCombo_->count() > 0 ? 0 : -1);
        return;
    }
    // Models of this kind are shown under kPowerOnModelName; TakePanelValues turns that name back
    // into kPelmarStoredName for the record.
    const std::string shown = IsPelmarModelName(modelName.c_str()) ? kPowerOnModelName : modelName;
    for (int i = 0; i < modelCombo_->count(); ++i) {
        if (EqualsIgnoringCase(ui::ToStdString(modelCombo_->itemText(i)), shown)) {
            modelCombo_->setCurrentIndex(i);
            return;
        }
    }
    // An unlisted model is added so that the record's name can be selected; otherwise the next
    // store would write whichever model happened to be selected.
    modelCombo_->addItem(ui::ToQString(shown));
    modelCombo_->setCurrentIndex(modelCombo_->count() - 1);
}

void CMonitorAccountDlg::OnSelChanged() {
    if (busy_ > 0) {
        return;
    }
    Refill();
}

// Brings the whole panel in line with the caret item and drops edits not yet applied. It has to
// run after a change in which the tree may have replaced the record, since current_ would
// otherwise keep pointing at the old one.
void CMonitorAccountDlg::Refill() {
    modified_ = false;
    HTREEITEM caret = tree_->GetCaretItem();
    HTREEITEM enlargeGroup = nullptr;
    const bool inWall = caret && (tree_->FindWallGroup(caret, nullptr, nullptr) ||
                                  tree_->FindEnlargeGroup(caret, nullptr, nullptr, &enlargeGroup, nullptr));
    SetEnabled(IDC_ADD_GROUP, !inWall);

    PANEL_DATA* data = tree_->GetCaretItemData();
    if (!data) {
        current_ = nullptr;
        ShowInformationPanel(false, false, TreeHasItems(), false, false);
        return;
    }
    const bool group = data->kind == kPanelKindGroup;
    const bool deleteEnabled = group || !inWall;
    const bool exportEnabled = group ? enlargeGroup != caret : data->parentGroup == 0;

    fields_.name = data->name.Str();
    fields_.macAddress = data->macAddress.Str();
    fields_.serialNo = data->serialNo.Str();
    fields_.userName = data->userName.Str();
    fields_.password = data->password.Str();
    fields_.inUse = data->inUse != 0;
    fields_.monitoringTarget = data->monitoringTarget != 0;
    fields_.dummy = IsDummyModelName(data->name.CStr());
    // A monitor's name is built by RebuildMonitorName from its connection, so typing is left to
    // groups outside a wall.
    nameEdit_->setReadOnly(!group || inWall);

    const bool server = PanelTreeApp().Settings().HLVCtrlSvr != 0;
    SetEnabled(IDC_MONITORING_TARGET, server && fields_.inUse);

    const bool lan = data->interfaceType == 1;
    {
        const QSignalBlocker comBlock(comCombo_), modelBlock(modelCombo_), idBlock(idCombo_), baudBlock(baudCombo_);
        (lan ? lanRadio_ : rsRadio_)->setChecked(true);
        SelectComPort(data->comPort);
        SelectModel(data->modelName.Str());
        // The index is the ID itself; a stored value outside 0 to 255 is pulled to the nearer end,
        // 300 to 255.
        idCombo_->setCurrentIndex(std::clamp(data->monitorId, 0, kMaxMonitorId));
        if (const int index = baudCombo_->findData(data->baudRate); index >= 0) {
            baudCombo_->setCurrentIndex(index);
        }
    }
    fields_.address = data->ipAddress;
    fields_.dataPort = data->dataPort;
    fields_.expansionBoard = (data->optionFlags & 1) != 0;

    ShowInformationPanel(true, deleteEnabled, exportEnabled, group, lan);
    current_ = group ? nullptr : data;
    UpdateModelDependentButtons();
    if (!group) {
        SetVisible(IDC_MONITORING_TARGET, server);
    }
    FillControls();
}

// ---- Storing ----

void CMonitorAccountDlg::TakePanelValues(PANEL_DATA* monitor) const {
    // Writes into whatever record it is given, the live one in StoreInformation or a copy in
    // ApplyInformation. Part comes from fields_ as last read and part straight from the controls.
    // The name is left alone, because the two callers set it differently.
    monitor->interfaceType = rsRadio_->isChecked() ? 0 : 1;
    const std::string model = ModelText();
    monitor->modelName = model == kPowerOnModelName ? std::string(kPelmarStoredName) : model;
    monitor->macAddress = fields_.macAddress;
    monitor->serialNo = fields_.serialNo;
    monitor->userName = fields_.userName;
    monitor->password = fields_.password;
    // No selection counts as the first item, and an empty list leaves the record's port as it was.
    const int comIndex = comCombo_->currentIndex() < 0 ? 0 : comCombo_->currentIndex();
    if (comIndex < comCombo_->count()) {
        monitor->comPort = comCombo_->itemData(comIndex).toInt();
    }
    monitor->monitorId = std::max(idCombo_->currentIndex(), 0);
    if (baudCombo_->currentIndex() >= 0) {
        monitor->baudRate = baudCombo_->currentData().toInt();
    }
    monitor->ipAddress = fields_.address;
    monitor->dataPort = fields_.dataPort;
    monitor->inUse = fields_.inUse ? 1 : 0;
    monitor->monitoringTarget = fields_.monitoringTarget ? 1 : 0;
    // Changes bit 0 and keeps the others: with the board 6 becomes 7, without it 7 becomes 6.
    monitor->optionFlags = fields_.expansionBoard ? (monitor->optionFlags | 1) : (monitor->optionFlags & ~1);
}

void CMonitorAccountDlg::StoreInformation() {
    // storing_ keeps a notification raised by the rename below from starting a second store of the
    // same monitor.
    if (!current_ || current_->kind != kPanelKindMonitor || storing_) {
        return;
    }
    TakePanelValues(current_);
    const std::string oldName = current_->name.Str();
    // The name follows from the dummy mark, the interface, the address, the COM port and the ID,
    // so changing one of these can rename the monitor.
    const std::string newName = RebuildMonitorName(oldName, fields_.dummy, current_->interfaceType == 1,
                                                   current_->ipAddress, current_->comPort, current_->monitorId);
    if (newName == oldName) {
        return;
    }
    // The live record keeps its old name so that the tree can find the item by it; the new name
    // goes into a copy.
    PANEL_DATA renamed = *current_;
    renamed.name = newName;
    storing_ = true;
    ++busy_;
    CPanelTreeCtrl::UpdateBackupRow(true, &renamed);
    const bool stored = tree_->UpdateMonitorByName(&renamed, oldName.c_str());
    --busy_;
    storing_ = false;
    if (stored) {
        // The tree has replaced the monitor's object; the panel follows its new item.
        Refill();
    }
}

// A false result comes from ReadControls refusing the data port text; a monitor whose rename
// failed in the tree still gives true.
bool CMonitorAccountDlg::Store() {
    // Without a monitor at the caret there is nothing to store, and the hidden panel is not read.
    if (!current_) {
        return true;
    }
    if (!ReadControls()) {
        return false;
    }
    StoreInformation();
    return true;
}

// Checks the panel against the caret item and shows a box for the first rule broken. It may
// correct fields_ and the controls, by cutting a long name or putting in the default port, but it
// does not touch the record. No caret item counts as valid.
bool CMonitorAccountDlg::ValidateInformation() {
    PANEL_DATA* data = tree_->GetCaretItemData();
    if (!data) {
        return true;
    }
    if (!ReadControls()) {
        return false;
    }
    const QString name = ui::ToQString(fields_.name);
    if (name.size() > kMaxNameLength) {
        fields_.name = ui::ToStdString(name.left(kMaxNameLength));
        nameEdit_->setText(name.left(kMaxNameLength));
    }
    const bool group = data->kind == kPanelKindGroup;
    if (fields_.name.empty()) {
        ui::MessageBox(group ? kIdsEnterGroupName : kIdsEnterMonitorName, ui::MB_OK, this);
        return false;
    }
    if (group) {
        return true;
    }
    // On RS-232C the port field is hidden, so a bad value is replaced by kDefaultDataPort without
    // asking. On LAN 80 is refused with a box, and 1025 is the lowest port that passes.
    if (fields_.dataPort < kMinDataPort || fields_.dataPort > kMaxDataPort) {
        if (rsRadio_->isChecked()) {
            fields_.dataPort = kDefaultDataPort;
            dataPortEdit_->setText(QString::number(fields_.dataPort));
        } else {
            ui::MessageBox(kIdsDataPortOutOfRange, ui::MB_OK, this);
            return false;
        }
    }
    if (HasForbiddenNameCharacter(fields_.name)) {
        ui::MessageBox(kIdsBadNameCharacters, ui::MB_OK, this);
        return false;
    }
    HTREEITEM same = tree_->FindMonitorByName(fields_.name.c_str());
    if (same && same != tree_->GetCaretItem()) {
        ui::MessageBox(kIdsSameMonitorName, ui::MB_OK, this);
        return false;
    }
    return true;
}

void CMonitorAccountDlg::ApplyInformation() {
    PANEL_DATA* data = tree_->GetCaretItemData();
    if (!data || !modified_) {
        return;
    }
    modified_ = false;
    if (!ReadControls()) {
        return;
    }
    // The edits go into a copy, so the dialog itself leaves the live record as it was if the tree
    // does not take the update. For a group just the name changes.
    PANEL_DATA copy = *data;
    if (copy.kind == kPanelKindMonitor) {
        TakePanelValues(&copy);
    }
    copy.name = fields_.name;
    ++busy_;
    const bool stored = tree_->UpdateCaretItem(&copy);
    --busy_;
    if (stored) {
        Refill();
    }
}

// ---- Tree notifications ----

void CMonitorAccountDlg::OnItemClick(HTREEITEM /*item*/, bool /*checkClick*/) {
    if (busy_ == 0) {
        Store();
    }
}

bool CMonitorAccountDlg::CanChangeSelection() {
    // Moves made by the dialog's own code pass unchecked. validating_ covers the message boxes of
    // ValidateInformation: a box takes the focus from the name field, and without the flag that
    // would start the same check again through OnNameEditDone.
    if (busy_ > 0 || validating_) {
        return true;
    }
    validating_ = true;
    const bool valid = ValidateInformation();
    validating_ = false;
    if (valid) {
        ApplyInformation();
    }
    return valid;
}

// Same steps as CanChangeSelection, but there is no move to hold back, so a refused name simply
// stays in the field for correcting.
void CMonitorAccountDlg::OnNameEditDone() {
    if (busy_ > 0 || validating_) {
        return;
    }
    validating_ = true;
    const bool valid = ValidateInformation();
    validating_ = false;
    if (valid) {
        ApplyInformation();
    }
}

bool CMonitorAccountDlg::eventFilter(QObject* watched, QEvent* event) {
    // The focus can also be lost while the dialog is being hidden, and no check should open a box
    // then. The event still goes on to the field.
    if (watched == nameEdit_ && event->type() == QEvent::FocusOut && isVisible()) {
        OnNameEditDone();
    }
    return QDialog::eventFilter(watched, event);
}

void CMonitorAccountDlg::keyPressEvent(QKeyEvent* event) {
    // Enter moves on to the next control instead of closing the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Handlers ----

void CMonitorAccountDlg::OnInterfaceClicked(bool lan) {
    modified_ = true;
    if (!lan) {
        ReadControls();
    }
    ShowInterfaceControls(lan);
}

void CMonitorAccountDlg::OnInUseClicked() {
    // The click has already flipped the box, so the former state is the opposite of what it shows.
    const bool before = !inUseCheck_->isChecked();
    // Store may already have written the new state into the record before validation fails, so the
    // way back restores the box, fields_ and the record.
    if (!Store() || !ValidateInformation()) {
        inUseCheck_->setChecked(before);
        fields_.inUse = before;
        if (current_) {
            current_->inUse = before ? 1 : 0;
        }
        return;
    }
    modified_ = true;
    SetEnabled(IDC_MONITORING_TARGET, fields_.inUse);
    PANEL_DATA* caret = tree_->GetCaretItemData();
    // The calibration data is named after the model and serial number, which the update below keeps.
    PANEL_DATA kept = caret ? *caret : PANEL_DATA(kPanelKindMonitor);
    ApplyInformation();
    // caret is tested against null and not read, as the apply above may have replaced its record;
    // kept holds the copy to work from.
    if (!fields_.inUse && offerCalibrationRemoval_ && caret &&
        ui::MessageBox(kIdsDeleteMonitorCalibration, ui::MB_YESNO | ui::MB_ICONQUESTION, this) == ui::IDYES) {
        CPanelTreeCtrl::DeleteCalibrationData(&kept);
    }
}

void CMonitorAccountDlg::OnModelChanged() {
    modified_ = true;
    if (!ValidateInformation()) {
        return;
    }
    // The serial number belonged to the former model. The edit control has to be cleared too,
    // because ApplyInformation reads fields_ from the controls again.
    fields_.serialNo.clear();
    serialEdit_->clear();
    ApplyInformation();
    if (ModelText() == kPowerOnModelName) {
        OnEnablePowerOn();
    }
    UpdateModelDependentButtons();
}

void CMonitorAccountDlg::OnAddMonitor() {
    StoreInformation();
    if (!ValidateInformation()) {
        return;
    }
    ApplyInformation();
    bool registryFull = false;
    if (!tree_->AddMonitor(&registryFull)) {
        // A store that failed has shown why; a full registry is the dialog's to tell.
        if (registryFull) {
            ui::MessageBox(kIdsNoMonitorAdded, ui::MB_OK | ui::MB_ICONEXCLAMATION, this);
        }
        return;
    }
    // Setting the index raises no activated signal, so modified_ is set by hand; without it
    // ApplyInformation would return at once and the first COM port would not be stored.
    comCombo_->setCurrentIndex(0);
    modified_ = true;
    ApplyInformation();
}

void CMonitorAccountDlg::OnAddGroup() {
    HTREEITEM caret = tree_->GetCaretItem();
    if (caret && (tree_->FindWallGroup(caret, nullptr, nullptr) ||
                  tree_->FindEnlargeGroup(caret, nullptr, nullptr, nullptr, nullptr))) {
        return;
    }
    if (!ValidateInformation()) {
        return;
    }
    ApplyInformation();
    tree_->AddGroup(tree_->GetCaretItem(), kPlainGroup, kGroupDepthBelowLimit, 0);
}

void CMonitorAccountDlg::OnDelete() {
    Store();
    tree_->DeleteCaretItem(offerCalibrationRemoval_);
}

void CMonitorAccountDlg::OnRegisterPassword() {
    CMonitorPasswordDlg dialog(fields_.userName.c_str(), fields_.password.c_str(), this);
    if (dialog.DoModal() == ui::IDOK) {
        // The login goes no further than fields_ until the next store or apply puts it into the
        // record.
        fields_.userName = dialog.UserName();
        fields_.password = dialog.Password();
        modified_ = true;
    }
}

void CMonitorAccountDlg::OnGetInformation() {
    if (!Store() || !ValidateInformation()) {
        return;
    }
    ApplyInformation();
    PanelDataArray selected;
    tree_->GetSelectedMonitors(&selected);
    if (selected.empty()) {
        return;
    }
    // The monitor is asked into a copy: a monitor refused below leaves nothing of its answers in the record.
    PANEL_DATA answered = *selected.front();
    // The copy's address starts empty, so one left from an earlier reading cannot be taken for a
    // fresh answer.
    answered.macAddress = "";
    ST_MONITOR_COMMAND record{};
    record.type = CMD_CALLBACK;
    std::snprintf(record.command, sizeof record.command, "%s", "INF1????");
    // The record and the target list point at the local copy, so answered has to outlive the
    // batch; its values are read right after the call returns.
    record.value = &answered;
    record.callback = ReadMonitorInformation;
    PanelDataArray targets{&answered};
    const bool allowCancel = true;
    RunCommandBatch(1, &record, &targets, kIdsReceivingInformation, 0, &allowCancel, false);

    const std::string model = answered.modelName.Str();
    if (std::find(models_.begin(), models_.end(), model) == models_.end()) {
        ui::MessageBox(ui::FormatResString(kIdsUnsupportedMonitor, {model}), ui::MB_OK, this);
        return;
    }
    PANEL_DATA* monitor = tree_->GetCaretItemData();
    if (!monitor || monitor->kind != kPanelKindMonitor) {
        return;
    }
    monitor->modelName = answered.modelName;
    monitor->serialNo = answered.serialNo;
    monitor->macAddress = answered.macAddress;
    // No control shows the model code, so it has to be written into the record here;
    // ApplyInformation then carries it along in its copy.
    monitor->modelCode = answered.modelCode;
    monitor->optionFlags = answered.optionFlags;
    // The controls are brought up to date before ApplyInformation, which reads them again and
    // would otherwise write the old serial number, MAC address and board mark over the answers.
    SelectModel(model);
    fields_.serialNo = monitor->serialNo.Str();
    fields_.macAddress = monitor->macAddress.Str();
    fields_.expansionBoard = (monitor->optionFlags & 1) != 0;
    FillControls();
    UpdateModelDependentButtons();
    modified_ = true;
    ApplyInformation();
}

void CMonitorAccountDlg::OnEnablePowerOn() {
    if (ui::MessageBox(kIdsEnablePowerOnQuestion, ui::MB_OKCANCEL | ui::MB_ICONWARNING, this) == ui::IDCANCEL) {
        return;
    }
    PanelDataArray selected;
    tree_->GetSelectedMonitors(&selected);
    const std::vector<std::string> commands{"RSPW0001"};
    const bool allowCancel = true;
    RunCommandStrings(&commands, &selected, kIdsEnablingPowerOn, 0, &allowCancel, false);
}

void CMonitorAccountDlg::OnSearch() {
    if (!Store() || !ValidateInformation()) {
        return;
    }
    ApplyInformation();
    CMonitorFindDlg finder(comPorts_, this);
    if (finder.DoModal() != ui::IDOK) {
        return;
    }
    // The counting and deleting below work on the caret's group, so the caret goes to the root
    // first.
    tree_->SelectRootItem();
    StoreInformation();
    std::string rootName;
    tree_->GetCaretGroup(&rootName);
    if (tree_->CountCaretGroupMonitors() > 0) {
        std::string question = ui::LoadResString(kIdsDeleteRootMonitors);
        if (finder.GetDaisyChain()) {
            question += ui::LoadResString(kIdsIdsAutomatically);
        }
        // Yes deletes the monitors before searching, No searches with them in place, and Cancel
        // gives up the search.
        const int answer = ui::MessageBox(question, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION, this);
        if (answer == ui::IDCANCEL) {
            return;
        }
        if (answer == ui::IDYES) {
            if (offerCalibrationRemoval_) {
                // The mark is set for this one deletion and taken back right after it, so later
                // deletions do not remove calibration data on an old answer.
                tree_->SetDeleteCalibrationData(
                    ui::MessageBox(kIdsDeleteRootCalibration, ui::MB_YESNO | ui::MB_ICONQUESTION, this) == ui::IDYES);
            }
            tree_->DeleteCaretGroupMonitors();
            tree_->SetDeleteCalibrationData(false);
        }
    }
    std::vector<int> entries;
    if (finder.GetInterface() == CMonitorFindDlg::kAllInterfaces) {
        // All interfaces means 257 entries, the LAN first and then 256 COM ports. A single
        // interface gives one entry, the case in which EmptySearchBox can speak of one port.
        entries.push_back(CMonitorFindDlg::kLanInterface);
        entries.insert(entries.end(), comPorts_.begin(), comPorts_.end());
    } else {
        entries.push_back(finder.GetInterface());
    }
    std::vector<std::string> rejected;
    SearchReport report;
    const int found =
        RunMonitorSearch(tree_, entries, finder.GetDaisyChain(), finder.GetBaudRate(), &rejected, &report);
    if (!rejected.empty()) {
        std::string names;
        for (const std::string& name : rejected) {
            names += (names.empty() ? "" : ", ") + name;
        }
        ui::MessageBox(ui::FormatResString(kIdsUnsupportedMonitor, {names}), ui::MB_OK, this);
    }
    ui::MessageRequest box = SearchResultBox(found, entries, rejected, report);
    box.owner = this;
    ui::Prompt(box);
}

void CMonitorAccountDlg::OnExport() {
    Store();
    // OnImport hands over the same exportFileName_, so a name changed by one is seen by the other.
    ExportMonitorList(*tree_, &exportFileName_, this);
}

void CMonitorAccountDlg::OnImport() {
    Store();
    if (ImportMonitorList(*tree_, offerCalibrationRemoval_, &exportFileName_, this)) {
        Refill();
    }
}

void CMonitorAccountDlg::reject() {
    // QDialog calls this for Escape and for closing the window. Returning without done keeps the
    // dialog open until the values are valid; done hands IDCANCEL to exec and so to the caller of
    // DoModal.
    if (!Store() || !ValidateInformation()) {
        return;
    }
    ApplyInformation();
    done(ui::IDCANCEL);
}
