/*
 * Builds, serialises and edits 512-entry gamma tables whose values run from 0 to 1023. A table
 * travels as 16 blocks of 32 entries, numbered from 1, or is changed by single point writes. The
 * parsers check the whole text before they return or store a value, so a refused write leaves the
 * table untouched.
 */
#include "tools/monitor-sim/user_gamma.h"

#include "tools/monitor-sim/wire_form.h"

#include <cmath>

namespace sim {

namespace {

// Stricter than ParseNumber, which would let blanks and a minus sign through in a fixed-width
// field.
std::optional<int> Digits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    return ParseNumber(text);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Computes in double and rounds to nearest; x0 and x1 must differ, which the loops that call it
// ensure.
int Lerp(int x0, int y0, int x1, int y1, int x) {
    return static_cast<int>(std::lround(y0 + static_cast<double>(y1 - y0) * (x - x0) / (x1 - x0)));
}

} // namespace

GammaChannel IdentityGamma() {
    GammaChannel t{};
    for (int k = 0; k < 511; ++k)
        t[k] = 2 * k;
    // The doubling rule would give 1022 here; the last entry is full scale instead.
    t[511] = 1023;
    return t;
}

std::string GammaBlockText(const GammaChannel& table, int block) {
    std::string out;
    for (int i = 0; i < 32; ++i)
        out += Printf4(table[32 * (block - 1) + i]);
    return out;
}

// For block 1 of the identity table the values sum to 992; 993 mod 256 is 225, sent as "E1".
int GammaBlockChecksum(int block, const int* values) {
    int sum = block;
    for (int i = 0; i < 32; ++i)
        sum += values[i];
    return sum % 256;
}

std::optional<GammaBlock> ParseGammaBlock(std::string_view param, bool verifyChecksum) {
    if (param.size() != 132)
        return std::nullopt;
    GammaBlock result;
    std::optional<int> block = Digits(param.substr(0, 2));
    if (!block || *block < 1 || *block > 16)
        return std::nullopt;
    result.block = *block;
    for (int i = 0; i < 32; ++i) {
        std::optional<int> v = Digits(param.substr(2 + 4 * i, 4));
        if (!v || *v > 1023)
            return std::nullopt;
        result.values[i] = *v;
    }
    // The checksum must be two hex digits even when its value is not verified.
    int hi = HexDigit(param[130]);
    int lo = HexDigit(param[131]);
    if (hi < 0 || lo < 0)
        return std::nullopt;
    if (verifyChecksum && hi * 16 + lo != GammaBlockChecksum(result.block, result.values.data()))
        return std::nullopt;
    return result;
}

bool ApplyGammaPoint(GammaChannel& table, std::string_view param) {
    if (param.size() != 10)
        return false;
    std::optional<int> p = Digits(param.substr(0, 3));
    std::optional<int> v = Digits(param.substr(3, 4));
    std::optional<int> next = Digits(param.substr(7, 3));
    if (!p || !v || !next || *p > 511 || *v > 1023 || *next > 511)
        return false;
    table[*p] = *v;
    // When next is not beyond p + 1, the entries above p stay as they are. On an identity table,
    // p=100, v=300, next=200 sets entry 150 to 350, halfway to the 400 at entry 200.
    if (*next > *p + 1) {
        int top = table[*next];
        for (int k = *p + 1; k < *next; ++k)
            table[k] = Lerp(*p, *v, *next, top, k);
    }
    // Entry 0 is the fixed anchor: the same write sets entry 50 to 150.
    for (int k = 1; k < *p; ++k)
        table[k] = Lerp(0, table[0], *p, *v, k);
    return true;
}

std::vector<WbPoint> DefaultWbPoints(int count) {
    static const int kSix[] = {64, 128, 256, 512, 768, 1023};
    std::vector<WbPoint> points;
    for (int i = 0; i < count; ++i) {
        // Other counts are spaced evenly and end at 1023; two points give 512 and 1023.
        int pos = count == 6 ? kSix[i] : static_cast<int>(std::lround(1023.0 * (i + 1) / count));
        points.push_back({pos, pos, pos, pos});
    }
    return points;
}

} // namespace sim
