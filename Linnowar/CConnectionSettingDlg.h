#pragma once
// Connection Setting: the operator chooses a serial or a LAN connection and edits the port, the serial speed, the
// host address and the TCP port kept in Zelvarin.ini. OK writes every key of the file's settings back; Cancel
// writes nothing. The offered speeds come from baudrate.lst beside Zelvarin.ini.

#include "Linnowar/CIniManaged.h"

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QRadioButton;

class CConnectionSettingDlg : public QDialog {
public:
    static constexpr int IDD = 102;
    static constexpr int IDC_SERIAL = 1000;       // "&Serial"
    static constexpr int IDC_TCPIP = 1001;        // "&TCP/IP"
    static constexpr int IDC_SERIAL_GROUP = 1002; // frames the serial settings
    static constexpr int IDC_LAN_GROUP = 1003;    // frames the LAN settings
    static constexpr int IDC_PORT = 1004;         // port list COM1..COM256
    static constexpr int IDC_HOST = 1005;         // IPv4 address
    static constexpr int IDC_TCP_PORT = 1006;     // TCP port edit
    static constexpr int IDC_BAUD_RATE = 1007;    // speed list from baudrate.lst

    // The dialog and its settings at their defaults; no file is read yet.
    explicit CConnectionSettingDlg(QWidget* parent = nullptr);

    // Runs the dialog modally: OnInitDialog, then until OK or Cancel. IDOK or IDCANCEL.
    int DoModal();

    // Fills both lists, reads Zelvarin.ini and shows its values.
    virtual void OnInitDialog();
    // Takes the controls' values as they stand, writes every key and closes the dialog with OK.
    virtual void OnOK();

    void accept() override;
    // Cancel, Esc and the close box end the dialog without writing.
    void reject() override;

    const CIniManaged& Settings() const { return ini_; }

    // The speeds of baudrate.lst in the folder: BPS_1 upwards until the first missing or empty one.
    static std::vector<std::string> ReadBaudRateList(const std::string& folder);

private:
    void OnSerialClicked();
    void OnTcpIpClicked();
    // Enables the controls of one connection kind and disables those of the other; labels stay enabled.
    void EnableGroups(bool serial);

    CIniManaged ini_;
    QRadioButton* serial_;
    QRadioButton* tcpIp_;
    QComboBox* port_;
    QComboBox* baudRate_;
    QLineEdit* host_;
    QLineEdit* tcpPort_;
};
