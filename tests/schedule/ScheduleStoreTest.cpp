// The schedule store and the mail files: what is written byte for byte (golden files the companion server
// reads), what is read back from written, damaged and hand-made files, and write failures.
#include "Stellwarden/schedule/CMailScheduleList.h"
#include "Stellwarden/schedule/MailAddressFile.h"
#include "Stellwarden/schedule/store/CScheduleStore.h"
#include "Stellwarden/schedule/store/ScheduleFiles.h"
#include "tests/schedule/ScheduleTestSupport.h"
#include "ui/prompt_flags.h"

#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace scheduletest {
namespace {

// Fields run on flag, hour, minute, off flag, hour, minute, input, weekday mask. Bits 1 to 5 of
// the mask are the working days (2+4+8+16+32 = 62), bits 0 and 6 the weekend (1+64 = 65), and 127
// is the whole week.
const std::vector<ST_SCHEDULE_EVERY> kGoldenEvery = {
    {1, 8, 30, 0, 0, 0, 1, 62},    // on at 08:30 on the working days, input 1
    {0, 0, 0, 1, 18, 5, 0, 127},   // off at 18:05 every day
    {1, 7, 0, 1, 22, 55, 103, 65}, // both, a television-type input, Sunday and Saturday
};
// The first seven fields are those of the weekly record; the first and the last date, as year,
// month and day, take the place of the weekday mask. Equal dates make an entry of a single day.
const std::vector<ST_SCHEDULE_ESPECIAL> kGoldenEspecial = {
    {1, 9, 0, 1, 17, 0, 12, 2012, 5, 3, 2012, 5, 10},  // a term
    {0, 0, 0, 0, 0, 0, 0, 2026, 12, 24, 2026, 12, 24}, // a single day that switches nothing
};

class ScheduleStoreTest : public DataFolderTest {
protected:
    CScheduleStore NewStore() const { return CScheduleStore(data_.Path()); }
};

TEST_F(ScheduleStoreTest, WritesTheGoldenListAndEntriesWithWeeklyEntriesFirst) {
    CScheduleStore store = NewStore();
    store.LoadScheduleList();
    ASSERT_TRUE(store.AddSchedule("Office hours"));
    ASSERT_TRUE(store.AddSchedule("Temporary"));
    ASSERT_TRUE(store.AddSchedule("Weekend & holidays"));
    WriteDataFile("Schedule/Schedule2.scf", "0,08:00,,0,127\r\n");
    // The argument is a position counted from 0, not a schedule number: position 1 is number 2.
    // Afterwards position 1 holds number 3, which is what SelectSchedule returns below.
    ASSERT_TRUE(store.DeleteSchedule(1));
    EXPECT_FALSE(std::filesystem::exists(ScheduleFile("Schedule2.scf")));
    EXPECT_EQ(ReadFile(ScheduleFile("ScheduleList.scl")), Golden("ScheduleList.scl"));

    // Entries created in mixed order: the file still holds the weekly ones first.
    ASSERT_EQ(store.SelectSchedule(1), 3);
    // No save call stands between these adds and the comparison, because each add writes the
    // schedule file itself. Both kinds are kept in lists of their own, so the dated entry added
    // first still lands behind the weekly ones, and each kind stays in the order it was added.
    ASSERT_TRUE(store.AddEspecialEntry(&kGoldenEspecial[0]));
    ASSERT_TRUE(store.AddEveryEntry(&kGoldenEvery[0]));
    ASSERT_TRUE(store.AddEveryEntry(&kGoldenEvery[1]));
    ASSERT_TRUE(store.AddEspecialEntry(&kGoldenEspecial[1]));
    ASSERT_TRUE(store.AddEveryEntry(&kGoldenEvery[2]));
    EXPECT_EQ(ReadFile(ScheduleFile("Schedule3.scf")), Golden("Schedule3.scf"));
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(ScheduleStoreTest, ReadsTheGoldenFilesBackIntoTheRecords) {
    WriteDataFile("Schedule/ScheduleList.scl", Golden("ScheduleList.scl"));
    WriteDataFile("Schedule/Schedule3.scf", Golden("Schedule3.scf"));
    CScheduleStore store = NewStore();
    store.LoadScheduleList();
    // Despite its name the field holds the last number given out, as the first line of the file
    // does; the next schedule would get 4.
    EXPECT_EQ(store.nextNumber, 3);
    ASSERT_EQ(store.GetScheduleCount(), 2);
    EXPECT_EQ(store.GetSchedule(0)->number, 1);
    EXPECT_EQ(store.GetSchedule(0)->name, "Office hours");
    EXPECT_STREQ(store.FindScheduleName(3), "Weekend & holidays");
    EXPECT_EQ(store.FindScheduleName(2), nullptr);

    ASSERT_EQ(store.SelectSchedule(1), 3);
    EXPECT_EQ(store.EveryEntries(), kGoldenEvery);
    EXPECT_EQ(store.EspecialEntries(), kGoldenEspecial);

    // Saving what was read writes the same bytes.
    ASSERT_TRUE(store.SaveSchedule());
    EXPECT_EQ(ReadFile(ScheduleFile("Schedule3.scf")), Golden("Schedule3.scf"));
}

// The list file starts with the last number given out, followed by a number,name line for each
// schedule. That first line is what prevents reuse: once Hall (2) is deleted only Lobby (1) is
// left, yet Stage gets 3.
TEST_F(ScheduleStoreTest, AFirstScheduleGetsNumberOneAndNumbersAreNeverReused) {
    CScheduleStore store = NewStore();
    store.LoadScheduleList();
    ASSERT_TRUE(store.AddSchedule("Lobby"));
    EXPECT_EQ(ReadFile(ScheduleFile("ScheduleList.scl")), "1\r\n1,Lobby\r\n");
    ASSERT_TRUE(store.AddSchedule("Hall"));
    ASSERT_TRUE(store.DeleteSchedule(1)); // the highest number; its file never existed
    ASSERT_TRUE(store.AddSchedule("Stage"));
    EXPECT_EQ(ReadFile(ScheduleFile("ScheduleList.scl")), "3\r\n1,Lobby\r\n3,Stage\r\n");

    // A second store reading the list goes on from the stored number.
    CScheduleStore again = NewStore();
    again.LoadScheduleList();
    ASSERT_TRUE(again.AddSchedule("Desk"));
    EXPECT_EQ(again.GetSchedule(2)->number, 4);
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(ScheduleStoreTest, ADamagedListNeitherLosesNorSharesScheduleFiles) {
    // A last number below the numbers in use, lines without a number, a name cut at its comma.
    WriteDataFile("Schedule/ScheduleList.scl", "1\r\n5,Lobby\r\n0,Zero\r\nabc,Text\r\n\r\n7,Hall, upstairs\n");
    CScheduleStore store = NewStore();
    store.LoadScheduleList();
    // Of the five lines after the first only 5 and 7 count: 0 and abc give no number above 0, and
    // the blank line gives none at all.
    ASSERT_EQ(store.GetScheduleCount(), 2);
    EXPECT_EQ(store.GetSchedule(0)->name, "Lobby");
    EXPECT_EQ(store.GetSchedule(1)->name, "Hall");
    ASSERT_TRUE(store.AddSchedule("New"));
    // The first line says 1 but 7 is in use, so numbering goes on from the larger: 7 + 1 = 8.
    // Going by the first line alone, later schedules would reach 5 and 7 and share their files.
    EXPECT_EQ(store.GetSchedule(2)->number, 8);
}

// Numbers from the list file are kept in range before one is added to them: a new schedule never gets a number
// that wrapped round, 0 ("no schedule") or one below it.
TEST_F(ScheduleStoreTest, ANewNumberStaysInRangeWhateverTheListFileHolds) {
    struct Case {
        const char* list;
        int newNumber; // 0: refused
    };
    // Nothing can follow the top int value, so the add is refused whether that value stands in the
    // first line or in an entry; 99999999999 is more than an int holds and counts as the top value
    // too. 2147483646 still leaves one number. Negative values count as 0, so the first new number
    // is 1.
    const Case cases[] = {
        {"2147483647\r\n2147483647,Top\r\n", 0},
        {"5\r\n2147483647,Top\r\n", 0},
        {"99999999999\r\n", 0},
        {"2147483646\r\n", 2147483647},
        {"-1\r\n", 1},
        {"-2147483648\r\n-7,Below\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        WriteDataFile("Schedule/ScheduleList.scl", c.list);
        CScheduleStore store = NewStore();
        store.LoadScheduleList();
        const int before = store.GetScheduleCount();
        if (c.newNumber == 0) {
            prompts_.AnswerMessage(ui::IDOK);
            EXPECT_FALSE(store.AddSchedule("New"));
            EXPECT_EQ(store.GetScheduleCount(), before);
            EXPECT_EQ(ReadFile(ScheduleFile("ScheduleList.scl")), c.list);
            ASSERT_FALSE(prompts_.Calls().empty());
            EXPECT_EQ(prompts_.Calls().back().message.textId, 62551);
        } else {
            ASSERT_TRUE(store.AddSchedule("New"));
            EXPECT_EQ(store.GetSchedule(before)->number, c.newNumber);
        }
    }
}

TEST_F(ScheduleStoreTest, MissingFilesReadAsEmptyWithoutAMessage) {
    CScheduleStore store = NewStore();
    // A value set beforehand shows that a missing list file leaves the last number alone instead
    // of setting it back to 0.
    store.nextNumber = 4;
    store.LoadScheduleList();
    EXPECT_EQ(store.GetScheduleCount(), 0);
    EXPECT_EQ(store.nextNumber, 4);
    EXPECT_EQ(store.SelectSchedule(0), 0);
    EXPECT_EQ(store.loadedNumber, 0);
    // A leftover entry and a number without a file: loading drops the old entries even when there
    // is nothing to read, so those of one schedule cannot show up under another.
    store.loadedNumber = 9;
    store.EveryEntries().push_back({});
    store.LoadSchedule();
    EXPECT_TRUE(store.EveryEntries().empty());
    EXPECT_TRUE(prompts_.Calls().empty());
}

struct LineCase {
    const char* line;
    std::vector<ST_SCHEDULE_EVERY> every;
    std::vector<ST_SCHEDULE_ESPECIAL> especial;
};

TEST_F(ScheduleStoreTest, ReadsEachKindOfLineByTheFileRules) {
    // Fields are kind, on time, off time, input, then a weekday mask for kind 0 or two dates
    // otherwise; an empty kind reads as 0, and 2 is taken like 1. A time that reads as hour:minute
    // is enabled, so 7:5 is 07:05 and 00:00 is a real midnight, while x and an empty field are
    // disabled with zeros. A date that does not parse becomes zeros without dropping the entry.
    const LineCase cases[] = {
        {"0,,,0,127", {{0, 0, 0, 0, 0, 0, 0, 127}}, {}},
        {"0,7:5,x,3,1", {{1, 7, 5, 0, 0, 0, 3, 1}}, {}},
        {",08:00,09:00,2,4", {{1, 8, 0, 1, 9, 0, 2, 4}}, {}},
        {"1,08:00,,5,62", {}, {{1, 8, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0}}},
        {"1,,21:30,0,2012/5/3,2012-05-10", {}, {{0, 0, 0, 1, 21, 30, 0, 2012, 5, 3, 0, 0, 0}}},
        {"1,,,0,2012/05/,/", {}, {{0, 0, 0, 0, 0, 0, 0, 2012, 5, 0, 0, 0, 0}}},
        {"2,00:00,00:00,101,2024/02/29,2024/03/01", {}, {{1, 0, 0, 1, 0, 0, 101, 2024, 2, 29, 2024, 3, 1}}},
        // A blank line is no entry (it would be an all-zero weekly entry).
        {"", {}, {}},
        {" \t ", {}, {}},
        {"\r\n0,08:00,,0,127\r\n\r\n", {{1, 8, 0, 0, 0, 0, 0, 127}}, {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        WriteDataFile("Schedule/Schedule1.scf", std::string(c.line) + "\r\n");
        CScheduleStore store = NewStore();
        store.loadedNumber = 1;
        store.LoadSchedule();
        EXPECT_EQ(store.EveryEntries(), c.every);
        EXPECT_EQ(store.EspecialEntries(), c.especial);
    }
}

TEST(ScheduleTextTest, DatesNeedASlashThatIsNotLastAndASecondOneLater) {
    struct Case {
        const char* field;
        bool ok;
        int year, month, day;
    };
    // The month ends at the second slash, and what follows may be empty: 2012/5/ gives day 0.
    // 2012/05 has no second slash and in 2012/ the first one is last, so both fail. Empty parts
    // read as 0, which lets // through as 0, 0, 0.
    const Case cases[] = {
        {"2012/05/03", true, 2012, 5, 3},
        {"2012/5/", true, 2012, 5, 0},
        {"2012/05", false, 0, 0, 0},
        {"2012/", false, 0, 0, 0},
        {"//", true, 0, 0, 0},
        {"/1/2", true, 0, 1, 2},
        {"", false, 0, 0, 0},
        {"2012-05-03", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Starting from -1 shows that a failed parse sets all three results to 0 and does not
        // leave them untouched.
        int year = -1, month = -1, day = -1;
        EXPECT_EQ(ParseScheduleDate(c.field, &year, &month, &day), c.ok);
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(day, c.day);
    }
}

TEST(ScheduleTextTest, TimesShowADashWhenDisabled) {
    std::string text;
    FormatScheduleTime(&text, true, 7, 5);
    EXPECT_EQ(text, "07:05");
    FormatScheduleTime(&text, false, 7, 5);
    EXPECT_EQ(text, "-");
    FormatScheduleDate(&text, 2012, 5, 3);
    EXPECT_EQ(text, "2012/05/03");
}

TEST_F(ScheduleStoreTest, AFileThatCannotBeWrittenIsReportedAndTheChangeStaysInMemory) {
    // Folders in the files' places: neither can be replaced.
    std::filesystem::create_directories(ScheduleFile("ScheduleList.scl"));
    std::filesystem::create_directories(ScheduleFile("Schedule1.scf"));
    // One answer for each message expected, in this order: saving the list, reading the schedule
    // file, saving the schedule file.
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);
    CScheduleStore store = NewStore();
    EXPECT_FALSE(store.AddSchedule("Lobby"));
    EXPECT_EQ(store.GetScheduleCount(), 1);
    ASSERT_EQ(store.SelectSchedule(0), 1); // the folder in the schedule file's place cannot be read either
    EXPECT_FALSE(store.AddEveryEntry(&kGoldenEvery[0]));
    EXPECT_EQ(store.EveryEntries().size(), 1u);

    const std::vector<ui::PromptCall> calls = prompts_.Calls();
    ASSERT_EQ(calls.size(), 3u);
    // Both failed writes use the same text id, and the icon tells them apart: the list is reported
    // with the error icon, the schedule file without one.
    EXPECT_EQ(calls[0].message.textId, 168);
    EXPECT_EQ(calls[0].Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(calls[1].message.textId, 62500);
    EXPECT_EQ(calls[1].Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(calls[2].message.textId, 168);
    EXPECT_EQ(calls[2].Icon(), 0u);
}

TEST_F(ScheduleStoreTest, TheScheduleFolderIsSharedWithTheGroupLikeTheDataFolder) {
    // The set-group-ID bit makes new files and folders take the group of this folder. chmod is not
    // subject to the umask, so the mode is exactly this one.
    ASSERT_EQ(::chmod(data_.Path().c_str(), 02770), 0);
    CScheduleStore store = NewStore();
    ASSERT_TRUE(store.AddSchedule("Lobby"));
    struct stat folder {};
    struct stat file {};
    ASSERT_EQ(::stat(ScheduleFile("").c_str(), &folder), 0);
    ASSERT_EQ(::stat(ScheduleFile("ScheduleList.scl").c_str(), &file), 0);
    // The mask 07777 keeps the set-group-ID bit in the comparison, which 0777 would hide. Without
    // that bit on the Schedule folder, files made in it would get the group of the writing
    // process.
    EXPECT_EQ(folder.st_mode & 07777, 02770u);
    EXPECT_EQ(file.st_mode & 0777, 0660u);
}

TEST_F(DataFolderTest, MailScheduleWritesTheGoldenFileAndReadsItBack) {
    CMailScheduleList list(data_.Path());
    list.LoadMailSchedule();
    EXPECT_EQ(list.GetCount(), 0);
    // The weekday mask comes first in the call but last in the record and the file, as in 8,0,62
    // for 08:00 on the working days.
    list.AddEntry(62, 8, 0);
    list.AddEntry(1, 9, 30);
    list.AddEntry(1, 0, 15);
    list.ReplaceEntry(1, 127, 17, 45);
    list.ReplaceEntry(5, 1, 1, 1); // outside the list: nothing
    ASSERT_TRUE(list.SaveMailSchedule());
    EXPECT_EQ(ReadFile(DataFile("MailSchedule.csv")), Golden("MailSchedule.csv"));

    CMailScheduleList again(data_.Path());
    again.LoadMailSchedule();
    EXPECT_EQ(again.Entries(), list.Entries());
    // The entries behind the removed one move up, so removing position 0 three times empties the
    // list.
    again.RemoveEntry(0);
    again.RemoveEntry(0);
    again.RemoveEntry(0);
    ASSERT_TRUE(again.SaveMailSchedule());
    EXPECT_EQ(ReadFile(DataFile("MailSchedule.csv")), "");
}

TEST_F(DataFolderTest, BlankLinesOfTheMailScheduleAreNoEntries) {
    WriteFile(DataFile("MailSchedule.csv"), "\r\n8,0,62\r\n\r\n  \r\n9,30,1\n\n");
    CMailScheduleList list(data_.Path());
    list.LoadMailSchedule();
    EXPECT_EQ(list.Entries(), (std::vector<ST_MAIL_SCHEDULE>{{8, 0, 62}, {9, 30, 1}}));
}

TEST_F(DataFolderTest, MailScheduleThatCannotBeWrittenShowsTheErrorBox) {
    std::filesystem::create_directories(DataFile("MailSchedule.csv"));
    prompts_.AnswerMessage(ui::IDOK);
    CMailScheduleList list(data_.Path());
    list.AddEntry(1, 2, 15);
    EXPECT_FALSE(list.SaveMailSchedule());
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, 168);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(DataFolderTest, MailAddressesWriteTheGoldenFileAndReadBackSkippingEmptyLines) {
    const std::vector<MailAddressEntry> entries = {
        {"admin@example.org", kMailFlagPeriodical | kMailFlagError},
        {"night.shift@example.org", kMailFlagPeriodical},
        {"alerts@example.org", kMailFlagError},
    };
    ASSERT_TRUE(SaveMailAddressFile(DataFile("EMailAddress.csv"), entries));
    EXPECT_EQ(ReadFile(DataFile("EMailAddress.csv")), Golden("EMailAddress.csv"));
    EXPECT_EQ(LoadMailAddressFile(DataFile("EMailAddress.csv")), entries);

    // A missing flags field reads as 0, and fields after the flags are ignored.
    WriteFile(DataFile("EMailAddress.csv"), "first@example.org\r\n\r\nsecond@example.org,2,extra\n");
    EXPECT_EQ(LoadMailAddressFile(DataFile("EMailAddress.csv")),
              (std::vector<MailAddressEntry>{{"first@example.org", 0}, {"second@example.org", 2}}));
    EXPECT_TRUE(LoadMailAddressFile(DataFile("missing.csv")).empty());
}

} // namespace
} // namespace scheduletest
