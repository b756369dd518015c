/*
 * Maps a colour and a mode to command texts, and builds the records that send or read one mode's
 * values for a whole block. Lookups check both indexes and give null outside the tables, while the
 * two builders check the mode first and then walk the colours in table order. Receive records
 * point into the caller's block, so the block must stay alive until they have been dispatched.
 */
#include "Stellwarden/operation/tabs/CmsRecords.h"

#include "Stellwarden/operation/tabs/ValueText.h"

#include <cstring>
#include <string>

namespace {

// One entry per colour and, within a colour, per mode: entry 3 x colour + mode.
struct CmsCommand {
    const char* setFormat;
    const char* query;
};
// CommandOf finds entries by position, so the order of rows and of modes within a row must match
// the colour and mode numbers.
constexpr CmsCommand kCmsCommands[kCmsColorCount * kCmsModeCount] = {
    {"CMHR%04d", "CMHR????"}, {"CMSR%04d", "CMSR????"}, {"CMVR%04d", "CMVR????"}, //
    {"CMHG%04d", "CMHG????"}, {"CMSG%04d", "CMSG????"}, {"CMVG%04d", "CMVG????"}, //
    {"CMHB%04d", "CMHB????"}, {"CMSB%04d", "CMSB????"}, {"CMVB%04d", "CMVB????"}, //
    {"CMHC%04d", "CMHC????"}, {"CMSC%04d", "CMSC????"}, {"CMVC%04d", "CMVC????"}, //
    {"CMHM%04d", "CMHM????"}, {"CMSM%04d", "CMSM????"}, {"CMVM%04d", "CMVM????"}, //
    {"CMHY%04d", "CMHY????"}, {"CMSY%04d", "CMSY????"}, {"CMVY%04d", "CMVY????"}, //
};
// The block's fields in colour order.
constexpr int ST_CMS_SETTING::*kCmsFields[kCmsColorCount] = {
    &ST_CMS_SETTING::red,  &ST_CMS_SETTING::green,   &ST_CMS_SETTING::blue,
    &ST_CMS_SETTING::cyan, &ST_CMS_SETTING::magenta, &ST_CMS_SETTING::yellow,
};
constexpr const char* kResetCommands[kCmsModeCount] = {"CRST0001", "CRST0002", "CRST0003"};

bool ValidMode(int mode) {
    return mode >= 0 && mode < kCmsModeCount;
}

const CmsCommand* CommandOf(int color, int mode) {
    if (color < 0 || color >= kCmsColorCount || !ValidMode(mode))
        return nullptr;
    // Cyan (3) in saturation (1) gives 3 x 3 + 1 = 10, the "CMSC" entry.
    return &kCmsCommands[kCmsModeCount * color + mode];
}

void MakeRecord(ST_MONITOR_COMMAND* record, int type, const std::string& text) {
    std::memset(record, 0, sizeof *record);
    record->type = type;
    // Copies at most size - 1 characters; the last byte stays 0 from the memset, so a long text is
    // cut but still terminated.
    std::strncpy(record->command, text.c_str(), sizeof record->command - 1);
}

} // namespace

const char* CmsSetFormat(int color, int mode) {
    const CmsCommand* command = CommandOf(color, mode);
    return command ? command->setFormat : nullptr;
}

const char* CmsQuery(int color, int mode) {
    const CmsCommand* command = CommandOf(color, mode);
    return command ? command->query : nullptr;
}

const char* CmsResetCommand(int mode) {
    return ValidMode(mode) ? kResetCommands[mode] : nullptr;
}

int* CmsField(ST_CMS_SETTING* block, int color) {
    return color >= 0 && color < kCmsColorCount ? &(block->*kCmsFields[color]) : nullptr;
}

int CmsFieldValue(const ST_CMS_SETTING& block, int color) {
    return color >= 0 && color < kCmsColorCount ? block.*kCmsFields[color] : 0;
}

void MakeCmsSetRecord(ST_MONITOR_COMMAND* record, int color, int mode, int value) {
    const char* format = CmsSetFormat(color, mode);
    // A colour or mode outside the tables still yields a CMD_SET record, with an empty command.
    MakeRecord(record, CMD_SET, format ? FormatInt(format, value) : std::string());
}

int BuildCmsSendRecords(ST_MONITOR_COMMAND* out, int mode, const ST_CMS_SETTING* block) {
    if (!ValidMode(mode))
        return 0;
    // With a null out the block is not touched, so a caller can ask for the count before it has
    // either.
    if (out) {
        for (int color = 0; color < kCmsColorCount; ++color)
            MakeCmsSetRecord(&out[color], color, mode, CmsFieldValue(*block, color));
    }
    return kCmsColorCount;
}

int BuildCmsReceiveRecords(ST_MONITOR_COMMAND* out, int mode, ST_CMS_SETTING* block) {
    if (!ValidMode(mode))
        return 0;
    if (out) {
        for (int color = 0; color < kCmsColorCount; ++color) {
            ST_MONITOR_COMMAND& record = out[color];
            // The query can't be null here: the mode was checked above and the loop keeps the
            // colour in range.
            MakeRecord(&record, CMD_GET_NUMBER, CmsQuery(color, mode));
            record.value = CmsField(block, color);
            record.valueSize = sizeof(int);
        }
    }
    return kCmsColorCount;
}
