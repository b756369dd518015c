// Reading a page's fields of the settings record inside a receive callback, on the batch worker's open link.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"

#include <span>
#include <string>

class CModelCode;

// One field read by its four-letter command's query ("VOLM????").
struct SETTING_QUERY {
    const char* command; // the four letters
    int* field;
};

// Runs the queries in order, each only when the model supports it, each number into its field. Before each
// query its text goes into commandText, so that an error box names it. The first failure's code is returned at
// once; 0 when every supported query succeeded.
int QuerySettingFields(std::string* commandText, ZLV_HANDLE handle, const CModelCode& model,
                       std::span<const SETTING_QUERY> queries);
