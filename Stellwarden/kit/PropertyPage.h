#pragma once
// One page of a property sheet: a dialog without a frame of its own, shown in the sheet as a tab titled with the
// page's caption. The sheet applies or cancels every page when it ends.

#include <QDialog>

class PropertyPage : public QDialog {
public:
    // templateId: the page's dialog template; the page builds its controls and caption itself.
    explicit PropertyPage(int templateId, QWidget* parent = nullptr);
    ~PropertyPage() override;
    PropertyPage(const PropertyPage&) = delete;
    PropertyPage& operator=(const PropertyPage&) = delete;

    int TemplateId() const { return templateId_; }

    // Whether the sheet offers a Help button while this page is active; set when the page is constructed.
    bool HasHelp() const { return hasHelp_; }
    void SetHasHelp(bool hasHelp) { hasHelp_ = hasHelp; }

    // Marks the page changed (the sheet enables Apply) or unchanged.
    void SetModified(bool modified);
    bool IsModified() const { return modified_; }

    // OK or Apply: the page stores its values; false keeps the sheet open on this page.
    virtual bool OnApply();
    // Cancel: the page drops its changes.
    virtual void OnCancel();

    // Enter and Esc act on the sheet, never on the page alone.
    void accept() override {}
    void reject() override {}

    // Whether the page has been shown, and so has read its data.
    bool IsInitialized() const { return initialized_; }

protected:
    // Runs once, when the page is first shown: the page reads its data and fills its controls.
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent* event) override;

private:
    int templateId_;
    bool hasHelp_ = true;
    bool modified_ = false;
    bool initialized_ = false;
};
