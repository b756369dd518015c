/*
 * Drives the main window from log-on to closing. DoModal lets OnInitDialog log the operator on,
 * create the pages and choose a layout, and enters the event loop only when that succeeded. The
 * page buttons lead through OnPageButton to ShowPage, which asks the page in front before it swaps
 * and records the new one in currentPage_; SetPageButtonStates then brings the buttons in line.
 * The other buttons open dialogs or start the companion server. A close request passes through
 * OnSysCommand and CanClose, where the pages can still refuse. level_ and simpleLayout_ are
 * settled at the start and steer what the operator can reach.
 */
#include "Stellwarden/app/CStellwardenDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Linnowar/Linnowar.h"
#include "Stellwarden/app/AboutText.h"
#include "Stellwarden/app/CAuthentificationDlg.h"
#include "Stellwarden/app/CSecurityDlg.h"
#include "Stellwarden/app/WindowClassListener.h"
#include "Stellwarden/calibration/pages/CAdjustColorDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/ModuleFileVersion.h"
#include "Stellwarden/kit/PropertySheet.h"
#include "Stellwarden/kit/ServerNotice.h"
#include "Stellwarden/layout/CEnlargeDlg.h"
#include "Stellwarden/layout/CPipDlg.h"
#include "Stellwarden/operation/COperationDlg.h"
#include "Stellwarden/registry/CMonitorAccountDlg.h"
#include "Stellwarden/schedule/CConfigMailPage.h"
#include "Stellwarden/schedule/CConfigMonitoringPage.h"
#include "Stellwarden/schedule/CConfigPeriodicalPage.h"
#include "Stellwarden/schedule/CConfigVersionPage.h"
#include "Stellwarden/schedule/CScheduleDlg.h"
#include "platform/paths.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/strings.h"
#include "ui/text.h"
#include "ui/window_message.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <array>
#include <string>

namespace {

using Dlg = CStellwardenDlg;

// Template 102: the page buttons in the first row, the other functions in the second, the page area below.
constexpr ControlTemplate kControls[] = {
    {ControlKind::PushButton, Dlg::IDC_OPERATION, "Operation", 7, 7, 86, 16},
    {ControlKind::PushButton, Dlg::IDC_VIDEO_WALL, "Video Wall", 97, 7, 86, 16},
    {ControlKind::PushButton, Dlg::IDC_PIP, "PIP/PbyP", 187, 7, 86, 16},
    {ControlKind::PushButton, Dlg::IDC_ADJUST_COLOR, "Adjust Color", 277, 7, 86, 16},
    {ControlKind::PushButton, Dlg::IDC_CALIBRATION, "Calibration", 367, 7, 86, 16},
    {ControlKind::PushButton, Dlg::IDC_SCHEDULE, "Schedule", 457, 7, 86, 16},
    {ControlKind::PushButton, Dlg::IDC_MONITOR_CONTROL, "Monitor Control", 7, 27, 86, 16},
    {ControlKind::PushButton, Dlg::IDC_PASSWORD_SETTING, "Password Setting", 97, 27, 86, 16},
    {ControlKind::PushButton, Dlg::IDC_CONFIGURATION, "Configuration", 187, 27, 86, 16},
    {ControlKind::PushButton, Dlg::IDC_MONITORING, "Monitoring", 277, 27, 86, 16},
    {ControlKind::PushButton, Dlg::IDC_ABOUT, "About", 480, 27, 86, 16},
    {ControlKind::Label, Dlg::IDC_PAGE_AREA, "", 7, 50, 570, 363},
};
constexpr DialogTemplate kTemplate{"(Zellan) Quennet", 584, 420, kControls};

// The six page buttons, in the order of pageButtons_.
constexpr std::array kPageButtonIds = {Dlg::IDC_OPERATION, Dlg::IDC_SCHEDULE,    Dlg::IDC_VIDEO_WALL,
                                       Dlg::IDC_PIP,       Dlg::IDC_CALIBRATION, Dlg::IDC_ADJUST_COLOR};
// Every button the simple layout hides (Monitoring is hidden already).
constexpr int kSimpleLayoutHidden[] = {
    Dlg::IDC_OPERATION,    Dlg::IDC_VIDEO_WALL,   Dlg::IDC_SCHEDULE,        Dlg::IDC_PIP,
    Dlg::IDC_CALIBRATION,  Dlg::IDC_ADJUST_COLOR, Dlg::IDC_MONITOR_CONTROL, Dlg::IDC_PASSWORD_SETTING,
    Dlg::IDC_CONFIGURATION};
// A Normal Operator's buttons and the Customize bit that enables each.
constexpr struct {
    int id;
    std::uint16_t bit;
} kCustomizedButtons[] = {
    {Dlg::IDC_MONITOR_CONTROL, kCustomizeMonitorControl},
    {Dlg::IDC_VIDEO_WALL, kCustomizeVideoWall},
    {Dlg::IDC_SCHEDULE, kCustomizeSchedule},
    {Dlg::IDC_PIP, kCustomizePipPbyP},
    {Dlg::IDC_CALIBRATION, kCustomizeCalibration},
    {Dlg::IDC_ADJUST_COLOR, kCustomizeAdjustColor},
};

// The simple layout's window is this much higher than the page's bottom edge and the page area's top margin.
constexpr int kSimpleLayoutExtraHeight = 16;

constexpr char kServerProgramName[] = "QRXCalibrationCtrlSvr.exe";

// path as one argument of a command line: enclosed in quotes when it holds a blank, a tab or a quote, with the
// quotes and the backslashes before them escaped, so that the command line splits back into path alone.
std::string QuoteCommandLineArgument(const std::string& path) {
    // A path without these characters is returned unchanged, so its backslashes need no treatment.
    if (path.find_first_of(" \t\"") == std::string::npos) {
        return path;
    }
    std::string quoted = "\"";
    // Counts the backslashes directly before the current character. They matter only in front of a
    // quote; anywhere else a backslash stands for itself and is copied once.
    std::size_t slashes = 0;
    for (const char c : path) {
        if (c == '\\') {
            ++slashes;
        } else if (c == '"') {
            // The counted backslashes are already in the result, so the same number again doubles
            // them and one more escapes the quote. For a\"b one was counted and two are added:
            // a\\\"b, which splits back into one backslash and a quote.
            quoted.append(slashes + 1, '\\');
            slashes = 0;
        } else {
            slashes = 0;
        }
        quoted += c;
    }
    quoted.append(slashes, '\\');
    quoted += '"';
    return quoted;
}

} // namespace

// Makes the real pages and delegates to the constructor below, which takes ready-made ones. The
// initializers must keep the order of the members of Pages.
CStellwardenDlg::CStellwardenDlg(CStellwardenApp& app, QWidget* parent)
    : CStellwardenDlg(app,
                      Pages{std::make_unique<CCalibrationDlg>(), std::make_unique<COperationDlg>(),
                            std::make_unique<CScheduleDlg>(), std::make_unique<CEnlargeDlg>(),
                            std::make_unique<CPipDlg>(), std::make_unique<CAdjustColorDlg>()},
                      parent) {}

// The window owns the pages through pages_, although they are also created as its children.
// Members are destroyed before the QDialog base, so the pages have left the list of children
// before Qt deletes what remains in it.
CStellwardenDlg::CStellwardenDlg(CStellwardenApp& app, Pages pages, QWidget* parent)
    : QDialog(parent), app_(app), pages_(std::move(pages)) {
    BuildDialogControls(this, kTemplate);
    for (std::size_t i = 0; i < kPageButtonIds.size(); ++i) {
        // The button is replaced first and the command connected afterwards, so that the handler
        // belongs to the button that stays. The lambda copies the id, as i does not outlive the
        // loop.
        pageButtons_[i] = ReplaceWithLatchedButton(this, kPageButtonIds[i]);
        OnCommand(this, kPageButtonIds[i], [this, id = kPageButtonIds[i]] { OnPageButton(id); });
    }
    // The label is a mere marker for the place of the pages: PageArea reads its geometry, which a
    // hidden widget keeps.
    Control(IDC_PAGE_AREA)->hide();
    // Schedule and Monitoring start hidden; LayOutNormal shows them when the server setting is on,
    // and the simple layout leaves them hidden.
    Control(IDC_SCHEDULE)->hide();
    Control(IDC_MONITORING)->hide();
    OnCommand(this, IDC_MONITOR_CONTROL, [this] { OnMonitorControl(); });
    OnCommand(this, IDC_PASSWORD_SETTING, [this] { OnPasswordSetting(); });
    OnCommand(this, IDC_CONFIGURATION, [this] { OnConfiguration(); });
    OnCommand(this, IDC_MONITORING, [this] { OnMonitoring(); });
    OnCommand(this, IDC_ABOUT, [this] { OnAbout(); });

    systemMenu_ = new QMenu(this);
    // Alt+Space opens it wherever the focus is in the window; a right click wherever the place clicked offers no
    // menu of its own (the pages pass their right clicks on to this window).
    auto* systemMenuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    systemMenuKey->setContext(Qt::WindowShortcut);
    connect(systemMenuKey, &QShortcut::activated, this, [this] { systemMenu_->popup(mapToGlobal(QPoint(0, 0))); });

    // The window of the main window's class: a second start of the program brings it forward.
    auto* messages = new ui::WindowMessageMap(this);
    messages->On(platform::kWmRestoreAndActivate, [this](ui::WPARAM, ui::LPARAM) { RestoreAndActivateWindow(this); });
    new WindowClassListener(this, kMainWindowClassName);
}

CStellwardenDlg::~CStellwardenDlg() {
    // The calibration page goes with the window: the connection library must not keep it as its boxes' owner.
    if (pages_.calibration->parentWidget() == this) {
        // The parent is tested because a window whose log-on was cancelled never reached
        // CreatePages and so has no owner to take back.
        LINWA_Initialize(nullptr);
    }
}

int CStellwardenDlg::DoModal() {
    // After a cancelled log-on the result is the IDCANCEL that OnInitDialog set, and no event loop
    // is started.
    if (!OnInitDialog()) {
        return result();
    }
    return exec();
}

int CStellwardenDlg::RunLogOn() {
    // The log-on has no parent, since the main window is not yet on the screen at this point.
    CAuthentificationDlg logOn(app_);
    return logOn.DoModal();
}

bool CStellwardenDlg::OnInitDialog() {
    level_ = RunLogOn();
    // Leaves before any page is created, so a cancelled log-on does none of the set-up below.
    if (level_ == kAuthorityNone) {
        setResult(ui::IDCANCEL);
        return false;
    }

    const QString versionInfo = ui::LoadResQString(IDS_VERSION_INFO);
    // Without a text for it the menu gets neither the separator nor the entry.
    if (!versionInfo.isEmpty()) {
        systemMenu_->addSeparator();
        systemMenu_->addAction(versionInfo, this, [this] { OnSysCommand(IDM_VERSION_INFO); });
    }

    const ST_APP_SETTINGS& settings = app_.Settings();
    // The mask is handed over before CreatePages, so that it is in place when the operation page
    // is created. For the other levels the page keeps its own default.
    if (level_ == kAuthorityNormalOperator) {
        pages_.operation->SetAuthorityMask(settings.Customize);
    }
    CreatePages();

    // A Normal Operator whose mask is 0 gets the simple layout, while a single set bit is enough
    // for the normal one; the Administrator gets the normal one whatever the mask is. The flag
    // must be set before the layout runs, because ShowPage refuses to work while it is true.
    simpleLayout_ =
        level_ == kAuthorityRestrictedOperator || (level_ == kAuthorityNormalOperator && settings.Customize == 0);
    if (simpleLayout_) {
        LayOutSimple();
    } else {
        LayOutNormal();
    }
    return true;
}

// Creates all six pages once, up front; switching later just shows and hides them. The calibration
// page has to exist before it is passed to the connection library.
void CStellwardenDlg::CreatePages() {
    for (CBaseDialog* page :
         std::initializer_list<CBaseDialog*>{pages_.videoWall.get(), pages_.operation.get(), pages_.schedule.get(),
                                             pages_.pip.get(), pages_.adjustColor.get(), pages_.calibration.get()}) {
        page->Create(this);
    }
    // The calibration page owns the connection library's message boxes.
    LINWA_Initialize(static_cast<QWidget*>(pages_.calibration.get()));
}

void CStellwardenDlg::LayOutSimple() {
    // About moves to the place of Video Wall in the first row, which is hidden right after, so the
    // button does not end up beyond the edge of the narrower window.
    Control(IDC_ABOUT)->setGeometry(Control(IDC_VIDEO_WALL)->geometry());
    for (const int id : kSimpleLayoutHidden) {
        Control(id)->hide();
    }
    // A Normal Operator in this layout may change the input mode in any case, a Restricted
    // Operator only when InputModeAvailable is not 0.
    pages_.operation->ShowSimpleLayout(level_ == kAuthorityNormalOperator || app_.Settings().InputModeAvailable != 0);

    // The window ends the page area's left margin right of the page and 16 pixels more than its top margin below it.
    COperationDlg& page = *pages_.operation;
    // The page is placed and shown directly, as ShowPage returns false in the simple layout;
    // currentPage_ is therefore not touched here.
    const QRect area = PageArea();
    page.move(area.topLeft());
    page.show();
    setFixedSize(page.x() + page.width() + 2 * area.x(),
                 page.y() + page.height() + area.y() + kSimpleLayoutExtraHeight);
}

void CStellwardenDlg::LayOutNormal() {
    const ST_APP_SETTINGS& settings = app_.Settings();
    // Restricted Operators do not come here, since they get the simple layout. Password Setting
    // and Configuration are closed to a Normal Operator whatever the mask says; the buttons in the
    // table follow their bits. Operation has no row, because its page is the one shown first.
    if (level_ == kAuthorityNormalOperator) {
        Control(IDC_PASSWORD_SETTING)->setEnabled(false);
        Control(IDC_CONFIGURATION)->setEnabled(false);
        for (const auto& button : kCustomizedButtons) {
            Control(button.id)->setEnabled((settings.Customize & button.bit) != 0);
        }
    }
    // ShowPage has to run before the button states are set, since they are derived from
    // currentPage_.
    ShowPage(pages_.operation.get());
    SetPageButtonStates();

    // Visibility follows the program's settings and is independent of the enabling above:
    // Calibration may be allowed by the mask and still be hidden because the setting is 0.
    const bool server = settings.HLVCtrlSvr != 0;
    Control(IDC_MONITORING)->setVisible(server);
    Control(IDC_SCHEDULE)->setVisible(server);
    Control(IDC_CONFIGURATION)->setVisible(server);
    Control(IDC_CALIBRATION)->setVisible(settings.Calibration != 0);
}

QWidget* CStellwardenDlg::CurrentPage() const {
    return currentPage_;
}

// Finds the page object behind a plain widget pointer by comparing addresses. Null or a widget
// that is no page gives null, which ShowPage takes as a refusal and RefreshPage as a request for
// all pages.
CBaseDialog* CStellwardenDlg::FindPage(const QWidget* page) const {
    for (CBaseDialog* candidate :
         std::initializer_list<CBaseDialog*>{pages_.calibration.get(), pages_.operation.get(), pages_.schedule.get(),
                                             pages_.videoWall.get(), pages_.pip.get(), pages_.adjustColor.get()}) {
        if (page != nullptr && candidate == page) {
            return candidate;
        }
    }
    return nullptr;
}

CBaseDialog* CStellwardenDlg::PageOfButton(int id) const {
    switch (id) {
    case IDC_OPERATION:
        return pages_.operation.get();
    case IDC_SCHEDULE:
        return pages_.schedule.get();
    case IDC_VIDEO_WALL:
        return pages_.videoWall.get();
    case IDC_PIP:
        return pages_.pip.get();
    case IDC_CALIBRATION:
        return pages_.calibration.get();
    case IDC_ADJUST_COLOR:
        return pages_.adjustColor.get();
    // An unknown id gives null, and ShowPage then changes nothing.
    default:
        return nullptr;
    }
}

QWidget* CStellwardenDlg::Control(int id) const {
    return ui::FindControl<QWidget>(this, id);
}

QRect CStellwardenDlg::PageArea() const {
    return Control(IDC_PAGE_AREA)->geometry();
}

// Puts page in front and returns true only when the swap has taken place. It refuses in the simple
// layout, for a widget that is no page, and for the page already in front, which is thus not
// refreshed by a second click on its button.
bool CStellwardenDlg::ShowPage(QWidget* page) {
    CBaseDialog* next = FindPage(page);
    if (simpleLayout_ || next == nullptr || next == currentPage_) {
        return false;
    }
    // A page that keeps a monitor in a display pattern says so itself and stays.
    if (currentPage_ == pages_.calibration.get() && pages_.calibration->WarnIfDisplayPatternOn()) {
        return false;
    }
    if (currentPage_ == pages_.adjustColor.get() && pages_.adjustColor->WarnIfDisplayPatternOn()) {
        return false;
    }
    // A page that agrees has hidden itself.
    if (currentPage_ != nullptr && !currentPage_->CanLeavePage()) {
        return false;
    }
    // All refusals lie above this line: the old page has hidden itself by now, so stopping here
    // would leave the page area empty. The new page is refreshed before it is shown, so it appears
    // with its current contents.
    next->move(PageArea().topLeft());
    RefreshPage(next);
    next->show();
    currentPage_ = next;
    return true;
}

// Refreshes one page, or all six when page is null or unknown. The video wall's cells are rebuilt
// and filled only in the full refresh; a refresh of that page alone calls just its RefreshPage.
// The server notice goes out in both cases, so a mere change of page posts it too.
void CStellwardenDlg::RefreshPage(QWidget* page) {
    if (CBaseDialog* one = FindPage(page)) {
        one->RefreshPage();
    } else {
        pages_.operation->RefreshPage();
        pages_.videoWall->RebuildWallCells();
        pages_.videoWall->RefreshPage();
        pages_.videoWall->FillWallCells();
        pages_.pip->RefreshPage();
        pages_.schedule->RefreshPage();
        pages_.calibration->RefreshPage();
        pages_.adjustColor->RefreshPage();
    }
    PostServerNotice(WM_SVR_MONITORS_CHANGED);
}

void CStellwardenDlg::GetVideoWallLayout(int* columns, int* rows, int* portrait) {
    pages_.videoWall->GetWallSize(columns, rows, portrait);
}

// Reads the root values straight from the wall page, while GetVideoWallLayout asks the page for
// its size. The three pointers are written without a test and must not be null.
void CStellwardenDlg::GetRootVideoWallLayout(int* columns, int* rows, int* portrait) {
    const CEnlargeDlg& wall = *pages_.videoWall;
    *columns = wall.rootColumns;
    *rows = wall.rootRows;
    *portrait = wall.rootPortrait;
}

void CStellwardenDlg::SetPageButtonStates() {
    for (std::size_t i = 0; i < kPageButtonIds.size(); ++i) {
        CBaseDialog* page = PageOfButton(kPageButtonIds[i]);
        // The null test keeps a button without a page from appearing pushed while no page is in
        // front, when both pointers would be null and compare equal.
        pageButtons_[i]->SetPushed(page != nullptr && page == currentPage_);
    }
}

void CStellwardenDlg::OnPageButton(int id) {
    ShowPage(PageOfButton(id));
    // Runs even when ShowPage refused, so that the clicked button falls back in step with the page
    // still in front.
    SetPageButtonStates();
}

void CStellwardenDlg::OnMonitorControl() {
    // Asked before the dialog opens: while the calibration page keeps a display pattern on, the
    // page gives its own warning and the command ends here.
    if (pages_.calibration->WarnIfDisplayPatternOn()) {
        return;
    }
    CMonitorAccountDlg dialog;
    dialog.DoModal();
    // The dialog's result is not looked at; null refreshes all pages, whichever way it was closed.
    RefreshPage(nullptr);
}

void CStellwardenDlg::OnPasswordSetting() {
    if (pages_.calibration->WarnIfDisplayPatternOn()) {
        return;
    }
    CSecurityDlg dialog(app_, this);
    dialog.DoModal();
}

void CStellwardenDlg::OnConfiguration() {
    if (pages_.calibration->WarnIfDisplayPatternOn()) {
        return;
    }
    RunConfigurationSheet(false);
}

// Opens the configuration sheet, or with versionOnly just its version page, as the system menu
// does. All four page objects are made in both cases, but only those added to the sheet appear in
// it. They are locals, which is enough because DoModal returns before they are destroyed.
void CStellwardenDlg::RunConfigurationSheet(bool versionOnly) {
    PropertySheet sheet(ui::LoadResString(IDS_CONFIGURATION), this);
    CConfigMailPage mail;
    CConfigPeriodicalPage periodical;
    CConfigMonitoringPage monitoring;
    CConfigVersionPage version;
    for (PropertyPage* page : std::initializer_list<PropertyPage*>{&mail, &periodical, &monitoring, &version}) {
        page->SetHasHelp(false);
    }
    if (versionOnly) {
        sheet.AddPage(&version);
        sheet.SetTitle("");
        sheet.SetActivePage(&version);
    } else {
        // Mail, periodical and monitoring pages are offered only with the server setting on;
        // without it the sheet consists of the version page.
        if (app_.Settings().HLVCtrlSvr != 0) {
            sheet.AddPage(&mail);
            sheet.AddPage(&periodical);
            sheet.AddPage(&monitoring);
        }
        sheet.AddPage(&version);
    }
    sheet.DoModal();
}

void CStellwardenDlg::OnMonitoring() {
    // Only the path is quoted, the arguments stay outside. For a program folder with a blank in
    // its name and level 1 the line is the quoted path followed by /show 1.
    const std::string commandLine =
        QuoteCommandLineArgument(platform::PathAppend(app_.ProgramFolder(), kServerProgramName)) + " /show " +
        std::to_string(level_);
    if (!CStellwardenApp::RunProgram(commandLine, false, false)) {
        ui::MessageBox(IDS_SERVER_NOT_RUN, ui::MB_OK, this);
    }
}

void CStellwardenDlg::OnAbout() {
    std::string version;
    GetModuleFileVersion(version);
    const std::string& folder = app_.ProgramFolder();
    const std::string text = FormatAboutText(ReadAboutTemplate(folder), ReadModelList(folder), version);
    const auto* about = ui::FindControl<QPushButton>(this, IDC_ABOUT);
    // The title is the button's current caption, so the two texts cannot differ.
    ui::MessageBox(this, text, ui::ToStdString(about->text()), ui::MB_OK);
}

// The page in front is asked last because CanLeavePage hides a page that agrees. Asked earlier, it
// could be gone when one of the other two then refused and the window stayed open.
bool CStellwardenDlg::CanClose() {
    // The first page that does not agree ends the question; no page in front counts as agreeing.
    return pages_.calibration->ConfirmClose() && pages_.adjustColor->ConfirmClose() &&
           (currentPage_ == nullptr || currentPage_->CanLeavePage());
}

void CStellwardenDlg::OnSysCommand(unsigned id) {
    // The low four bits of a system command are reserved for the system's own use on Windows, so
    // they are masked off before comparing: 0xF063 counts as 0xF060.
    if ((id & 0xFFF0u) == IDM_VERSION_INFO) {
        RunConfigurationSheet(true);
    } else if ((id & 0xFFF0u) == SC_CLOSE) {
        if (CanClose()) {
            done(ui::IDCANCEL);
        }
    }
}

void CStellwardenDlg::closeEvent(QCloseEvent* event) {
    // The event is refused first and the decision left to OnSysCommand. When the pages agree, done
    // hides the window, and that is how the check below knows to accept the event; when one
    // refuses, the window is still visible and the event stays ignored. QDialog's own handler
    // would close without asking the pages.
    event->ignore();
    OnSysCommand(SC_CLOSE);
    if (isHidden()) {
        event->accept();
    }
}

void CStellwardenDlg::contextMenuEvent(QContextMenuEvent* event) {
    systemMenu_->popup(event->globalPos());
}
