// The text file of a calibration data record: sections of "key=value" lines, CR LF ended, read in two passes.
#include "Stellwarden/calibration/engine/CCalibrationData.h"

#include "Stellwarden/calibration/engine/CalibrationTime.h"
#include "platform/number_text.h"
#include "platform/shared_file.h"

#include <cctype>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace {

// These names are compared exactly, including upper and lower case, when a file is read. A changed
// name would make the section unknown in files already saved.
constexpr char kCalibrationSection[] = "CalibrationSection";
constexpr char kPointAdjustSection[] = "PointAdjustSection";
constexpr char kUserGammaSection[] = "UserGammaSection";
constexpr char kResultsSection[] = "ResultsSection";

// Builds the file's lines, each ended by CR LF.
class LineWriter {
public:
    void Header(const char* section) { Line(std::string("[") + section + "]"); }
    // A one-line text: a line break in it would start a key of its own, so it becomes a blank.
    void Text(const char* key, const std::string& value) {
        // Works on a copy, so the record keeps its line breaks. Each CR and each LF becomes one
        // blank, so a CR LF pair leaves two.
        std::string oneLine = value;
        for (char& c : oneLine) {
            if (c == '\r' || c == '\n') {
                c = ' ';
            }
        }
        Line(std::string(key) + "=" + oneLine);
    }
    void Int(const char* key, int value) { Line(std::string(key) + "=" + std::to_string(value)); }
    // Joins the name and the number without a separator: LevelR with n = 3 and value 512 gives
    // "LevelR3=512". EntryNumber takes such a key apart again.
    void Entry(const char* key, int n, int value) { Int((std::string(key) + std::to_string(n)).c_str(), value); }
    void Decimal(const char* key, double value) {
        Line(std::string(key) + "=" + platform::FormatFixed(value, kStoredDecimals));
    }
    void Raw(const std::string& line) { Line(line); }
    // Moves the text out, so it is the last call on a writer.
    std::string Take() { return std::move(text_); }

private:
    void Line(const std::string& line) {
        text_ += line;
        text_ += "\r\n";
    }
    std::string text_;
};

int ToInt(const std::string& value) {
    return platform::ParseLeadingInt(value);
}

double ToDouble(const std::string& value) {
    return platform::ParseLeadingDouble(value);
}

// n of a key that is prefix directly followed by a digit; 0 otherwise (no entry has the number 0).
int EntryNumber(const std::string& key, std::string_view prefix) {
    // The digit test keeps longer names apart from short prefixes: with the prefix "R", "R12"
    // gives 12, while "Range" gives 0 because an "a" follows. The size test comes first, so that
    // key[prefix.size()] exists.
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0 ||
        !std::isdigit(static_cast<unsigned char>(key[prefix.size()]))) {
        return 0;
    }
    return platform::ParseLeadingInt(std::string_view(key).substr(prefix.size()));
}

} // namespace

// The date line is made from SaveTime; DateText, the text found when a file was read, is not
// written back. The caller's record is not changed.
std::string CCalibrationData::FormatText(bool withResults) const {
    LineWriter out;
    out.Header(kCalibrationSection);
    out.Text("ModelName", ModelName);
    out.Text("Serial", Serial);
    out.Int("Type", Type);
    out.Raw("Date=" + FormatCalibrationTime(SaveTime));
    out.Int("UsageTime", UsageTime);
    out.Int("Bright", Bright);
    out.Int("BCLM", BCLM);
    out.Int("BCLB", BCLB);
    out.Int("BRAD", BRAD);
    out.Int("VLMP", VLMP);
    out.Int("INPS", INPS);

    out.Header(kPointAdjustSection);
    out.Int("PositionNum", GetPositionNum());
    // Entries are numbered from 1 in the file and from 0 in the table, hence the n - 1.
    for (int n = 1; n <= GetPositionNum(); ++n) {
        const ST_WB_POINT& point = Points[static_cast<std::size_t>(n - 1)];
        out.Entry("Position", n, point.Position);
        out.Entry("LevelR", n, point.LevelR);
        out.Entry("LevelG", n, point.LevelG);
        out.Entry("LevelB", n, point.LevelB);
    }

    out.Header(kUserGammaSection);
    out.Int("Range", GetRange());
    for (int n = 1; n <= GetRange(); ++n) {
        const ST_GAMMA_POINT& entry = GammaTable[static_cast<std::size_t>(n - 1)];
        out.Entry("R", n, entry.R);
        out.Entry("G", n, entry.G);
        out.Entry("B", n, entry.B);
    }

    // A record without a measured white brightness gets no results section, even when the caller
    // asks for one. Reading such a file leaves BrightnessWhite at the not-measured default.
    if (withResults && result.BrightnessWhite < CCalibrationResult::kNotMeasured) {
        out.Header(kResultsSection);
        out.Text("Result", Result);
        // The comment's line feeds travel as tabs, so that it stays one line.
        std::string comment = ResultComment;
        // This has to happen before Text, which would turn the line feeds into blanks and lose
        // them for good. ReadResultsKey turns the tabs back into line feeds, so a tab that was in
        // the comment from the start also comes back as a line feed.
        for (char& c : comment) {
            if (c == '\n') {
                c = '\t';
            }
        }
        out.Text("ResultComment", comment);
        out.Int("TargetBrightnessType", TargetBrightnessType);
        out.Int("TargetBrightness", TargetBrightness);
        out.Int("TargetWhite", TargetWhite);
        out.Decimal("TargetCIE_WX", TargetCIE_WX);
        out.Decimal("TargetCIE_WY", TargetCIE_WY);
        out.Int("TargetColorTemp", TargetColorTemp);
        out.Int("TargetGammaType", TargetGammaType);
        out.Int("TargetGamma", TargetGamma);
        out.Decimal("BrightnessWhite", result.BrightnessWhite);
        out.Decimal("BrightnessBlack", result.BrightnessBlack);
        out.Decimal("CIE_RX", result.CIE_RX);
        out.Decimal("CIE_RY", result.CIE_RY);
        out.Decimal("CIE_GX", result.CIE_GX);
        out.Decimal("CIE_GY", result.CIE_GY);
        out.Decimal("CIE_BX", result.CIE_BX);
        out.Decimal("CIE_BY", result.CIE_BY);
        out.Decimal("CIE_WX", result.CIE_WX);
        out.Decimal("CIE_WY", result.CIE_WY);
        out.Int("ColorTemp", result.ColorTemp);
        out.Decimal("Gamma", result.Gamma);
    }
    return out.Take();
}

bool CCalibrationData::Write(bool withResults) {
    return platform::WriteFileAtomic(FilePath, FormatText(withResults));
}

// Writes straight to the given path without going through FilePath, unlike SaveAs, because it
// passes its own choice for symbolic links.
bool CCalibrationData::SavePickedAs(const std::string& path, bool withResults) {
    return platform::WriteFileAtomic(path, FormatText(withResults), {}, std::nullopt, nullptr,
                                     platform::FileLinks::Follow);
}

bool CCalibrationData::SaveAs(const std::string& path, bool withResults) {
    // Write takes its destination from FilePath, so the path is swapped in for the duration of the
    // call and the former one put back whether or not the write succeeded.
    std::string former = std::move(FilePath);
    FilePath = path;
    const bool written = Write(withResults);
    FilePath = std::move(former);
    return written;
}

// When there is no file at the path, only FilePath changes: the function returns before Read, so
// the tables and fields still hold the former record.
int CCalibrationData::Load(const std::string& path) {
    FilePath = path;
    struct stat info {};
    if (FilePath.empty() || ::stat(FilePath.c_str(), &info) != 0) {
        return 0;
    }
    return Read();
}

int CCalibrationData::Read() {
    // The tables are emptied before the file is opened, so a failed open leaves no entries. The
    // other fields are reset only after the content has been fetched and keep their values in that
    // case.
    Points.clear();
    GammaTable.clear();
    std::string content;
    if (FilePath.empty() || !platform::ReadSharedFile(FilePath, content)) {
        return 0;
    }
    // Keys that are absent from the file or have no value end up with these defaults.
    SetDefaults();
    // The first pass takes the counts and sizes the tables, the second fills the entries. An entry
    // is therefore stored even when its PositionNum or Range line stands below it in the file.
    for (int pass = 1; pass <= 2; ++pass) {
        Section section = Section::None;
        std::size_t pos = 0;
        while (pos < content.size()) {
            const std::size_t feed = content.find('\n', pos);
            // The last line may lack its line feed; it then ends at the end of the content. pos is
            // moved on here, before the line is examined, so that each continue below goes to the
            // next line.
            const std::size_t end = feed == std::string::npos ? content.size() : feed;
            std::string_view line(content.data() + pos, end - pos);
            pos = feed == std::string::npos ? content.size() : feed + 1;
            // Accepts both CR LF and plain LF line ends.
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
                const std::string_view name = line.substr(1, line.size() - 2);
                // A header with another name matches none of these and leaves the section
                // unchanged, so the lines below it still count for the section before.
                if (name == kCalibrationSection) {
                    section = Section::Calibration;
                } else if (name == kPointAdjustSection) {
                    section = Section::PointAdjust;
                } else if (name == kUserGammaSection) {
                    section = Section::UserGamma;
                } else if (name == kResultsSection) {
                    section = Section::Results;
                }
                continue;
            }
            // The first equals sign divides the line, so a value may contain more of them:
            // "Serial=A=1" has the key Serial and the value "A=1".
            const std::size_t equals = line.find('=');
            // Lines before the first known header, lines that don't begin with a letter or digit,
            // and keys without a value are skipped. "ModelName=" thus leaves the default model
            // name in place, so an empty name does not survive writing and reading.
            if (section == Section::None || line.empty() || !std::isalnum(static_cast<unsigned char>(line[0])) ||
                equals == std::string_view::npos || equals + 1 == line.size()) {
                continue;
            }
            if (!ReadKey(section, pass, std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)))) {
                // Only the tables are dropped on failure; the single fields read up to this point
                // stay in the record.
                Points.clear();
                GammaTable.clear();
                return 0;
            }
        }
    }
    return 1;
}

// Sends a key to the reader of its section and decides in which pass it counts. Only the two count
// keys can return false and end the read.
bool CCalibrationData::ReadKey(Section section, int pass, const std::string& key, const std::string& value) {
    switch (section) {
    case Section::Calibration:
        if (pass == 1) {
            ReadCalibrationKey(key, value);
        }
        return true;
    case Section::PointAdjust:
        if (key == "PositionNum") {
            return ReadCount(pass, value, true);
        }
        if (pass == 2) {
            ReadPointEntry(key, value);
        }
        return true;
    case Section::UserGamma:
        if (key == "Range") {
            return ReadCount(pass, value, false);
        }
        if (pass == 2) {
            ReadGammaEntry(key, value);
        }
        return true;
    case Section::Results:
        // Handled in both passes; the second stores the same values again, since nothing here
        // depends on the tables.
        ReadResultsKey(key, value);
        return true;
    // Read skips lines without a section, so this case only completes the switch.
    case Section::None:
        break;
    }
    return true;
}

void CCalibrationData::ReadCalibrationKey(const std::string& key, const std::string& value) {
    // Turns a negative number into 0 for the brightness and backlight fields. Type, UsageTime and
    // INPS below are stored as parsed, so for UsageTime the limit of SetUsageTime does not apply
    // here.
    const auto notNegative = [&value] {
        const int number = ToInt(value);
        return number < 0 ? 0 : number;
    };
    if (key == "ModelName") {
        ModelName = value;
    } else if (key == "Serial") {
        Serial = value;
    } else if (key == "Type") {
        Type = ToInt(value);
    } else if (key == "Date") {
        // Both forms are kept: the text as it stood, and the time from which FormatText makes the
        // date when the record is saved.
        DateText = value;
        SaveTime = ParseCalibrationTime(value);
    } else if (key == "UsageTime") {
        UsageTime = ToInt(value);
    } else if (key == "INPS") {
        INPS = ToInt(value);
    } else if (key == "Bright") {
        Bright = notNegative();
    } else if (key == "BCLM") {
        BCLM = notNegative();
    } else if (key == "BCLB") {
        BCLB = notNegative();
    } else if (key == "BRAD") {
        BRAD = notNegative();
    } else if (key == "VLMP") {
        VLMP = notNegative();
    }
}

// The first count that yields entries wins, and later ones are ignored, so a repeated key can't
// wipe a table. With "PositionNum=0" followed by "PositionNum=3" the table is still empty at the
// second line, and 3 is taken.
bool CCalibrationData::ReadCount(int pass, const std::string& value, bool points) {
    const bool hasTable = points ? !Points.empty() : !GammaTable.empty();
    if (pass != 1 || hasTable) {
        return true;
    }
    const int count = ToInt(value);
    // Checked before anything is allocated: 512 is accepted, 513 ends the read. A negative count
    // passes and gives an empty table, as 0 does.
    if (count > (points ? kMaxPointCount : kMaxGammaRange)) {
        return false; // a bad file: no monitor has that many entries
    }
    return points ? SetPointCount(count) : SetGammaRange(count);
}

void CCalibrationData::ReadPointEntry(const std::string& key, const std::string& value) {
    static constexpr std::pair<std::string_view, int ST_WB_POINT::*> kFields[] = {
        {"Position", &ST_WB_POINT::Position},
        {"LevelR", &ST_WB_POINT::LevelR},
        {"LevelG", &ST_WB_POINT::LevelG},
        {"LevelB", &ST_WB_POINT::LevelB},
    };
    // A field matches only when its name is directly followed by a number within the table. With 3
    // points, "LevelG3" sets the last one, while "LevelG4" and "LevelG0" match nothing and are
    // dropped without an error.
    for (const auto& [prefix, field] : kFields) {
        const int n = EntryNumber(key, prefix);
        if (n >= 1 && n <= GetPositionNum()) {
            Points[static_cast<std::size_t>(n - 1)].*field = ToInt(value);
            return;
        }
    }
}

void CCalibrationData::ReadGammaEntry(const std::string& key, const std::string& value) {
    static constexpr std::pair<std::string_view, int ST_GAMMA_POINT::*> kFields[] = {
        {"R", &ST_GAMMA_POINT::R},
        {"G", &ST_GAMMA_POINT::G},
        {"B", &ST_GAMMA_POINT::B},
    };
    // Works as ReadPointEntry does, with one-letter names: "G256" sets G of the entry at index
    // 255, provided that Range was at least 256.
    for (const auto& [prefix, field] : kFields) {
        const int n = EntryNumber(key, prefix);
        if (n >= 1 && n <= GetRange()) {
            GammaTable[static_cast<std::size_t>(n - 1)].*field = ToInt(value);
            return;
        }
    }
}

// Names are compared whole, so Gamma and TargetGamma or CIE_WX and TargetCIE_WX can't be confused.
// The tables cover the int members of the record and the double members of the result; what fits
// neither is handled before them. An unknown key is ignored.
void CCalibrationData::ReadResultsKey(const std::string& key, const std::string& value) {
    static constexpr std::pair<std::string_view, int CCalibrationData::*> kInts[] = {
        {"TargetBrightnessType", &CCalibrationData::TargetBrightnessType},
        {"TargetBrightness", &CCalibrationData::TargetBrightness},
        {"TargetWhite", &CCalibrationData::TargetWhite},
        {"TargetColorTemp", &CCalibrationData::TargetColorTemp},
        {"TargetGammaType", &CCalibrationData::TargetGammaType},
        {"TargetGamma", &CCalibrationData::TargetGamma},
    };
    static constexpr std::pair<std::string_view, double CCalibrationResult::*> kResults[] = {
        {"BrightnessWhite", &CCalibrationResult::BrightnessWhite},
        {"BrightnessBlack", &CCalibrationResult::BrightnessBlack},
        {"CIE_RX", &CCalibrationResult::CIE_RX},
        {"CIE_RY", &CCalibrationResult::CIE_RY},
        {"CIE_GX", &CCalibrationResult::CIE_GX},
        {"CIE_GY", &CCalibrationResult::CIE_GY},
        {"CIE_BX", &CCalibrationResult::CIE_BX},
        {"CIE_BY", &CCalibrationResult::CIE_BY},
        {"CIE_WX", &CCalibrationResult::CIE_WX},
        {"CIE_WY", &CCalibrationResult::CIE_WY},
        {"Gamma", &CCalibrationResult::Gamma},
    };
    if (key == "Result") {
        Result = value;
        return;
    }
    if (key == "ResultComment") {
        ResultComment = value;
        // Undoes the exchange that FormatText made to keep the comment on one line.
        for (char& c : ResultComment) {
            if (c == '\t') {
                c = '\n';
            }
        }
        return;
    }
    // These are doubles of the record itself, so neither member table can hold them.
    if (key == "TargetCIE_WX" || key == "TargetCIE_WY") {
        (key == "TargetCIE_WX" ? TargetCIE_WX : TargetCIE_WY) = ToDouble(value);
        return;
    }
    // The one whole number among the measured values, so it is missing from the table of doubles.
    if (key == "ColorTemp") {
        result.ColorTemp = ToInt(value);
        return;
    }
    for (const auto& [name, field] : kInts) {
        if (key == name) {
            this->*field = ToInt(value);
            return;
        }
    }
    for (const auto& [name, field] : kResults) {
        if (key == name) {
            result.*field = ToDouble(value);
            return;
        }
    }
}
