/*
 * Brackets each store test with an initialised library and builds records that are zero except for
 * a few set fields. SetUp points the lock folder into the test's temporary folder, starts
 * recording boxes and only then initialises the library; TearDown ends the library before it lets
 * the recorder go. The byte helpers open files in binary mode, so no line ending is translated on
 * the way in or out.
 */
#include "StoreTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

void StoreTest::SetUp() {
    const std::string locks = folder_.File("locks");
    std::filesystem::create_directory(locks);
    ::setenv("STELL_LOCK_DIR", locks.c_str(), 1);
    // The recorder exists before the library starts, so a box shown during initialisation can be
    // caught too.
    boxes_ = std::make_unique<platform::MessageRecorder>();
    TOLVEX_ShowErrorMessage(1);
    ASSERT_EQ(1, TOLVEX_Initialize());
}

void StoreTest::TearDown() {
    EXPECT_EQ(1, TOLVEX_Uninitialize());
    TOLVEX_ShowErrorMessage(1);
    boxes_.reset();
}

std::vector<std::string> StoreTest::TakeBoxes() {
    std::vector<std::string> texts;
    for (const platform::MessageRequest& box : boxes_->Requests()) {
        texts.push_back(box.text);
    }
    boxes_->Clear();
    return texts;
}

TOLVEX_PANEL_DATA MakeMonitor(int number, const char* name) {
    TOLVEX_PANEL_DATA record;
    // Zeroing first also ends the name: strncpy copies at most one byte less than the array holds,
    // so the last byte stays zero and a longer name is cut.
    std::memset(&record, 0, sizeof record);
    record.number = number;
    std::strncpy(record.name, name, sizeof record.name - 1);
    record.modelCode = 1;
    record.comPort = 1;
    record.baudRate = 38400;
    record.dataPort = 10008;
    record.inUse = 1;
    record.monitoringTarget = 1;
    record.wallCell = -1;
    record.wallRow = -1;
    record.wallColumn = -1;
    for (int32_t& area : record.enlargeArea) {
        area = -1;
    }
    record.enlargeNo = -1;
    record.wallNo = -1;
    return record;
}

TOLVEX_GROUP_DATA MakeGroup(const char* name, int parentGroup) {
    TOLVEX_GROUP_DATA record;
    std::memset(&record, 0, sizeof record);
    std::strncpy(record.name, name, sizeof record.name - 1);
    record.parentGroup = parentGroup;
    record.rows = 2;
    record.columns = 2;
    for (int32_t& width : record.bezel) {
        width = 50;
    }
    return record;
}
