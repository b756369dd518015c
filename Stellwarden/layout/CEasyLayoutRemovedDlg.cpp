/*
 * Builds the question from a control table, puts the group's name into its text, and ends the
 * modal loop with the id of the chosen button as the result code.
 */
#include "Stellwarden/layout/CEasyLayoutRemovedDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/registry/MonitorListText.h"
#include "ui/control_id.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QLabel>

namespace {

using K = ControlKind;
using Dlg = CEasyLayoutRemovedDlg;
constexpr ControlTemplate kControls[] = {
    {K::Label, Dlg::kIdText, "", 7, 7, 226, 26},
    {K::Label, kNoControlId, "Are you sure the current layout settings will be removed?", 7, 36, 226, 10},
    {K::PushButton, Dlg::kIdRemove, "Remove", 71, 54, 50, 14},
    {K::PushButton, Dlg::kIdSave, "Save", 127, 54, 50, 14},
    {K::DefPushButton, Dlg::kIdCancel, "Cancel", 183, 54, 50, 14},
};
constexpr DialogTemplate kTemplate{"Easy Layout Setting", 240, 75, kControls};

} // namespace

CEasyLayoutRemovedDlg::CEasyLayoutRemovedDlg(const std::string& groupName, QWidget* parent) : QDialog(parent) {
    BuildDialogControls(this, kTemplate);
    auto* text = ui::FindControl<QLabel>(this, kIdText);
    text->setWordWrap(true);
    // Plain text keeps a group name with markup-like characters from being shown as rich text.
    text->setTextFormat(Qt::PlainText);
    // The name is put in as text, never read as a format.
    text->setText(ui::ToQString(FillTextPlaceholders(ui::LoadResString(kIdsText), {groupName})));
    // done() closes the dialog and makes exec() return this id, which DoModal passes on.
    OnCommand(this, kIdRemove, [this] { done(kIdRemove); });
    OnCommand(this, kIdSave, [this] { done(kIdSave); });
}

int CEasyLayoutRemovedDlg::DoModal() {
    const int result = exec();
    // Any other result, such as the 0 that Esc leaves through reject(), counts as Cancel, so
    // closing the dialog never reads as consent to remove.
    return result == kIdRemove || result == kIdSave ? result : kIdCancel;
}
