/* The one entry point of a resource library: a shared library named by [Environment] Resource in
 * HLVCtrlEnv.ini that supplies the program's texts under the same ids as the built-in string table.
 * Plain C so that a resource library needs nothing but this header. */
#ifndef UI_RESOURCE_LIBRARY_API_H
#define UI_RESOURCE_LIBRARY_API_H

#ifdef __cplusplus
extern "C" {
#endif

/* Returns the UTF-8 text of string id, NUL-terminated and owned by the library (valid while it is loaded),
 * or NULL when the library has no such string. Must not throw. */
const char* StellResourceString(int id);

typedef const char* (*StellResourceStringFn)(int id);

#define STELL_RESOURCE_STRING_SYMBOL "StellResourceString"

#ifdef __cplusplus
}
#endif

#endif
