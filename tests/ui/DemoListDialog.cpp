/*
 * Builds a dialog with a list of three entries, two buttons and a status label, each under a
 * control id by which it can be looked up. Clearing asks its question directly from the click
 * handler. Checking starts a thread that posts one message per entry, asks its own question and
 * then posts the answer. The worker touches no widget: the handlers registered in the constructor
 * update the label, the list and the two values the accessors return.
 */
#include "DemoListDialog.h"

#include "demo_ids.h"
#include "ui/control_id.h"
#include "ui/prompt.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DemoListDialog::DemoListDialog(QWidget* parent) : QDialog(parent) {
    list_ = new QListWidget(this);
    ui::SetControlId(list_, kListId);
    list_->addItems({"PN-1", "PN-2", "PN-3"});
    auto* clear = new QPushButton("Clear", this);
    ui::SetControlId(clear, kClearId);
    auto* check = new QPushButton("Check", this);
    ui::SetControlId(check, kCheckId);
    status_ = new QLabel(this);
    ui::SetControlId(status_, kStatusId);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(clear);
    layout->addWidget(check);
    layout->addWidget(status_);

    connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
    connect(check, &QPushButton::clicked, this, [this] { OnCheck(); });

    auto* messages = new ui::WindowMessageMap(this);
    messages->On(kWmCheckProgress, [this](ui::WPARAM checked, ui::LPARAM) {
        checked_ = static_cast<int>(checked);
        status_->setText(QString("%1 checked").arg(checked_));
    });
    messages->On(kWmCheckDone, [this](ui::WPARAM answer, ui::LPARAM) {
        checkAnswer_ = static_cast<int>(answer);
        if (checkAnswer_ == ui::IDCANCEL)
            list_->clear();
    });
}

DemoListDialog::~DemoListDialog() {
    if (worker_.joinable())
        worker_.join();
}

void DemoListDialog::OnClear() {
    const int answer = ui::Prompt({.textId = kDemoAskClear,
                                   .text = {},
                                   .caption = {},
                                   .type = ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2,
                                   .owner = this});
    if (answer == ui::IDYES) {
        list_->clear();
        status_->setText("Cleared");
    }
}

void DemoListDialog::OnCheck() {
    // A finished thread stays joinable until the destructor joins it, so a dialog runs the check
    // once and later clicks return here.
    if (worker_.joinable())
        return;
    checkAnswer_ = 0;
    // Read before the thread starts, because widgets may be used only on the GUI thread. With
    // three entries the worker posts 1, 2 and 3.
    const int count = list_->count();
    worker_ = std::thread([this, count] {
        for (int i = 1; i <= count; ++i)
            ui::PostWindowMessage(this, kWmCheckProgress, static_cast<ui::WPARAM>(i));
        const int answer = ui::MessageBox(kDemoCheckDone, ui::MB_OKCANCEL | ui::MB_ICONINFORMATION);
        ui::PostWindowMessage(this, kWmCheckDone, static_cast<ui::WPARAM>(answer));
    });
}
