// The operation page's file buttons: Save file and Load file (the monitor setting file), Backup file and Restore
// file (the monitor backup file).
#include "Stellwarden/operation/COperationDlg.h"

#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/kit/OpenForReading.h"
#include "Stellwarden/operation/CBackupSettingValueDlg.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/MonitorBackupFile.h"
#include "Stellwarden/operation/MonitorSettingFile.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"
#include "Stellwarden/operation/tabs/PageRecords.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/MonitorListText.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

constexpr int kIdsTvIntoFullSetting = 180; // "You cannot load QXB-4471 setting into QVR-Series."
constexpr int kIdsSettingFileFilter = 198; // "Monitor Setting File(*.msf)|*.msf||"
constexpr int kIdsCannotOpenFile = 199;    // "Cannot open file.\r\n%s"
constexpr int kIdsFullIntoTvSetting = 205; // "You cannot load QVR-Series setting into QXB-4471."
constexpr int kIdsLoadOtherModel = 247;    // "The file's setting is for the model , %s.\r\n..."
constexpr int kIdsFailToGet = 293;         // "Fail to get %s.\r\n\r\n"
constexpr int kIdsBackupFileFilter = 465;  // "Monitor Backup File(*.mbf)|*.mbf||"
constexpr int kIdsReceivingBackup = 466;   // "Receiving Backup Data"
constexpr int kIdsSendingRestore = 467;    // "Sending Restore Data"
constexpr int kIdsSettingsNotRead = 62100; // "The setting file was not saved: ... could not be read ...%s"
constexpr int kIdsPowerAndInput = 62102;   // "Power state and Input mode"

constexpr char kSettingFileExtension[] = "msf";
constexpr char kBackupFileExtension[] = "mbf";

// A gamma row reply gets a buffer of its own, so that a reply of any length stays inside it.
constexpr int kGammaReplySize = 2049;
// The backup reply gets the whole of what the dispatcher can give; a reply that fills it may have been cut.
constexpr int kBackupReplySize = 4096;

// A file dialog of the page; the save dialog asks before an existing file is replaced.
ui::FileRequest FileRequestOf(int filterId, const char* extension, const std::string& fileName, QWidget* owner) {
    ui::FileRequest request;
    request.filterId = filterId;
    request.defaultExtension = extension;
    request.fileName = fileName;
    request.overwritePrompt = true;
    request.owner = owner;
    return request;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

ST_MONITOR_COMMAND Record(int type, const std::string& text) {
    ST_MONITOR_COMMAND record{};
    PutRecord(&record, type, text, nullptr);
    return record;
}

bool RunRecords(std::vector<ST_MONITOR_COMMAND>* records, PanelDataArray* monitors, int captionId) {
    return !records->empty() &&
           RunCommandBatch(static_cast<int>(records->size()), records->data(), monitors, captionId, 0, nullptr, false);
}

// The power state a setting file stores: in multi mode on while an input is chosen.
SETTING_FILE_STATE StateToSave(bool multiMode, bool powered, int inputMode) {
    SETTING_FILE_STATE state;
    state.power = (multiMode ? inputMode != 0 : powered) ? 1 : 0;
    state.inputMode = inputMode;
    return state;
}

// Reads a body with reader into copies and takes them over only when the whole file was sound.
template <typename Settings>
int ReadBodyInto(CCsvFile* file, int (*reader)(CCsvFile*, SETTING_FILE_STATE*, Settings*), bool* powered,
                 int* inputMode, Settings* target) {
    SETTING_FILE_STATE state{*powered ? 1 : 0, *inputMode};
    Settings record = *target;
    const int result = reader(file, &state, &record);
    if (result == 0) {
        *powered = state.power != 0;
        *inputMode = state.inputMode;
        *target = record;
    }
    return result;
}

// What a backup reads from the monitor, each reply in a buffer of its own.
struct BackupReads {
    int BCLM = 0;
    int BCLB = 0;
    std::vector<std::array<char, kGammaReplySize>> gamma =
        std::vector<std::array<char, kGammaReplySize>>(kGammaColourCount * kGammaRowCount);
    std::vector<char> backupReply = std::vector<char>(kBackupReplySize, '\0');
};

std::string GammaReadCommand(int colour, int row) {
    return FormatInt((std::string("UG") + GammaColourLetter(colour) + "R%04d").c_str(), row);
}

// The 51 reads of a backup, in order: BCLM, BCLB, the 48 gamma rows, the monitor's backup data.
std::vector<ST_MONITOR_COMMAND> BackupReadRecords(BackupReads* reads, const char* backupQuery) {
    std::vector<ST_MONITOR_COMMAND> records;
    records.push_back(Record(CMD_GET_NUMBER, "BCLM????"));
    records.back().value = &reads->BCLM;
    records.back().valueSize = sizeof reads->BCLM;
    records.push_back(Record(CMD_GET_NUMBER, "BCLB????"));
    records.back().value = &reads->BCLB;
    records.back().valueSize = sizeof reads->BCLB;
    for (int colour = 0; colour < kGammaColourCount; ++colour) {
        for (int row = 1; row <= kGammaRowCount; ++row) {
            records.push_back(Record(CMD_GET_STRING, GammaReadCommand(colour, row)));
            records.back().value = reads->gamma[static_cast<size_t>(colour * kGammaRowCount + row - 1)].data();
            records.back().valueSize = kGammaReplySize;
        }
    }
    records.push_back(Record(CMD_GET_MULTILINE, backupQuery));
    records.back().value = reads->backupReply.data();
    records.back().valueSize = kBackupReplySize;
    return records;
}

// The backup's content from what was read; false with the query whose reply cannot be restored.
bool BackupContentOf(const BackupReads& reads, bool pictureOnly, BACKUP_CONTENT* content, std::string* badQuery) {
    content->BCLM = reads.BCLM;
    content->BCLB = reads.BCLB;
    if (reads.BCLM < 0 || reads.BCLM > kBacklightModeMax) {
        *badQuery = "BCLM????";
        return false;
    }
    if (reads.BCLB < 0 || reads.BCLB > kBacklightValueMax) {
        *badQuery = "BCLB????";
        return false;
    }
    for (int colour = 0; colour < kGammaColourCount; ++colour) {
        for (int row = 1; row <= kGammaRowCount; ++row) {
            const char* reply = reads.gamma[static_cast<size_t>(colour * kGammaRowCount + row - 1)].data();
            if (!IsGammaRowReply(reply)) {
                *badQuery = GammaReadCommand(colour, row);
                return false;
            }
            content->gammaLines.push_back(GammaRowLine(colour, row, reply));
        }
    }
    const char* reply = reads.backupReply.data();
    const std::size_t length = strnlen(reply, kBackupReplySize);
    if (length >= kBackupReplySize - 1 ||
        !BackupReplyLines({reply, length}, pictureOnly ? "CPWP" : "CPWA", &content->backupLines)) {
        *badQuery = pictureOnly ? "CPRP0001" : "CPRA0001";
        return false;
    }
    return true;
}

} // namespace

bool COperationDlg::OpenChosenFile(CCsvFile* file, int filterId, const char* extension, std::string* path) {
    const std::optional<std::string> chosen = ui::PromptOpenFile(FileRequestOf(filterId, extension, {}, this));
    if (!chosen || chosen->empty())
        return false;
    *path = *chosen;
    return OpenPickedFile(file, *path, this);
}

void COperationDlg::ShowCannotOpen(const std::string& path) {
    ShowFileMessage(kIdsCannotOpenFile, ui::FormatResString(kIdsCannotOpenFile, {path}), ui::MB_OK | ui::MB_ICONERROR);
}

void COperationDlg::ShowFileMessage(int textId, const std::string& text, unsigned type) {
    ui::MessageRequest request;
    request.textId = textId;
    request.text = text;
    request.type = type;
    request.owner = this;
    ui::Prompt(request);
}

// ---- Setting file ----

void COperationDlg::WriteSettingFile(CCsvFile* file, const char* modelName) {
    WriteSettingFileHeader(file, modelName);
    WriteSettingFileBody(file, StateToSave(multiMode_, powered_, inputMode_), settings_);
}

void COperationDlg::WriteTvSettingFile(CCsvFile* file, const char* modelName) {
    WriteSettingFileHeader(file, modelName);
    WriteTvSettingFileBody(file, StateToSave(multiMode_, powered_, inputMode_), boardSettings_);
}

int COperationDlg::ReadSettingFileHeader(CCsvFile* file, std::string* modelName) {
    return ::ReadSettingFileHeader(file, modelName);
}

int COperationDlg::ReadSettingFile(CCsvFile* file) {
    return ReadBodyInto(file, ReadSettingFileBody, &powered_, &inputMode_, &settings_);
}

int COperationDlg::ReadTvSettingFile(CCsvFile* file) {
    return ReadBodyInto(file, ReadTvSettingFileBody, &powered_, &inputMode_, &boardSettings_);
}

void COperationDlg::SaveSettingFile() {
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return;
    if (!ChooseOneMonitor(&monitors))
        return;
    const std::string modelName = monitors.front()->modelName.CStr();
    const std::optional<std::string> path =
        ui::PromptSaveFile(FileRequestOf(kIdsSettingFileFilter, kSettingFileExtension, settingFileName_, this));
    if (!path)
        return;
    // The file holds what the monitor has now: a read that failed or was aborted writes no file.
    if (!ReadValuesToSave(&monitors))
        return;
    if (path->empty())
        return;
    CCsvFile file;
    if (!file.OpenPickedForWriting(path->c_str())) {
        ShowCannotOpen(*path);
        return;
    }
    if (IsPelmarModelName(modelName.c_str()))
        WriteTvSettingFile(&file, modelName.c_str());
    else
        WriteSettingFile(&file, modelName.c_str());
    // The file takes the place of an old one only when it was written whole.
    if (!file.Close()) {
        ShowCannotOpen(*path);
        return;
    }
    settingFileName_ = FileNameOf(*path);
}

bool COperationDlg::ReadValuesToSave(PanelDataArray* monitors) {
    std::vector<int> unread;
    if (multiMode_) {
        if (!ReceivePowerInput(monitors))
            unread.push_back(kIdsPowerAndInput);
        SyncInputCombo(0);
        ReceiveAllValues(monitors, &unread);
    } else {
        ReceivePendingValues(monitors, &unread);
    }
    if (unread.empty())
        return true;
    std::string names;
    for (int id : unread)
        names += "\r\n" + ui::LoadResString(id);
    ShowFileMessage(kIdsSettingsNotRead, ui::FormatResString(kIdsSettingsNotRead, {names}),
                    ui::MB_OK | ui::MB_ICONERROR);
    return false;
}

void COperationDlg::LoadSettingFile() {
    CCsvFile file;
    std::string path;
    if (!OpenChosenFile(&file, kIdsSettingFileFilter, kSettingFileExtension, &path))
        return;
    std::string fileModel;
    if (const int header = ReadSettingFileHeader(&file, &fileModel); header != 0) {
        file.Close();
        ShowFileMessage(header, {}, ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    std::string selectionModel;
    SelectionModelKind(&selectionModel, nullptr);
    const bool tvFile = IsPelmarModelName(fileModel.c_str());
    if (tvFile != IsPelmarModelName(selectionModel.c_str())) {
        file.Close();
        ShowFileMessage(tvFile ? kIdsTvIntoFullSetting : kIdsFullIntoTvSetting, {}, ui::MB_OK);
        return;
    }
    if (!multiMode_ && !EqualNoCase(fileModel, selectionModel)) {
        ui::MessageRequest question;
        question.textId = kIdsLoadOtherModel;
        question.text = ui::FormatResString(kIdsLoadOtherModel, {fileModel});
        question.type = ui::MB_OKCANCEL | ui::MB_ICONWARNING;
        question.owner = this;
        if (ui::Prompt(question) != ui::IDOK) {
            file.Close();
            return;
        }
    }
    const int read = tvFile ? ReadTvSettingFile(&file) : ReadSettingFile(&file);
    file.Close();
    settingFileName_ = FileNameOf(path);
    // A file that is damaged or holds a value no page takes changes nothing and sends nothing.
    if (read != 0) {
        ShowFileMessage(read, {}, ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    SyncInputCombo(0);
    // A value outside what the page offers this model and input goes out as the page shows it.
    if (inputMode_ != 0)
        tabs_->ClampToPageRanges(tvFile);
    bool sent = true;
    if (!multiMode_ && inputMode_ != 0) {
        if (SendPowerAndInput(powered_, inputMode_, kSendPower | kSendInput, false)) {
            // Every value the file holds goes out, also those the pages send only in some states.
            PanelDataArray monitors;
            sent = !TakeSelectedMonitors(&monitors) || SendAllValues(&monitors, true);
        } else {
            inputMode_ = 0;
            SyncInputCombo(0);
        }
    }
    EnableInputControls();
    if (!sent) {
        // What the monitor did not take is not the monitor's: the pages read their blocks again, the shown one
        // at once, so that neither they nor the next saved file show the file's values as the monitor's.
        MarkAllReceived(&settings_, 0);
        boardSettings_.received = 0;
        tabs_->AutoReceive();
        return;
    }
    tabs_->RefreshCurrentPage();
}

// ---- Backup file ----

int COperationDlg::ReadBackupFileHeader(CCsvFile* file, std::string* modelName) {
    return ::ReadBackupFileHeader(file, modelName);
}

void COperationDlg::BackupSettings() {
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return;
    // A backup holds one monitor's data under that monitor's model: a group at the caret has one chosen.
    if (!ChooseOneMonitor(&monitors))
        return;
    const std::string modelName = monitors.front()->modelName.CStr();
    CBackupSettingValueDlg target(this);
    if (target.DoModal() != ui::IDOK)
        return;
    const bool pictureOnly = target.choice == CBackupSettingValueDlg::kChoicePictureOnly;
    const std::optional<std::string> path =
        ui::PromptSaveFile(FileRequestOf(kIdsBackupFileFilter, kBackupFileExtension, backupFileName_, this));
    if (!path || path->empty())
        return;

    BackupReads reads;
    std::vector<ST_MONITOR_COMMAND> records = BackupReadRecords(&reads, pictureOnly ? "CPRP0001" : "CPRA0001");
    if (!RunRecords(&records, &monitors, kIdsReceivingBackup))
        return;
    // A file that a restore would refuse is no backup: nothing is written then.
    BACKUP_CONTENT content;
    std::string badQuery;
    if (!BackupContentOf(reads, pictureOnly, &content, &badQuery)) {
        ShowFileMessage(kIdsFailToGet, ui::FormatResString(kIdsFailToGet, {badQuery}), ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    CCsvFile file;
    if (!file.OpenPickedForWriting(path->c_str())) {
        ShowCannotOpen(*path);
        return;
    }
    WriteBackupFileHeader(&file, modelName);
    WriteBackupFileBody(&file, content);
    if (!file.Close()) {
        ShowCannotOpen(*path);
        return;
    }
    backupFileName_ = FileNameOf(*path);
}

void COperationDlg::RestoreSettings() {
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return;
    const std::string modelName = monitors.front()->modelName.CStr();
    CCsvFile file;
    std::string path;
    if (!OpenChosenFile(&file, kIdsBackupFileFilter, kBackupFileExtension, &path))
        return;
    std::string fileModel;
    int result = ReadBackupFileHeader(&file, &fileModel);
    // The backup belongs to its model exactly, letter case included.
    if (result == 0 && fileModel != modelName)
        result = kBackupFileBroken;
    if (result != 0) {
        file.Close();
        ShowFileMessage(result, {}, ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    // Every line is checked before the first command goes out.
    BACKUP_CONTENT content;
    if (ReadBackupFileBody(&file, &content) != 0) {
        ShowFileMessage(kBackupFileBroken, {}, ui::MB_OK | ui::MB_ICONERROR);
    } else {
        std::vector<ST_MONITOR_COMMAND> records{Record(CMD_SET, FormatInt("BCLM%04d", content.BCLM)),
                                                Record(CMD_SET, FormatInt("BCLB%04d", content.BCLB))};
        for (const std::string& line : content.gammaLines)
            records.push_back(Record(CMD_SET, line));
        records.push_back(Record(CMD_SET, "UGSV0000"));
        if (RunRecords(&records, &monitors, kIdsSendingRestore)) {
            std::vector<ST_MONITOR_COMMAND> backupRecords;
            for (const std::string& line : content.backupLines)
                backupRecords.push_back(Record(CMD_SET, line));
            RunRecords(&backupRecords, &monitors, kIdsSendingRestore);
        }
    }
    tree_->Reload();
    UpdateForSelection();
    file.Close();
}
