/*
 * Drives the monitor registration dialog for tests. SetUp writes a model name file into the test
 * folder and points CModelCode at it; a test then writes its panels, calls Open, and works the
 * controls by their ids. Those helpers look the control up in dialog_, so Open has to come first.
 * TearDown destroys the dialog before it resets the file setting and ends the base fixture.
 */
#include "tests/registration/RegistrationTestSupport.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/registry/MonitorNumbering.h"
#include "ui/control_id.h"

#include <QAbstractButton>
#include <QApplication>

void RegistrationTest::SetUp() {
    zlvtest::Environment::Get().WriteIni();
    TreeTest::SetUp();
    const std::string models = folder_.File("ModelName.txt");
    WriteBytes(models, "QVR-5501\r\nQVR-3917\r\nQXB-4471,PELMAR\r\nPELMAR\r\n");
    CModelCode::SetModelNameFile(models);
}

void RegistrationTest::TearDown() {
    dialog_.reset();
    CModelCode::SetModelNameFile("");
    TreeTest::TearDown();
}

void RegistrationTest::RegisterNumberedMonitors(int count) {
    std::vector<TOLVEX_PANEL_DATA> registered;
    for (int number = 1; number <= count; ++number) {
        registered.push_back(Monitor(number, (MonitorNumberTag(number) + " COM1").c_str()));
    }
    WritePanels(registered);
    WriteGroups(0, {});
}

CMonitorAccountDlg& RegistrationTest::Open() {
    dialog_ = std::make_unique<CMonitorAccountDlg>();
    dialog_->OnInitDialog();
    dialog_->show();
    return *dialog_;
}

bool RegistrationTest::MoveCaret(HTREEITEM item) {
    dialog_->Tree()->setCurrentItem(item);
    return dialog_->Tree()->currentItem() == item;
}

HTREEITEM RegistrationTest::Item(int number, bool group) const {
    return dialog_->Tree()->FindItemByNumber(number, group);
}

void RegistrationTest::Click(int id) {
    auto* button = ui::FindControl<QAbstractButton>(dialog_.get(), id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

void RegistrationTest::Type(int id, const std::string& text) {
    QLineEdit* edit = Edit(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(QString::fromStdString(text));
    // setText emits textChanged, but Qt keeps textEdited for edits by the user. Sending it by hand
    // runs the handlers that a typed change would run.
    emit edit->textEdited(edit->text());
}

void RegistrationTest::Choose(int id, const QString& text) {
    QComboBox* combo = Combo(id);
    ASSERT_NE(combo, nullptr) << id;
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // signal is sent here.
    emit combo->activated(index);
}

QLineEdit* RegistrationTest::Edit(int id) const {
    return ui::FindControl<QLineEdit>(dialog_.get(), id);
}
QComboBox* RegistrationTest::Combo(int id) const {
    return ui::FindControl<QComboBox>(dialog_.get(), id);
}
QCheckBox* RegistrationTest::Check(int id) const {
    return ui::FindControl<QCheckBox>(dialog_.get(), id);
}

bool RegistrationTest::Shown(int id) const {
    QWidget* control = ui::FindControlWidget(dialog_.get(), id);
    // isVisibleTo leaves the state of the dialog itself out of the answer, so only hiding inside
    // the dialog counts.
    return control && control->isVisibleTo(dialog_.get());
}

std::vector<std::string> RegistrationTest::TakeMessages() {
    std::vector<std::string> texts;
    const std::vector<ui::PromptCall> calls = prompts_.Calls();
    // Starts after the prompts counted by the previous call. Prompts of other kinds are skipped
    // here but still counted as seen.
    for (size_t i = seenPrompts_; i < calls.size(); ++i) {
        if (calls[i].kind == ui::PromptKind::Message) {
            texts.push_back(calls[i].message.text);
        }
    }
    seenPrompts_ = calls.size();
    return texts;
}
