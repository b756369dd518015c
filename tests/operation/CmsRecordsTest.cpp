// The C.M.S. record builders: the six records of a block always in the colour order red, green, blue, cyan,
// magenta, yellow, with the mode's commands, the block's values and reply targets in the block.
#include "Stellwarden/operation/tabs/CmsRecords.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Renders the first count records as their command text, so a whole batch compares as one list,
// order included. Nothing here checks count against the array, so it must not exceed the number of
// records built.
Strings Texts(const ST_MONITOR_COMMAND* records, int count) {
    Strings texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(RecordCommandText(records[i]));
    return texts;
}

TEST(CmsRecords, SendRecordsCarryTheModesCommandsWithTheBlocksValues) {
    // Initialised in field order: red, green, blue, cyan, magenta, yellow, then the received flag.
    // The values cover both ends of the range, zero, and short numbers of either sign. %04d counts
    // the sign in its width of four, so -3 becomes "-003" and 7 becomes "0007".
    const ST_CMS_SETTING block{-10, -3, 0, 7, 10, -1, 0};
    struct Case {
        int mode;
        Strings texts;
    };
    const Case cases[] = {
        {kCmsHue, {"CMHR-010", "CMHG-003", "CMHB0000", "CMHC0007", "CMHM0010", "CMHY-001"}},
        {kCmsSaturation, {"CMSR-010", "CMSG-003", "CMSB0000", "CMSC0007", "CMSM0010", "CMSY-001"}},
        {kCmsValue, {"CMVR-010", "CMVG-003", "CMVB0000", "CMVC0007", "CMVM0010", "CMVY-001"}},
    };
    for (const Case& c : cases) {
        // A null array asks just for the number of records, so a caller can size its buffer before
        // building.
        EXPECT_EQ(BuildCmsSendRecords(nullptr, c.mode, &block), 6);
        ST_MONITOR_COMMAND records[6];
        // The array starts as garbage, so a field the builder leaves unset fails the null and zero
        // checks below.
        std::memset(records, 0x5A, sizeof records);
        ASSERT_EQ(BuildCmsSendRecords(records, c.mode, &block), 6);
        EXPECT_EQ(Texts(records, 6), c.texts) << "mode " << c.mode;
        for (const ST_MONITOR_COMMAND& record : records) {
            EXPECT_EQ(record.type, CMD_SET);
            EXPECT_EQ(record.value, nullptr);
            EXPECT_EQ(record.valueSize, 0);
            EXPECT_EQ(record.param, 0);
            EXPECT_EQ(record.callback, nullptr);
        }
    }
}

TEST(CmsRecords, ReceiveRecordsReadEachColourIntoItsField) {
    struct Case {
        int mode;
        Strings texts;
    };
    const Case cases[] = {
        {kCmsHue, {"CMHR????", "CMHG????", "CMHB????", "CMHC????", "CMHM????", "CMHY????"}},
        {kCmsValue, {"CMVR????", "CMVG????", "CMVB????", "CMVC????", "CMVM????", "CMVY????"}},
    };
    for (const Case& c : cases) {
        ST_CMS_SETTING block{};
        EXPECT_EQ(BuildCmsReceiveRecords(nullptr, c.mode, &block), 6);
        ST_MONITOR_COMMAND records[6];
        ASSERT_EQ(BuildCmsReceiveRecords(records, c.mode, &block), 6);
        EXPECT_EQ(Texts(records, 6), c.texts);
        // Pointers in record order: record i has to deliver its reply straight into the i-th
        // colour of the caller's block, which must therefore outlive the batch.
        int* const fields[] = {&block.red, &block.green, &block.blue, &block.cyan, &block.magenta, &block.yellow};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(records[i].type, CMD_GET_NUMBER);
            EXPECT_EQ(records[i].value, fields[i]) << i;
            EXPECT_EQ(records[i].valueSize, 4);
            EXPECT_EQ(records[i].callback, nullptr);
        }
        EXPECT_EQ(block.received, 0) << "building the records marks nothing received";
    }
}

TEST(CmsRecords, CommandTablesAndModesOutsideTheRange) {
    EXPECT_STREQ(CmsSetFormat(3, kCmsSaturation), "CMSC%04d");
    EXPECT_STREQ(CmsQuery(5, kCmsValue), "CMVY????");
    EXPECT_STREQ(CmsResetCommand(kCmsHue), "CRST0001");
    EXPECT_STREQ(CmsResetCommand(kCmsValue), "CRST0003");
    // Colours run from 0 to 5 and modes from 0 to 2, so 6, 3 and -1 lie just outside. The tables
    // answer null there and the builders answer 0 records.
    EXPECT_EQ(CmsSetFormat(6, 0), nullptr);
    EXPECT_EQ(CmsQuery(0, 3), nullptr);
    EXPECT_EQ(CmsResetCommand(-1), nullptr);
    ST_CMS_SETTING block{};
    EXPECT_EQ(BuildCmsSendRecords(nullptr, 3, &block), 0);
    EXPECT_EQ(BuildCmsReceiveRecords(nullptr, -1, &block), 0);
    EXPECT_EQ(CmsField(&block, 6), nullptr);
}

} // namespace
