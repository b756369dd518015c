#pragma once
// The registration dialog's fixture: the tree tests' data and program folders, a model name file of its own, the
// dispatcher's test environment, and the dialog shown offscreen with its controls at hand.

#include "Stellwarden/registry/CMonitorAccountDlg.h"
#include "tests/Zelvarin/ZelvarinTestSupport.h"
#include "tests/tree/TreeTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <memory>
#include <string>

class RegistrationTest : public TreeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Panels.csv holding monitors [001] COM1 to [count] COM1 in the root, and no group.
    void RegisterNumberedMonitors(int count);
    // The dialog after its initialisation, shown.
    CMonitorAccountDlg& Open();
    // The caret moved as a click on the item would move it; false when the dialog vetoed the move.
    bool MoveCaret(HTREEITEM item);
    HTREEITEM Item(int number, bool group = false) const;
    void Click(int id);
    // Replaces the text of an edit as if typed.
    void Type(int id, const std::string& text);
    // Chooses the combo item as if picked by the operator.
    void Choose(int id, const QString& text);
    QLineEdit* Edit(int id) const;
    QComboBox* Combo(int id) const;
    QCheckBox* Check(int id) const;
    bool Shown(int id) const;
    // The texts of the message boxes shown so far, forgotten after.
    std::vector<std::string> TakeMessages();

    std::unique_ptr<CMonitorAccountDlg> dialog_;
    size_t seenPrompts_ = 0;
};
