#pragma once
// Stand-in for the main window until it exists: an empty dialog of the main window's class, titled with
// the program's title, that a second start raises. CStellwardenApp::RunMainWindow constructs it; the main
// window takes its place there.

#include <QDialog>

class MainWindowPlaceholder : public QDialog {
public:
    explicit MainWindowPlaceholder(QWidget* parent = nullptr);
    // True when the window receives the messages of its class.
    bool IsListening() const { return listening_; }

private:
    bool listening_ = false;
};
