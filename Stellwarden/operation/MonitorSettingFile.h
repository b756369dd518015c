// The monitor setting file (.msf): the settings record of one monitor as comma-separated "KEY,value" lines, in
// a full variant and a short one for the TV-type monitors behind the expansion board. Writing takes the record
// as it is; reading fills a copy that the caller takes over only when the whole file was sound, so a damaged
// file changes nothing.
#pragma once

#include "Stellwarden/operation/tabs/ST_MONITOR_SETTING.h"

#include <string>

class CCsvFile;

// Results of the readers: 0 read, or the string id of what is wrong with the file.
inline constexpr int kSettingFileBroken = 200;     // "This file may be broken."
inline constexpr int kSettingFileNewVersion = 201; // "This version doesn't support that setting file."

// The backlight mode and value that the operation page sends itself (BCLM, BCLB), as the files allow them.
inline constexpr int kBacklightModeMax = 1;
inline constexpr int kBacklightValueMax = 255;

// What a setting file carries beside the records: the power state and the input-list position.
struct SETTING_FILE_STATE {
    int power = 0;     // 1 on, 0 off
    int inputMode = 0; // input-list position, 0 none
};

// Line 1 ("Stellwarden,1") and line 2 (the model name alone).
void WriteSettingFileHeader(CCsvFile* file, const char* modelName);
// The full variant after the header: power and input, then every stored field of the record.
void WriteSettingFileBody(CCsvFile* file, const SETTING_FILE_STATE& state, const ST_MONITOR_SETTING& settings);
// The TV-type variant after the header: power and input, then WIDE, AVMD, VOLM, MUTE and ACSU.
void WriteTvSettingFileBody(CCsvFile* file, const SETTING_FILE_STATE& state, const ST_QXB_SETTING& settings);

// Rewinds and reads the header: 0 with the model name, kSettingFileBroken or kSettingFileNewVersion.
int ReadSettingFileHeader(CCsvFile* file, std::string* modelName);

// Reads the full variant's body into state and settings (the header is checked again first). A power state of
// 0 ends the reading there, and so does an input of none or of the TV type (the input then becomes none); every
// other line must be there with exactly the record's keys in the record's order, each with a whole number inside
// the widest range its page gives any model, else the result is kSettingFileBroken. The received flag of each
// block read becomes 1. On a result other than 0 state and settings are left half written: read into copies.
int ReadSettingFileBody(CCsvFile* file, SETTING_FILE_STATE* state, ST_MONITOR_SETTING* settings);
// The same for the TV-type variant: its input must be one of the TV-type inputs.
int ReadTvSettingFileBody(CCsvFile* file, SETTING_FILE_STATE* state, ST_QXB_SETTING* settings);
