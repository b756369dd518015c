// The import's questions and its one change of the store: both tables replaced under the store lock, after the
// whole file was read and accepted.
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/OpenForReading.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/MonitorListFile.h"
#include "Stellwarden/registry/MonitorListImport.h"
#include "Stellwarden/registry/MonitorListText.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/registry/StoreTransaction.h"
#include "Stellwarden/schedule/store/CScheduleStore.h"
#include "platform/shared_file.h"
#include "ui/prompt.h"
#include "ui/strings.h"

namespace {

std::string BakPathOf(const std::string& table) {
    constexpr size_t kExtension = 3;
    return table.size() < kExtension ? table : table.substr(0, table.size() - kExtension) + "bak";
}

struct ImportRequest {
    bool add = false;
    bool deleteCalibration = false;
};

ImportError NotStored(const std::string& path) {
    ImportError error;
    error.textId = kIdsImportNotStored;
    error.value = path;
    return error;
}

// Builds and writes both tables, holding the store lock from the copies to the last write. Nothing changes when
// this fails: a table written before a later step failed is put back.
bool StoreImport(const std::vector<ImportedItem>& items, bool add, ImportTables* tables, ImportError* error) {
    const PanelTreeFiles files = GetPanelTreeFiles();
    StoreLock lock;
    StoreTablesBefore before;
    std::string failedPath;
    if (!ReadStoreTables(files, &before, &failedPath)) {
        *error = NotStored(failedPath);
        return false;
    }
    if (!BuildImportTables(items, add, before.panels, before.groups, tables, error)) {
        return false;
    }
    if ((before.panelsExisted && !platform::WriteFileAtomic(GetPanelsBakPath(), before.panels)) ||
        (before.groupsExisted && !platform::WriteFileAtomic(GetGroupsBakPath(), before.groups))) {
        *error = NotStored(before.panelsExisted ? GetPanelsBakPath() : GetGroupsBakPath());
        return false;
    }
    if (!ReplaceStoreTables(files, before, tables->panels, tables->groups, &failedPath)) {
        *error = NotStored(failedPath);
        return false;
    }
    // The video wall page's snapshots describe the tables as they were.
    CPanelTreeCtrl::DeleteBackupFiles();
    return true;
}

// The wrapper groups of an add get the wall layout the file gave, once the tree holds them.
void ApplyWrapperLayout(CPanelTreeCtrl& tree, const ImportTables& tables) {
    if (!tables.wrapperLayoutGiven) {
        return;
    }
    for (const int number : tables.wrappers) {
        HTREEITEM item = tree.FindItemByNumber(number, true);
        if (!item) {
            continue;
        }
        PANEL_DATA wrapper = *tree.GetItemData(item);
        wrapper.portrait = tables.wrapperLayout[0];
        wrapper.wallRows = tables.wrapperLayout[1];
        wrapper.wallColumns = tables.wrapperLayout[2];
        tree.UpdateItem(&wrapper);
    }
}

void ShowImportError(QWidget* owner, const ImportError& error) {
    std::string text = ui::LoadResString(error.textId);
    const std::string line = std::to_string(error.line);
    switch (error.textId) {
    case kIdsImportBadField:
        text = FillTextPlaceholders(text, {line, error.what, error.value});
        break;
    case kIdsImportTooManyMonitors:
        text = FillTextPlaceholders(text, {line});
        break;
    case kIdsImportNotStored:
    case kIdsImportNoModelList:
    case kIdsImportNoListedModel:
        text = FillTextPlaceholders(text, {error.value});
        break;
    default:
        break;
    }
    ShowMonitorListError(owner, error.textId, text);
}

// The numbers of the schedules this machine holds.
std::set<int> ScheduleNumbersHere() {
    CScheduleStore store(PanelTreeApp().GetDataFolder());
    store.LoadScheduleList();
    std::set<int> numbers;
    for (int i = 0; i < store.GetScheduleCount(); ++i) {
        numbers.insert(store.GetSchedule(i)->number);
    }
    return numbers;
}

// Reads the header and every row, then stores the result; the calibration data goes only once the new tables
// are in place.
bool ReadImportFile(CCsvFile* file, const ImportRequest& request, CPanelTreeCtrl& tree, ImportError* error) {
    std::string key;
    if (!file->ReadLine() || !file->NextField(key) || key != kMonitorListKey) {
        error->textId = kIdsFileBroken;
        return false;
    }
    std::vector<ImportedItem> items;
    const std::string modelList = CModelCode::ModelNameFile();
    const std::set<std::string> models = ReadListedModels(modelList);
    ImportDrops drops;
    if (!ReadImportItems(file, models, &items, error, &drops) ||
        !CheckSomeMonitorKept(items, drops, !models.empty(), modelList, error)) {
        return false;
    }
    KeepExistingSchedules(&items, ScheduleNumbersHere());
    ImportTables tables;
    if (!StoreImport(items, request.add, &tables, error)) {
        return false;
    }
    if (request.deleteCalibration) {
        CPanelTreeCtrl::DeleteCalibrationData(nullptr);
    }
    tree.Reload();
    ApplyWrapperLayout(tree, tables);
    return true;
}

int Ask(QWidget* owner, int textId, unsigned buttons) {
    ui::MessageRequest request;
    request.textId = textId;
    request.type = buttons | ui::MB_ICONQUESTION;
    request.owner = owner;
    return ui::Prompt(request);
}

} // namespace

std::string GetPanelsBakPath() {
    return BakPathOf(GetPanelTreeFiles().panels);
}

std::string GetGroupsBakPath() {
    return BakPathOf(GetPanelTreeFiles().groups);
}

bool ImportMonitorList(CPanelTreeCtrl& tree, bool calibrationRemovalOffered, std::string* exportFileName,
                       QWidget* owner) {
    const int mode = Ask(owner, kIdsImportReplace, ui::MB_YESNOCANCEL);
    if (mode != ui::IDYES && mode != ui::IDNO) {
        return false;
    }
    ImportRequest request;
    request.add = mode == ui::IDNO;
    // Only asked here; the data goes once the file has been read and stored.
    request.deleteCalibration =
        !request.add && calibrationRemovalOffered && Ask(owner, kIdsDeleteAllCalibration, ui::MB_YESNO) == ui::IDYES;

    ui::FileRequest fileRequest;
    fileRequest.filterId = kIdsMonitorListFilter;
    fileRequest.defaultExtension = "mrf";
    fileRequest.owner = owner;
    const std::optional<std::string> path = ui::PromptOpenFile(fileRequest);
    if (!path || path->empty()) {
        return false;
    }
    CCsvFile file;
    if (!OpenPickedFile(&file, *path, owner)) {
        return false;
    }
    ImportError error;
    const bool imported = ReadImportFile(&file, request, tree, &error);
    file.Close();
    *exportFileName = FileNameOf(*path);
    if (!imported) {
        ShowImportError(owner, error);
    }
    return imported;
}
