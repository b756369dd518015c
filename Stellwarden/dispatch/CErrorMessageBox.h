// CErrorMessageBox: the "Communication Error" dialog that the batch worker shows after a link could not be
// opened or a command failed. It explains the failure in the operator's terms and returns the operator's choice.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <QDialog>
#include <string>

class QKeyEvent;
class QPlainTextEdit;
class QPushButton;

class CErrorMessageBox : public QDialog {
public:
    static constexpr int kTemplateId = 137;
    static constexpr int kMessageId = 1020;
    static constexpr int kRetryCommandId = 1299;
    static constexpr int kSkipCommandId = 1300; // never shown
    static constexpr int kSkipMonitorId = 1301;
    static constexpr int kAbortId = 1302;

    // Results of DoModal.
    static constexpr int kRetryCommand = 0;
    static constexpr int kSkipCommand = 1; // also the OK command: Enter while no button has the focus
    static constexpr int kSkipMonitor = 2; // also the Cancel command: Esc and the close box
    static constexpr int kAbort = 3;

    explicit CErrorMessageBox(QWidget* parent = nullptr);

    // Builds the message: openFailure for a link that could not be opened, else a command failure with its
    // TPX_RESULT code and commandText. allowSkipMonitor enables Skip Monitor. An open failure with lockTrouble
    // (why the lock folder cannot be used) gives that reason instead of another program on the link.
    void SetErrorInfo(bool openFailure, int code, const PANEL_DATA* monitor, bool allowSkipMonitor,
                      const char* commandText, const std::string& lockTrouble = {});
    const std::string& Message() const { return message_; }

    // Runs the box modally; returns one of the results above.
    int DoModal();
    void OnInitDialog();

    // The OK and Cancel commands.
    void accept() override;
    void reject() override;

    // Test seam: read CommandName.csv from path instead of the program's folder (empty: the program's folder).
    static void SetCommandNameFile(const std::string& path);
    static std::string CommandNameFile();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string message_;
    bool allowSkipMonitor_ = false;
    QPlainTextEdit* messageEdit_;
    QPushButton* skipCommand_;
    QPushButton* skipMonitor_;
};

// The operator's display name of a command from CommandName.csv: the second field of the first line whose first
// field equals the command's first four characters; empty when the file, the line or the field is missing.
std::string LookUpCommandName(const std::string& commandNameFile, const std::string& commandText);
