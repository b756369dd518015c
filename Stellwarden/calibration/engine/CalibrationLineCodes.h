// What the engine does with the code a script line returned: the message it shows and whether the script goes on.
#pragma once

// How a line code ends.
enum class LineCodeAction {
    NextLine,       // go on with the following line
    Stop,           // end the script with -1
    StopWithNote,   // a second box with the run's note text, then stop
    StopOutOfRange, // set the record's white and gamma out-of-range flags, then stop
    NoteTimeout,    // the note text records the time-out, then the following line
    Cancelled,      // end the script with 1, no message
};

struct LineCodeRule {
    int messageId; // 0 = no message
    int code;      // CODE shown with the message
    LineCodeAction action;
};

// The rule of a line code; codes without a rule of their own go on with the next line.
LineCodeRule LookUpLineCode(int lineCode);
