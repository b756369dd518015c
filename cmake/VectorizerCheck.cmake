# Runs a small program built at -O2 that rounds two doubles to float behind one condition; when the rounding is
# lost, every target is built with -fno-tree-slp-vectorize.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_CROSSCOMPILING)
  include(CheckCXXSourceRuns)
  set(CMAKE_REQUIRED_FLAGS -O2)
  check_cxx_source_runs([[
    struct Source { int kind; double x; double y; };
    struct Aim { double x; double y; int level; };
    __attribute__((noinline)) void Fill(Aim& aim, const Source* source) {
        aim.level = 0;
        aim.x = source ? static_cast<double>(static_cast<float>(source->x)) : 0;
        aim.y = source ? static_cast<double>(static_cast<float>(source->y)) : 0;
    }
    int main() {
        const Source source{0, 0.3127, 0.329};
        Aim aim{};
        Fill(aim, &source);
        return aim.x == static_cast<float>(0.3127) && aim.y == static_cast<float>(0.329) ? 0 : 1;
    }]] STELL_SLP_VECTORIZER_KEEPS_ROUNDING)
  unset(CMAKE_REQUIRED_FLAGS)
  if(NOT STELL_SLP_VECTORIZER_KEEPS_ROUNDING)
    message(STATUS "This compiler's superword vectorizer loses float rounding: building with -fno-tree-slp-vectorize")
    add_compile_options(-fno-tree-slp-vectorize)
  endif()
endif()
