// Pieces the tab pages share when they build command records and their latched button rows.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"

#include <string>

class QDialog;

// The four-letter command with its value as "%04d" ("ALCK0002", "OFSR-005").
std::string WithValue(const std::string& command, int value);

// One record with every field zeroed but its type, its command (cut to the record's 255 characters) and, when
// value is given, its int target of value size 4.
void PutRecord(ST_MONITOR_COMMAND* record, int type, const std::string& text, int* value);

// Inside a receive callback: one number read by its query ("PBTN????") on the open link into field; the
// dispatcher's result.
int QueryNumber(ZLV_HANDLE handle, const char* query, int* field);

// Counts records and writes them to out when it is not null.
class RecordList {
public:
    explicit RecordList(ST_MONITOR_COMMAND* out) : out_(out) {}
    void Add(int type, const std::string& text, int* value = nullptr) {
        if (out_)
            PutRecord(&out_[count_], type, text, value);
        ++count_;
    }
    // A record that hands context to its callback.
    void AddCallback(const std::string& text, CommandCallback callback, void* context) {
        if (out_) {
            PutRecord(&out_[count_], CMD_CALLBACK, text, nullptr);
            out_[count_].callback = callback;
            out_[count_].value = context;
        }
        ++count_;
    }
    int Count() const { return count_; }

private:
    ST_MONITOR_COMMAND* out_;
    int count_ = 0;
};

// Replaces the page's plain button id by a latched one with the same id, text, place and place in the tab order.
void MakeLatched(QDialog* page, int id);
