// Each file reader over the files the program itself writes of its kind: every one is read back as sound, then
// read again damaged in many ways (cut short, bytes changed, lines doubled or run together, line ends of the other
// kinds), which must never crash or trip the sanitizers; and a file of gigabytes in its place is refused at once
// without the memory it would take. With STELL_FUZZ_CORPUS naming a folder the seeds are also written there as the
// fuzzer's inputs (the first byte chooses the reader).
#include "FileReaders.h"

#include "../tree/TreeTestSupport.h"
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CCalibrationTarget.h"
#include "Stellwarden/calibration/pages/DcpFile.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/layout/PipSettingFile.h"
#include "Stellwarden/layout/WallFile.h"
#include "Stellwarden/operation/MonitorBackupFile.h"
#include "Stellwarden/operation/MonitorSettingFile.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"
#include "Stellwarden/registry/MonitorListFile.h"
#include "Stellwarden/schedule/CMailScheduleList.h"
#include "Stellwarden/schedule/MailAddressFile.h"
#include "Stellwarden/schedule/store/CScheduleStore.h"
#include "Stellwarden/schedule/store/ScheduleFiles.h"
#include "platform/paths.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using filereaders::FileReader;
using filereaders::FileReaders;

// Reads in binary so that the seed keeps its exact line ends. A file that cannot be opened gives
// an empty string rather than an error.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The text a CCsvFile writer leaves, written through the program's own writer.
std::string Written(const std::string& path, const std::function<void(CCsvFile*)>& write) {
    CCsvFile file;
    EXPECT_TRUE(file.Open(false, path.c_str())) << path;
    write(&file);
    // The file is closed before it is read back, so that everything the writer put out is in the
    // seed. A failed close is reported with the path.
    EXPECT_TRUE(file.Close()) << path;
    return Bytes(path);
}

// 32 values of a gamma row as its 128 digits.
std::string GammaDigits(int row) {
    std::string digits;
    char value[8];
    for (int i = 0; i < 32; ++i) {
        // Each value takes exactly four digits, and the modulo keeps it in 0 to 1023. Row 1 runs
        // 0064, 0066 and so on up to 0126; row 16 would start at 1024 and wraps to 0000.
        std::snprintf(value, sizeof value, "%04d", (row * 64 + i * 2) % 1024);
        digits += value;
    }
    return digits;
}

// One target serves two seeds: it is saved as a target file of its own and also embedded in the
// calibration data with points.
CCalibrationTarget Target() {
    CCalibrationTarget target;
    target.Name = "QVR-3917";
    target.Brightness = 1;
    target.BrightnessVal = 12;
    target.ColorTemp = 9;
    target.CIEX = 0.3127;
    target.CIEY = 0.329;
    target.GAMMA = 12;
    target.GAMMAType = 1;
    return target;
}

// The ways a seed is damaged; each gives one file of bytes.
std::vector<std::string> Damaged(const std::string& seed) {
    std::vector<std::string> files;
    // Cuts are spread over about 24 places, starting with the empty file. A seed of 240 bytes is
    // cut at 0, 10, 20 up to 230; one shorter than 48 bytes steps by 1 and gives each of its
    // proper prefixes. The max keeps the step from being 0, which would loop forever.
    for (std::size_t cut = 0; cut < seed.size(); cut += std::max<std::size_t>(1, seed.size() / 24)) {
        files.push_back(seed.substr(0, cut));
    }
    // Seeding from the length makes the damage repeatable: the same seed file gives the same
    // changed bytes on each run, so a failure can be reproduced.
    std::mt19937 random(static_cast<unsigned>(seed.size()));
    // Mostly bytes that carry meaning in text formats: separators, line ends, a sign, a section
    // bracket, a quote. 0xFF never occurs in valid UTF-8, and 0xC3 opens a two-byte sequence that
    // the next byte may not complete.
    const char replacements[] = {'\0', ',', '\r', '\n', '-', '9', '[', '=', '"', '\xFF', '\xC3'};
    // An empty seed is skipped here because the modulo by its size would divide by zero.
    for (int i = 0; i < 24 && !seed.empty(); ++i) {
        std::string changed = seed;
        // Changes one to four bytes in turn: i = 6 gives n = 0, 1, 2, so three draws. Two draws
        // may hit the same position.
        for (int n = 0; n <= i % 4; ++n) {
            changed[random() % changed.size()] = replacements[random() % sizeof replacements];
        }
        files.push_back(changed);
    }
    std::string doubled;
    std::string runTogether;
    std::string lineFeeds;
    std::string carriageReturns;
    for (std::size_t start = 0; start < seed.size();) {
        // The end lies just past the line feed. When none is left, find returns npos, min falls
        // back to the last index and the end becomes the size: in "ab\ncd" the first line ends at
        // 3 and the second at 5. The loop body never runs on an empty seed, so size() - 1 cannot
        // wrap.
        const std::size_t end = std::min(seed.find('\n', start), seed.size() - 1) + 1;
        const std::string line = seed.substr(start, end - start);
        // A last line without a line feed is doubled onto itself, so "cd" becomes "cdcd" on one
        // line.
        doubled += line + line;
        start = end;
    }
    for (const char c : seed) {
        // From "a\r\nb" these three make "ab", "a\nb" and "a\rb": no line ends at all, line feeds
        // only, and carriage returns only.
        runTogether += c == '\r' || c == '\n' ? std::string() : std::string(1, c);
        lineFeeds += c == '\r' ? std::string() : std::string(1, c);
        carriageReturns += c == '\n' ? std::string() : std::string(1, c);
    }
    // The list holds pointers because the elements of an initializer list are const, and strings
    // held directly in it could not be moved out.
    for (std::string* text : {&doubled, &runTogether, &lineFeeds, &carriageReturns}) {
        files.push_back(std::move(*text));
    }
    // A UTF-8 byte order mark goes before otherwise intact text, and next a UTF-16 little-endian
    // mark that the bytes after it do not bear out.
    files.push_back("\xEF\xBB\xBF" + seed);
    files.push_back("\xFF\xFE" + seed);
    return files;
}

// Seeds are produced below "written" by the program's writers, while each read gets a numbered
// folder beside it. Keeping the two apart means a reader sees only the bytes handed to it, never a
// file a writer left behind.
class SeedCorpusTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        fs::create_directories(folder_.File("written"));
    }

    std::string Out(const std::string& name) const { return folder_.File("written/" + name); }

    // The files of each kind as the program writes them, by reader name.
    std::map<std::string, std::vector<std::string>> WriteSeeds() {
        // The keys must match the reader names of the table exactly; the first test looks each
        // reader up here and fails when one has no seeds.
        std::map<std::string, std::vector<std::string>> seeds;
        ST_MONITOR_SETTING settings{};
        ST_QXB_SETTING board{};
        SettingDefaultsModel model;
        model.family = 7;
        model.modelNumber = 3;
        // These flags are set by hand to agree with family 7, which is later than all three
        // limits.
        model.family4OrLater = model.family5OrLater = model.family7OrLater = true;
        LoadMonitorSettingDefaults(model, 14, &settings, &board);
        // Two seeds are needed because the reader branches on the model name in the header, and
        // each name goes with its own body layout.
        seeds["setting"] = {Written(Out("full.msf"),
                                    [&](CCsvFile* file) {
                                        WriteSettingFileHeader(file, "QVR-7710");
                                        WriteSettingFileBody(file, {1, 1}, settings);
                                    }),
                            Written(Out("tv.msf"), [&](CCsvFile* file) {
                                WriteSettingFileHeader(file, "PELMAR");
                                WriteTvSettingFileBody(file, {1, 101}, board);
                            })};

        BACKUP_CONTENT backup;
        backup.BCLM = 1;
        backup.BCLB = 31;
        for (int colour = 0; colour < kGammaColourCount; ++colour) {
            // Rows count from 1 and colours from 0. Adding the colour to the row shifts the
            // digits, so the same row differs between colours: row 1 starts at 0064 for colour 0
            // and at 0128 for colour 1.
            for (int row = 1; row <= kGammaRowCount; ++row) {
                backup.gammaLines.push_back(GammaRowLine(colour, row, GammaDigits(row + colour)));
            }
        }
        backup.backupLines = {"CPWAG;VOLM=5,", "CPWA"};
        seeds["backup"] = {Written(Out("backup.mbf"), [&](CCsvFile* file) {
            WriteBackupFileHeader(file, "QVR-7710");
            EXPECT_TRUE(WriteBackupFileBody(file, backup));
        })};

        WriteWallStructure("0,2,2", "1,3,2");
        auto tree = MakeTree(CPanelTreeCtrl::kModeRegistration);
        seeds["monitor-list"] = {Written(Out("list.mrf"), [&](CCsvFile* file) { WriteExportFile(*tree, file); })};
        seeds["wall"] = {
            Written(Out("wall.vsf"), [&](CCsvFile* file) { WriteVideoWallContent(*tree, 1, 3, 2, file); })};

        ST_PIP_SETTING pip;
        pip.mode = 1;
        pip.size = 9;
        pip.hPosition = 30;
        seeds["pip"] = {Written(Out("pip.psf"), [&](CCsvFile* file) { EXPECT_TRUE(WritePipSetting(file, pip)); })};

        CCalibrationData points;
        points.SetMonitor("QVR-3917", "12345", 1);
        points.SaveTime = 1236262050;
        // The number of points is set before the loop indexes them; the gamma table below follows
        // the same order with its range.
        EXPECT_TRUE(points.SetPointCount(6));
        for (int i = 0; i < 6; ++i) {
            points.GetPoints()[i] = {16 << i, 1001 + i, 2001 + i, 3001 + i};
        }
        points.SetTarget(Target());
        CCalibrationData gamma;
        gamma.SetMonitor("QVR-4417", "SX0000001", 4);
        EXPECT_TRUE(gamma.SetGammaRange(512));
        for (int i = 0; i < 512; ++i) {
            // The three columns differ so that a mix-up would show, and all stay within 0 to 1023:
            // entry 0 is 0, 1, 1023 and entry 511 is 1022, 1023, 1.
            gamma.GetGammaTable()[i] = {2 * i, std::min(1023, 2 * i + 1), 1023 - 2 * i};
        }
        EXPECT_TRUE(points.SaveAs(Out("points.ini"), true));
        EXPECT_TRUE(gamma.SaveAs(Out("gamma.ini"), false));
        seeds["calibration-data"] = {Bytes(Out("points.ini")), Bytes(Out("gamma.ini"))};

        // The scripts are the program's own data, installed beside it.
        for (const auto& entry : fs::directory_iterator(platform::GetProgramFolder() + "/CalibrationScript")) {
            if (entry.path().extension() == ".csv") {
                // The map entry comes into being with the first script found. If the folder holds
                // no .csv file there is none, and the test fails on the missing seeds instead of
                // passing with nothing read.
                seeds["script"].push_back(Bytes(entry.path().string()));
            }
        }

        EXPECT_TRUE(Target().SaveAs(Out("target.ctg")));
        seeds["target"] = {Bytes(Out("target.ctg"))};

        CScheduleStore store(folder_.File("written"));
        EXPECT_TRUE(store.AddSchedule("Office hours"));
        // The comma in the name puts the separator character inside a field, which the list must
        // survive when it is written and read back.
        EXPECT_TRUE(store.AddSchedule("Weekend, holidays"));
        // The schedule is selected before entries are added, since they go to the selected one;
        // index 0 is the first schedule, whose file is picked up below as Schedule1.scf.
        EXPECT_EQ(store.SelectSchedule(0), 1);
        const ST_SCHEDULE_EVERY every{1, 8, 0, 1, 18, 30, 3, 62};
        ST_SCHEDULE_ESPECIAL especial{1, 9, 15, 0, 0, 0, 1};
        especial.fromYear = especial.toYear = 2024;
        especial.fromMonth = especial.toMonth = 12;
        especial.fromDay = 24;
        especial.toDay = 26;
        EXPECT_TRUE(store.AddEveryEntry(&every));
        EXPECT_TRUE(store.AddEspecialEntry(&especial));
        seeds["schedule-list"] = {Bytes(Out("Schedule/ScheduleList.scl"))};
        seeds["schedule"] = {Bytes(Out("Schedule/Schedule1.scf"))};

        EXPECT_TRUE(SaveMailAddressFile(Out(kMailAddressFileName), {{"ops@example.com", 3}, {"night@example.com", 2}}));
        seeds["mail-addresses"] = {Bytes(Out(kMailAddressFileName))};
        CMailScheduleList mail(folder_.File("written"));
        mail.AddEntry(62, 8, 0);
        mail.AddEntry(1, 17, 45);
        EXPECT_TRUE(mail.SaveMailSchedule());
        seeds["mail-schedule"] = {Bytes(Out(kMailScheduleFileName))};

        EXPECT_TRUE(WriteConfigInt(*app_, kAuthorityKey, 2));
        EXPECT_TRUE(WriteConfigInt(*app_, kCustomizeKey, 0x1F));
        EXPECT_TRUE(WriteDcpValue(kDcpInput, 1, 3));
        // Both files go through the one INI reader, which asks for keys of either and is content
        // when it finds at least one.
        seeds["ini"] = {Bytes(DataFile("HLVCtrl.ini")), Bytes(DataFile("DCP.ini"))};
        return seeds;
    }

    // A folder of its own for each read, so that no reader meets the files of another.
    std::string Scratch() {
        const std::string folder = folder_.File("read-" + std::to_string(++reads_));
        fs::create_directories(folder);
        return folder;
    }

    int reads_ = 0;
};

TEST_F(SeedCorpusTest, EachReaderTakesTheFilesTheProgramWroteAndSurvivesTheirDamage) {
    const std::map<std::string, std::vector<std::string>> seeds = WriteSeeds();
    const char* corpus = std::getenv("STELL_FUZZ_CORPUS");
    // Runs by index because that number is also written as the first byte of a corpus file.
    for (std::size_t index = 0; index < FileReaders().size(); ++index) {
        const FileReader& reader = FileReaders()[index];
        SCOPED_TRACE(reader.name);
        // These assertions come before at() is used, so a reader added to the table without a seed
        // fails with its name in the trace rather than by an exception.
        ASSERT_TRUE(seeds.contains(reader.name));
        ASSERT_FALSE(seeds.at(reader.name).empty());
        int number = 0;
        for (const std::string& seed : seeds.at(reader.name)) {
            EXPECT_TRUE(filereaders::ReadBytes(reader, Scratch(), seed)) << seed.substr(0, 200);
            for (const std::string& damaged : Damaged(seed)) {
                // The result is ignored on purpose: a doubled line or a changed digit can still
                // leave a sound file. What counts is that the read returns.
                filereaders::ReadBytes(reader, Scratch(), damaged);
            }
            if (corpus != nullptr) {
                // Files are named by reader and number, such as "setting-1" and "setting-2". The
                // folder has to exist already, since the stream does not create it. The index is
                // below the table size, so the fuzzer's modulo gives the same reader back.
                std::ofstream(std::string(corpus) + "/" + reader.name + "-" + std::to_string(++number),
                              std::ios::binary)
                    << static_cast<char>(index) << seed;
            }
        }
    }
}

// A file of gigabytes where a reader's file belongs (a disk image picked by mistake, or planted in the data folder)
// is refused by each reader at once and without the memory it would take; a data file is reported as a file that
// cannot be read.
TEST_F(SeedCorpusTest, EachReaderRefusesAFileOfGigabytesAtOnce) {
    // For these readers the test expects one message box; for the others it expects none.
    const std::set<std::string> dataFiles = {"schedule-list", "schedule", "mail-addresses", "mail-schedule"};
    for (const FileReader& reader : FileReaders()) {
        SCOPED_TRACE(reader.name);
        const std::string folder = Scratch();
        const std::string path = filereaders::FilePathOf(reader, folder);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << "a start that looks right\r\n";
        // Lengthens the file to 3 GiB, 3221225472 bytes, with the added part reading as zeros. The
        // shift is done in 64 bits because the result does not fit a 32-bit signed int.
        ASSERT_EQ(::truncate(path.c_str(), std::int64_t{3} << 30), 0) << "sparse: no disk space taken";
        // The recorded calls pile up over the loop, so the count before this read is kept to tell
        // its own box from earlier ones.
        const std::size_t boxes = prompts_.Calls().size();
        if (dataFiles.contains(reader.name)) {
            // The answer has to be in place before the read, because the box comes up while the
            // reader is running.
            prompts_.AnswerMessage(ui::IDOK);
        }
        // ru_maxrss is the highest resident size the process has reached and never falls, so the
        // difference is how far this read raised the peak. Linux counts it in kilobytes, which
        // makes the limit below 16 MiB.
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        // Calls the reader directly instead of through ReadBytes, which would overwrite the huge
        // file and need its contents in memory.
        EXPECT_FALSE(reader.read(folder));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "kilobytes more at the peak";
        const std::vector<ui::PromptCall> calls = prompts_.Calls();
        // An assertion that ends the test, so that back() below is reached only with the box of
        // this read on record.
        ASSERT_EQ(calls.size(), boxes + (dataFiles.contains(reader.name) ? 1 : 0));
        if (calls.size() > boxes) {
            EXPECT_EQ(calls.back().message.textId, 62500);
            // The operator must be able to tell which file is meant, so the message has to contain
            // its full path.
            EXPECT_NE(calls.back().message.text.find(path), std::string::npos) << calls.back().message.text;
        }
    }
}

} // namespace
