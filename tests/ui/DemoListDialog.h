// A small dialog for the tests of the kit: controls by id, a question through the prompt service, and a
// worker thread that posts its progress and asks the operator from the worker.
#pragma once

#include "ui/window_message.h"

#include <QDialog>
#include <thread>

class QLabel;
class QListWidget;

class DemoListDialog : public QDialog {
public:
    static constexpr int kListId = 1001;
    static constexpr int kClearId = 1002;
    static constexpr int kCheckId = 1003;
    static constexpr int kStatusId = 1004;

    static constexpr unsigned kWmCheckProgress = ui::WM_USER + 1; // wParam: entries checked so far
    static constexpr unsigned kWmCheckDone = ui::WM_USER + 2;     // wParam: the operator's answer

    explicit DemoListDialog(QWidget* parent = nullptr);
    ~DemoListDialog() override;

    int CheckedCount() const { return checked_; }
    int CheckAnswer() const { return checkAnswer_; }

private:
    void OnClear();
    void OnCheck();

    QListWidget* list_;
    QLabel* status_;
    std::thread worker_;
    int checked_ = 0;
    int checkAnswer_ = 0;
};
