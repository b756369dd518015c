#include "Stellwarden/schedule/MailAddressFile.h"

#include "Stellwarden/shell/CCsvFile.h"

std::vector<MailAddressEntry> LoadMailAddressFile(const std::string& path) {
    std::vector<MailAddressEntry> entries;
    CCsvFile file;
    if (!file.Open(true, path.c_str())) {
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
    return file.Close();
}
