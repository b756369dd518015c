// Calls to Quadrelle as its callers make them: the count with NULL first, then the list into a buffer of exactly
// that many ints.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "outside/Quadrelle/Quadrelle.h"

namespace quadrelle_test {

// Op 4.
inline std::vector<int> ModelList(int kind, uint32_t code) {
    int count = QDR_GetModelList(kind, nullptr, code);
    if (count <= 0) {
        return {};
    }
    std::vector<int> list(static_cast<size_t>(count));
    EXPECT_EQ(QDR_GetModelList(kind, list.data(), code), count);
    return list;
}

// Op 6; a negative count (no sub input allowed at all) is returned as {-1}.
inline std::vector<int> SubInputs(int mainCode, uint32_t code) {
    int count = QDR_GetSubInputCodes(mainCode, nullptr, code);
    if (count < 0) {
        return {-1};
    }
    std::vector<int> list(static_cast<size_t>(count));
    EXPECT_EQ(QDR_GetSubInputCodes(mainCode, list.data(), code), count);
    return list;
}

} // namespace quadrelle_test
