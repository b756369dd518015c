/*
 * Writes and reads a backup as text lines: the key with version 1, the model name, the pair BCLM
 * and BCLB, 48 gamma rows, then the backup lines. IsGammaRowLine checks a row by building it again
 * with GammaRowLine, and IsRestoreLine judges lines cut from a monitor's reply as well as lines
 * read from a file. ReadBackupFileBody goes on where ReadBackupFileHeader stopped, so the header
 * must be read first. When the body fails partway the content stays partly filled and must not be
 * used.
 */
#include "Stellwarden/operation/MonitorBackupFile.h"

#include "Stellwarden/dispatch/UserGammaBlocks.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/operation/MonitorSettingFile.h"

#include <cstdio>

namespace {

constexpr char kFileKey[] = "MonitorBackup";
constexpr int kFileVersion = 1;
constexpr std::size_t kRowKeyLength = 6;   // "UGRW01"
constexpr std::size_t kCheckSumLength = 2; // "%02X"
constexpr std::size_t kValueDigits = 4;

bool IsDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool IsPrintableAscii(std::string_view text) {
    for (char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

// The row's 32 values from its 128 digits.
UserGammaBlock RowValues(std::string_view digits) {
    // Four digits make one value: "0012" gives 12. The characters are not tested here, so the
    // caller must have made sure that they are digits; a group cut short at the end is left out.
    UserGammaBlock values{};
    for (std::size_t i = 0; i < values.size() && (i + 1) * kValueDigits <= digits.size(); ++i)
        for (char c : digits.substr(i * kValueDigits, kValueDigits))
            values[i] = values[i] * 10 + (c - '0');
    return values;
}

bool WriteTextLine(CCsvFile* file, const std::string& line) {
    // Written as they stand: a line ending in a comma must keep it.
    return file->WriteString((line + "\n").c_str());
}

} // namespace

char GammaColourLetter(int colour) {
    return colour == 0 ? 'R' : colour == 1 ? 'G' : 'B';
}

std::string GammaRowLine(int colour, int row, std::string_view digits) {
    const char code[] = {'U', 'G', GammaColourLetter(colour), 'W', '\0'};
    return UserGammaBlockText(code, row, RowValues(digits));
}

bool IsGammaRowReply(std::string_view reply) {
    return reply.size() == kGammaRowDigits && IsDigits(reply);
}

bool IsGammaRowLine(std::string_view line, int colour, int row) {
    // A row line has 6 + 128 + 2 = 136 characters. The length comes first because the digits are
    // then cut out by position.
    if (line.size() != kRowKeyLength + kGammaRowDigits + kCheckSumLength)
        return false;
    const std::string_view digits = line.substr(kRowKeyLength, kGammaRowDigits);
    if (!IsDigits(digits))
        return false;
    // The same line written again; the check sum's hexadecimal letters in either case.
    const std::string expected = GammaRowLine(colour, row, digits);
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (i >= kRowKeyLength + kGammaRowDigits && c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != expected[i])
            return false;
    }
    return true;
}

bool BackupReplyLines(std::string_view reply, std::string_view prefix, std::vector<std::string>* lines) {
    // With prefix CPWA, a reply of 01, a tab and 02 gives the lines CPWA01 and CPWA02. On false
    // the lines before the bad one are still in the vector, so the caller must discard them.
    lines->clear();
    // Every line ends at a tab; the reply's last line has none of its own.
    const std::string text = std::string(reply) + '\t';
    std::size_t start = 0;
    for (std::size_t tab = text.find('\t'); tab != std::string::npos; tab = text.find('\t', start)) {
        std::string line = std::string(prefix) + text.substr(start, tab - start);
        if (!IsRestoreLine(line))
            return false;
        lines->push_back(std::move(line));
        start = tab + 1;
    }
    return true;
}

bool IsRestoreLine(std::string_view line) {
    // A line shorter than four characters gives a shorter prefix, which matches neither command,
    // so it needs no length test of its own.
    const std::string_view prefix = line.substr(0, 4);
    return (prefix == "CPWA" || prefix == "CPWP") && line.size() <= kRestoreLineMax && IsPrintableAscii(line);
}

void WriteBackupFileHeader(CCsvFile* file, const std::string& modelName) {
    file->AppendKeyValue(kFileKey, kFileVersion);
    file->WriteLine();
    file->WriteString((modelName + "\n").c_str());
}

bool WriteBackupFileBody(CCsvFile* file, const BACKUP_CONTENT& content) {
    file->AppendKeyValue("BCLM", content.BCLM);
    file->AppendKeyValue("BCLB", content.BCLB);
    bool written = file->WriteLine();
    // The write stands before "&& written", so a failure is remembered while the later lines are
    // still tried.
    for (const std::string& line : content.gammaLines)
        written = WriteTextLine(file, line) && written;
    for (const std::string& line : content.backupLines)
        written = WriteTextLine(file, line) && written;
    return written;
}

int ReadBackupFileHeader(CCsvFile* file, std::string* modelName) {
    file->Rewind();
    std::string key;
    if (!file->ReadLine() || !file->NextField(key) || key != kFileKey)
        return kBackupFileBroken;
    // Any version other than 1 gets this code, a lower number as well.
    if (file->NextInt(0) != kFileVersion)
        return kBackupFileNewVersion;
    if (!file->ReadLine())
        return kBackupFileBroken;
    file->GetLine(*modelName);
    return 0;
}

int ReadBackupFileBody(CCsvFile* file, BACKUP_CONTENT* content) {
    if (!file->ReadLine())
        return kBackupFileBroken;
    // Taken by position, as they were written.
    file->ReadKeyValue("BCLM", &content->BCLM);
    file->ReadKeyValue("BCLB", &content->BCLB);
    if (content->BCLM < 0 || content->BCLM > kBacklightModeMax || content->BCLB < 0 ||
        content->BCLB > kBacklightValueMax)
        return kBackupFileBroken;
    content->gammaLines.clear();
    for (int colour = 0; colour < kGammaColourCount; ++colour) {
        // Rows count from 1, as in the key UGRW01. The expected colour and row follow from the
        // place in the file, so a missing, repeated or swapped row is refused.
        for (int row = 1; row <= kGammaRowCount; ++row) {
            std::string line;
            if (!file->ReadLine())
                return kBackupFileBroken;
            file->GetLine(line);
            if (!IsGammaRowLine(line, colour, row))
                return kBackupFileBroken;
            content->gammaLines.push_back(std::move(line));
        }
    }
    content->backupLines.clear();
    // The list ends where ReadLine gives no further line, so a file without backup lines is
    // accepted.
    while (file->ReadLine()) {
        std::string line;
        file->GetLine(line);
        if (!IsRestoreLine(line))
            return kBackupFileBroken;
        content->backupLines.push_back(std::move(line));
    }
    return 0;
}
