// The undo snapshots of the video wall page: copies of Panels.csv and Groups.csv as Panels.tmp and Groups.tmp,
// restored when the page's changes are cancelled, and one-row patches of Panels.tmp for changes made elsewhere
// meanwhile. Every file operation runs under the store lock; failures are ignored.
#pragma once

#include <string>

struct PANEL_DATA;

// When snapshot does not exist: table is created empty when missing, then copied to snapshot.
void TakeSnapshot(const std::string& table, const std::string& snapshot);

// When snapshot exists: copied over table, then deleted. True when the table was restored.
bool RestoreSnapshot(const std::string& snapshot, const std::string& table);

void DeleteSnapshot(const std::string& snapshot);

// The monitor's Panels.csv row with a comma after every field, the last one too; no line end.
void FormatSnapshotRow(std::string* row, const PANEL_DATA& monitor);

// When snapshot exists: every row whose first field is the monitor's number is replaced by the monitor's row
// (replace) or dropped; with replace and no such row the monitor's row is appended. The old snapshot is kept as
// "<snapshot>.bak" while the new one is written and put back when that fails.
void PatchSnapshotRow(const std::string& snapshot, bool replace, const PANEL_DATA& monitor);
