// The calibration model table (display.ini) and the calibration settings (Calibration.ini) read from fixture files
// beside the program: defaults for missing keys and sections, values carried over from the model before, broken
// counts, exact name matching and the instrument list.

#include "Stellwarden/registry/CCalibrationSetting.h"
#include "Stellwarden/registry/CDisplayModelList.h"
#include "tests/search/SearchTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ModelTable : public SearchTest {
protected:
    // The text goes into a new list, because loading into a used one keeps the old count when
    // MODELNUM is present but empty.
    CDisplayModelList LoadTable(const std::string& text) {
        WriteProgramFile("display.ini", text);
        CDisplayModelList list;
        list.Load((programFolder_ + "/display.ini").c_str());
        return list;
    }
    std::string Program(const std::string& name) const { return programFolder_ + "/" + name; }
};

TEST_F(ModelTable, MissingKeysAndSectionsTakeTheLoadingDefaults) {
    // Sections count from Model1, entries from 0. The first section leaves out some keys, and the
    // second is absent although MODELNUM is 2, so defaults are seen both for single keys and for a
    // whole entry.
    const CDisplayModelList list =
        LoadTable("[ModelSection]\r\nMODELNUM=2\r\n"
                  "[Model1]\r\nMODELNAME=QVR-7706\r\nSERIESID=QVR7\r\nCALIBTYPE=1\r\n"
                  "CALIBPOINTNUM=6\r\nBrightnessMaxValue=450\r\nCONNECTION=1\r\n"
                  "POINTSCRIPTNAME=wb.csv\r\nPOINTADJINI=wb.ini\r\n"
                  "GAMSCRIPTNAME_PC_16STEP=pc16.csv\r\nGAMADJINI_INTERNAL_16STEP=in16.ini\r\n");
    ASSERT_EQ(2, list.GetCount());
    const CDisplayModelInfo& first = list.Entries()[0];
    EXPECT_EQ("QVR-7706", first.GetModelName());
    EXPECT_EQ(1, first.GetCalibType());
    EXPECT_EQ(6, first.GetCalibPointNum());
    EXPECT_EQ(450, first.brightnessMaxValue);
    EXPECT_EQ(1, first.connection);
    // Index 4 is the 16-step pair. Its script and its ini are separate keys, so giving the PC
    // script alone leaves the PC ini at its default.
    EXPECT_EQ("pc16.csv", first.pcGamma[4].script);
    EXPECT_EQ("usergamma.ini", first.pcGamma[4].adjIni);
    EXPECT_EQ("in16.ini", first.internalGamma[4].adjIni);
    EXPECT_EQ(Program("CalibrationScript/wb.csv"), first.GetPointScriptPath());
    EXPECT_EQ(Program("CalibrationScript/wb.ini"), first.GetPointAdjIniPath());
    // The flag chooses the internal set (true) or the PC set (false). The entry stores bare file
    // names, and the getters put the CalibrationScript folder beside the program in front.
    EXPECT_EQ(Program("CalibrationScript/pc16.csv"), first.GetGammaScriptPath(false, 4));
    EXPECT_EQ(Program("CalibrationScript/in16.ini"), first.GetGammaAdjIniPath(true, 4));
    // Steps outside the entry have no file.
    EXPECT_EQ("", first.GetGammaScriptPath(true, 5));
    EXPECT_EQ("", first.GetGammaAdjIniPath(false, 9));
    EXPECT_EQ("", first.GetGammaScriptPath(false, -1));

    // No [Model2] at all: every loading default.
    const CDisplayModelInfo& second = list.Entries()[1];
    EXPECT_EQ("QVR-", second.modelName);
    EXPECT_EQ("0", second.seriesId);
    EXPECT_EQ(0, second.connection);
    EXPECT_EQ(2, second.calibType);
    EXPECT_EQ(512, second.calibPointNum);
    EXPECT_EQ(800, second.brightnessMaxValue);
    for (const std::string* text : {&second.mesScriptName, &second.pointScriptName, &second.gamScriptName,
                                    &second.pointScriptNamePc, &second.pointScriptNameInternal}) {
        EXPECT_EQ("script.csv", *text);
    }
    for (const std::string* text :
         {&second.pointAdjIni, &second.gamAdjIni, &second.pointAdjIniPc, &second.pointAdjIniInternal}) {
        EXPECT_EQ("script.ini", *text);
    }
    for (const auto& pair : second.pcGamma) {
        EXPECT_EQ("usergamma.csv", pair.script);
        EXPECT_EQ("usergamma.ini", pair.adjIni);
    }
    for (const auto& pair : second.internalGamma) {
        EXPECT_EQ("usergamma.csv", pair.script);
        EXPECT_EQ("usergamma.ini", pair.adjIni);
    }
}

TEST_F(ModelTable, EmptyValuesKeepThoseOfTheModelBefore) {
    // A key with nothing after the equals sign differs from an absent one. Model2 has empty
    // SERIESID and CALIBTYPE values, so it takes QVR7 and 1 from Model1; Model3 has no SERIESID
    // and gets the default 0. The order of the sections therefore matters: moving one can change
    // what an empty value turns into.
    const CDisplayModelList list = LoadTable("[ModelSection]\nMODELNUM=3\n"
                                             "[Model1]\nMODELNAME=QVR-7706\nSERIESID=QVR7\nCALIBTYPE=1\n"
                                             "[Model2]\nMODELNAME=QVR-7709\nSERIESID=\nCALIBTYPE=\n"
                                             "[Model3]\nMODELNAME=QVR-9901\nCALIBTYPE=3\n");
    ASSERT_EQ(3, list.GetCount());
    EXPECT_EQ("QVR7", list.Entries()[1].seriesId);
    EXPECT_EQ(1, list.Entries()[1].calibType);
    // Absent keys take the default, not the value before.
    EXPECT_EQ("0", list.Entries()[2].seriesId);
    // Stored as read, reported as not calibratable.
    EXPECT_EQ(3, list.Entries()[2].calibType);
    EXPECT_EQ(0, list.Entries()[2].GetCalibType());
}

TEST_F(ModelTable, NamesMatchExactly) {
    const CDisplayModelList list = LoadTable("[ModelSection]\nMODELNUM=2\n[Model1]\nMODELNAME=QVR-7706\n"
                                             "CALIBPOINTNUM=6\n[Model2]\nMODELNAME=Qvr-7706\nCALIBPOINTNUM=9\n");
    CDisplayModelInfo found;
    // The two names differ just in upper and lower case, and the 9 points show that the second
    // entry was copied out, not the first.
    EXPECT_EQ(1, list.Find("Qvr-7706", &found));
    EXPECT_EQ(9, found.calibPointNum);
    EXPECT_TRUE(list.Contains("QVR-7706"));
    EXPECT_FALSE(list.Contains("qvr-7706"));
    EXPECT_FALSE(list.Contains("QVR-7706 "));
    EXPECT_FALSE(list.Contains(""));

    // Not listed: 0 and an entry of the constructed values.
    found.modelName = "left over";
    EXPECT_EQ(0, list.Find("QVR-9999", &found));
    EXPECT_EQ("", found.modelName);
    EXPECT_EQ("test.ini", found.pointAdjIni);
    EXPECT_EQ("test2.ini", found.gamAdjIni);
    EXPECT_EQ(0, found.calibPointNum);
}

TEST_F(ModelTable, BrokenCountsGiveAUsableTable) {
    struct Case {
        const char* modelNum;
        int count;
    };
    // The leading digits make the count, so "2 models" gives 2 and "abc" gives 0. Negative values
    // become 0 and large ones end at kMaxModelCount, even 99999999999, which does not fit an int.
    // Without the limit a damaged number would decide how many entries are made.
    const Case cases[] = {
        {"MODELNUM=-3", 0},
        {"MODELNUM=-2147483648", 0},
        {"MODELNUM=abc", 0},
        {"MODELNUM=2 models", 2},
        {"MODELNUM=99999999999", CDisplayModelList::kMaxModelCount},
        {"MODELNUM=257", CDisplayModelList::kMaxModelCount},
        {"", 0}, // no key
    };
    for (const Case& c : cases) {
        const CDisplayModelList list =
            LoadTable(std::string("[ModelSection]\n") + c.modelNum + "\n[Model1]\nMODELNAME=QVR-7706\n");
        EXPECT_EQ(c.count, list.GetCount()) << c.modelNum;
        EXPECT_EQ(static_cast<size_t>(c.count), list.Entries().size()) << c.modelNum;
        // With a count of 0 the Model1 section is not taken in, even though it is there.
        EXPECT_EQ(c.count > 0, list.Contains("QVR-7706")) << c.modelNum;
    }
    // Beyond the sections: entries of the loading defaults.
    const CDisplayModelList big = LoadTable("[ModelSection]\nMODELNUM=1000\n[Model1]\nMODELNAME=QVR-7706\n");
    EXPECT_EQ("QVR-", big.Entries().back().modelName);
    EXPECT_EQ(512, big.Entries().back().calibPointNum);
}

TEST_F(ModelTable, MissingFileAndReloading) {
    CDisplayModelList list;
    list.Load(Program("display.ini").c_str());
    // A missing file gives a count of 0, so the default name QVR- is not found either: no entry is
    // made that could carry it.
    EXPECT_EQ(0, list.GetCount());
    EXPECT_FALSE(list.Contains("QVR-"));
    CDisplayModelInfo found;
    EXPECT_EQ(0, list.Find("QVR-", &found));

    WriteProgramFile("display.ini", "[ModelSection]\nMODELNUM=2\n[Model1]\nMODELNAME=A\n[Model2]\nMODELNAME=B\n");
    list.Load(Program("display.ini").c_str());
    EXPECT_EQ(2, list.GetCount());
    // A present but empty count keeps the count of the load before; the entries are read anew.
    WriteProgramFile("display.ini", "[ModelSection]\nMODELNUM=\n[Model1]\nMODELNAME=C\n[Model2]\nMODELNAME=D\n");
    // An absent MODELNUM would give 0, but an empty one keeps the 2 from the load before. The
    // names are not kept: C and D take the places of A and B.
    list.Load(Program("display.ini").c_str());
    ASSERT_EQ(2, list.GetCount());
    EXPECT_TRUE(list.Contains("D"));
    EXPECT_FALSE(list.Contains("A"));
}

TEST_F(ModelTable, CalibrationSettingsDefaults) {
    CCalibrationSetting setting;
    EXPECT_EQ(Program("Calibration.ini"), setting.GetIniPath());
    EXPECT_EQ(Program("CalibrationScript"), setting.GetScriptFolder());
    EXPECT_EQ(dataFolder_ + "/CalibrationData", setting.GetCalibrationDataFolder());
    EXPECT_EQ(0, setting.GetPatternHeight()); // nothing read yet
    // Order matters here: the height getter returns what was last read, and GetDisplayIniPath is
    // the call that reads. Before it the height is 0, after it 100, the default for a missing key.
    EXPECT_EQ(Program("display.ini"), setting.GetDisplayIniPath());
    EXPECT_EQ(100, setting.GetPatternHeight());
    EXPECT_EQ(100, setting.GetPatternWidth());
    EXPECT_EQ(0, setting.GetMakeLog());
    EXPECT_EQ(1, setting.GetCalibrationExecuteMode());
    EXPECT_EQ(0, setting.GetInstrumentCount());
    EXPECT_EQ("No Available", setting.GetInstrumentName(1));
}

TEST_F(ModelTable, CalibrationSettingsFromTheFile) {
    WriteProgramFile("Calibration.ini", "[AppSection]\r\nDISPLAYINI=models.ini\r\nPATHEIGHT=240\r\nPATWIDTH=320\r\n"
                                        "MakeLog=2\r\nCalibrationExecuteMode=0\r\n"
                                        "[InstrumentSection]\r\nInstNum=3\r\nInst1=Probe A\r\nInst3=Probe C\r\n");
    CCalibrationSetting setting;
    EXPECT_EQ(Program("models.ini"), setting.GetDisplayIniPath());
    EXPECT_EQ(240, setting.GetPatternHeight());
    EXPECT_EQ(320, setting.GetPatternWidth());
    EXPECT_EQ(2, setting.GetMakeLog());
    EXPECT_EQ(0, setting.GetCalibrationExecuteMode());
    EXPECT_EQ(3, setting.GetInstrumentCount());
    struct Case {
        int index;
        const char* name;
    };
    // Positions run from 1 to InstNum. Inside that range a missing key gives one blank, as for
    // Inst2; outside it, at 0, 4, -1 or 256, the answer is "No Available". A caller can thus tell
    // an unnamed instrument from one that is not in the list.
    for (const Case& c : {Case{0, "No Available"}, Case{1, "Probe A"}, Case{2, " "}, Case{3, "Probe C"},
                          Case{4, "No Available"}, Case{-1, "No Available"}, Case{256, "No Available"}}) {
        EXPECT_EQ(c.name, setting.GetInstrumentName(c.index)) << c.index;
    }
    // Every question reads the file again.
    WriteProgramFile("Calibration.ini", "[AppSection]\nDISPLAYINI=other.ini\n[InstrumentSection]\nInstNum=1\n");
    EXPECT_EQ(Program("other.ini"), setting.GetDisplayIniPath());
    // Probe A is not kept from the earlier file: Inst1 is now missing and gives a blank, and 3
    // lies beyond the new count of 1.
    EXPECT_EQ(" ", setting.GetInstrumentName(1));
    EXPECT_EQ("No Available", setting.GetInstrumentName(3));
}

TEST_F(ModelTable, BrokenInstrumentCounts) {
    struct Case {
        const char* instNum;
        int count;
    };
    // 4000000000 is above the int range and must not turn negative; like 300 it ends at the limit.
    // Negative numbers and text give 0.
    for (const Case& c : {Case{"-1", 0}, Case{"-2147483648", 0}, Case{"x", 0},
                          Case{"4000000000", CCalibrationSetting::kMaxInstrumentCount},
                          Case{"300", CCalibrationSetting::kMaxInstrumentCount}}) {
        WriteProgramFile("Calibration.ini", std::string("[InstrumentSection]\nInstNum=") + c.instNum + "\n");
        CCalibrationSetting setting;
        setting.Load();
        EXPECT_EQ(c.count, setting.GetInstrumentCount()) << c.instNum;
        // Both edges are tried: count + 1 is just outside the range (1 when the count is 0), and
        // count itself, when above 0, is the last valid position, which has no name in the file.
        EXPECT_EQ("No Available", setting.GetInstrumentName(c.count + 1)) << c.instNum;
        if (c.count > 0) {
            EXPECT_EQ(" ", setting.GetInstrumentName(c.count)) << c.instNum;
        }
    }
    EXPECT_EQ(0u, TakeStoreBoxes().size()); // nothing to report
}

} // namespace
