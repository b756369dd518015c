# Compiler options shared by every target.
option(STELL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(STELL_WERROR "Treat warnings as errors" OFF)
option(STELL_BENCHMARKS "Build the benchmarks" OFF)
option(STELL_FUZZ "Build the fuzzer of the file readers with clang's libFuzzer (a clang compiler only)" OFF)

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra)

# Some GCC releases (12.2 among them) drop a double's rounding to float when the superword vectorizer merges two
# such conversions behind one condition, so the optimised program keeps values the unoptimised one rounds. Where
# the compiler at hand does so, that vectorizer stays off.
include(cmake/VectorizerCheck.cmake)
if(STELL_WERROR)
  add_compile_options(-Werror)
endif()

if(STELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzzer needs coverage of every library it runs, so all code is built for it; where the compiler has no
# libFuzzer the fuzzer is left out with a word and the rest builds as usual.
if(STELL_FUZZ)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }]] STELL_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  if(STELL_HAVE_LIBFUZZER)
    add_compile_options(-fsanitize=fuzzer-no-link)
  else()
    message(WARNING "STELL_FUZZ: this compiler has no libFuzzer (configure with clang++); no fuzzer is built")
  endif()
endif()

# Shared libraries resolve every symbol at link time, so a missing definition fails the build, not the run.
if(NOT STELL_SANITIZE)
  add_link_options(LINKER:--no-undefined)
endif()
