// The records a calibration or measurement run keeps of what it changed on its monitor: the preparation record
// (power, input and screen settings read before the preparation changed them) and the backlight record. A value
// that was not read is -1.
#pragma once

#include <array>

// The picture settings an input keeps, which the preparation's picture reset sets back to their defaults.
inline constexpr int kPictureValueCount = 20;

// How the run that a preparation served ended. With its result the monitor keeps its new calibration and the
// picture reset; without one (cancelled, failed, ended with the program) everything goes back as it was read.
enum class RunOutcome { WithResult, WithoutResult };

// What keeps a run's state on disk. Told before every change the preparation or the backlight save makes, so that
// the values read before it outlive the program; false when the state could not be kept, and the change is then
// not made.
class RunJournal {
public:
    virtual ~RunJournal() = default;
    virtual bool Keep() = 0;
};

struct ST_PREPARE_STATE {
    int resetPicture = 0;      // 1: a measurement resets the picture settings too
    int power = -1;            // POWR read first
    int powerState = -1;       // POWR as the standby check saw it
    int input = -1;            // INPS; -1 also when the input cannot carry the pattern
    int enlarge = -1;          // ENLG
    int multiWindow = -1;      // MWIN
    int bomd = -1;             // BOMD
    int screenMotion = -1;     // SCSV (read only when screen motion is available)
    int options = -1;          // OPTS; -1 also for a monitor without an option slot
    int geometryInput = -1;    // INPS that chooses the geometry to save
    int spare = -1;            // never read
    int temperatureState = -1; // DSTA
    int localDimming = -1;     // LODI
    int standbyInput = -1;     // INPS of a monitor on without a signal
    int standbyPowerMgmt = -1; // PMNG of a monitor on without a signal
    int previousInput = -1;    // INPS before the switch to the analogue PC input
    int inputPowerMgmt = -1;   // PMNG read with that switch
    int hpos = -1;             // geometry of a digital PC input
    int vpos = -1;
    int hsize = -1;
    int vsize = -1;
    int hsizeA = -1; // geometry of an analogue PC input
    int vsizeA = -1;
    int hres = -1;
    int vres = -1;
    // Reset on an analogue PC input with its geometry and then set by its auto adjustment: back only after a run
    // without a result.
    int clockA = -1; // CLCK
    int phaseA = -1; // PHSE
    int hposA = -1;
    int vposA = -1;
    int keepEnlarge = 0;     // 1: enlarge and screen motion stay (the display's own pattern is used)
    int patternSource = 0;   // 0: pattern window on the PC; 1: the display's own pattern
    int inputFixed = 0;      // 1: the input is not read again for the geometry
    int terminalSwitch = -1; // -1 none; 0 input kept for the display pattern; 1 "DVSL0000"; 2 "HDSL0000"
    int powerMgmt = -1;      // PMNG read while switching on
    int inputIndex = 0;      // input-list position of the input the pattern is shown on
    int backlightLevel = -1; // VLMP of the input switched to

    // Read before the picture reset, for a run that ends without a result: the picture values of the input the
    // reset is sent on (in the order of PictureValueCodes) and the backlight mode.
    std::array<int, kPictureValueCount> picture = MakeUnread();
    int backlightMode = -1;
    // 1 once the run may have the display's own patterns on (from the sensor positioning on).
    int patternShown = 0;
    // 1 once the calibration engine may have changed the monitor's calibration (from its start on): only then does
    // the calibration read before the run go back.
    int calibrationChanged = 0;
    // Kept up to date on disk by the run; none outside a run.
    RunJournal* journal = nullptr;

    static constexpr std::array<int, kPictureValueCount> MakeUnread() {
        std::array<int, kPictureValueCount> values{};
        values.fill(-1);
        return values;
    }
};

// BCLM, BCLB, BRAD and VLMP as read before a calibration changed the backlight.
struct ST_BACKLIGHT_STATE {
    int bclm = -1;
    int bclb = -1;
    int brad = -1;
    int vlmp = -1;
    // The run's journal, told before the backlight save changes the backlight.
    RunJournal* journal = nullptr;
};
