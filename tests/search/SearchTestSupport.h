// Shared pieces of the search tests: a program folder and data folder of their own (from the tree tests), files
// written beside the program, and the dispatcher's test environment (short time-outs, loopback discovery).
#pragma once

#include "tests/Zelvarin/ZelvarinTestSupport.h"
#include "tests/tree/TreeTestSupport.h"

#include <string>

class SearchTest : public TreeTest {
protected:
    void SetUp() override;

    // Writes a file beside the program (the test's program folder).
    void WriteProgramFile(const std::string& name, const std::string& text) const;
    // HLVCtrl.ini in the data folder.
    std::string ConfigIni() const { return DataFile("HLVCtrl.ini"); }
};
