#ifndef TOLVEX_TOLVEX_H
#define TOLVEX_TOLVEX_H
/* Monitor and group store: the monitor table (Panels.csv) and the group table with its hierarchy (Groups.csv),
 * the cross-process store lock and the last-error text. Every export returns its result; none throws. */

#include <stdint.h>

#if defined(__GNUC__)
#define TOLVEX_API __attribute__((visibility("default")))
#else
#define TOLVEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One monitor as it crosses the library boundary (copied in and out). 844 bytes; texts are NUL-terminated and
 * use at most their width less one byte. Fields marked BOOL hold 0 or non-zero. */
typedef struct tagTOLVEX_PANEL_DATA {
    int32_t number;      /* monitor number, the key of TOLVEX_FindPanelData */
    int32_t parentGroup; /* number of the group that holds the monitor, 0 = root */
    char name[258];
    char text2[258];
    char modelName[50];
    char serialNo[50];
    int32_t modelCode;
    int32_t interfaceType; /* 1 = LAN, other = RS-232C */
    uint32_t ipAddress;    /* IPv4, first octet in the most significant byte */
    int32_t dataPort;
    char macAddress[50];
    char userName[20]; /* LAN log-in, plain in memory */
    char password[20];
    char fill730[2]; /* never read or written by the store */
    int32_t comPort;
    int32_t baudRate;
    int32_t monitorId;
    int32_t inUse;            /* BOOL */
    int32_t monitoringTarget; /* BOOL */
    int32_t spare752;
    int32_t scheduled; /* BOOL */
    int32_t scheduleNo;
    int32_t optionFlags;
    int32_t wallAssigned; /* BOOL */
    int32_t wallCell;
    int32_t wallNo;
    int32_t wallRow;
    int32_t wallColumn;
    int32_t enlargeState;
    int32_t enlarged; /* BOOL */
    int32_t enlargeArea[9];
    int32_t enlargeNo;
    int32_t adjustH;
    int32_t adjustV;
} TOLVEX_PANEL_DATA;

/* One group (or the root) as it crosses the library boundary. 304 bytes. */
typedef struct tagTOLVEX_GROUP_DATA {
    int32_t number; /* group number, given by the store on insert */
    char name[258];
    char fill262[2];     /* never read or written by the store */
    int32_t parentGroup; /* 0 = directly under the root */
    int32_t portrait;    /* 0 landscape, 1 portrait wall */
    int32_t rows;
    int32_t columns;
    int32_t bezel[6]; /* horizontal, vertical, top, bottom, left, right */
} TOLVEX_GROUP_DATA;

/* Handles are the addresses of the library's tables; any other value fails the handle lookup. */
typedef void* TOLVEX_HPANEL;
typedef void* TOLVEX_HGROUP;

/* Library life and lock */
TOLVEX_API int TOLVEX_Initialize(void);
TOLVEX_API int TOLVEX_Uninitialize(void);
TOLVEX_API void TOLVEX_Lock(void);
TOLVEX_API void TOLVEX_Unlock(void);
TOLVEX_API const char* TOLVEX_GetLastErrorMessage(void);
TOLVEX_API void TOLVEX_ShowErrorMessage(int show);

/* Monitor table */
TOLVEX_API TOLVEX_HPANEL TOLVEX_OpenPanel(const char* path);
TOLVEX_API int TOLVEX_ClosePanel(TOLVEX_HPANEL panel);
TOLVEX_API int TOLVEX_SavePanel(TOLVEX_HPANEL panel, const char* path);
TOLVEX_API int TOLVEX_DeletePanel(const char* path);
TOLVEX_API int TOLVEX_GetPanelCount(TOLVEX_HPANEL panel);
TOLVEX_API int TOLVEX_InsertPanelData(TOLVEX_HPANEL panel, int index, const TOLVEX_PANEL_DATA* record);
TOLVEX_API int TOLVEX_GetPanelData(TOLVEX_HPANEL panel, int index, TOLVEX_PANEL_DATA* record);
TOLVEX_API int TOLVEX_SetPanelData(TOLVEX_HPANEL panel, int index, const TOLVEX_PANEL_DATA* record);
TOLVEX_API int TOLVEX_DeletePanelData(TOLVEX_HPANEL panel, int index);
TOLVEX_API int TOLVEX_FindPanelData(TOLVEX_HPANEL panel, int number, TOLVEX_PANEL_DATA* record);

/* Group table and hierarchy (the hierarchy exports take and return table indices, -1 = none) */
TOLVEX_API TOLVEX_HGROUP TOLVEX_OpenGroup(const char* path);
TOLVEX_API int TOLVEX_CloseGroup(TOLVEX_HGROUP group);
TOLVEX_API int TOLVEX_SaveGroup(TOLVEX_HGROUP group, const char* path);
TOLVEX_API int TOLVEX_DeleteGroup(const char* path);
TOLVEX_API int TOLVEX_GetGroupCount(TOLVEX_HGROUP group);
TOLVEX_API int TOLVEX_InsertGroupData(TOLVEX_HGROUP group, int index, TOLVEX_GROUP_DATA* record);
TOLVEX_API int TOLVEX_GetGroupData(TOLVEX_HGROUP group, int index, TOLVEX_GROUP_DATA* record);
TOLVEX_API int TOLVEX_SetGroupData(TOLVEX_HGROUP group, int index, const TOLVEX_GROUP_DATA* record);
TOLVEX_API int TOLVEX_DeleteGroupData(TOLVEX_HGROUP group, int index);
TOLVEX_API int TOLVEX_FindGroupData(TOLVEX_HGROUP group, int number, TOLVEX_GROUP_DATA* record);
TOLVEX_API int TOLVEX_GetRootGroupData(TOLVEX_HGROUP group, TOLVEX_GROUP_DATA* record);
TOLVEX_API int TOLVEX_SetRootGroupData(TOLVEX_HGROUP group, const TOLVEX_GROUP_DATA* record);
TOLVEX_API int TOLVEX_GetChildGroupNumber(TOLVEX_HGROUP group, int index);
TOLVEX_API int TOLVEX_GetParentGroupNumber(TOLVEX_HGROUP group, int index);
TOLVEX_API int TOLVEX_GetNextSiblingGroupNumber(TOLVEX_HGROUP group, int index);
TOLVEX_API int TOLVEX_GetPrevSiblingGroupNumber(TOLVEX_HGROUP group, int index);

#ifdef __cplusplus
}

#include <cstddef>
static_assert(sizeof(tagTOLVEX_PANEL_DATA) == 844);
static_assert(offsetof(tagTOLVEX_PANEL_DATA, text2) == 266);
static_assert(offsetof(tagTOLVEX_PANEL_DATA, modelCode) == 624);
static_assert(offsetof(tagTOLVEX_PANEL_DATA, macAddress) == 640);
static_assert(offsetof(tagTOLVEX_PANEL_DATA, password) == 710);
static_assert(offsetof(tagTOLVEX_PANEL_DATA, comPort) == 732);
static_assert(offsetof(tagTOLVEX_PANEL_DATA, spare752) == 752);
static_assert(offsetof(tagTOLVEX_PANEL_DATA, enlargeArea) == 796);
static_assert(offsetof(tagTOLVEX_PANEL_DATA, adjustV) == 840);
static_assert(sizeof(tagTOLVEX_GROUP_DATA) == 304);
static_assert(offsetof(tagTOLVEX_GROUP_DATA, parentGroup) == 264);
static_assert(offsetof(tagTOLVEX_GROUP_DATA, bezel) == 280);
#endif

#endif
