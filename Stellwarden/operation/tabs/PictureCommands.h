// What the AV and PC picture pages share beside their controls: building command records, reading one number
// inside a record callback, the colour-mode rules that open the white balance, and the RGB input range command
// and firmware number of a monitor.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"

#include <string>

class CModelCode;

// Clears record and fills in its type, text (cut to the record's buffer), value and value size.
void SetCommandRecord(ST_MONITOR_COMMAND* record, int type, const std::string& text, void* value, int size);

// Appends records to out (when given) and counts them, so that one routine both counts and builds.
class CommandRecordList {
public:
    explicit CommandRecordList(ST_MONITOR_COMMAND* out) : out_(out) {}
    // The new record, or null while only counting.
    ST_MONITOR_COMMAND* Add(int type, const std::string& text, void* value = nullptr, int size = 0);
    // A set record: format ("CONT%04d") with value.
    ST_MONITOR_COMMAND* Set(const char* format, int value);
    // A 4-byte number query "XXXX????" into field.
    ST_MONITOR_COMMAND* Query(const char* command, int* field);
    int Count() const { return count_; }

private:
    ST_MONITOR_COMMAND* out_;
    int count_ = 0;
};

// Inside a record callback: "XXXX????" as a 4-byte number into field on the open link; the text goes into
// commandText first, so that an error box names it. The exchange's result.
int QueryNumberInto(std::string* commandText, ZLV_HANDLE handle, const char* command, int* field);
// The same for a set: format with value.
int SendNumberOn(std::string* commandText, ZLV_HANDLE handle, const char* format, int value);

// VIVID (BMOD 2) keeps its own white balance on family 7 model 5 and later, HIGH ILLUMINANCE (BMOD 4) on
// family 7 model 9 and later.
bool IsVividAllowed(const CModelCode& model, int bmod);
bool IsHighIlluminanceAllowed(const CModelCode& model, int bmod);
// The colour modes whose white balance is adjustable: STD and OFFICE, and VIVID or HIGH ILLUMINANCE where allowed.
bool IsWhiteBalanceMode(const CModelCode& model, int bmod);

// The RGB input range command of an input-list position ("PHDR" for 2); nullptr for a position without one.
const char* RgbRangeCommandOf(int position);
// The firmware text's characters 4, 6 and 7 read as a number ("VER 1.05" gives 105); 0 for an empty text. At
// most 20 characters of firmware are looked at.
int FirmwareNumberOf(const char* firmware);

// Whether model (none: false) supports the command: a bare keyword is asked as its query ("LODI????"), a longer
// text as it stands ("CTMP0017").
bool ModelSupports(const CModelCode* model, const char* command);
