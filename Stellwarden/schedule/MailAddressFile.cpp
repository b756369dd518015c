/*
 * Checks mail addresses and moves the whole address list between memory and a comma-separated
 * file. The writer puts no quotes around an address, which is why the check refuses a comma.
 * Neither loading nor saving runs the check, so callers must do it before an address enters the
 * list.
 */
#include "Stellwarden/schedule/MailAddressFile.h"

#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/kit/OpenForReading.h"
#include "platform/file_text.h"

MailAddressCheck CheckMailAddress(std::string_view address) {
    // An at-sign byte never occurs inside a multi-byte UTF-8 character, so a byte search finds only real ones.
    const std::size_t at = address.find('@');
    // The second search starts behind the first at-sign, so "a@b" passes while "a@b@c", "@b" and
    // "a@" are malformed.
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size() ||
        address.find('@', at + 1) != std::string_view::npos) {
        return MailAddressCheck::Malformed;
    }
    if (address.find(',') != std::string_view::npos || platform::HasControlCharacter(address)) {
        return MailAddressCheck::BadCharacter;
    }
    return MailAddressCheck::Valid;
}

std::vector<MailAddressEntry> LoadMailAddressFile(const std::string& path) {
    std::vector<MailAddressEntry> entries;
    CCsvFile file;
    if (!OpenDataFile(&file, path)) {
        return entries;
    }
    while (file.ReadLine()) {
        MailAddressEntry entry;
        if (!file.NextField(entry.address)) {
            continue;
        }
        entry.flags = file.NextInt(0);
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool SaveMailAddressFile(const std::string& path, const std::vector<MailAddressEntry>& entries) {
    CCsvFile file;
    if (!file.Open(false, path.c_str())) {
        return false;
    }
    for (const MailAddressEntry& entry : entries) {
        file.WriteString((entry.address + "," + std::to_string(entry.flags) + "\n").c_str());
    }
    // The loop looks at no write result, so success rests on Close alone.
    return file.Close();
}
