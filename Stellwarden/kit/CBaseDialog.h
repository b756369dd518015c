#pragma once
// Base of the main window's function pages (operation, video wall, PIP/PbyP, schedule, colour adjustment,
// calibration): a dialog that lives as a hidden child of the main window until the main window shows it in its
// page area, and that listens to its monitor tree. The main window asks a page to bring itself up to date
// before it is shown and whether it may be left before another page is shown or the program closes.

#include "Stellwarden/kit/CPanelTreeListner.h"

#include <QDialog>

class CBaseDialog : public QDialog, public CPanelTreeListner {
public:
    // templateId: the page's dialog template. The page is a window of its own until Create makes it a child.
    CBaseDialog(int templateId, QWidget* parent);
    ~CBaseDialog() override;
    CBaseDialog(const CBaseDialog&) = delete;
    CBaseDialog& operator=(const CBaseDialog&) = delete;

    int TemplateId() const { return templateId_; }

    // Makes the page a hidden child window of parent and runs OnInitDialog; false when OnInitDialog fails.
    bool Create(QWidget* parent);

    // The page brings itself up to date with the store and the monitor tree.
    virtual void RefreshPage() = 0;
    // Asked before another page is shown and before the program closes. A page that agrees hides itself, drops
    // its state for the current selection and returns true; false keeps it shown and cancels the switch or close.
    virtual bool CanLeavePage() = 0;

    // Enter and Esc never end a page.
    void accept() override {}
    void reject() override {}

protected:
    // Runs once when the page's window is created; false fails Create.
    virtual bool OnInitDialog() { return true; }
    // A right click that no control of the page answers goes on to the main window, which offers its menu there.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int templateId_;
};
