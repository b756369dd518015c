/*
 * Puts the environment's ini in place before the tree fixture's setup runs.
 */
#include "tests/search/SearchTestSupport.h"

void SearchTest::SetUp() {
    zlvtest::Environment::Get().WriteIni();
    TreeTest::SetUp();
}

void SearchTest::WriteProgramFile(const std::string& name, const std::string& text) const {
    WriteBytes(programFolder_ + "/" + name, text);
}
