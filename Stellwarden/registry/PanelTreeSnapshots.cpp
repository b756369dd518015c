/*
 * Keeps one copy of a table to go back to, and corrects single rows in it. TakeSnapshot makes the
 * copy once, and it stays until RestoreSnapshot has copied it back or DeleteSnapshot drops it;
 * only then can a new one be taken. The functions that touch files hold a StoreLock over all their
 * steps.
 */
#include "Stellwarden/registry/PanelTreeSnapshots.h"

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/registry/StoreTransaction.h"
#include "TOLVEX/CsvRow.h"
#include "TOLVEX/PanelRow.h"
#include "TOLVEX/TableFile.h"
#include "platform/shared_file.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Copies source over target through a temporary file beside target; false when either step fails.
bool CopyFile(const std::string& source, const std::string& target) {
    std::string content;
    return platform::ReadSharedFile(source, content) && platform::WriteFileAtomic(target, content);
}

} // namespace

void TakeSnapshot(const std::string& table, const std::string& snapshot) {
    StoreLock lock;
    if (TreePathExists(snapshot)) {
        return; // the first snapshot of a session is the one to go back to
    }
    // A missing table becomes an empty one first, so that going back later yields an empty table
    // too.
    if (!TreePathExists(table) && !platform::WriteFileAtomic(table, {})) {
        return;
    }
    CopyFile(table, snapshot);
}

bool RestoreSnapshot(const std::string& snapshot, const std::string& table) {
    StoreLock lock;
    if (!TreePathExists(snapshot) || !CopyFile(snapshot, table)) {
        return false; // a snapshot that could not be copied back stays for another try
    }
    ::unlink(snapshot.c_str());
    return true;
}

void DeleteSnapshot(const std::string& snapshot) {
    StoreLock lock;
    ::unlink(snapshot.c_str());
}

void FormatSnapshotRow(std::string* row, const PANEL_DATA& monitor) {
    TOLVEX_PANEL_DATA record;
    monitor.ToStoreRecord(&record);
    row->clear();
    {
        CsvRowWriter writer(row);
        FormatPanelRow(record, writer);
    }
    row->push_back(',');
}

void PatchSnapshotRow(const std::string& snapshot, bool replace, const PANEL_DATA& monitor) {
    // A quick look without the lock; it is repeated under the lock, as the snapshot may have gone
    // in between.
    if (!TreePathExists(snapshot)) {
        return;
    }
    StoreLock lock;
    const std::string bak = snapshot + ".bak";
    if (!TreePathExists(snapshot) || std::rename(snapshot.c_str(), bak.c_str()) != 0) {
        return;
    }
    std::string old;
    if (!platform::ReadSharedFile(bak, old)) {
        std::rename(bak.c_str(), snapshot.c_str());
        return;
    }
    std::string row;
    FormatSnapshotRow(&row, monitor);
    std::string rows;
    rows.reserve(old.size() + row.size() + kLineEnd.size());
    bool matched = false;
    ForEachLine(old, [&](std::string_view line) {
        CsvFieldReader reader(line);
        // With rows 5, 7, 9 and monitor 7, replacing gives 5, new 7, 9 and dropping gives 5, 9.
        // Other rows are copied as text, without being parsed and formatted again.
        if (reader.ReadInt() != monitor.number) {
            rows.append(line).append(kLineEnd);
            return;
        }
        matched = true;
        if (replace) {
            rows.append(row).append(kLineEnd);
        }
    });
    if (replace && !matched) {
        rows.append(row).append(kLineEnd);
    }
    if (platform::WriteFileAtomic(snapshot, rows)) {
        ::unlink(bak.c_str());
    } else {
        std::rename(bak.c_str(), snapshot.c_str()); // the snapshot as it was, rather than none
    }
}
