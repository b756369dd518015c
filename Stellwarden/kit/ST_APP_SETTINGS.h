#pragma once
// The program-wide settings record: HLVCtrlEnv.ini beside the program and HLVCtrl.ini [Config] in the
// data folder, read once at start-up by CStellwardenApp::LoadSettings. Pages read the fields in place.

#include <cstdint>
#include <string>

struct ST_APP_SETTINGS {
    int Debug = 0;                 // [Debug]: non-zero = batches report done without a link
    std::string Resource;          // [Environment]: file name of the resource library; empty = own texts
    int ColorSystem = 1;           // [Environment]: OPTION page shows its colour-system item for every model
    int ScreenMotion = 1;          // [Environment]: setup page shows its screen-motion items
    int DoubleSpeedDrive = 1;      // [Environment]: OPTION page offers the double-speed-drive item
    int HLVCtrlSvr = 0;            // [Environment]: Schedule, Configuration and Monitoring are shown
    int Calibration = 0;           // [Environment]: Calibration is shown
    std::uint16_t Customize = 0;   // HLVCtrl.ini [Config]: what a Normal Operator may use
    int InputModeAvailable = 0;    // HLVCtrl.ini [Config]: a Restricted Operator may change the input mode
    int Language = 14;             // [Environment]: on-screen language of a fresh monitor settings record
    int QXBPowerWait = 15;         // [Environment]: seconds between input queries behind the expansion board
    int MonitorSettingRow = 100;   // [Environment]: largest row count of the video wall page
    int MonitorSettingColumn = 10; // [Environment]: largest column count of the video wall page
    int CommunicateNP = 0;         // [Communication]: link opening form of the batch sender
    int DB0CWait = 10;             // [Communication]: seconds the calibration page waits after "DB0C0001"
    std::string Folder;            // [Environment]: the data folder, read as FolderRelative says
    int FolderRelative = 1;        // [Environment]: 1 below the common application-data folder, 2 below the
                                   // program's folder, else a full path
    int RCSimulation = 0;          // [Environment]: the operation tab control adds "RC SIMULATION"
};
