// String ids of the monitor tree (resources/strings/tree.tsv).
#pragma once

inline constexpr int kIdsAllMonitors = 124;    // "(All Monitors)"
inline constexpr int kIdsRoot = 125;           // "(Root)"
inline constexpr int kIdsNewGroup = 126;       // "New Group"
inline constexpr int kIdsParentIsSelf = 127;   // "You cannot set the parent group to self."
inline constexpr int kIdsParentIsChild = 128;  // "You cannot set the child group to parent."
inline constexpr int kIdsGroupMissing = 129;   // "This group does not exist. ..."
inline constexpr int kIdsNumberTaken = 130;    // "This monitor ID is already registered."
inline constexpr int kIdsMonitorMissing = 131; // "This monitor does not exist. ..."
inline constexpr int kIdsDeleteMonitor = 132;  // "The selected monitor will be deleted. ..."
inline constexpr int kIdsDeleteGroup = 133;    // "The selected monitor group will be deleted. ..."
inline constexpr int kIdsGroupTooDeep = 167;   // "The hierarchy of this group is too deep."
inline constexpr int kIdsDeleteMonitorCalib =
    7720; // "Do you want to delete calibration data of the selected monitor? ..."
inline constexpr int kIdsDeleteGroupCalib = 7721; // "Do you want to delete calibration data of monitors in ..."
