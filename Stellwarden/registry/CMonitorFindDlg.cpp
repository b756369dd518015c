/*
 * Shows a modal choice of search interface, port, serial speed and daisy chain option, and keeps
 * the answers in members for the caller to read afterwards. DoModal refills the controls before
 * running the event loop, and OnInterfaceChanged then keeps the port and speed edits in step with
 * the chosen interface. OK leads through accept to OnOK, which checks the port, copies the
 * controls to the members and writes the port to the configuration file before closing. Cancel
 * closes without touching the members, so they are meaningful as a choice after IDOK alone.
 */
#include "Stellwarden/registry/CMonitorFindDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/registry/MonitorSearch.h"
#include "platform/number_text.h"
#include "platform/profile.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QtGlobal>

namespace {

constexpr int kIdsAll = 277;              // "(All)"
constexpr int kIdsPortOutOfRange = 61201; // "Please enter an integer between 1 and 65535."
constexpr int kIdsPortNotSaved = 62620;   // "The search port cannot be saved.\r\n%s"
constexpr char kSearchPortKey[] = "SearchPort";
constexpr int kMinSearchPort = 1;
constexpr int kMaxSearchPort = 65535;
constexpr int kBaudRates[] = {9600, 19200, 38400};
constexpr int kInitialBaudRate = 38400;

// These two captions are shared by the template and the constructor, which finds the labels by
// their exact text because they carry no control id.
constexpr char kPortLabel[] = "Search Port :";
constexpr char kBaudLabel[] = "Baud Rate :";

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, kNoControlId, "Search Interface :", 8, 10, 70, 10},
    {ControlKind::DropDownList, CMonitorFindDlg::IDC_INTERFACE, "", 80, 8, 90, 120},
    {ControlKind::Label, kNoControlId, kPortLabel, 8, 30, 70, 10},
    {ControlKind::Edit, CMonitorFindDlg::IDC_SEARCH_PORT, "", 80, 28, 50, 14},
    {ControlKind::Label, kNoControlId, kBaudLabel, 8, 50, 70, 10},
    {ControlKind::DropDownList, CMonitorFindDlg::IDC_BAUD_RATE, "", 80, 48, 90, 80},
    {ControlKind::CheckBox, CMonitorFindDlg::IDC_DAISY_CHAIN, "Search daisy chained monitors", 8, 70, 160, 12},
    {ControlKind::DefPushButton, ui::IDOK, "OK", 66, 92, 50, 14},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 120, 92, 50, 14},
};
constexpr DialogTemplate kTemplate{"Select interface", 178, 114, kControls};

// Returns the first label whose text equals text exactly, or nullptr, which OnInterfaceChanged
// allows for.
QLabel* FindLabel(QDialog* dialog, const char* text) {
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() == QLatin1String(text)) {
            return label;
        }
    }
    return nullptr;
}

// The data of an empty or unselected combo box would convert to 0, which means the LAN here, so
// that case returns none instead.
int SelectedData(const QComboBox* combo, int none) {
    return combo->currentIndex() < 0 ? none : combo->currentData().toInt();
}

} // namespace

CMonitorFindDlg::CMonitorFindDlg(const std::vector<int>& comPorts, QWidget* parent)
    : QDialog(parent), comPorts_(comPorts) {
    // The controls have to exist before the lookups below can find them.
    BuildDialogControls(this, kTemplate);
    interfaceCombo_ = ui::FindControl<QComboBox>(this, IDC_INTERFACE);
    portEdit_ = ui::FindControl<QLineEdit>(this, IDC_SEARCH_PORT);
    baudCombo_ = ui::FindControl<QComboBox>(this, IDC_BAUD_RATE);
    daisyCheck_ = ui::FindControl<QCheckBox>(this, IDC_DAISY_CHAIN);
    portLabel_ = FindLabel(this, kPortLabel);
    baudLabel_ = FindLabel(this, kBaudLabel);
    // A number edit: digits only.
    portEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), portEdit_));
    connect(interfaceCombo_, &QComboBox::currentIndexChanged, this, [this] { OnInterfaceChanged(); });
}

int CMonitorFindDlg::DoModal() {
    OnInitDialog();
    return exec();
}

void CMonitorFindDlg::OnInitDialog() {
    // Without a configuration path the default port 5006 is shown. The stored value is not range
    // checked here; OnOK does that.
    const std::string path = SearchConfigIniPath();
    searchPort_ = path.empty() ? kDefaultSearchPort
                               : platform::ReadProfileInt(kConfigSection, kSearchPortKey, kDefaultSearchPort, path);

    // Clearing and filling the combo box changes its current index, which would run
    // OnInterfaceChanged on a half-filled list. The signals stay blocked, and the handler is
    // called once by hand at the end.
    const QSignalBlocker blocker(interfaceCombo_);
    interfaceCombo_->clear();
    interfaceCombo_->addItem(ui::LoadResQString(kIdsAll), kAllInterfaces);
    interfaceCombo_->addItem(QStringLiteral("LAN"), kLanInterface);
    for (const int port : comPorts_) {
        interfaceCombo_->addItem(QStringLiteral("COM%1").arg(port), port);
    }
    interfaceCombo_->setCurrentIndex(0);

    baudCombo_->clear();
    for (const int rate : kBaudRates) {
        baudCombo_->addItem(QStringLiteral("%1 bps").arg(rate), rate);
    }
    baudCombo_->setCurrentIndex(baudCombo_->findData(kInitialBaudRate));

    portEdit_->setText(QString::number(searchPort_));
    daisyCheck_->setChecked(daisyChain_);
    OnInterfaceChanged();
}

// Both edits apply to "(All)". For example, -1 enables port and speed, 0 enables the port alone,
// and COM3, stored as 3, enables the speed alone.
void CMonitorFindDlg::OnInterfaceChanged() {
    const int selected = SelectedData(interfaceCombo_, kAllInterfaces);
    const bool lan = selected <= kLanInterface;
    const bool serial = selected != kLanInterface;
    portEdit_->setEnabled(lan);
    baudCombo_->setEnabled(serial);
    if (portLabel_) {
        portLabel_->setEnabled(lan);
    }
    if (baudLabel_) {
        baudLabel_->setEnabled(serial);
    }
}

// The port is checked even when a COM port is selected and its edit is disabled, because it is
// written to the file in either case.
void CMonitorFindDlg::OnOK() {
    const std::string portText = ui::ToStdString(portEdit_->text());
    const int port = platform::ParseLeadingInt(portText);
    // Digits only reach here; a text too long for an int saturates and is refused with the rest.
    if (portText.empty() || port < kMinSearchPort || port > kMaxSearchPort) {
        ui::MessageBox(kIdsPortOutOfRange, ui::MB_OK | ui::MB_ICONEXCLAMATION, this);
        portEdit_->setFocus();
        portEdit_->selectAll();
        return;
    }
    // The members are set before the file is written, so a failed write that keeps the dialog open
    // leaves the new values in them.
    searchPort_ = port;
    interface_ = SelectedData(interfaceCombo_, kAllInterfaces);
    // With no speed selected the previous value stays.
    baudRate_ = SelectedData(baudCombo_, baudRate_);
    daisyChain_ = daisyCheck_->isChecked();

    // The LAN search reads the port back from the file: one that is not saved there is not the port it would use.
    const std::string path = SearchConfigIniPath();
    if (path.empty() ||
        !platform::WriteProfileString(kConfigSection, kSearchPortKey, std::to_string(searchPort_), path)) {
        ui::MessageBox(ui::FormatResString(kIdsPortNotSaved, {path.empty() ? std::string(kConfigIniName) : path}),
                       ui::MB_OK | ui::MB_ICONERROR, this);
        // "(All)" is -1 and the LAN is 0, so this covers both choices that include a LAN search; a
        // serial search does not need the saved port.
        if (interface_ <= kLanInterface) {
            return;
        }
    }
    done(ui::IDOK);
}

// Overridden so that QDialog's own accept path cannot close the dialog without the checks in OnOK.
void CMonitorFindDlg::accept() {
    OnOK();
}

void CMonitorFindDlg::reject() {
    done(ui::IDCANCEL);
}
