/*
 * Builds a settings dialog from a control table and moves values between those controls and ini_.
 * The constructor creates the controls and keeps pointers to them; DoModal then fills them from
 * the files and starts the modal loop. The OK path goes through accept to OnOK, which copies the
 * controls into ini_ and saves it, while reject ends the loop with ini_ as loaded. Clicking a
 * radio button switches which group is enabled, but the values of both groups are saved.
 */
#include "Linnowar/CConnectionSettingDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using Dlg = CConnectionSettingDlg;

constexpr int kComPortCount = 256;

// Each row becomes a child of the dialog in this order, which also gives the tab order. The two
// radio buttons are therefore siblings and exclude each other, although different frames surround
// them.
constexpr ControlTemplate kControls[] = {
    {ControlKind::GroupBox, Dlg::IDC_SERIAL_GROUP, "", 18, 14, 219, 45},
    {ControlKind::RadioButton, Dlg::IDC_SERIAL, "&Serial", 30, 24, 67, 11},
    {ControlKind::Label, kNoControlId, "&Port:", 100, 26, 42, 9},
    {ControlKind::DropDownList, Dlg::IDC_PORT, "", 160, 23, 68, 272},
    {ControlKind::Label, kNoControlId, "&Baud rate:", 100, 44, 43, 9},
    {ControlKind::DropDownList, Dlg::IDC_BAUD_RATE, "", 160, 42, 68, 242},
    {ControlKind::GroupBox, Dlg::IDC_LAN_GROUP, "", 18, 64, 219, 48},
    {ControlKind::RadioButton, Dlg::IDC_TCPIP, "&TCP/IP", 30, 73, 59, 10},
    {ControlKind::Label, kNoControlId, "&Host:", 101, 74, 24, 9},
    {ControlKind::IpAddress, Dlg::IDC_HOST, "", 133, 73, 95, 11},
    {ControlKind::Label, kNoControlId, "T&CP port#:", 100, 93, 51, 9},
    {ControlKind::Edit, Dlg::IDC_TCP_PORT, "", 156, 91, 72, 12},
    {ControlKind::DefPushButton, ui::IDOK, "OK", 61, 125, 50, 16},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 152, 125, 50, 16},
};
constexpr DialogTemplate kTemplate{"Connection Setting", 250, 148, kControls};

// Selects the first entry that begins with text in any case, like a list's own search; else the first entry.
void SelectByPrefix(QComboBox* list, const std::string& text) {
    const QString prefix = ui::ToQString(text);
    // Entries are tried from the top, so a saved COM1 takes COM1 and not COM10, which comes later.
    // An empty text matches the first entry.
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
            list->setCurrentIndex(i);
            return;
        }
    }
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

} // namespace

CConnectionSettingDlg::CConnectionSettingDlg(QWidget* parent) : QDialog(parent) {
    // The controls must exist before the lookups and OnCommand below, which find them by id.
    BuildDialogControls(this, kTemplate);
    serial_ = ui::FindControl<QRadioButton>(this, IDC_SERIAL);
    tcpIp_ = ui::FindControl<QRadioButton>(this, IDC_TCPIP);
    port_ = ui::FindControl<QComboBox>(this, IDC_PORT);
    baudRate_ = ui::FindControl<QComboBox>(this, IDC_BAUD_RATE);
    host_ = ui::FindControl<QLineEdit>(this, IDC_HOST);
    tcpPort_ = ui::FindControl<QLineEdit>(this, IDC_TCP_PORT);
    OnCommand(this, IDC_SERIAL, [this] { OnSerialClicked(); });
    OnCommand(this, IDC_TCPIP, [this] { OnTcpIpClicked(); });
}

int CConnectionSettingDlg::DoModal() {
    OnInitDialog();
    return exec();
}

std::vector<std::string> CConnectionSettingDlg::ReadBaudRateList(const std::string& folder) {
    const std::string path = platform::PathAppend(folder, "baudrate.lst");
    std::vector<std::string> speeds;
    // BPS_1, BPS_2 and BPS_4 give two speeds, since the missing BPS_3 ends the loop.
    for (int n = 1;; ++n) {
        std::string speed = platform::ReadProfileString("BAUDRATE", "BPS_" + std::to_string(n), "", path, 260);
        if (speed.empty())
            return speeds;
        speeds.push_back(std::move(speed));
    }
}

void CConnectionSettingDlg::OnInitDialog() {
    // Both lists are emptied before they are filled, so running the dialog again does not double
    // the entries.
    port_->clear();
    for (int n = 1; n <= kComPortCount; ++n)
        port_->addItem(QStringLiteral("COM%1").arg(n));
    baudRate_->clear();
    for (const std::string& speed : ReadBaudRateList(ini_.Folder()))
        baudRate_->addItem(ui::ToQString(speed));
    ini_.Load();
    (ini_.usePort ? tcpIp_ : serial_)->setChecked(true);
    // setChecked does not emit clicked, so the handlers do not run here and the groups are set
    // directly.
    EnableGroups(!ini_.usePort);
    SelectByPrefix(port_, ini_.portName);
    SelectByPrefix(baudRate_, ini_.baudRate);
    host_->setText(ui::ToQString(ini_.ipAddress));
    tcpPort_->setText(ui::ToQString(ini_.lanPort));
}

void CConnectionSettingDlg::OnOK() {
    ini_.usePort = !serial_->isChecked();
    ini_.portName = ui::ToStdString(port_->currentText());
    // Without any offered speed the file keeps the speed it had: an empty BaudRate would leave the link without.
    if (baudRate_->count() > 0)
        ini_.baudRate = ui::ToStdString(baudRate_->currentText());
    ini_.ipAddress = ui::ToStdString(host_->text());
    ini_.lanPort = ui::ToStdString(tcpPort_->text());
    ini_.Save();
    // done closes the dialog directly; calling accept here would lead back into OnOK without end.
    done(ui::IDOK);
}

void CConnectionSettingDlg::OnSerialClicked() {
    if (serial_->isChecked())
        EnableGroups(true);
}

void CConnectionSettingDlg::OnTcpIpClicked() {
    if (tcpIp_->isChecked())
        EnableGroups(false);
}

void CConnectionSettingDlg::EnableGroups(bool serial) {
    // The radio buttons are in neither list, so the operator can still switch to the other kind.
    for (int id : {IDC_SERIAL_GROUP, IDC_PORT, IDC_BAUD_RATE})
        ui::FindControlWidget(this, id)->setEnabled(serial);
    for (int id : {IDC_LAN_GROUP, IDC_HOST, IDC_TCP_PORT})
        ui::FindControlWidget(this, id)->setEnabled(!serial);
}

void CConnectionSettingDlg::accept() {
    OnOK();
}

void CConnectionSettingDlg::reject() {
    done(ui::IDCANCEL);
}
