/*
 * Builds the About text from two optional files: one gives the template, the other the model
 * names, which are joined into a wrapped list. FormatAboutText then puts that list and the version
 * into the template. The functions share no state, and the caller passes the results of the two
 * readers on; a file that cannot be opened yields an empty string.
 */
#include "Stellwarden/app/AboutText.h"

#include "Stellwarden/kit/CCsvFile.h"
#include "platform/paths.h"
#include "ui/strings.h"

namespace {

constexpr char kAboutFileName[] = "About.txt";
constexpr char kModelNameFileName[] = "ModelName.txt";
constexpr char kDefaultTemplate[] = "[Model] %s\n[Version] %s\n";
// Names per line of the model list.
constexpr int kNamesPerLine = 5;

} // namespace

std::string ReadAboutTemplate(const std::string& folder) {
    std::string text;
    CCsvFile file;
    if (!file.Open(true, platform::PathAppend(folder, kAboutFileName).c_str())) {
        return text;
    }
    std::string line;
    while (file.ReadLine()) {
        file.GetLine(line);
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

std::string ReadModelList(const std::string& folder) {
    std::string list;
    CCsvFile file;
    if (!file.Open(true, platform::PathAppend(folder, kModelNameFileName).c_str())) {
        return list;
    }
    int count = 0;
    std::string name;
    while (file.ReadLine()) {
        file.NextField(name);
        if (!list.empty()) {
            list += " / ";
        }
        // The separator is already in place, so a full line ends with " / ". The sixth name
        // arrives with count 5 and opens the second line.
        if (count > 0 && count % kNamesPerLine == 0) {
            list += "\n   ";
        }
        list += name;
        ++count;
    }
    return list;
}

std::string FormatAboutText(const std::string& aboutTemplate, const std::string& models, const std::string& version) {
    // Only the two "%s" mean anything in a template that the operator may have written.
    return ui::FillFormat(aboutTemplate.empty() ? kDefaultTemplate : aboutTemplate, {models, version},
                          ui::PercentPairs::Keep);
}
