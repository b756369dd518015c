// Quadrelle: the model-data library. Answers, from the model data file beside the library, which model names
// exist, their 32-bit model codes, input lists, input-select values, PIP/PbyP sub-input rules, terminal kinds and
// optional features. No export throws; every failure gives the result documented at the export.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
#define QDR_EXPORT __attribute__((visibility("default")))
#else
#define QDR_EXPORT
#endif

// The model code: bits 0-7 model number, bits 9-15 revision, bits 16-31 model family (never 0 for a known model).
// Bit 8 is never set here. Every export that takes a code finds the model by family and model number alone, so
// bits 8-15 (which callers may rewrite) do not matter.

// List kinds of QDR_GetModelList and of the conversions.
inline constexpr int kQdrListInputCodes = 2; // the input codes the model offers, in the data file's order
inline constexpr int kQdrListStdrItems = 8;  // the values the model's STDR command accepts

// Terminal kinds of QDR_GetInputTerminal.
inline constexpr int kQdrTerminalNone = 0;
inline constexpr int kQdrTerminalDvi = 1;
inline constexpr int kQdrTerminalBnc = 2;
inline constexpr int kQdrTerminalHdmi = 3;

// The data file's name; it is read from the folder that holds libQuadrelle.so.
inline constexpr const char* kQdrDataFileName = "Quadrelle.dat";

extern "C" {

// Op 1. Non-zero when the name (exact, case-sensitive) is a known model; the code is written then. Zero otherwise,
// with *modelCode untouched.
QDR_EXPORT int QDR_LookupModelCode(const char* modelName, uint32_t* modelCode);

// Op 4. Number of entries of the model's list of that kind; with entries not NULL they are written too (the caller
// sizes the buffer by a first call with NULL). 0 for an unknown model or list kind.
QDR_EXPORT int QDR_GetModelList(int listKind, int* entries, uint32_t modelCode);

// Op 5. listKind must be kQdrListInputCodes: *value holds an input code on entry and receives its INPS value.
// Non-zero when converted; zero (value untouched) for an unknown model, kind or input code.
QDR_EXPORT int QDR_InputCodeToInpsValue(int listKind, int* value, uint32_t modelCode);

// Op 6. Number of input codes allowed as the PIP/PbyP sub input while mainInputCode is the main input, written to
// subInputCodes when not NULL. -1 when the model allows no sub input at all with that main input (unknown model,
// input the model lacks, or no PIP/PbyP with it).
QDR_EXPORT int QDR_GetSubInputCodes(int mainInputCode, int* subInputCodes, uint32_t modelCode);

// Op 7. The name of a PC input; NULL for an AV input or an unknown code. The text stays valid while the library
// is loaded.
QDR_EXPORT const char* QDR_GetPcInputName(int inputCode);

// Op 25. Non-zero when the model has the feature ("colorsys", "motion"; exact names). Zero for an unknown model.
QDR_EXPORT int QDR_HasModelFeature(const char* featureName, uint32_t modelCode);

// Op 31. Non-zero when the input is digital; zero for an analogue input or an unknown code.
QDR_EXPORT int QDR_IsDigitalInput(int inputCode);

// Op 36. listKind must be kQdrListInputCodes: *value holds an INPS value on entry and receives the input code.
// Non-zero when converted; zero (value untouched) otherwise.
QDR_EXPORT int QDR_InpsValueToInputCode(int listKind, int* value, uint32_t modelCode);

// Op 41. The terminal kind that must be switched for the input (kQdrTerminal...), with its terminal-select
// parameter written to *terminalParameter when not NULL (0 with kind none). kQdrTerminalNone for an unknown model
// or an input without a shared terminal.
QDR_EXPORT int QDR_GetInputTerminal(int inputCode, int* terminalParameter, uint32_t modelCode);

// Not an operation: test seam. Reads the model data from path now (NULL or empty: the data file beside the library
// again). Non-zero when the file loaded; after a failure every export answers as for an unknown model.
QDR_EXPORT int QDR_SetDataFile(const char* path);

} // extern "C"

// Op number -> exported function, for loaders that resolve the library with dlopen/dlsym.
struct QuadrelleOperation {
    int number;
    const char* functionName;
};

// clang-format off
inline constexpr QuadrelleOperation kQuadrelleOperations[] = {
    {1,  "QDR_LookupModelCode"},       // model name -> model code
    {4,  "QDR_GetModelList"},          // list of a kind: input codes (2), STDR items (8)
    {5,  "QDR_InputCodeToInpsValue"},  // input code -> INPS value
    {6,  "QDR_GetSubInputCodes"},      // main input code -> PIP/PbyP sub input codes
    {7,  "QDR_GetPcInputName"},        // input code -> PC input name, NULL for AV
    {25, "QDR_HasModelFeature"},       // "colorsys", "motion"
    {31, "QDR_IsDigitalInput"},        // input code -> digital
    {36, "QDR_InpsValueToInputCode"},  // INPS value -> input code
    {41, "QDR_GetInputTerminal"},      // input code -> terminal kind and select parameter
};
// clang-format on

// The exported name of an op number, or nullptr.
constexpr const char* QuadrelleFunctionName(int number) {
    for (const QuadrelleOperation& op : kQuadrelleOperations) {
        if (op.number == number) {
            return op.functionName;
        }
    }
    return nullptr;
}

// Function pointer types, one per op, for dlsym results.
using QdrLookupModelCodeFn = decltype(&QDR_LookupModelCode);
using QdrGetModelListFn = decltype(&QDR_GetModelList);
using QdrInputCodeToInpsValueFn = decltype(&QDR_InputCodeToInpsValue);
using QdrGetSubInputCodesFn = decltype(&QDR_GetSubInputCodes);
using QdrGetPcInputNameFn = decltype(&QDR_GetPcInputName);
using QdrHasModelFeatureFn = decltype(&QDR_HasModelFeature);
using QdrIsDigitalInputFn = decltype(&QDR_IsDigitalInput);
using QdrInpsValueToInputCodeFn = decltype(&QDR_InpsValueToInputCode);
using QdrGetInputTerminalFn = decltype(&QDR_GetInputTerminal);
