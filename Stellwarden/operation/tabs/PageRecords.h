// Pieces the tab pages share to build their command records and their latched button rows.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"

#include <string>

class QDialog;

// "CMND%04d" filled with value.
std::string WithValue(const std::string& command, int value);

// One record with every field zeroed but its type, command and value target (an int).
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
    // A callback record whose context is value.
    void AddCallback(const std::string& text, CommandCallback callback, void* value) {
        if (out_) {
            PutRecord(&out_[count_], CMD_CALLBACK, text, nullptr);
            out_[count_].value = value;
            out_[count_].callback = callback;
        }
        ++count_;
    }
    int Count() const { return count_; }

private:
    ST_MONITOR_COMMAND* out_;
    int count_ = 0;
};

// Replaces the plain button by a latched one with the same id, text, place and place in the tab order.
void MakeLatched(QDialog* page, int id);
