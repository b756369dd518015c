#pragma once
// The modal "Monitor Control" dialog in which the operator registers the monitors of a site: the monitor tree in
// its registration mode and an information panel that edits the item the caret is on. Every change reaches the
// monitor and group tables at once through the tree; "Close" keeps everything.

#include "Stellwarden/kit/CPanelTreeListner.h"

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class CPanelTreeCtrl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CMonitorAccountDlg : public QDialog, public CPanelTreeListner {
public:
    static constexpr int IDD = 139;
    static constexpr int IDC_TREE = 1098;
    static constexpr int IDC_NAME_LABEL = 1110;
    static constexpr int IDC_NAME = 1099;
    static constexpr int IDC_INTERFACE_BOX = 1379;
    static constexpr int IDC_RS232C = 1357;
    static constexpr int IDC_LAN = 1358;
    static constexpr int IDC_IP_LABEL = 1361;
    static constexpr int IDC_IP_ADDRESS = 1360;
    static constexpr int IDC_COM_LABEL = 1113;
    static constexpr int IDC_COM_PORT = 1102;
    static constexpr int IDC_ID_LABEL = 1115;
    static constexpr int IDC_MONITOR_ID = 1104;
    static constexpr int IDC_DATA_PORT_LABEL = 1362;
    static constexpr int IDC_DATA_PORT = 1020;
    static constexpr int IDC_BAUD_LABEL = 1364;
    static constexpr int IDC_BAUD_RATE = 1106;
    static constexpr int IDC_MAC_LABEL = 1363;
    static constexpr int IDC_MAC_ADDRESS = 1021;
    static constexpr int IDC_PASSWORD = 1118;
    static constexpr int IDC_MODEL_LABEL = 1112;
    static constexpr int IDC_MODEL = 1105;
    static constexpr int IDC_SERIAL_LABEL = 1117;
    static constexpr int IDC_SERIAL = 1103;
    static constexpr int IDC_EXPANSION_BOARD = 1280;
    static constexpr int IDC_GET_INFORMATION = 1111;
    static constexpr int IDC_MONITORING_TARGET = 1279;
    static constexpr int IDC_IN_USE = 1278;
    static constexpr int IDC_DUMMY = 1281;
    static constexpr int IDC_POWER_ON = 1114;
    static constexpr int IDC_ADD_MONITOR = 1107;
    static constexpr int IDC_ADD_GROUP = 1108;
    static constexpr int IDC_DELETE = 1109;
    static constexpr int IDC_SEARCH = 1116;
    static constexpr int IDC_SET_IP_ADDRESS = 1119;
    static constexpr int IDC_EXPORT = 1120;
    static constexpr int IDC_IMPORT = 1121;

    static constexpr int kDefaultDataPort = 10008;
    static constexpr int kMaxNameLength = 256;

    explicit CMonitorAccountDlg(QWidget* parent = nullptr);
    ~CMonitorAccountDlg() override;

    // Fills the controls and loads the tree, then runs the dialog; the result is not used.
    int DoModal();
    void OnInitDialog();

    CPanelTreeCtrl* Tree() const { return tree_; }

    // Tree notifications.
    void OnItemClick(HTREEITEM item, bool checkClick) override;
    void OnSelChanged() override;
    bool CanChangeSelection() override;

    // Button handlers.
    void OnAddMonitor();
    void OnAddGroup();
    void OnDelete();
    void OnRegisterPassword();
    void OnGetInformation();
    void OnEnablePowerOn();
    void OnSearch();
    void OnExport();
    void OnImport();
    void OnInUseClicked();
    void OnModelChanged();
    void OnInterfaceClicked(bool lan);
    void OnNameEditDone();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The panel's values, as read from and written to the controls.
    struct Fields {
        std::string name;
        bool inUse = true;
        int dataPort = kDefaultDataPort;
        std::uint32_t address = 0;
        std::string userName;
        std::string password;
        std::string macAddress;
        std::string serialNo;
        bool monitoringTarget = true;
        bool expansionBoard = false;
        bool dummy = false;
    };

    void BuildControls();
    void ConnectControls();
    // Controls -> fields; false (after the message) when a number cannot be read.
    bool ReadControls();
    // Fields -> controls.
    void FillControls();

    void StoreInformation();
    // Reads the controls into the fields, then store-as-you-go; false when the controls could not be read.
    bool Store();
    bool ValidateInformation();
    void ApplyInformation();
    void ShowInformationPanel(bool item, bool deleteEnabled, bool exportEnabled, bool group, bool lan);
    void ShowInterfaceControls(bool lan);
    void UpdateModelDependentButtons();
    // The panel's connection, model, texts and flags into monitor (store-as-you-go step 1).
    void TakePanelValues(PANEL_DATA* monitor) const;
    void SelectComPort(int port);
    void SelectModel(const std::string& modelName);
    std::string ModelText() const;
    bool IsLanSelected() const;
    bool TreeHasItems() const;
    void Refill();
    void SetVisible(int id, bool visible);
    void SetEnabled(int id, bool enabled);

    CPanelTreeCtrl* tree_ = nullptr;
    QComboBox* comCombo_ = nullptr;
    QComboBox* idCombo_ = nullptr;
    QComboBox* modelCombo_ = nullptr;
    QComboBox* baudCombo_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* dataPortEdit_ = nullptr;
    QLineEdit* ipEdit_ = nullptr;
    QLineEdit* macEdit_ = nullptr;
    QLineEdit* serialEdit_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QCheckBox* inUseCheck_ = nullptr;
    QCheckBox* monitoringCheck_ = nullptr;
    QCheckBox* boardCheck_ = nullptr;
    QCheckBox* dummyCheck_ = nullptr;
    QRadioButton* rsRadio_ = nullptr;
    QRadioButton* lanRadio_ = nullptr;

    Fields fields_;
    bool modified_ = false;
    std::vector<int> comPorts_;
    bool offerCalibrationRemoval_ = false;
    PANEL_DATA* current_ = nullptr;
    bool storing_ = false;
    // Set while the dialog itself changes the tree, whose caret moves meanwhile.
    int busy_ = 0;
    bool validating_ = false;
    std::string exportFileName_;
    std::vector<std::string> models_;
};
