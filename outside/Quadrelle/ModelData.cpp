/*
 * Reads the text of a model data file into lookup tables and answers queries from them.
 * ReadSections cuts the text into sections of key lines with their line numbers, and
 * ModelDataBuilder turns those into input codes first and then models, in file order. Any fault in
 * the data is thrown as a DataError, which Parse turns into a message and a null result, so a
 * half-built table never reaches a caller. Once Parse has returned, the Find methods only read the
 * tables and hand out pointers into them.
 */
#include "ModelData.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quadrelle {

namespace {

constexpr int kMaxInputCode = 9999;
constexpr int kMaxCommandValue = 9999; // a command parameter has four digits
// These three limits match the bit fields packed by ModelEntry::Code(): 16 bits of family from bit
// 16, 8 bits of number from bit 0 and 7 bits of revision from bit 9. The largest revision gives
// 0x7F << 9 = 0xFE00, which stays below the family bits.
constexpr int kMaxFamily = 0xFFFF;
constexpr int kMaxModelNumber = 0xFF;
constexpr int kMaxRevision = 0x7F;

struct DataError : std::runtime_error {
    DataError(int line, const std::string& what) : std::runtime_error(what), line(line) {}
    int line;
};

// Holds trimmed copies, so it does not depend on the parsed text staying alive. The line number is
// kept because many faults show up only later, when the value is interpreted.
struct KeyLine {
    int line = 0;
    std::string key;
    std::string value;
};

// The header is the text between the brackets, trimmed. The keys stay in file order and no key
// text occurs twice.
struct Section {
    int line = 0;
    std::string header;
    std::vector<KeyLine> keys;
};

// Counts the carriage return as a blank, so lines ending in CR LF read like those ending in LF.
// The result is a view into the caller's text.
std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Keeps empty parts, unlike Tokens: "a,,b" gives three parts and an empty text gives one empty
// part. Callers depend on this to notice a missing field or number.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.push_back(Trim(text.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Blank-separated tokens; an empty or blank text gives none.
std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    size_t pos = 0;
    while ((pos = text.find_first_not_of(" \t", pos)) != std::string_view::npos) {
        size_t end = text.find_first_of(" \t", pos);
        tokens.push_back(text.substr(pos, end == std::string_view::npos ? end : end - pos));
        // After the last token this is npos, and a search that starts at npos finds nothing, which
        // ends the loop.
        pos = end;
    }
    return tokens;
}

// Accepts the text only if the whole of it is a number within the limits; what names the value in
// the message.
int ToInt(std::string_view text, int min, int max, int line, const char* what) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use and reports no error for that, so
    // "12x" is caught only by comparing end with the end of the text. An overflowing number is
    // caught through ec, and "-5" parses but falls to the range test.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        throw DataError(line, std::string(what) + " \"" + std::string(text) + "\" is not a number from " +
                                  std::to_string(min) + " to " + std::to_string(max));
    }
    return value;
}

// Splits "left:right" at the first colon.
std::pair<std::string_view, std::string_view> SplitPair(std::string_view token, int line) {
    size_t colon = token.find(':');
    if (colon == std::string_view::npos) {
        throw DataError(line, "\"" + std::string(token) + "\" lacks a colon");
    }
    return {token.substr(0, colon), token.substr(colon + 1)};
}

// Does the purely textual pass: it knows nothing of section names or key meanings, which the
// builder checks later.
std::vector<Section> ReadSections(std::string_view text) {
    std::vector<Section> sections;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line = Trim(text.substr(pos, end == std::string_view::npos ? end : end - pos));
        // A last line without a line feed moves pos to the end of the text, so it is still handled
        // before the loop stops.
        pos = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNumber;
        // Skipped lines were already counted, so reported numbers match the file. A comment must
        // fill its own line; a semicolon after a value becomes part of the value.
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']') {
                throw DataError(lineNumber, "section header without closing bracket");
            }
            sections.push_back(Section{lineNumber, std::string(Trim(line.substr(1, line.size() - 2))), {}});
            continue;
        }
        // The first equals sign separates, so a value may contain further ones but a key cannot.
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            throw DataError(lineNumber, "line is neither a section, a key nor a comment");
        }
        // The key is added to the last section read, so there must be one before back() is used.
        if (sections.empty()) {
            throw DataError(lineNumber, "key outside a section");
        }
        std::string key(Trim(line.substr(0, equals)));
        if (key.empty()) {
            throw DataError(lineNumber, "empty key");
        }
        // This compares key texts only; "1" and "01" pass here as different keys and are caught in
        // ReadInputCodes, where both become code 1.
        for (const KeyLine& seen : sections.back().keys) {
            if (seen.key == key) {
                throw DataError(lineNumber, "key \"" + key + "\" given twice in one section");
            }
        }
        sections.back().keys.push_back(KeyLine{lineNumber, key, std::string(Trim(line.substr(equals + 1)))});
    }
    return sections;
}

} // namespace

// Turns the sections of a data file into a ModelData, checking every reference.
class ModelDataBuilder {
public:
    // Checks all section headers before reading any content, then fills data_ in dependency order.
    // Throws DataError on the first fault found.
    std::unique_ptr<ModelData> Build(const std::vector<Section>& sections) {
        data_ = std::make_unique<ModelData>();
        const Section* inputCodes = nullptr;
        for (const Section& section : sections) {
            if (section.header == "InputCodes") {
                if (inputCodes != nullptr) {
                    throw DataError(section.line, "second [InputCodes] section");
                }
                inputCodes = &section;
            } else if (section.header.rfind("Model ", 0) != 0) {
                throw DataError(section.line, "unknown section [" + section.header + "]");
            }
        }
        if (inputCodes == nullptr) {
            throw DataError(0, "no [InputCodes] section");
        }
        // Input codes must come first because ReadInputs looks each code up. The [InputCodes]
        // section may therefore stand anywhere in the file, even after the models.
        ReadInputCodes(*inputCodes);
        for (const Section& section : sections) {
            if (&section != inputCodes) {
                AddModel(section);
            }
        }
        if (data_->models_.empty()) {
            throw DataError(0, "no model");
        }
        // data_ is a member, so it is not moved implicitly on return; a unique_ptr cannot be
        // copied, hence the explicit move.
        return std::move(data_);
    }

private:
    void ReadInputCodes(const Section& section) {
        for (const KeyLine& key : section.keys) {
            int code = ToInt(key.key, 0, kMaxInputCode, key.line, "input code");
            std::vector<std::string_view> fields = Split(key.value, ',');
            // A name containing a comma would give three fields and is rejected. The line "7 = -,
            // analog" makes code 7 an analogue input that is not a PC input and has no name.
            if (fields.size() != 2 || fields[0].empty() || (fields[1] != "digital" && fields[1] != "analog")) {
                throw DataError(key.line, "input code needs \"<PC name or ->, digital|analog\"");
            }
            InputCodeInfo info;
            info.pc = fields[0] != "-";
            info.pcName = info.pc ? std::string(fields[0]) : std::string();
            info.digital = fields[1] == "digital";
            if (!data_->inputCodes_.emplace(code, std::move(info)).second) {
                throw DataError(key.line, "input code " + std::to_string(code) + " given twice");
            }
        }
    }

    // Builds the entry on the side and adds it to the tables only after every check has passed.
    void AddModel(const Section& section) {
        ModelEntry entry;
        std::string name(Trim(std::string_view(section.header).substr(6))); // never empty: the header is trimmed
        bool hasFamily = false;
        bool hasNumber = false;
        // Like is handled in a pass of its own, so it works on any line of the section and cannot
        // overwrite keys written above it.
        for (const KeyLine& key : section.keys) {
            if (key.key == "Like") {
                // Models are added in file order and this one is added last of all, so the lookup
                // finds neither a later model nor the model itself.
                const ModelEntry* base = data_->FindByName(key.value);
                if (base == nullptr) {
                    throw DataError(key.line, "Like names no earlier model: \"" + key.value + "\"");
                }
                entry = *base;
                // The identity is not inherited: Family and Number must be given again, and a
                // revision left out becomes 0 rather than that of the base model.
                entry.family = entry.number = entry.revision = 0;
            }
        }
        // Set after the Like pass, because copying the base model also copied its name.
        entry.name = name;
        for (const KeyLine& key : section.keys) {
            if (key.key == "Like") {
                continue;
            } else if (key.key == "Family") {
                entry.family = ToInt(key.value, 1, kMaxFamily, key.line, "family");
                hasFamily = true;
            } else if (key.key == "Number") {
                entry.number = ToInt(key.value, 0, kMaxModelNumber, key.line, "model number");
                hasNumber = true;
            } else if (key.key == "Revision") {
                entry.revision = ToInt(key.value, 0, kMaxRevision, key.line, "revision");
            } else if (key.key == "Inputs") {
                ReadInputs(key, &entry);
            } else if (key.key == "SubInputs") {
                ReadSubInputs(key, &entry);
            } else if (key.key == "Terminals") {
                ReadTerminals(key, &entry);
            } else if (key.key == "Features") {
                // Like the other list keys, this replaces an inherited list as a whole instead of
                // adding to it, so an empty value removes all inherited features.
                entry.features.clear();
                for (std::string_view token : Tokens(key.value)) {
                    if (!entry.features.emplace(token).second) {
                        throw DataError(key.line, "feature \"" + std::string(token) + "\" given twice");
                    }
                }
            } else if (key.key == "StdrItems") {
                entry.stdrItems.clear();
                for (std::string_view token : Tokens(key.value)) {
                    int item = ToInt(token, 0, kMaxCommandValue, key.line, "STDR item");
                    if (Contains(entry.stdrItems, item)) {
                        throw DataError(key.line, "STDR item given twice");
                    }
                    entry.stdrItems.push_back(item);
                }
            } else {
                throw DataError(key.line, "unknown key \"" + key.key + "\"");
            }
        }
        if (!hasFamily || !hasNumber) {
            throw DataError(section.line, "model \"" + name + "\" needs Family and Number");
        }
        CheckReferences(section, entry);
        // The lookup key leaves the revision out: family 0x12 and number 0x34 give 0x00120034. Two
        // models that differ only in revision therefore count as the same and the second is
        // rejected.
        uint32_t familyNumber = (entry.family << 16) | entry.number;
        if (data_->byName_.count(entry.name) != 0) {
            throw DataError(section.line, "model \"" + name + "\" given twice");
        }
        if (data_->byFamilyNumber_.count(familyNumber) != 0) {
            throw DataError(section.line, "model \"" + name + "\" has the family and number of \"" +
                                              data_->models_[data_->byFamilyNumber_[familyNumber]].name + "\"");
        }
        // The tables hold indexes, not pointers, since models_ may move its entries as it grows.
        // The size before push_back is the index the new entry will get, and the entry is moved
        // away only after its name has been used.
        data_->byName_.emplace(entry.name, data_->models_.size());
        data_->byFamilyNumber_.emplace(familyNumber, data_->models_.size());
        data_->models_.push_back(std::move(entry));
    }

    // Reads tokens of the form "<input code>:<INPS value>", in an order that QDR_GetModelList
    // later passes on.
    void ReadInputs(const KeyLine& key, ModelEntry* entry) {
        entry->inputs.clear();
        for (std::string_view token : Tokens(key.value)) {
            auto [codeText, inpsText] = SplitPair(token, key.line);
            int code = ToInt(codeText, 0, kMaxInputCode, key.line, "input code");
            int inps = ToInt(inpsText, 1, kMaxCommandValue, key.line, "INPS value");
            if (data_->FindInputCode(code) == nullptr) {
                throw DataError(key.line, "input code " + std::to_string(code) + " is not in [InputCodes]");
            }
            // Both sides must be unique within a model, otherwise the conversion between input
            // code and INPS value would be ambiguous in one direction.
            for (const auto& [seenCode, seenInps] : entry->inputs) {
                if (seenCode == code || seenInps == inps) {
                    throw DataError(key.line, "input code or INPS value given twice: " + std::string(token));
                }
            }
            entry->inputs.emplace_back(code, inps);
        }
    }

    // Reads tokens such as "5:7,8", meaning that inputs 7 and 8 may be sub inputs while 5 is the
    // main one. The list may hold no blanks, since blanks separate the tokens.
    void ReadSubInputs(const KeyLine& key, ModelEntry* entry) {
        entry->subInputs.clear();
        for (std::string_view token : Tokens(key.value)) {
            auto [mainText, listText] = SplitPair(token, key.line);
            int main = ToInt(mainText, 0, kMaxInputCode, key.line, "main input code");
            std::vector<int> subs;
            // A dash stores an empty list, which differs from having no entry:
            // QDR_GetSubInputCodes answers 0 for the first and -1 for the second. "5:" with
            // nothing after it is rejected, as Split gives one empty part.
            if (listText != "-") {
                for (std::string_view sub : Split(listText, ',')) {
                    int code = ToInt(sub, 0, kMaxInputCode, key.line, "sub input code");
                    if (Contains(subs, code)) {
                        throw DataError(key.line, "sub input code given twice: " + std::string(token));
                    }
                    subs.push_back(code);
                }
            }
            if (!entry->subInputs.emplace(main, std::move(subs)).second) {
                throw DataError(key.line, "main input code given twice: " + std::string(token));
            }
        }
    }

    // Reads tokens such as "5:DVI/2", which gives input 5 the terminal kind 1 with parameter 2.
    void ReadTerminals(const KeyLine& key, ModelEntry* entry) {
        entry->terminals.clear();
        for (std::string_view token : Tokens(key.value)) {
            auto [codeText, terminalText] = SplitPair(token, key.line);
            int code = ToInt(codeText, 0, kMaxInputCode, key.line, "input code");
            size_t slash = terminalText.find('/');
            std::string_view kindText = terminalText.substr(0, slash);
            Terminal terminal;
            terminal.kind = kindText == "DVI" ? 1 : kindText == "BNC" ? 2 : kindText == "HDMI" ? 3 : 0;
            // The slash must be tested before the parameter is cut out: without one, slash + 1
            // would wrap to 0 and the whole text would be taken as the parameter.
            if (terminal.kind == 0 || slash == std::string_view::npos) {
                throw DataError(key.line, "terminal needs \"<code>:DVI|BNC|HDMI/<parameter>\": " + std::string(token));
            }
            terminal.parameter = ToInt(terminalText.substr(slash + 1), 0, kMaxCommandValue, key.line, "parameter");
            if (!entry->terminals.emplace(code, terminal).second) {
                throw DataError(key.line, "terminal input code given twice: " + std::string(token));
            }
        }
    }

    // Sub inputs and terminals may only name inputs the model offers (also after Like replaced the inputs).
    static void CheckReferences(const Section& section, const ModelEntry& entry) {
        auto offered = [&entry](int code) {
            for (const auto& input : entry.inputs) {
                if (input.first == code) {
                    return true;
                }
            }
            return false;
        };
        // Reports the line of the section, because the offending reference may have been inherited
        // through Like and then has no line of its own here.
        auto fail = [&](const std::string& what, int code) {
            throw DataError(section.line, "model \"" + entry.name + "\": " + what + " " + std::to_string(code) +
                                              " is not among its Inputs");
        };
        for (const auto& [main, subs] : entry.subInputs) {
            if (!offered(main)) {
                fail("main input", main);
            }
            for (int sub : subs) {
                if (!offered(sub)) {
                    fail("sub input", sub);
                }
            }
        }
        for (const auto& terminal : entry.terminals) {
            if (!offered(terminal.first)) {
                fail("terminal input", terminal.first);
            }
        }
    }

    static bool Contains(const std::vector<int>& list, int value) {
        for (int item : list) {
            if (item == value) {
                return true;
            }
        }
        return false;
    }

    // Filled while Build runs; the Read and Add methods also look up earlier entries in it. When a
    // fault is thrown, it is released together with the builder.
    std::unique_ptr<ModelData> data_;
};

// Only DataError becomes a message; other exceptions, such as a failed allocation, pass through to
// the caller. *error is written only on failure.
std::unique_ptr<ModelData> ModelData::Parse(std::string_view text, std::string* error) {
    try {
        return ModelDataBuilder().Build(ReadSections(text));
    } catch (const DataError& fault) {
        *error = fault.line > 0 ? "line " + std::to_string(fault.line) + ": " + fault.what() : fault.what();
    }
    return nullptr;
}

std::unique_ptr<ModelData> ModelData::Load(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot open the file";
        return nullptr;
    }
    std::ostringstream text;
    // An empty file leaves the text empty, and Parse then rejects it for lacking an [InputCodes]
    // section.
    text << file.rdbuf();
    if (file.bad()) {
        *error = "cannot read the file";
        return nullptr;
    }
    return Parse(text.str(), error);
}

// The map's transparent comparison takes the string_view directly, without building a string. The
// pointer refers into models_ and so lasts no longer than this ModelData.
const ModelEntry* ModelData::FindByName(std::string_view name) const {
    auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : &models_[found->second];
}

const ModelEntry* ModelData::FindByCode(uint32_t code) const {
    // Clears bits 8 to 15, which hold the revision, to get the key built in AddModel: 0x00120A34
    // (revision 5) becomes 0x00120034.
    auto found = byFamilyNumber_.find(code & 0xFFFF00FFu);
    return found == byFamilyNumber_.end() ? nullptr : &models_[found->second];
}

const InputCodeInfo* ModelData::FindInputCode(int code) const {
    auto found = inputCodes_.find(code);
    return found == inputCodes_.end() ? nullptr : &found->second;
}

} // namespace quadrelle
