/*
 * Searches LAN addresses and COM ports in two passes per place: a probe link learns the model and,
 * for a chain, the IDs, then each ID is opened on a link of its own and read in full.
 * RunMonitorSearch fills a job, runs the progress window with the worker's functions and takes the
 * count from the thread's exit code. The worker reads its options from that job and returns
 * rejected names, missed ports and lock trouble through the job's pointers. Once a failed open is
 * traced to the lock folder, locksUnusable_ ends the remaining loops.
 */
#include "Stellwarden/registry/MonitorSearch.h"

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/dispatch/CCommunicateDlg.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/dispatch/WorkerNotify.h"
#include "Stellwarden/dispatch/WorkerThread.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/CCalibrationSetting.h"
#include "Stellwarden/registry/CDisplayModelList.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/MonitorSearchText.h"
#include "Stellwarden/registry/OptionBoards.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "link/common/TpxTypes.h"
#include "outside/Zelvarin/Zelvarin.h"
#include "platform/named_lock.h"
#include "platform/number_text.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kSearchTitleId = 216; // "Searching Monitors"
constexpr int kWaitForWorkerMs = 1000;
constexpr char kSearchPortKey[] = "SearchPort";
constexpr int kProbeReplySize = 100;
constexpr int kQueryReplySize = 256;
constexpr int kUnknownFamily = 100;
constexpr int kLanInterface = 1;
constexpr int kSerialInterface = 0;
constexpr int kMaxMonitorId = 255;

// Command progress within one position (the progress window's records bar runs to 20).
constexpr int kProgressOpened = 0;
constexpr int kProgressProbed = 10;
constexpr int kProgressPositionDone = 20;

// One place to search: a LAN address with its data port, or a COM port.
struct Place {
    bool lan = false;
    std::uint32_t ipAddress = 0;
    std::uint32_t port = 0;
    int comPort = 0;

    // A monitor record at this place, reached at the speed and with the ID given.
    void Describe(PANEL_DATA* monitor, int baudRate, int monitorId) const {
        monitor->baudRate = baudRate;
        monitor->monitorId = monitorId;
        if (lan) {
            monitor->ipAddress = ipAddress;
            monitor->dataPort = static_cast<int>(port);
            monitor->interfaceType = kLanInterface;
        } else {
            monitor->comPort = comPort;
            monitor->interfaceType = kSerialInterface;
        }
    }
};

// A dispatcher link closed when it goes out of scope, on the thread that opened it.
class SearchLink {
public:
    // The interface name and flags both come from the record, so Place::Describe must have filled
    // it first. A failed open leaves a null handle, which operator bool reports.
    explicit SearchLink(const PANEL_DATA& monitor)
        : handle_(ZLV_OpenLink(MonitorInterfaceName(monitor).c_str(), SearchOpenFlags(monitor))) {}
    ~SearchLink() { Close(); }
    SearchLink(const SearchLink&) = delete;
    SearchLink& operator=(const SearchLink&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    ZLV_HANDLE get() const { return handle_; }
    // Clearing the handle lets SearchPlace close the link early and the destructor run later
    // without closing it twice.
    void Close() {
        if (handle_) {
            ZLV_CloseLink(handle_);
            handle_ = nullptr;
        }
    }

    // A text query ("Command:POWR????"); the reply is in buffer of size.
    int QueryText(const char* query, char* buffer, int size) const {
        // Buffers are reused from query to query; emptying this one first keeps an earlier reply
        // from passing for a new one when nothing is written.
        buffer[0] = '\0';
        return ZLV_QueryText(handle_, query, buffer, size);
    }

private:
    ZLV_HANDLE handle_;
};

// One object serves one run. The ID buffer is shared by all places and the model table is loaded
// once in Run, before the first place is searched.
class MonitorSearchWorker {
public:
    explicit MonitorSearchWorker(ST_SEARCH_JOB& job) : job_(job) {}

    int Run() {
        const std::vector<int> entries = job_.entries ? *job_.entries : std::vector<int>();
        std::vector<ZLV_LAN_INTERFACE> lan;
        // The LAN is searched only when 0 is the first entry; a 0 further back is passed over by
        // the COM loop.
        if (!entries.empty() && entries.front() == 0) {
            lan = FetchLanList();
            // Entry 0 counts as a position of its own beside the monitors discovered: three LAN
            // monitors and the entries 0, 1, 2 give 3 + 3 = 6.
            Post(COMM_NOTIFY_MONITOR_COUNT, static_cast<long>(lan.size() + entries.size()));
            Post(COMM_NOTIFY_MONITOR, 1);
        }
        CCalibrationSetting setting;
        setting.Load();
        models_.Load(setting.GetDisplayIniPath().c_str());

        // Once the lock folder lets no link be locked, every place left would wait for it in vain.
        int position = 0;
        for (std::size_t i = 0; i < lan.size() && !locksUnusable_; ++i, ++position) {
            Post(COMM_NOTIFY_MONITOR, static_cast<long>(i) + 1);
            SearchPlace(Place{true, lan[i].ipAddress, lan[i].tcpPort, 0});
        }
        for (std::size_t i = 0; i < entries.size() && !locksUnusable_; ++i) {
            // Entry 0 moves the position on as well, although there is no port to search for it.
            Post(COMM_NOTIFY_MONITOR, position++);
            if (entries[i] != 0) {
                SearchPlace(Place{false, 0, 0, entries[i]});
            }
        }
        // Posted after an early end too, so the window hears of the end in either case.
        Post(COMM_NOTIFY_DONE, 0);
        return added_;
    }

private:
    void Post(int code, long value) const {
        // A job without a window is searched all the same, just without progress messages.
        if (job_.progressWindow) {
            ui::PostWindowMessage(job_.progressWindow, WM_WORKER_NOTIFY, static_cast<ui::WPARAM>(code),
                                  static_cast<ui::LPARAM>(value));
        }
    }

    // The LAN monitors that answer the discovery, by address ascending.
    static std::vector<ZLV_LAN_INTERFACE> FetchLanList() {
        void* list = nullptr;
        const int count = ZLV_GetInterfaceList("LAN", ReadStoredSearchPort(), &list);
        std::vector<ZLV_LAN_INTERFACE> lan;
        if (list && count > 0) {
            const auto* entries = static_cast<const ZLV_LAN_INTERFACE*>(list);
            lan.assign(entries, entries + count);
        }
        // The entries were copied above, so the dispatcher's list can be released before sorting.
        // This happens for an empty result too.
        ZLV_ReleaseInterfaceList("LAN", list);
        std::stable_sort(lan.begin(), lan.end(), [](const ZLV_LAN_INTERFACE& a, const ZLV_LAN_INTERFACE& b) {
            return a.ipAddress < b.ipAddress;
        });
        return lan;
    }

    void SearchPlace(const Place& place) {
        // The probe uses ID 0; the IDs of a chain are not known until it has answered.
        PANEL_DATA probe(kPanelKindMonitor);
        place.Describe(&probe, job_.baudRate, 0);
        SearchLink link(probe);
        if (!link) {
            // A failed open is noted as a miss first, then checked against the lock folder, since
            // that decides whether the next places are worth trying.
            NoteMiss(place, TPX_CANNOT_OPEN);
            NoteLockTrouble();
            return;
        }
        Post(COMM_NOTIFY_COMMAND, kProgressOpened);
        char reply[kProbeReplySize];
        int result = link.QueryText("Command:POWR????", reply, sizeof reply);
        // The model is asked only after the first query was answered. Otherwise the first failure
        // stays in result and is what NoteMiss records.
        if (result == TPX_OK) {
            result = link.QueryText("Command:INF1????", reply, sizeof reply);
        }
        NoteMiss(place, result);
        const std::string modelName = result == TPX_OK ? MakeFileNameSafe(reply) : std::string();
        // The placeholder name is replaced only when both queries succeeded, so the family checks
        // below need no separate case for a failed probe.
        CModelCode model("dummy", 0);
        if (result == TPX_OK) {
            model.SetModelName(modelName.c_str(), 0);
        }

        // The buffer still holds the IDs of the previous place; without clearing, they could be
        // taken for this one's.
        ids_.fill('\0');
        if (result == TPX_OK && job_.daisyChain && model.Family() != kUnknownFamily && !model.IsPelmarFamily()) {
            result = ZLV_CollectIds(link.get(), ids_.data(), 0, 0, 0);
            // Forces an end on the list, so that ParseNextListNumber cannot read past the array.
            ids_.back() = '\0';
            // The second call is made only for two or more IDs. It overwrites the list, so the
            // loop below works with the IDs it returns.
            if (result == TPX_OK && CountListNumbers(ids_.data()) > 1) {
                result = ZLV_SetAndCollectIds(link.get(), ids_.data(), 0, 0, 0);
                ids_.back() = '\0';
            }
        }

        // This family skips the second pass: its record holds only the connection and model name,
        // and its link is closed before the tree is given the record.
        if (model.IsPelmarFamily()) {
            ZLV_SendCommand(link.get(), "command", "RSPW0001", 0, 0, 0); // enables power-on by command; not checked
            link.Close();
            probe.modelName = modelName; // registered at the speed it answered at
            AddOrReject(&probe);
            Post(COMM_NOTIFY_COMMAND, kProgressPositionDone);
            return;
        }
        // The second pass opens its own link to the same place, so the probe's must be closed by
        // then.
        link.Close();
        if (result != TPX_OK || model.Family() == kUnknownFamily) {
            Post(COMM_NOTIFY_COMMAND, kProgressPositionDone);
            return;
        }
        Post(COMM_NOTIFY_COMMAND, kProgressProbed);

        std::vector<int> ids;
        // An empty ID list leaves ids empty: the loop below does not run, nothing is added for the
        // place and the division by count is never reached.
        if (job_.daisyChain) {
            const char* cursor = ids_.data();
            int id = 0;
            while (ParseNextListNumber(&id, &cursor)) {
                ids.push_back(id);
            }
        } else {
            ids.push_back(0);
        }
        const int count = static_cast<int>(ids.size());
        for (int k = 0; k < count && !locksUnusable_; ++k) {
            // A single monitor is addressed with ID 0 whatever number it reported. In a longer
            // list 0 and numbers above 255 are skipped: "0,1,300" identifies only 1.
            const int id = count == 1 ? 0 : ids[static_cast<std::size_t>(k)];
            if (id >= 0 && id <= kMaxMonitorId && (id != 0 || count == 1)) {
                IdentifyMonitor(place, id);
            }
            // Fills the second half of the bar: with four IDs, k = 3 gives 10 + 7.5, rounded to
            // 18. The value stays relative to the monitor just finished.
            Post(COMM_NOTIFY_COMMAND, std::lround(kProgressProbed + 10.0 * k / count));
        }
    }

    // A COM port whose probe failed, for the words the registration dialog finds for an empty result.
    void NoteMiss(const Place& place, int result) const {
        // LAN places are left out, because a SearchMiss can name only a COM port.
        if (!place.lan && result != TPX_OK && job_.report) {
            job_.report->misses.push_back({place.comPort, result});
        }
    }

    // After a failed open: whether the lock folder stood in the way, rather than another program on this one link.
    // When it did, no further link can be locked and the search ends.
    void NoteLockTrouble() {
        std::string trouble;
        // A usable folder means that this one link failed for another reason, so the search goes
        // on with the next place.
        if (platform::CheckLockFolder(&trouble)) {
            return;
        }
        locksUnusable_ = true;
        if (job_.report) {
            job_.report->lockTrouble = trouble;
        }
    }

    // The list pointer is the function's own copy, so moving it along leaves the caller's start
    // untouched.
    static int CountListNumbers(const char* list) {
        int count = 0;
        int value = 0;
        while (ParseNextListNumber(&value, &list)) {
            ++count;
        }
        return count;
    }

    // The second pass: one monitor of the place, read in full and added (or its model name rejected).
    void IdentifyMonitor(const Place& place, int monitorId) {
        PANEL_DATA found(kPanelKindMonitor);
        place.Describe(&found, job_.baudRate, monitorId);
        {
            // The inner scope closes the link before AddOrReject hands the record to the tree.
            SearchLink link(found);
            if (!link) {
                // Only lock trouble drops the monitor here; after another kind of open failure the
                // record goes on to AddOrReject unread.
                NoteLockTrouble();
                if (locksUnusable_) {
                    return; // the monitor was not asked: it is neither added nor rejected
                }
            } else {
                ReadMonitor(link, place, monitorId, &found);
            }
        }
        AddOrReject(&found);
    }

    // Model name, serial number and model code are asked in that order, each only if the one
    // before was answered. A failure keeps the fields already read and is not passed on, so the
    // caller still offers the record to the table check.
    void ReadMonitor(const SearchLink& link, const Place& place, int monitorId, PANEL_DATA* found) const {
        char reply[kQueryReplySize];
        int result = link.QueryText("Command:INF1????", reply, sizeof reply);
        if (result == TPX_OK) {
            found->modelName = MakeFileNameSafe(reply);
            const CModelCode model(found->modelName.CStr(), 0);
            bool family3To7 = false;
            // A known model for which the call leaves family3To7 false is stored as not in use.
            if (model.IsKnownModel(&family3To7) && !family3To7) {
                found->inUse = 0;
            }
            // Board results do not touch result, so a refused board query cannot stop the serial
            // number from being read.
            AskOptionBoards(link, model, found);
            result = link.QueryText("Command:SRNO????", reply, sizeof reply);
            if (result == TPX_OK) {
                found->serialNo = MakeFileNameSafe(reply);
                result = link.QueryText("Command:MDEL????", reply, sizeof reply);
                if (result == TPX_OK) {
                    found->modelCode = platform::ParseLeadingInt(reply);
                }
            } else if (result == TPX_UNSELECTED) {
                found->inUse = 0;
            }
        } else if (result == TPX_UNSELECTED) {
            found->inUse = 0; // the monitor is controlled through its other interface
        }
        // The MAC address is asked only after the model code was read; if the query fails, the
        // field stays as it was.
        if (result == TPX_OK && place.lan && (monitorId == 0 || monitorId == 1) &&
            link.QueryText("Command:MACA????", reply, sizeof reply) == TPX_OK) {
            std::string mac;
            FormatMacAddress(&mac, reply);
            found->macAddress = mac;
        }
    }

    // Fits the open link to the two functions ReadOptionBoards expects. Queries need the
    // "Command:" prefix in their text, while settings are sent with "command" as a separate
    // argument.
    static void AskOptionBoards(const SearchLink& link, const CModelCode& model, PANEL_DATA* found) {
        const OptionBoardLink boards{
            [&](const char* query, int* value) {
                return ZLV_QueryNumber(link.get(), (std::string("Command:") + query).c_str(), value, 0, 0, 0);
            },
            [&](const char* command) { return ZLV_SendCommand(link.get(), "command", command, 0, 0, 0); }};
        ReadOptionBoards(model, boards, &found->optionFlags);
    }

    // The model table decides first. A listed model goes to the tree and never to the rejected
    // names, even when the tree refuses it; only a refusal because the registry is full is
    // counted. An unlisted name is stored once, however many monitors report it.
    void AddOrReject(PANEL_DATA* found) {
        const std::string name = found->modelName.Str();
        if (models_.Contains(name.c_str())) {
            bool full = false;
            if (job_.tree && job_.tree->AddFoundMonitor(found, &full)) {
                ++added_;
            } else if (full && job_.report) {
                ++job_.report->refusedFull;
            }
            return;
        }
        if (job_.rejected && std::find(job_.rejected->begin(), job_.rejected->end(), name) == job_.rejected->end()) {
            job_.rejected->push_back(name);
        }
    }

    ST_SEARCH_JOB& job_;
    CDisplayModelList models_;
    std::array<char, kZlvReplySize> ids_{};
    int added_ = 0;
    bool locksUnusable_ = false; // the lock folder lets no link be locked: the search ends
};

// The progress window knows the job only as a void pointer. This function and the two below turn
// it back, so the pointer given to the dialog must be an ST_SEARCH_JOB.
void AttachWindow(void* job, QWidget* window) {
    static_cast<ST_SEARCH_JOB*>(job)->progressWindow = window;
}

int EntryCount(const void* job) {
    const auto* search = static_cast<const ST_SEARCH_JOB*>(job);
    return search->entries ? static_cast<int>(search->entries->size()) : 0;
}

int ThreadProc(void* job) {
    return MonitorSearchThreadProc(static_cast<ST_SEARCH_JOB*>(job));
}

} // namespace

std::string SearchConfigIniPath() {
    const char* dataFolder = PanelTreeApp().GetDataFolder();
    if (!dataFolder || dataFolder[0] == '\0') {
        return {};
    }
    return platform::PathAppend(dataFolder, kConfigIniName);
}

int ReadStoredSearchPort() {
    const std::string path = SearchConfigIniPath();
    if (path.empty()) {
        return 0;
    }
    const int port = platform::ReadProfileInt(kConfigSection, kSearchPortKey, 0, path);
    // A stored value outside 0 to 65535, such as 70000 or -1, counts as no setting.
    return port >= 0 && port <= 65535 ? port : 0;
}

int MonitorSearchThreadProc(ST_SEARCH_JOB* job) {
    return job ? MonitorSearchWorker(*job).Run() : 0;
}

int RunMonitorSearch(CPanelTreeCtrl* tree, const std::vector<int>& entries, bool daisyChain, int baudRate,
                     std::vector<std::string>* rejected, SearchReport* report) {
    if (entries.empty()) {
        return 0;
    }
    // The functions are registered before the dialog is built, so they are in place when it starts
    // the worker.
    CCommunicateDlg::SetSearchWorker({AttachWindow, EntryCount, ThreadProc});
    ST_SEARCH_JOB job;
    job.tree = tree;
    // The job holds pointers to the caller's lists, not copies; results appear in them while the
    // window is still open.
    job.entries = &entries;
    job.daisyChain = daisyChain;
    job.baudRate = baudRate;
    job.rejected = rejected;
    job.report = report;
    CCommunicateDlg progress(CCommunicateDlg::kModeSearch, &job, kSearchTitleId, tree ? tree->window() : nullptr);
    progress.DoModal();
    WorkerThread* worker = progress.GetThreadHandle();
    if (!worker || !worker->WaitFor(kWaitForWorkerMs)) {
        return 0;
    }
    return worker->ExitCode().value_or(0);
}
