// The model data of Quadrelle as read from its data file: the input-code table and one entry per model.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quadrelle {

// What the library tells of one input code, whatever the model.
struct InputCodeInfo {
    bool pc = false;    // a PC input (it then has a name)
    std::string pcName; // the PC input's name
    bool digital = false;
};

struct Terminal {
    int kind = 0; // 1 DVI, 2 BNC, 3 HDMI
    int parameter = 0;
};

struct ModelEntry {
    std::string name;
    uint32_t family = 0;
    uint32_t number = 0;
    uint32_t revision = 0;
    std::vector<std::pair<int, int>> inputs;   // input code and its INPS value, in listed order
    std::map<int, std::vector<int>> subInputs; // main input code -> sub input codes; absent = no sub input at all
    std::map<int, Terminal> terminals;         // input code -> terminal to switch for it
    std::set<std::string, std::less<>> features;
    std::vector<int> stdrItems;

    uint32_t Code() const { return (family << 16) | (revision << 9) | number; }
};

class ModelData {
public:
    // Reads the data file; nullptr with *error set when it is missing or malformed (any fault rejects the file).
    static std::unique_ptr<ModelData> Load(const std::string& path, std::string* error);
    // Parses the text of a data file; same result as Load.
    static std::unique_ptr<ModelData> Parse(std::string_view text, std::string* error);

    const ModelEntry* FindByName(std::string_view name) const;
    // By family (bits 16-31) and model number (bits 0-7); bits 8-15 are ignored.
    const ModelEntry* FindByCode(uint32_t code) const;
    const InputCodeInfo* FindInputCode(int code) const;

private:
    friend class ModelDataBuilder;
    std::map<int, InputCodeInfo> inputCodes_;
    std::vector<ModelEntry> models_;
    std::map<std::string, size_t, std::less<>> byName_;
    std::map<uint32_t, size_t> byFamilyNumber_;
};

} // namespace quadrelle
