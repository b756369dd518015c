#pragma once
// A modal property sheet: pages as tabs, with OK, Cancel, Apply and, while the active page asks for it, Help.
// The sheet borrows its pages; they must outlive its run (they may be destroyed before or after the sheet).

#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

class PropertyPage;
class QPushButton;
class QTabWidget;

class PropertySheet : public QDialog {
public:
    PropertySheet(const std::string& caption, QWidget* parent);
    ~PropertySheet() override;
    PropertySheet(const PropertySheet&) = delete;
    PropertySheet& operator=(const PropertySheet&) = delete;

    // Adds page as the last tab.
    void AddPage(PropertyPage* page);
    int GetPageCount() const;
    PropertyPage* GetPage(int index) const;

    void SetActivePage(PropertyPage* page);
    PropertyPage* GetActivePage() const;

    // The sheet's caption.
    void SetTitle(const std::string& title);

    // Runs the sheet; IDOK or IDCANCEL.
    int DoModal();

    // OK: every page applies (a page that refuses becomes active and the sheet stays); Cancel: every page cancels.
    void accept() override;
    void reject() override;

    // Enables Apply while any page is modified.
    void UpdateApplyButton();

private:
    bool ApplyPages();
    void OnPageChanged();

    QTabWidget* tabs_;
    QPushButton* applyButton_;
    QPushButton* helpButton_;
    std::vector<QPointer<PropertyPage>> pages_;
};
