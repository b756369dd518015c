// PANEL_DATA: the in-memory record of one monitor-tree item (a monitor or a group). Plain C++ without Qt, so that
// the connection control library reads the same object in place: its start (kind to monitorId) is a fixed layout
// of 32-bit integers and pointer-sized text members, with no table of virtual operations in front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct tagTOLVEX_PANEL_DATA;
struct tagTOLVEX_GROUP_DATA;

// A text member: exactly one pointer to the object's own NUL-terminated copy of the text. The pointer is never
// NULL (an empty text is an empty string), so a reader may take it as it is. Copies are independent.
class PanelText {
public:
    PanelText() : text_(Duplicate({})) {}
    PanelText(std::string_view text) : text_(Duplicate(text)) {}
    PanelText(const char* text) : text_(Duplicate(text ? std::string_view(text) : std::string_view())) {}
    PanelText(const PanelText& other) : text_(Duplicate(other.View())) {}
    ~PanelText() { delete[] text_; }

    PanelText& operator=(const PanelText& other) { return Assign(other.View()); }
    PanelText& operator=(std::string_view text) { return Assign(text); }
    PanelText& operator=(const char* text) { return Assign(text ? std::string_view(text) : std::string_view()); }

    const char* CStr() const { return text_; }
    std::string_view View() const { return text_; }
    std::string Str() const { return text_; }
    bool Empty() const { return text_[0] == '\0'; }

    friend bool operator==(const PanelText& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const PanelText& a, const char* b) { return a.View() == (b ? b : ""); }
    friend bool operator==(const PanelText& a, const PanelText& b) { return a.View() == b.View(); }

private:
    // The text up to its first NUL, copied with a terminating NUL.
    static char* Duplicate(std::string_view text) {
        const size_t length = text.substr(0, text.find('\0')).size();
        char* copy = new char[length + 1];
        if (length > 0)
            std::memcpy(copy, text.data(), length);
        copy[length] = '\0';
        return copy;
    }
    PanelText& Assign(std::string_view text) {
        char* copy = Duplicate(text); // before the old text goes, as text may point into it
        delete[] text_;
        text_ = copy;
        return *this;
    }

    char* text_;
};

inline constexpr int kPanelKindMonitor = 0;
inline constexpr int kPanelKindGroup = 1;

// The address a new monitor starts with: 192.168.0.10.
inline constexpr std::uint32_t kDefaultPanelIpAddress = 0xC0A8000Au;

struct PANEL_DATA {
    explicit PANEL_DATA(int itemKind) : kind(itemKind) {}

    int kind;            // 0 monitor, 1 group
    int number = 0;      // monitor number 1-999, or group number
    int parentGroup = 0; // group that holds the item, 0 = the root
    PanelText name;      // shown label; monitors start with "[%03d]"
    PanelText text2;     // kept and stored unchanged
    PanelText modelName; // model name as the monitor reports it
    PanelText serialNo;
    int modelCode = 1;                                // model code number the monitor reported
    int interfaceType = 0;                            // 1 LAN, else RS-232C
    std::uint32_t ipAddress = kDefaultPanelIpAddress; // IPv4, first octet in the most significant byte
    int dataPort = 10008;                             // TCP data port
    PanelText macAddress;
    PanelText userName;   // LAN log-in, plain in memory
    PanelText password;   // LAN log-in, plain in memory
    int comPort = 1;      // 1 = COM1
    int baudRate = 38400; // bit/s
    int monitorId = 0;    // 0 none, 1-255
    // Read only by the program from here on.
    int inUse = 1;            // BOOL: registered and in use
    int monitoringTarget = 1; // BOOL: watched by the companion server
    int spare752 = 0;         // stored and copied unchanged
    int optionFlags = 0;      // bit 0 expansion board fitted, bit 1 option board found by the search
    int scheduled = 0;        // BOOL: assigned to a PC-side schedule
    int scheduleNo = 0;
    int wallAssigned = 0; // BOOL: occupies a video-wall cell
    int wallCell = -1;
    int wallNo = -1;
    int enabled = 1; // BOOL, run time only: usable on the current page
    int wallRow = -1;
    int wallColumn = -1;
    int enlargeState = 0; // 2 = its enlarge block has been executed
    int enlarged = 0;     // BOOL: member of an enlarge block
    int enlargeArea[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int enlargeNo = -1;
    int portrait = 0;                        // group only: BOOL, the group's wall is portrait
    int wallRows = 2;                        // group only
    int wallColumns = 2;                     // group only
    int bezel[6] = {50, 50, 50, 50, 50, 50}; // group only: horizontal, vertical, top, bottom, left, right
    int adjustH = 0;                         // picture position adjustment in the wall cell
    int adjustV = 0;

    // Fills the whole monitor record (fill bytes zero); texts cut to the record's widths on a character boundary.
    void ToStoreRecord(tagTOLVEX_PANEL_DATA* out) const;
    // Becomes the monitor of the record; enabled and the group-only fields keep their values.
    void FromStoreRecord(const tagTOLVEX_PANEL_DATA* record);
    // Fills the whole group record from a group item.
    void ToGroupRecord(tagTOLVEX_GROUP_DATA* out) const;
    // Becomes the group of the record; every field the record does not hold takes its default.
    void FromGroupRecord(const tagTOLVEX_GROUP_DATA* record);
};

// A list of borrowed items, as the tree hands them to pages, the chooser and the connection control library.
using PanelDataArray = std::vector<PANEL_DATA*>;

// The layout the connection control library relies on: 4-byte integers, pointer-sized texts, in table order.
static_assert(std::is_standard_layout_v<PANEL_DATA>);
static_assert(sizeof(PanelText) == sizeof(char*) && sizeof(int) == 4);
namespace panel_layout {
inline constexpr size_t kPtr = sizeof(char*);
inline constexpr size_t kName = kPtr == 4 ? 12 : 16;
} // namespace panel_layout
static_assert(offsetof(PANEL_DATA, kind) == 0 && offsetof(PANEL_DATA, number) == 4 &&
              offsetof(PANEL_DATA, parentGroup) == 8);
static_assert(offsetof(PANEL_DATA, name) == panel_layout::kName &&
              offsetof(PANEL_DATA, text2) == panel_layout::kName + panel_layout::kPtr &&
              offsetof(PANEL_DATA, modelName) == panel_layout::kName + 2 * panel_layout::kPtr &&
              offsetof(PANEL_DATA, serialNo) == panel_layout::kName + 3 * panel_layout::kPtr);
static_assert(offsetof(PANEL_DATA, modelCode) == panel_layout::kName + 4 * panel_layout::kPtr &&
              offsetof(PANEL_DATA, interfaceType) == offsetof(PANEL_DATA, modelCode) + 4 &&
              offsetof(PANEL_DATA, ipAddress) == offsetof(PANEL_DATA, modelCode) + 8 &&
              offsetof(PANEL_DATA, dataPort) == offsetof(PANEL_DATA, modelCode) + 12 &&
              offsetof(PANEL_DATA, macAddress) == offsetof(PANEL_DATA, modelCode) + 16);
static_assert(offsetof(PANEL_DATA, userName) == offsetof(PANEL_DATA, macAddress) + panel_layout::kPtr &&
              offsetof(PANEL_DATA, password) == offsetof(PANEL_DATA, macAddress) + 2 * panel_layout::kPtr &&
              offsetof(PANEL_DATA, comPort) == offsetof(PANEL_DATA, macAddress) + 3 * panel_layout::kPtr &&
              offsetof(PANEL_DATA, baudRate) == offsetof(PANEL_DATA, comPort) + 4 &&
              offsetof(PANEL_DATA, monitorId) == offsetof(PANEL_DATA, comPort) + 8);
// On the 32-bit build these are exactly the offsets 0 to 64 of the shared table.
static_assert(panel_layout::kPtr != 4 || offsetof(PANEL_DATA, monitorId) == 64);
