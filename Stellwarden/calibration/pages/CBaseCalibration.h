// CBaseCalibration: base of the calibration page's tab pages: a child dialog of the tab control that knows the
// page's monitor tree and display-communication object, and on which Enter and Esc never close anything.
#pragma once

#include <QDialog>

class CDisplayCommunication;
class CPanelTreeCtrl;

class CBaseCalibration : public QDialog {
public:
    CBaseCalibration(int templateId, QWidget* parent);
    ~CBaseCalibration() override;
    CBaseCalibration(const CBaseCalibration&) = delete;
    CBaseCalibration& operator=(const CBaseCalibration&) = delete;

    int TemplateId() const { return templateId_; }

    virtual void SetMonitorTree(CPanelTreeCtrl* tree) { tree_ = tree; }
    virtual void SetDisplayCommunication(CDisplayCommunication* communication) { communication_ = communication; }
    CPanelTreeCtrl* MonitorTree() const { return tree_; }
    CDisplayCommunication* DisplayCommunication() const { return communication_; }

    // Makes the page a hidden child of parent and runs OnInitDialog; false when that fails.
    bool Create(QWidget* parent);

    void accept() override {}
    void reject() override {}

protected:
    virtual bool OnInitDialog() { return true; }
    // Enter and Esc pressed anywhere in the page are swallowed before a control sees them.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A right click that no control of the page answers goes on to the main window, which offers its menu there.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int templateId_;
    CPanelTreeCtrl* tree_ = nullptr;
    CDisplayCommunication* communication_ = nullptr;
};
