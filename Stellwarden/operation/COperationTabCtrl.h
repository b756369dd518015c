// The tab control on the right of the operation page. It owns every operation tab page, decides which tabs
// exist for the selection, input, power state and authority, shows the page of the chosen tab (or the message
// page saying why nothing can be done), passes the single/multi mode and the input on to the pages, reads a
// shown page that has not been read yet, and collects the pages' records for sending and receiving all values.
#pragma once

#include "Stellwarden/kit/TabHost.h"
#include "Stellwarden/operation/tabs/CAVPictureOperation.h"
#include "Stellwarden/operation/tabs/CAudioOperation.h"
#include "Stellwarden/operation/tabs/CFunctionOperation.h"
#include "Stellwarden/operation/tabs/CIROperation.h"
#include "Stellwarden/operation/tabs/CInvalidOperation.h"
#include "Stellwarden/operation/tabs/COptionOperation.h"
#include "Stellwarden/operation/tabs/CPCPictureOperation.h"
#include "Stellwarden/operation/tabs/CQXBRcOperation.h"
#include "Stellwarden/operation/tabs/CRCOperation.h"
#include "Stellwarden/operation/tabs/CScreenOperation.h"
#include "Stellwarden/operation/tabs/CSetupOperation.h"

#include <cstdint>
#include <vector>

class COperationTabCtrl : public TabHost {
public:
    // The kinds of tab.
    enum TabKind : int {
        kTabMessage = 0,
        kTabControl = 1,
        kTabScreen = 2,
        kTabPicture = 3,
        kTabAudio = 4,
        kTabSetup = 5,
        kTabOption = 6,
        kTabFunction = 7,
        kTabBoard = 8,
        kTabRcSimulation = 9,
    };
    // The tab sets.
    enum TabSet : int {
        kTabSetMessage = 1,
        kTabSetNormal = 2,
        kTabSetBoard = 3,
    };

    explicit COperationTabCtrl(QWidget* parent = nullptr);

    // Once, from the operation page's initialisation: creates every page inside the display area, shows the
    // message tab and disables the control.
    void Init(CPanelTreeCtrl* tree, ST_MONITOR_SETTING* settings, ST_QXB_SETTING* boardSettings,
              std::uint16_t authorityMask, CModelCode* model);

    // Chooses the tab set for the selection and shows the page of tab requestedIndex (when above 0) or tabIndex.
    void SelectPage(int tabIndex, int requestedIndex);
    // The operator chose a tab.
    void OnSelChange();
    void SetMultiMode(bool multi);
    void SetInputMode(int inputMode, bool powered, int requestedIndex);
    void SetTabSet(int mode);
    // Reads the current page from the selected monitors when it has not been read (single mode only).
    void AutoReceive();
    void RefreshCurrentPage();
    // The mute display of the CONTROL and expansion-board pages.
    void SetMute(bool on);

    // Records of sending or reading all values, written to out unless it is null; the count. boardOnly: the
    // expansion-board page's alone.
    int BuildAllSendRecords(ST_MONITOR_COMMAND* out, bool boardOnly);
    int BuildAllReceiveRecords(ST_MONITOR_COMMAND* out, bool boardOnly);
    // As BuildAllReceiveRecords, but only the pages that have not been read.
    int BuildPendingReceiveRecords(ST_MONITOR_COMMAND* out, bool boardOnly);
    // As BuildAllSendRecords, but each page gives every value of its block (a loaded setting file goes out so).
    int BuildAllRestoreRecords(ST_MONITOR_COMMAND* out, bool boardOnly);
    // Brings the values of the pages that BuildAllSendRecords sends inside the ranges, and to the choices, their
    // pages give them for the model and input, so that what goes out is what the pages show.
    void ClampToPageRanges(bool boardOnly);

    // One page's part of reading all values: the page and the tab label the operator knows it by.
    struct RECEIVE_PART {
        CBaseOperation* page;
        int labelId;
    };
    // The pages of BuildAllReceiveRecords (pendingOnly: of BuildPendingReceiveRecords), in order.
    std::vector<RECEIVE_PART> ReceiveParts(bool boardOnly, bool pendingOnly);

    // ---- The tab items ----
    int TabSet() const { return tabSet_; }

    // The page shown; null before Init.
    CBaseOperation* CurrentPage() const { return currentPage_; }
    bool IsOperationAllowed() const { return operationAllowed_; }

    // The pages.
    CRCOperation& ControlPage() { return controlPage_; }
    CAVPictureOperation& AvPicturePage() { return avPicturePage_; }
    CPCPictureOperation& PcPicturePage() { return pcPicturePage_; }
    CInvalidOperation& MessagePage() { return messagePage_; }
    CScreenOperation& ScreenPage() { return screenPage_; }
    CAudioOperation& AudioPage() { return audioPage_; }
    CSetupOperation& SetupPage() { return setupPage_; }
    COptionOperation& OptionPage() { return optionPage_; }
    CFunctionOperation& FunctionPage() { return functionPage_; }
    CQXBRcOperation& BoardPage() { return boardPage_; }
    CIROperation& RcSimulationPage() { return rcSimulationPage_; }

private:
    void OnTabChosen() override { OnSelChange(); }
    // The tabs along the top, the display area below them, every page filling the display area.
    void LayOut() override;
    // The message page with the string textId.
    CBaseOperation* ShowsMessage(int textId);
    // The page of a tab kind for the current input; null for a kind without one.
    CBaseOperation* PageOfKind(int kind);
    // The PICTURE page of the current input's kind.
    CBaseOperation& PicturePage();
    // The pages that take part in sending all values, in order.
    std::vector<CBaseOperation*> SendPages(bool boardOnly);
    // The program setting adds the RC SIMULATION tab.
    static bool RcSimulationOffered();
    static int CollectReceiveRecords(const std::vector<RECEIVE_PART>& parts, ST_MONITOR_COMMAND* out);

    // The pages; each lives exactly as long as the tab control.
    CRCOperation controlPage_;
    CAVPictureOperation avPicturePage_;
    CPCPictureOperation pcPicturePage_;
    CInvalidOperation messagePage_;
    CScreenOperation screenPage_;
    CAudioOperation audioPage_;
    CSetupOperation setupPage_;
    COptionOperation optionPage_;
    CFunctionOperation functionPage_;
    CQXBRcOperation boardPage_;
    CIROperation rcSimulationPage_;

    std::uint16_t authorityMask_ = 0;
    int tabSet_ = 0;
    bool multiMode_ = true;
    int inputMode_ = 0;
    bool powered_ = false;
    bool operationAllowed_ = true;
    CBaseOperation* currentPage_ = nullptr;
    CPanelTreeCtrl* tree_ = nullptr;
    CModelCode* model_ = nullptr;
};
