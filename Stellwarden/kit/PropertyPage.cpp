/*
 * Keeps a page's changed and initialized flags and passes changes on to the sheet around it.
 */
#include "Stellwarden/kit/PropertyPage.h"

#include "Stellwarden/kit/PropertySheet.h"

PropertyPage::PropertyPage(int templateId, QWidget* parent) : QDialog(parent), templateId_(templateId) {}

PropertyPage::~PropertyPage() = default;

void PropertyPage::SetModified(bool modified) {
    modified_ = modified;
    // The sheet is not the direct parent, because the tab widget puts its own widgets in between.
    // Outside a sheet only the flag is stored.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* sheet = dynamic_cast<PropertySheet*>(w)) {
            sheet->UpdateApplyButton();
            break;
        }
    }
}

bool PropertyPage::OnApply() {
    modified_ = false;
    return true;
}

void PropertyPage::OnCancel() {}

void PropertyPage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!initialized_) {
        initialized_ = true;
        OnInitDialog();
    }
}
