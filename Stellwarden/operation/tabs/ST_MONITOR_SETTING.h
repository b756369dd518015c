// The operation page's picture of the selected monitor: one int per setting that an operation tab page shows,
// one block per page, each block ending in its received flag (0 = the page still has to read the monitor).
// Every named field holds the parameter of the four-letter command of the same name. The operation dialog owns
// one record and lends it to every page; the pages edit their blocks in place.
#pragma once

#include <cstddef>

inline constexpr int kSettingInputCount = 14; // input-list positions 0-13

struct ST_CONTROL_SETTING {
    int WIDE, BMOD, VLMP, VOLM, MUTE;
    int received;
};

struct ST_SCREEN_SETTING {
    int CLCK, PHSE, HPOS, VPOS, HSIZ, VSIZ, HRES, VRES;
    int received;
};

struct ST_PICTURE_SETTING {
    int CONT, BLVL, TINT, COLR, SHRP, GAMM, CTMP, CRTR, CRTG, CRTB, FLES, TDNR, MPNR, YCSP, OFSR, OFSG, OFSB, LODI,
        PWSV, ANGA, ANOF, PTDF, PTDR, PTDG, PTDB;
    int rgbRange[kSettingInputCount]; // RGB input range per input-list position
    int received;
};

// One colour management block (hue, saturation or value) of the six colours.
struct ST_CMS_SETTING {
    int red, green, blue, cyan, magenta, yellow;
    int received;
};

struct ST_AUDIO_SETTING {
    int AUTR, AUBS, AUBL;
    int received;
};

struct ST_SETUP_SETTING {
    int SCSV, MTIM, MINT, STDR, LANG, PFIL, PWOD, STBM, HDAW, MONO, HDRA, HPCT, HPCH, DCOT, SPSL, ATOF, FNCM, BTSC;
    int OPTS, OPSD, OPDD, OPSL, OPDL; // the brightness sensor dialog's values
    int sensorFitted;
    int sensorReceived; // OPTS to OPDL read
    int received;       // SCSV to BTSC read
};

struct ST_OPTION_SETTING {
    int QSPC, QSAV, CSYS, AOUT, AADJ, PMNG, HMDA, SCAN, OFTM, PMAV, DBSP, AIVP, Z2SP;
    int audioSelect[kSettingInputCount]; // audio input selection per input-list position
    int FCTL, DTFT, TMFT;
    int received;
};

struct ST_FUNCTION_SETTING {
    int ALCK, LOSD, OFLD, TALT, SALT, PBTN, PCIP, ALTG;
    int received;
};

struct ST_MONITOR_SETTING {
    ST_CONTROL_SETTING control;
    ST_SCREEN_SETTING screen;
    ST_PICTURE_SETTING picture;
    ST_CMS_SETTING cmsHue;
    ST_CMS_SETTING cmsSaturation;
    ST_CMS_SETTING cmsValue;
    ST_AUDIO_SETTING audio;
    ST_SETUP_SETTING setup;
    ST_OPTION_SETTING option;
    ST_FUNCTION_SETTING function;
    int pipActive;       // the monitor reports a PIP/PbyP window ("MWIN????" not 0)
    int videoWallActive; // the monitor reports an enlargement ("EMHV????" above 11)
    int BCLM;
    int BCLB;
    int IDST;       // the ID number the monitor reports
    int rcReceived; // the RC SIMULATION page's received flag
};

inline constexpr int kMonitorSettingCount = 152;

// The record for TV-type monitors behind the expansion board.
struct ST_QXB_SETTING {
    int AVMD, VOLM, HPOS, VPOS, CLCK, PHSE, WIDE;
    int MUTE; // 1 on, 2 off
    int ACSU; // 1 on, 2 off
    int received;
};

inline constexpr int kQxbSettingCount = 10;

// The int position of a field; files and other modules address the fields by these positions.
#define STELL_SETTING_POSITION(field) (offsetof(ST_MONITOR_SETTING, field) / sizeof(int))
static_assert(sizeof(ST_MONITOR_SETTING) == kMonitorSettingCount * sizeof(int));
static_assert(sizeof(ST_QXB_SETTING) == kQxbSettingCount * sizeof(int));
static_assert(STELL_SETTING_POSITION(control.received) == 5);
static_assert(STELL_SETTING_POSITION(screen.CLCK) == 6 && STELL_SETTING_POSITION(screen.received) == 14);
static_assert(STELL_SETTING_POSITION(picture.CONT) == 15 && STELL_SETTING_POSITION(picture.PTDF) == 36);
static_assert(STELL_SETTING_POSITION(picture.rgbRange) == 40 && STELL_SETTING_POSITION(picture.received) == 54);
static_assert(STELL_SETTING_POSITION(cmsHue.received) == 61 && STELL_SETTING_POSITION(cmsSaturation.received) == 68);
static_assert(STELL_SETTING_POSITION(cmsValue.received) == 75 && STELL_SETTING_POSITION(audio.AUTR) == 76);
static_assert(STELL_SETTING_POSITION(audio.received) == 79 && STELL_SETTING_POSITION(setup.SCSV) == 80);
static_assert(STELL_SETTING_POSITION(setup.STBM) == 87 && STELL_SETTING_POSITION(setup.sensorFitted) == 103);
static_assert(STELL_SETTING_POSITION(setup.received) == 105 && STELL_SETTING_POSITION(option.QSPC) == 106);
static_assert(STELL_SETTING_POSITION(option.audioSelect) == 119 && STELL_SETTING_POSITION(option.FCTL) == 133);
static_assert(STELL_SETTING_POSITION(option.received) == 136 && STELL_SETTING_POSITION(function.ALCK) == 137);
static_assert(STELL_SETTING_POSITION(function.received) == 145 && STELL_SETTING_POSITION(pipActive) == 146);
static_assert(STELL_SETTING_POSITION(BCLM) == 148 && STELL_SETTING_POSITION(IDST) == 150);
static_assert(STELL_SETTING_POSITION(rcReceived) == 151);
