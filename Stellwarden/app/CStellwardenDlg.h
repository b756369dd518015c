#pragma once
// Ferrowin's main window: a row of function buttons above a page area. It runs the log-on, lays the buttons out
// for the operator's authority level, hosts the six function pages and shows one at a time, opens the dialogs
// behind the other buttons, starts the companion server, shows the About box, asks the pages before the program
// closes and tells the companion server when the monitor tables may have changed.

#include "Stellwarden/kit/VideoWallLayoutSource.h"

#include <QDialog>
#include <memory>

class CAdjustColorDlg;
class CBaseDialog;
class CCalibrationDlg;
class CEnlargeDlg;
class COperationDlg;
class CPipDlg;
class CPushButton;
class CScheduleDlg;
class CStellwardenApp;
class QMenu;

class CStellwardenDlg : public QDialog, public VideoWallLayoutSource {
public:
    static constexpr int IDD = 102;
    // Controls of template 102.
    static constexpr int IDC_OPERATION = 1000;       // page button
    static constexpr int IDC_SCHEDULE = 1001;        // page button, hidden in the template
    static constexpr int IDC_VIDEO_WALL = 1002;      // page button
    static constexpr int IDC_MONITOR_CONTROL = 1003; // monitor registration dialog
    static constexpr int IDC_PASSWORD_SETTING = 1004;
    static constexpr int IDC_CONFIGURATION = 1005; // configuration sheet
    static constexpr int IDC_PIP = 1006;           // page button
    static constexpr int IDC_MONITORING = 1007;    // companion server, hidden in the template
    static constexpr int IDC_CALIBRATION = 1008;   // page button
    static constexpr int IDC_PAGE_AREA = 1009;     // hidden static: its rectangle is the page area
    static constexpr int IDC_ADJUST_COLOR = 1066;  // page button
    static constexpr int IDC_ABOUT = 1837;
    // System commands.
    static constexpr unsigned IDM_VERSION_INFO = 16; // appended to the system menu as string 101
    static constexpr unsigned SC_CLOSE = 0xF060;
    // String ids.
    static constexpr int IDS_VERSION_INFO = 101;   // "Version Information..."
    static constexpr int IDS_CONFIGURATION = 122;  // "Configuration"
    static constexpr int IDS_SERVER_NOT_RUN = 181; // "Skarnwell Server cannot be executed."

    // The main window of app (its settings record and program folder); no page exists until DoModal.
    explicit CStellwardenDlg(CStellwardenApp& app, QWidget* parent = nullptr);
    ~CStellwardenDlg() override;
    CStellwardenDlg(const CStellwardenDlg&) = delete;
    CStellwardenDlg& operator=(const CStellwardenDlg&) = delete;

    // Runs the log-on and then the window until it ends; IDCANCEL (also when the log-on was cancelled).
    int DoModal();

    // Shows page (one of the six) in the page area. False, and nothing changes, in the simple layout, when page is
    // already shown, or when the page in front refuses to be left.
    bool ShowPage(QWidget* page);
    // Refreshes page, or every page when page is not one of the six (nullptr included); then tells the companion
    // server that the monitor tables may have changed.
    void RefreshPage(QWidget* page);

    void GetVideoWallLayout(int* columns, int* rows, int* portrait) override;
    void GetRootVideoWallLayout(int* columns, int* rows, int* portrait) override;

    // System commands: IDM_VERSION_INFO opens the configuration sheet's version page, SC_CLOSE asks the pages and
    // ends the window when all agree.
    void OnSysCommand(unsigned id);
    // The window's system menu (the context menu of the window and Alt+Space).
    QMenu* GetSystemMenu() const { return systemMenu_; }

    // The log-on's level: 1 Administrator, 2 Normal Operator, 3 Restricted Operator (0 after a cancelled log-on).
    int AuthorityLevel() const { return level_; }
    bool IsSimpleLayout() const { return simpleLayout_; }
    // The page now shown through ShowPage, nullptr at first and in the simple layout.
    QWidget* CurrentPage() const;

    CCalibrationDlg& CalibrationPage() const { return *pages_.calibration; }
    COperationDlg& OperationPage() const { return *pages_.operation; }
    CScheduleDlg& SchedulePage() const { return *pages_.schedule; }
    CEnlargeDlg& VideoWallPage() const { return *pages_.videoWall; }
    CPipDlg& PipPage() const { return *pages_.pip; }
    CAdjustColorDlg& AdjustColorPage() const { return *pages_.adjustColor; }

    // Enter and Esc do nothing: only the Close command ends the program.
    void accept() override {}
    void reject() override {}

protected:
    // The six pages, owned by the window; constructed without a parent and created as its children.
    struct Pages {
        std::unique_ptr<CCalibrationDlg> calibration;
        std::unique_ptr<COperationDlg> operation;
        std::unique_ptr<CScheduleDlg> schedule;
        std::unique_ptr<CEnlargeDlg> videoWall;
        std::unique_ptr<CPipDlg> pip;
        std::unique_ptr<CAdjustColorDlg> adjustColor;
    };
    CStellwardenDlg(CStellwardenApp& app, Pages pages, QWidget* parent);

    // The log-on: the level 1 to 3, or 0 when it was cancelled.
    virtual int RunLogOn();
    // The log-on, then the system menu, the pages and the layout. False when the log-on was cancelled: the
    // window has ended with IDCANCEL and no page exists.
    virtual bool OnInitDialog();

    // The close box is the Close command.
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CBaseDialog* FindPage(const QWidget* page) const;
    CBaseDialog* PageOfButton(int id) const;
    QWidget* Control(int id) const;
    QRect PageArea() const;

    void CreatePages();
    void LayOutSimple();
    void LayOutNormal();
    void SetPageButtonStates();
    // True when every page agrees to the program's close, asked in order.
    bool CanClose();

    void OnPageButton(int id);
    void OnMonitorControl();
    void OnPasswordSetting();
    void OnConfiguration();
    void OnMonitoring();
    void OnAbout();
    void RunConfigurationSheet(bool versionOnly);

    CStellwardenApp& app_;
    Pages pages_;
    CBaseDialog* currentPage_ = nullptr;
    int level_ = 1;
    bool simpleLayout_ = false;
    CPushButton* pageButtons_[6] = {};
    QMenu* systemMenu_;
};
