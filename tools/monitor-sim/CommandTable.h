// The table of four-letter codes a simulated monitor keeps as plain values: range, default, per-input flag.
#pragma once

#include <string_view>
#include <vector>

namespace sim {

struct CommandSpec {
    enum Flags : unsigned {
        PerInput = 1u << 0,   // one value per input, switched by INPS
        ReadOnly = 1u << 1,   // a set answers ERR
        AnyInt = 1u << 2,     // no range check
        Also99 = 1u << 3,     // 99 is valid besides min..max
        AnalogZero = 1u << 4, // default 0 on the analogue PC inputs 2 and 6
    };
    const char* code;
    int min;
    int max;
    int def;
    unsigned flags;
};

class CommandTable {
public:
    // The definition of a plain value code, or nullptr (special and unknown codes).
    static const CommandSpec* Find(std::string_view code);
    static const std::vector<CommandSpec>& All();
    static bool InRange(const CommandSpec& spec, int value);
    // Codes of one input's picture block, its geometry and its C.M.S. values.
    static const std::vector<const char*>& PictureCodes();
    static const std::vector<const char*>& GeometryCodes();
    static const std::vector<const char*>& CmsCodes();
    // Input codes the monitor knows (1-13 without 5 and 11).
    static const std::vector<int>& Inputs();
};

} // namespace sim
