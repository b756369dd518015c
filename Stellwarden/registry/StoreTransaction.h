// Store transactions of the monitor tree: the store's cross-process lock held from open to close, and one table
// opened, changed, saved and closed inside it.
#pragma once

#include "TOLVEX/TOLVEX.h"

#include <string>
#include <string_view>

struct PanelTreeFiles;

// Holds TOLVEX_Lock from construction until Release or destruction. Taking it first finishes a pair of tables
// that an interrupted ReplaceStoreTables left (FinishStoreTables), so that nothing under the lock meets the
// new monitors beside the old groups.
class StoreLock {
public:
    StoreLock();
    ~StoreLock() { Release(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    void Release() {
        if (held_) {
            held_ = false;
            TOLVEX_Unlock();
        }
    }

private:
    bool held_ = true;
};

enum class StoreTable { Panels, Groups };

// How a transaction treats a missing table file: a new empty table, or no table at all (deletions).
enum class MissingTable { OpenEmpty, LeaveClosed };

// One change of one table under the lock. The table is opened by its path when the file exists, else as missing
// says; every way out closes it and then releases the lock.
class StoreTransaction {
public:
    StoreTransaction(StoreTable table, std::string path, MissingTable missing = MissingTable::OpenEmpty);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    // False when the store could not open the table (it showed why).
    bool IsOpen() const { return handle_ != nullptr; }
    // The file did not exist (and LeaveClosed left the table closed).
    bool FileMissing() const { return fileMissing_; }
    void* Handle() const { return handle_; }
    // Writes the table to its path; false when the store could not (it showed why).
    bool Save();
    // Deletes the first record of number, when there is one; false when the table is not open or the store
    // refused.
    bool DeleteRecord(int number);
    // Closes the table and releases the lock; nothing on a second call.
    void End();

private:
    StoreTable table_;
    std::string path_;
    StoreLock lock_;
    void* handle_ = nullptr;
    bool fileMissing_ = false;
};

// Deletes the record of number from the table file in one transaction: true when the file does not exist or
// the deletion (of the record, when found) was saved.
bool DeleteStoredRecord(StoreTable table, const std::string& path, int number);

// The two table files as they were before both are replaced.
struct StoreTablesBefore {
    std::string panels;
    std::string groups;
    bool panelsExisted = false;
    bool groupsExisted = false;
};

// Reads both tables; the caller holds the store lock. A missing table reads as empty. False, with the path, when
// one exists but cannot be read.
bool ReadStoreTables(const PanelTreeFiles& files, StoreTablesBefore* before, std::string* failedPath);

// Replaces both tables as one step; the caller holds the store lock. Both new tables are written in full beside
// the old ones first, then a mark says the pair is complete, then both take their names. A save killed before the
// mark leaves the old pair (its new tables are dropped later); one killed after it is finished by
// FinishStoreTables. A failure changes nothing: a table already replaced is put back as before held it (or
// removed when it did not exist). False, with the path, when a table could not be written.
bool ReplaceStoreTables(const PanelTreeFiles& files, const StoreTablesBefore& before, std::string_view panels,
                        std::string_view groups, std::string* failedPath);

// Finishes what an interrupted ReplaceStoreTables left: a complete pair takes its names, an incomplete one is
// dropped. The caller holds the store lock. False, with the table's path and the system's reason, when a table
// of a complete pair cannot take its name.
bool FinishStoreTables(const PanelTreeFiles& files, std::string* failedPath, std::string* reason = nullptr);

// At start-up, before anything reads the tables: FinishStoreTables under the store lock. When it fails the operator
// is told (62550, the table and the reason); the tables stay as they are.
void FinishStoreTablesAtStart(const PanelTreeFiles& files);
