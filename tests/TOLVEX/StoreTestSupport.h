#pragma once
// Shared pieces of the store tests: a temporary folder, a fixture with the library initialised, a recorded
// message sink and a lock folder of its own, and file helpers.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TOLVEX/TOLVEX.h"
#include "platform/message_sink.h"
#include "support/TempFolder.h"

// A fresh folder under the temp folder, removed with everything in it.
using TempFolder = stelltest::TempFolder;

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// The library initialised with its error box on, boxes recorded, the lock in the test's own lock folder.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string LastError() const { return TOLVEX_GetLastErrorMessage(); }
    // The texts of the boxes shown so far, then forgets them.
    std::vector<std::string> TakeBoxes();

    TempFolder folder_;
    std::unique_ptr<platform::MessageRecorder> boxes_;
};

// A monitor record as the registration makes it: RS-232C on COM1 at 38400 bit/s, data port 10008, in use and
// watched, the wall fields of a new monitor.
TOLVEX_PANEL_DATA MakeMonitor(int number, const char* name);

// A group record with the defaults, the given name and parent.
TOLVEX_GROUP_DATA MakeGroup(const char* name, int parentGroup);
