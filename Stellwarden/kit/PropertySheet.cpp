/*
 * Shows the caller's pages as tabs and passes the sheet's buttons on to them. OK and Apply both
 * run ApplyPages, which stops at the first page that refuses; Cancel tells every page and closes.
 * The tab widget gives the page order, while pages_ serves the destructor. Pages report changes
 * through UpdateApplyButton, and a change of tab updates the Help button.
 */
#include "Stellwarden/kit/PropertySheet.h"

#include "Stellwarden/kit/PropertyPage.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Ids of the sheet's own buttons, as a property sheet numbers them.
constexpr int kIdApply = 0x3021;
constexpr int kIdHelp = 0x0009;
} // namespace

PropertySheet::PropertySheet(const std::string& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(ui::ToQString(caption));
    tabs_ = new QTabWidget(this);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    applyButton_ = buttons->addButton(QDialogButtonBox::Apply);
    helpButton_ = buttons->addButton(QDialogButtonBox::Help);
    ui::SetControlId(ok, ui::IDOK);
    ui::SetControlId(cancel, ui::IDCANCEL);
    ui::SetControlId(applyButton_, kIdApply);
    ui::SetControlId(helpButton_, kIdHelp);
    applyButton_->setEnabled(false);
    helpButton_->hide();
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(applyButton_, &QPushButton::clicked, this, [this] { ApplyPages(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { OnPageChanged(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    // Holds the sheet at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

PropertySheet::~PropertySheet() {
    // The pages belong to the caller: take them out before the tabs would delete them.
    for (const QPointer<PropertyPage>& page : pages_) {
        // The pointer is null when the caller has already deleted the page.
        if (page) {
            page->setParent(nullptr);
        }
    }
}

void PropertySheet::AddPage(PropertyPage* page) {
    pages_.emplace_back(page);
    // The caption is copied now, so the page must have set its window title before it is added.
    tabs_->addTab(page, page->windowTitle());
    OnPageChanged();
}

int PropertySheet::GetPageCount() const {
    return tabs_->count();
}

PropertyPage* PropertySheet::GetPage(int index) const {
    return dynamic_cast<PropertyPage*>(tabs_->widget(index));
}

void PropertySheet::SetActivePage(PropertyPage* page) {
    tabs_->setCurrentWidget(page);
}

PropertyPage* PropertySheet::GetActivePage() const {
    return dynamic_cast<PropertyPage*>(tabs_->currentWidget());
}

void PropertySheet::SetTitle(const std::string& title) {
    setWindowTitle(ui::ToQString(title));
}

int PropertySheet::DoModal() {
    return exec();
}

bool PropertySheet::ApplyPages() {
    for (int i = 0; i < GetPageCount(); ++i) {
        PropertyPage* page = GetPage(i);
        // Every page is asked in tab order, also one not yet shown, whose OnInitDialog has not
        // run. If the second of three refuses, the first has already stored its values, the third
        // is not asked and the second comes to the front.
        if (!page->OnApply()) {
            SetActivePage(page);
            return false;
        }
    }
    // PropertyPage::OnApply clears its flag without telling the sheet, so the button is brought up
    // to date here.
    UpdateApplyButton();
    return true;
}

void PropertySheet::accept() {
    if (ApplyPages()) {
        done(ui::IDOK);
    }
}

// Esc and the window's close button also arrive here through QDialog, so the pages hear of those
// as of Cancel.
void PropertySheet::reject() {
    for (int i = 0; i < GetPageCount(); ++i) {
        GetPage(i)->OnCancel();
    }
    // The code given to done is what DoModal returns, here IDCANCEL and after OK IDOK.
    done(ui::IDCANCEL);
}

void PropertySheet::UpdateApplyButton() {
    bool modified = false;
    for (int i = 0; i < GetPageCount(); ++i) {
        modified = modified || GetPage(i)->IsModified();
    }
    applyButton_->setEnabled(modified);
}

void PropertySheet::OnPageChanged() {
    PropertyPage* page = GetActivePage();
    helpButton_->setVisible(page != nullptr && page->HasHelp());
}
