// The monitor search: finds the monitors that answer on the LAN (UDP discovery) and on COM ports, identifies each
// one through the dispatcher and adds those whose model the calibration model table lists to the monitor tree.
// RunMonitorSearch runs the worker under the progress window; the worker never touches a widget.
#pragma once

#include <string>
#include <vector>

class CPanelTreeCtrl;
class QWidget;

// A COM port where the search found no monitor because its first query failed, with the link's result code
// (7 cannot open, 10 in use by another program, 8 no answer, ...).
struct SearchMiss {
    int comPort = 0;
    int result = 0;
};

// What the search found besides the monitors it added, for the words of its closing box.
struct SearchReport {
    std::vector<SearchMiss> misses; // the COM ports whose first query failed
    int refusedFull = 0;            // listed monitors the registry could not take: it holds 999
    std::string lockTrouble;        // why the lock folder let no link be locked; the search ended there
};

// What the search worker reads. The tree, the entry list and the result lists belong to the caller and outlive
// the worker.
struct ST_SEARCH_JOB {
    CPanelTreeCtrl* tree = nullptr;               // where found monitors go (its caret's group)
    const std::vector<int>* entries = nullptr;    // 0 = the LAN, n = COM n
    QWidget* progressWindow = nullptr;            // set by the progress window when it starts
    bool daisyChain = false;                      // collect and number the monitor IDs of a chain
    int baudRate = 38400;                         // serial speed of the search and of the found monitors
    std::vector<std::string>* rejected = nullptr; // receives model names the model table does not list, once each
    SearchReport* report = nullptr;               // receives the rest of what was found (may be null)
};

// 0 at once for an empty entry list. Otherwise runs the search under the progress window (caption string 216)
// and returns the number of monitors added; 0 when the worker has not ended within 1000 ms after the window
// closed or its exit code cannot be read.
int RunMonitorSearch(CPanelTreeCtrl* tree, const std::vector<int>& entries, bool daisyChain, int baudRate,
                     std::vector<std::string>* rejected, SearchReport* report = nullptr);

// The worker: returns the number of monitors added to the tree. Posts its progress to the job's window.
int MonitorSearchThreadProc(ST_SEARCH_JOB* job);

// The search port the worker uses: HLVCtrl.ini [Config] SearchPort in the data folder; 0 (the dispatcher's
// default) when it is absent, not a port number, or the file's path cannot be built.
int ReadStoredSearchPort();
// The path of HLVCtrl.ini in the data folder; empty when the data folder is unknown.
std::string SearchConfigIniPath();
