// CMonitorFindDlg: "Select interface", where the operator chooses where the monitor search looks (all, the LAN or
// one COM port), the UDP port of the LAN discovery, the serial speed and whether to number daisy chains.
#pragma once

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CMonitorFindDlg : public QDialog {
public:
    static constexpr int IDD = 155;
    static constexpr int IDC_INTERFACE = 1102;   // "Search Interface :"
    static constexpr int IDC_SEARCH_PORT = 1020; // "Search Port :"
    static constexpr int IDC_BAUD_RATE = 1106;   // "Baud Rate :"
    static constexpr int IDC_DAISY_CHAIN = 1454; // "Search daisy chained monitors"

    static constexpr int kAllInterfaces = -1;
    static constexpr int kLanInterface = 0;
    static constexpr int kDefaultSearchPort = 5006;

    // comPorts: the COM port numbers offered after "(All)" and "LAN"; the list must outlive the dialog.
    CMonitorFindDlg(const std::vector<int>& comPorts, QWidget* parent = nullptr);

    // IDOK with the choice below, or IDCANCEL.
    int DoModal();

    // After OK: -1 all, 0 the LAN, n COM n.
    int GetInterface() const { return interface_; }
    int GetSearchPort() const { return searchPort_; }
    int GetBaudRate() const { return baudRate_; }
    bool GetDaisyChain() const { return daisyChain_; }

    // Fills the controls: the stored search port, "(All)" selected, 38400 bps selected.
    void OnInitDialog();
    // The search port's edit for "(All)" and the LAN, the speed for "(All)" and COM ports.
    void OnInterfaceChanged();
    // A search port outside 1-65535 is refused with a box and the focus goes back to its edit; otherwise the
    // port is stored in HLVCtrl.ini [Config] SearchPort and the dialog closes with IDOK. A port that cannot be
    // stored is reported (error box naming the file); the dialog then stays open when the LAN is to be searched,
    // as the LAN search would use another port, and closes with IDOK for a COM port.
    void OnOK();

    void accept() override;
    void reject() override;

private:
    const std::vector<int>& comPorts_;
    int interface_ = 0;
    int searchPort_ = kDefaultSearchPort;
    int baudRate_ = 9600;
    bool daisyChain_ = false;

    QComboBox* interfaceCombo_;
    QLineEdit* portEdit_;
    QComboBox* baudCombo_;
    QCheckBox* daisyCheck_;
    QLabel* portLabel_ = nullptr;
    QLabel* baudLabel_ = nullptr;
};
