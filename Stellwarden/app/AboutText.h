#pragma once
// The text of the main window's About box: About.txt beside the program as its template, filled with the model
// names of ModelName.txt and the program's version.

#include <string>

// The lines of About.txt in folder joined by "\n"; empty when the file is missing.
std::string ReadAboutTemplate(const std::string& folder);
// The first field of every line of ModelName.txt in folder, joined by " / ", with a line break and three blanks
// before the sixth, eleventh and every further fifth name; empty when the file is missing.
std::string ReadModelList(const std::string& folder);
// The template (or "[Model] %s\n[Version] %s\n" when it is empty) with its first "%s" replaced by models and its
// second by version; nothing else in the template is interpreted.
std::string FormatAboutText(const std::string& aboutTemplate, const std::string& models, const std::string& version);
