#pragma once
// The settings of the PIP/PbyP page: the window mode and everything that goes with it, as the monitor's commands
// take them, plus the input-list positions of the main and sub inputs. The PIP setting file keeps one set.

// The fourteen values in their order; the member initialisers are the page's defaults.
struct ST_PIP_SETTING {
    int mode = 0;               // MWIN: 0 OFF, 1 PIP, 2 PbyP, 3 PbyP2; -1 none chosen
    int mainInput = 1;          // INPS value of the main input
    int subInput = 4;           // MWIP: INPS value of the sub input
    int soundChange = 1;        // MWAD: 1 MAIN, 2 SUB
    int autoOff = 1;            // MOFF: 1 AUTO, 0 MANUAL
    int size = 1;               // MPSZ: 1-12 (1-64 on the newest models)
    int hPosition = 99;         // MHPS: 0-100
    int vPosition = 1;          // MVPS: 0-100
    int blend = 0;              // MWBL: 0-15
    int mainWindowPosition = 0; // MWPP: 0 POS1, 1 POS2
    int pbyp2Position = 1;      // MW2P: 0 POS1, 1 POS2, 2 POS3
    int sizePreset = 0;         // MWSZ: 0 SMALL, 1 MIDDLE, 2 LARGE
    int mainIndex = 0;          // input-list position of the main input
    int subIndex = 0;           // input-list position of the sub input
};

// Window modes.
inline constexpr int kPipModeNone = -1;
inline constexpr int kPipModeOff = 0;
inline constexpr int kPipModePip = 1;
inline constexpr int kPipModePbyP = 2;
inline constexpr int kPipModePbyP2 = 3;

// Ranges of the page's value controls.
inline constexpr int kPipSizeMin = 1;
inline constexpr int kPipSizeMax = 12;
inline constexpr int kPipSizeMaxWide = 64; // models that report the wider size range
inline constexpr int kPipPositionMax = 100;
inline constexpr int kPipBlendMax = 15;
