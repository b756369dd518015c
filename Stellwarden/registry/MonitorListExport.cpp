// Writing the monitor list file.
#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/MonitorListFile.h"
#include "Stellwarden/registry/MonitorListText.h"
#include "TOLVEX/CsvRow.h"
#include "TOLVEX/StoredText.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kEnlargeExecuted = 2;

void AppendInt(std::string* row, int value) {
    row->append(std::to_string(value)).push_back(',');
}

void AppendBool(std::string* row, int value) {
    row->append(value ? "true" : "false").push_back(',');
}

// Without escapes a comma or a line break in a text would shift every later field, so it is written as a blank.
void AppendText(std::string* row, std::string_view text, NodeRowTexts texts) {
    if (texts == NodeRowTexts::Escaped) {
        // Two bytes for each character cover a text in which all of them need a backslash, and the
        // extra one keeps the buffer from being empty when the text is. EscapeCsvField returns the
        // end of what it wrote, so append takes the range between two pointers.
        std::vector<char> escaped(text.size() * 2 + 1);
        row->append(escaped.data(), EscapeCsvField(text, escaped.data()));
        row->push_back(',');
        return;
    }
    for (const char c : text) {
        row->push_back(c == ',' || c == '\r' || c == '\n' ? ' ' : c);
    }
    row->push_back(',');
}

// Takes no NodeRowTexts: the log-in texts go out in the form EncodeStoredText gives them in both
// kinds of row.
void AppendEncoded(std::string* row, const PanelText& text) {
    std::string stored;
    EncodeStoredText(text.CStr(), &stored);
    row->append(stored).push_back(',');
}

// The caret item's ancestors below the root, from the top level down to its parent.
std::vector<HTREEITEM> AncestorsOf(const CPanelTreeCtrl& tree, HTREEITEM item) {
    std::vector<HTREEITEM> chain;
    for (HTREEITEM up = item->parent(); up && up != tree.GetRootItem(); up = up->parent()) {
        // Putting each parent in front reverses the upward walk: for a monitor in group B inside
        // group A the result is A, B. An item directly below the root gives an empty list.
        chain.insert(chain.begin(), up);
    }
    return chain;
}

// Writes an item before its children, to any depth. The import looks a parent up among the group
// rows it has already read, so a child written ahead of its group would end up at the top level.
// The item must have data, so this is not for the root.
void WriteSubtree(const CPanelTreeCtrl& tree, CCsvFile* file, HTREEITEM item) {
    WriteNodeRow(file, *tree.GetItemData(item));
    for (int i = 0; i < item->childCount(); ++i) {
        WriteSubtree(tree, file, item->child(i));
    }
}

// Carries the three layout numbers only, as in "Root,0,2,2,". The root's bezel widths are not
// written, and the import keeps those of its own site.
void WriteRootLine(CPanelTreeCtrl& tree, CCsvFile* file) {
    const tagTOLVEX_GROUP_DATA& root = *tree.GetRootGroupData();
    std::string line = "Root,";
    AppendInt(&line, root.portrait);
    AppendInt(&line, root.rows);
    AppendInt(&line, root.columns);
    file->AppendText(line.c_str());
    file->WriteLine();
}

// Only OK goes on; nothing is exported without a caret.
bool ConfirmExport(const CPanelTreeCtrl& tree, QWidget* owner) {
    HTREEITEM caret = tree.GetCaretItem();
    if (!caret) {
        return false;
    }
    const PANEL_DATA* data = tree.GetItemData(caret);
    ui::MessageRequest request;
    // A caret item without data is the root, so the question is then about the whole tree and the
    // placeholder is filled with an empty name.
    request.textId = !data ? kIdsExportAll : data->kind == kPanelKindGroup ? kIdsExportGroup : kIdsExportMonitor;
    request.text = FillTextPlaceholders(ui::LoadResString(request.textId), {data ? data->name.Str() : ""});
    request.type = ui::MB_OKCANCEL | ui::MB_ICONQUESTION;
    request.owner = owner;
    return ui::Prompt(request) == ui::IDOK;
}

} // namespace

// The order of these calls is the file format, since the import finds fields by position: the
// model name is field 6 and the layout numbers start at field 43. Groups use the same row as
// monitors, so a field added or left out for one kind shifts the positions for the reader.
void WriteNodeRow(CCsvFile* file, const PANEL_DATA& item, NodeRowTexts texts) {
    std::string row = item.kind == kPanelKindGroup ? "Group," : "Monitor,";
    AppendInt(&row, item.number);
    AppendInt(&row, item.parentGroup);
    AppendText(&row, item.name.View(), texts);
    AppendText(&row, item.text2.View(), texts);
    AppendText(&row, item.modelName.View(), texts);
    AppendInt(&row, item.modelCode);
    AppendInt(&row, item.comPort);
    AppendInt(&row, item.baudRate);
    AppendInt(&row, item.monitorId);
    AppendBool(&row, item.inUse);
    AppendBool(&row, item.scheduled);
    AppendInt(&row, item.scheduleNo);
    AppendInt(&row, item.interfaceType);
    // The cast makes the number signed: a value with its top bit set goes out negative, 0x80000000
    // as -2147483648.
    AppendInt(&row, static_cast<std::int32_t>(item.ipAddress));
    AppendInt(&row, item.dataPort);
    AppendText(&row, item.macAddress.View(), texts);
    AppendText(&row, item.serialNo.View(), texts);
    AppendBool(&row, item.monitoringTarget);
    AppendEncoded(&row, item.userName);
    AppendEncoded(&row, item.password);
    AppendInt(&row, item.spare752);
    AppendInt(&row, item.optionFlags);
    AppendInt(&row, item.wallAssigned);
    AppendInt(&row, item.wallCell);
    AppendInt(&row, item.wallRow);
    AppendInt(&row, item.wallColumn);
    // Only an executed enlarge block is written; any other state goes out as no block.
    const bool executed = item.enlargeState == kEnlargeExecuted;
    AppendInt(&row, executed ? kEnlargeExecuted : 0);
    AppendInt(&row, executed ? item.enlarged : 0);
    for (const int area : item.enlargeArea) {
        // Written even without a block, because leaving the fields out would shift all the later
        // ones.
        AppendInt(&row, executed ? area : -1);
    }
    AppendInt(&row, executed ? item.enlargeNo : -1);
    AppendInt(&row, item.wallNo);
    AppendInt(&row, item.adjustH);
    AppendInt(&row, item.adjustV);
    AppendInt(&row, item.portrait);
    AppendInt(&row, item.wallRows);
    AppendInt(&row, item.wallColumns);
    for (const int width : item.bezel) {
        AppendInt(&row, width);
    }
    file->AppendText(row.c_str());
    file->WriteLine();
}

void WriteExportFile(CPanelTreeCtrl& tree, CCsvFile* file) {
    file->AppendKeyValue(kMonitorListKey, kMonitorListVersion);
    file->WriteLine();
    HTREEITEM caret = tree.GetCaretItem();
    if (!caret || !tree.GetItemData(caret)) {
        PanelDataArray all;
        tree.GetAllItems(&all);
        for (const PANEL_DATA* item : all) {
            WriteNodeRow(file, *item);
        }
        WriteRootLine(tree, file);
        return;
    }
    // The ancestors come first so that the import can find the caret's parent; their other
    // children are not exported.
    for (HTREEITEM ancestor : AncestorsOf(tree, caret)) {
        WriteNodeRow(file, *tree.GetItemData(ancestor));
    }
    WriteSubtree(tree, file, caret);
}

bool ExportMonitorList(CPanelTreeCtrl& tree, std::string* exportFileName, QWidget* owner) {
    if (!ConfirmExport(tree, owner)) {
        return false;
    }
    ui::FileRequest request;
    request.filterId = kIdsMonitorListFilter;
    request.defaultExtension = "mrf";
    request.fileName = *exportFileName;
    request.overwritePrompt = true;
    request.owner = owner;
    const std::optional<std::string> path = ui::PromptSaveFile(request);
    if (!path || path->empty()) {
        return false;
    }
    CCsvFile file;
    // Like the video wall file, the list holds every monitor's LAN log-in.
    bool written = file.OpenPickedForWriting(path->c_str(), kStoredTextFileMode);
    if (written) {
        WriteExportFile(tree, &file);
        // WriteExportFile returns nothing, so the result of Close decides whether the file counts
        // as written. The name offered next time changes only after that, and a failed export
        // leaves it as it was.
        written = file.Close();
    }
    if (!written) {
        ShowCannotOpenFile(owner, *path);
        return false;
    }
    *exportFileName = FileNameOf(*path);
    return true;
}
