/*
 * Keeps one tab bar and a set of operation pages in step with the tree selection, the authority
 * mask, the power state and the input mode. Changes of mode, input or tab lead to SelectPage,
 * which picks the tab set, finds the page for the tab's kind, shows it and has AutoReceive read
 * its values if they are still unread. The pages work on setting blocks passed in through Init,
 * which must run first. The later methods walk lists of pages to build send, restore and receive
 * records for the dialog or to fit values to the pages' ranges.
 */
#include "Stellwarden/operation/COperationTabCtrl.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/operation/COperationDlg.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "ui/strings.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>

namespace {

// Tab labels.
constexpr int kIdsTabMessage = 267;
constexpr int kIdsTabControl = 102;
constexpr int kIdsTabScreen = 104;
constexpr int kIdsTabPicture = 103;
constexpr int kIdsTabAudio = 115;
constexpr int kIdsTabSetup = 112;
constexpr int kIdsTabOption = 117;
constexpr int kIdsTabFunction = 118;
constexpr int kIdsTabBoard = 276;
constexpr int kIdsTabRcSimulation = 490;

// Why the message page is shown.
constexpr int kIdsSelectInputMode = 113;      // "Please select Input Mode."
constexpr int kIdsNoSupportInInputMode = 114; // "No support in this Input Mode."
constexpr int kIdsNoAuthority = 163;          // "Operation is not available because of authority."
constexpr int kIdsPowerOn = 202;              // "Please power on the monitor and input signal."
constexpr int kIdsPowerOnlyWithBoard = 246;   // TV-type monitors mixed with others
constexpr int kIdsSettingsNotUnified = 248;   // models or expansion boards differ

// What GetSelectionModelKind answers.
constexpr int kSelectionNone = 0;
constexpr int kSelectionOneModel = 1;
constexpr int kSelectionMixed = 2;
constexpr int kSelectionMixedWithBoard = 3;

// An input counts as a PC input when GetPcInputName has a name for it; the null answer is the
// whole test.
bool IsPcInput(int inputMode) {
    return GetPcInputName(inputMode) != nullptr;
}

} // namespace

COperationTabCtrl::COperationTabCtrl(QWidget* parent) : TabHost(parent) {}

void COperationTabCtrl::Init(CPanelTreeCtrl* tree, ST_MONITOR_SETTING* settings, ST_QXB_SETTING* boardSettings,
                             std::uint16_t authorityMask, CModelCode* model) {
    // The tab texture of the page backgrounds is the style's own: nothing to switch on here.
    tree_ = tree;
    authorityMask_ = authorityMask;
    model_ = model;
    // This must be settled before the first SetTabSet below, which reads operationAllowed_ to
    // decide between the real tabs and the lone message tab.
    if ((authorityMask & kCustomizeOperation) == 0)
        operationAllowed_ = false;
    SetTabSet(kTabSetMessage);

    CBaseOperation* const pages[] = {&controlPage_,      &avPicturePage_, &pcPicturePage_, &messagePage_,
                                     &screenPage_,       &audioPage_,     &setupPage_,     &optionPage_,
                                     &rcSimulationPage_, &functionPage_,  &boardPage_};
    // The cast gives null when the parent widget is not a COperationDlg, so the function page may
    // be handed a null dialog here.
    functionPage_.SetOperationDialog(dynamic_cast<COperationDlg*>(parentWidget()));
    for (CBaseOperation* page : pages) {
        page->SetModel(model);
        // The board page works on the board block and the other pages share the one settings
        // block, so a value changed through one of those pages is in the block the others use.
        if (page == &boardPage_)
            boardPage_.AttachBoardSetting(tree, boardSettings);
        else
            page->Attach(tree, settings);
        page->Create(this);
        page->raise();
    }
    LayOut();
    SelectPage(0, 0);
    // The control stays disabled until SetInputMode reports power or is called in multi mode.
    setEnabled(false);
}

void COperationTabCtrl::LayOut() {
    TabHost::LayOut();
    // Every page takes the display area inside its frame, as a tab control's pages do.
    const QRect pageArea = PageArea();
    for (QWidget* page : std::initializer_list<QWidget*>{&controlPage_, &avPicturePage_, &pcPicturePage_, &messagePage_,
                                                         &screenPage_, &audioPage_, &setupPage_, &optionPage_,
                                                         &functionPage_, &boardPage_, &rcSimulationPage_}) {
        page->setFixedSize(pageArea.size());
        page->move(pageArea.topLeft());
    }
}

// ---- Tab items ----

void COperationTabCtrl::SetTabSet(int mode) {
    // Asking for the set already shown keeps the tabs and the current tab untouched, so SelectPage
    // can call this on each run without losing the user's place.
    if (mode == tabSet_)
        return;
    tabSet_ = mode;
    // Removing and adding tabs moves the bar's current index. Its signals are held back so that a
    // half-built bar cannot start another page selection.
    const QSignalBlocker quiet(TabBar());
    RemoveAllTabs();
    if (!operationAllowed_) {
        AddTab(kIdsTabMessage, kTabMessage);
        return;
    }
    switch (mode) {
    case kTabSetNormal: {
        // Control is put first without a check, so index 0 exists in this set. The positions after
        // it depend on the mask: with only the audio and option bits set, index 1 is Audio and
        // index 2 is Option. Pages are therefore looked up by the tab's kind, not by its index.
        AddTab(kIdsTabControl, kTabControl);
        const struct {
            std::uint16_t bit;
            int labelId;
            int kind;
        } optional[] = {
            {kCustomizeScreen, kIdsTabScreen, kTabScreen}, {kCustomizePicture, kIdsTabPicture, kTabPicture},
            {kCustomizeAudio, kIdsTabAudio, kTabAudio},    {kCustomizeSetup, kIdsTabSetup, kTabSetup},
            {kCustomizeOption, kIdsTabOption, kTabOption}, {kCustomizeFunction, kIdsTabFunction, kTabFunction}};
        for (const auto& tab : optional) {
            if ((authorityMask_ & tab.bit) != 0)
                AddTab(tab.labelId, tab.kind);
        }
        if (RcSimulationOffered())
            AddTab(kIdsTabRcSimulation, kTabRcSimulation);
        break;
    }
    case kTabSetBoard:
        AddTab(kIdsTabBoard, kTabBoard);
        break;
    default:
        AddTab(kIdsTabMessage, kTabMessage);
        break;
    }
}

// ---- Choosing the page ----

CBaseOperation* COperationTabCtrl::ShowsMessage(int textId) {
    // There is one message page for all reasons, so each call replaces the text of the one before.
    messagePage_.SetMessageText(ui::LoadResString(textId).c_str());
    return &messagePage_;
}

CBaseOperation& COperationTabCtrl::PicturePage() {
    if (IsPcInput(inputMode_))
        return pcPicturePage_;
    return avPicturePage_;
}

CBaseOperation* COperationTabCtrl::PageOfKind(int kind) {
    switch (kind) {
    case kTabControl:
        return &controlPage_;
    case kTabScreen: {
        // Either condition is enough: an analogue PC input on any model, or any input on a model
        // of family 5 or later. With no model set, only the first can hold. Otherwise the Screen
        // tab stays in the bar but shows a message.
        const bool analoguePcInput = IsPcInput(inputMode_) && IsAnalogInput(inputMode_);
        if (analoguePcInput || (model_ && model_->IsFamily5OrLater()))
            return &screenPage_;
        return ShowsMessage(kIdsNoSupportInInputMode);
    }
    case kTabPicture:
        return &PicturePage();
    case kTabAudio:
        return &audioPage_;
    case kTabSetup:
        return &setupPage_;
    case kTabOption:
        return &optionPage_;
    case kTabFunction:
        return &functionPage_;
    case kTabBoard:
        return &boardPage_;
    case kTabRcSimulation:
        return &rcSimulationPage_;
    default:
        return nullptr;
    }
}

void COperationTabCtrl::SelectPage(int tabIndex, int requestedIndex) {
    CBaseOperation* page = currentPage_;
    // The checks below run from the most basic to the most specific and the first that fails
    // supplies the message: selection, authority, power, input. A null tree counts as no
    // selection. Power is checked only outside multi mode.
    const int kind = tree_ ? tree_->GetSelectionModelKind(nullptr, nullptr) : kSelectionNone;
    if (kind != kSelectionOneModel) {
        SetTabSet(kTabSetMessage);
        const int textId = kind == kSelectionMixed            ? kIdsSettingsNotUnified
                           : kind == kSelectionMixedWithBoard ? kIdsPowerOnlyWithBoard
                                                              : kIdsSelectMonitor;
        page = ShowsMessage(textId);
    } else if (!operationAllowed_) {
        SetTabSet(kTabSetMessage);
        page = ShowsMessage(kIdsNoAuthority);
    } else if (!multiMode_ && !powered_) {
        SetTabSet(kTabSetMessage);
        page = ShowsMessage(kIdsPowerOn);
    } else if (inputMode_ == 0) {
        SetTabSet(kTabSetMessage);
        page = ShowsMessage(kIdsSelectInputMode);
    } else {
        PanelDataArray selected;
        tree_->GetSelectedMonitors(&selected);
        // The selection is of one model at this point, so the first monitor speaks for all of
        // them.
        const bool boardModel = !selected.empty() && IsPelmarModelName(selected.front()->modelName.CStr());
        SetTabSet(boardModel ? kTabSetBoard : kTabSetNormal);
        // A requested index of 0 means no request, and the tab index is used. That index may come
        // from the bar before SetTabSet rebuilt it, hence the range check: index 5 in a new set of
        // three tabs becomes 0.
        int index = requestedIndex > 0 ? requestedIndex : tabIndex;
        if (index < 0 || index >= GetItemCount())
            index = 0;
        if (requestedIndex > 0 && requestedIndex == index)
            SetCurSel(index);
        // A kind without a page gives null, and the page shown so far stays.
        if (CBaseOperation* ofKind = PageOfKind(GetItemKind(index)))
            page = ofKind;
    }
    if (!page)
        return;
    if (currentPage_ && currentPage_ != page)
        currentPage_->hide();
    // Mode and input go in before the page is shown and read, because its records and controls may
    // depend on them. This also brings up to date a page that SetInputMode passed over, such as
    // the picture page not in use at the time.
    page->SetMultiMode(multiMode_);
    page->SetInputMode(inputMode_);
    page->show();
    page->setFocus();
    currentPage_ = page;
    AutoReceive();
}

void COperationTabCtrl::OnSelChange() {
    SelectPage(GetCurSel(), 0);
}

void COperationTabCtrl::AutoReceive() {
    if (!currentPage_)
        return;
    CBaseOperation* page = currentPage_;
    // In multi mode nothing is read on showing a page. To force a fresh read in single mode, the
    // received marks are cleared first, as LoadSettingFile does after a failed send.
    if (multiMode_ || !page->NeedsReceive()) {
        page->EnableByReadState();
        return;
    }
    PanelDataArray monitors;
    if (tree_)
        tree_->GetSelectedMonitors(&monitors);
    if (!monitors.empty()) {
        // Called with null, the page only counts its records; the second call fills the array of
        // that size, and the minimum keeps the batch from running past it.
        const int count = page->BuildReceiveRecords(nullptr);
        if (count > 0) {
            std::vector<ST_MONITOR_COMMAND> records(static_cast<size_t>(count));
            const int built = std::min(count, page->BuildReceiveRecords(records.data()));
            // A failed read has shown its error box; the page shows what the record holds, and stays to be read
            // again, so that neither the next showing nor a saved file takes that for the monitor's.
            if (RunCommandBatch(built, records.data(), &monitors, page->GetReceiveCaptionId(), 0, nullptr, false))
                page->SetReceived(true);
        }
    }
    // This is reached with no monitors, no records or a failed batch as well. The controls are
    // enabled last because the received mark may just have been set.
    page->Refresh();
    page->EnableByReadState();
}

void COperationTabCtrl::RefreshCurrentPage() {
    if (!currentPage_)
        return;
    // Redraws from the block without asking the monitor, which is what LoadSettingFile needs once
    // the file's values have been accepted.
    currentPage_->Refresh();
    currentPage_->EnableByReadState();
}

void COperationTabCtrl::SetMute(bool on) {
    // Both pages are told, whichever is shown, so a later change between a board model and another
    // finds the state in place.
    controlPage_.SetMute(on);
    boardPage_.SetMute(on);
}

// ---- Mode and input ----

void COperationTabCtrl::SetMultiMode(bool multi) {
    if (multi == multiMode_)
        return;
    multiMode_ = multi;
    // Without a current tab only the flag is kept; SelectPage hands it to the page it shows later.
    if (GetCurSel() < 0)
        return;
    CBaseOperation* const pages[] = {&controlPage_, &screenPage_, &pcPicturePage_, &avPicturePage_, &audioPage_,
                                     &setupPage_,   &optionPage_, &functionPage_,  &boardPage_,     &rcSimulationPage_};
    for (CBaseOperation* page : pages)
        page->SetMultiMode(multi);
    // Passing through the message set forces a rebuild. Going straight from the normal set to the
    // normal set would return early and leave the bar on, say, tab 3 while the page of tab 0 came
    // up.
    SetTabSet(kTabSetMessage);
    SelectPage(0, 0);
}

void COperationTabCtrl::SetInputMode(int inputMode, bool powered, int requestedIndex) {
    bool changed = false;
    // In multi mode both blocks run on each call, even with equal values, so the page is always
    // selected anew. In single mode a call that changes nothing ends without touching the page or
    // starting a read.
    if (multiMode_ || powered != powered_) {
        powered_ = powered;
        setEnabled(multiMode_ || powered_);
        changed = true;
    }
    if (multiMode_ || inputMode != inputMode_) {
        // Must be set before the list below is built, since PicturePage chooses by inputMode_.
        inputMode_ = inputMode;
        CBaseOperation* const pages[] = {&controlPage_, &screenPage_,   &PicturePage(), &audioPage_,       &setupPage_,
                                         &optionPage_,  &functionPage_, &boardPage_,    &rcSimulationPage_};
        for (CBaseOperation* page : pages)
            page->SetInputMode(inputMode);
        changed = true;
    }
    if (!changed)
        return;
    if (GetCurSel() >= 0)
        SelectPage(GetCurSel(), requestedIndex);
}

// ---- Records of all pages ----

bool COperationTabCtrl::RcSimulationOffered() {
    return theAppSettings.RCSimulation != 0;
}

std::vector<CBaseOperation*> COperationTabCtrl::SendPages(bool boardOnly) {
    if (boardOnly)
        return {&boardPage_};
    std::vector<CBaseOperation*> pages;
    // With no input chosen, the picture, control and audio pages are left out and only the three
    // pages after them contribute. The order of this list is the order of the records.
    if (inputMode_ != 0)
        pages = {&PicturePage(), &controlPage_, &audioPage_};
    pages.insert(pages.end(), {&setupPage_, &optionPage_, &functionPage_});
    return pages;
}

int COperationTabCtrl::BuildAllSendRecords(ST_MONITOR_COMMAND* out, bool boardOnly) {
    int total = 0;
    // Null makes this a counting pass. When filling, each page writes behind the one before: pages
    // giving 3, 5 and 2 records start at 0, 3 and 8. The caller sizes the array from the counting
    // pass, so the input and the values must not change in between.
    for (CBaseOperation* page : SendPages(boardOnly))
        total += page->BuildSendRecords(true, out ? out + total : nullptr);
    return total;
}

int COperationTabCtrl::BuildAllRestoreRecords(ST_MONITOR_COMMAND* out, bool boardOnly) {
    int total = 0;
    for (CBaseOperation* page : SendPages(boardOnly))
        total += page->BuildRestoreRecords(out ? out + total : nullptr);
    return total;
}

// LoadSettingFile calls this after taking over the file's values and before sending them, so it
// covers the same pages as the send records.
void COperationTabCtrl::ClampToPageRanges(bool boardOnly) {
    for (CBaseOperation* page : SendPages(boardOnly)) {
        // The page ranges its items again from the model, the input and the values they depend on first; the
        // blocks just taken count as read, so a page that waited for a read offers its controls again.
        page->SetInputMode(page->InputMode());
        page->EnableByReadState();
        page->ClampValuesToRanges();
        page->FitChoicesToOffer();
    }
}

std::vector<COperationTabCtrl::RECEIVE_PART> COperationTabCtrl::ReceiveParts(bool boardOnly, bool pendingOnly) {
    std::vector<RECEIVE_PART> parts;
    if (boardOnly) {
        parts = {{&boardPage_, kIdsTabBoard}};
    } else {
        // Each page is paired with its tab label, so a caller can name the part it is reading.
        // Unlike SendPages, this list does not shrink when no input is chosen.
        parts = {{&controlPage_, kIdsTabControl}, {&PicturePage(), kIdsTabPicture}, {&audioPage_, kIdsTabAudio},
                 {&setupPage_, kIdsTabSetup},     {&optionPage_, kIdsTabOption},    {&functionPage_, kIdsTabFunction}};
        // A tab this installation does not show is neither read nor named: its block is in no file.
        if (RcSimulationOffered())
            parts.push_back({&rcSimulationPage_, kIdsTabRcSimulation});
    }
    // Pages already read drop out, so the list can end up empty and the record count 0.
    if (pendingOnly)
        std::erase_if(parts, [](const RECEIVE_PART& part) { return !part.page->NeedsReceive(); });
    return parts;
}

int COperationTabCtrl::CollectReceiveRecords(const std::vector<RECEIVE_PART>& parts, ST_MONITOR_COMMAND* out) {
    int total = 0;
    for (const RECEIVE_PART& part : parts)
        total += part.page->BuildReceiveRecords(out ? out + total : nullptr);
    return total;
}

int COperationTabCtrl::BuildAllReceiveRecords(ST_MONITOR_COMMAND* out, bool boardOnly) {
    return CollectReceiveRecords(ReceiveParts(boardOnly, false), out);
}

int COperationTabCtrl::BuildPendingReceiveRecords(ST_MONITOR_COMMAND* out, bool boardOnly) {
    // The list is made anew on each call. A page marked as received between the counting and the
    // filling call would drop out, and the count would no longer match.
    return CollectReceiveRecords(ReceiveParts(boardOnly, true), out);
}
