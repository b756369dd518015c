// TabHost: a tab control as the program's pages use it: a tab bar along the top over a framed display area for
// the tab pages, each tab carrying the kind of page it stands for. Only the operator's choice of a tab reaches
// OnTabChosen; the host's own changes are made with the bar's signals blocked.
#pragma once

#include <QRect>
#include <QWidget>
#include <string>
#include <vector>

class QFrame;
class QTabBar;

class TabHost : public QWidget {
public:
    explicit TabHost(QWidget* parent);
    ~TabHost() override;
    TabHost(const TabHost&) = delete;
    TabHost& operator=(const TabHost&) = delete;

    int GetCurSel() const;
    // Selects a tab without telling the owner; -1 selects none.
    void SetCurSel(int index);
    int GetItemCount() const;
    std::string GetItemText(int index) const;
    // The kind of the tab item; -1 for no such item.
    int GetItemKind(int index) const;
    QTabBar* TabBar() const { return tabBar_; }

protected:
    // The operator chose a tab.
    virtual void OnTabChosen() = 0;
    // The tab bar and the display area over the host; a host whose pages follow its size adds them.
    virtual void LayOut();
    void resizeEvent(QResizeEvent* event) override;

    // Empties the tabs; the caller blocks the bar's signals around it and the tabs that follow.
    void RemoveAllTabs();
    // A tab with the string labelId as its text, standing for the page kind.
    void AddTab(int labelId, int kind);
    // Where the pages go: the display area inside its frame.
    QRect PageArea() const;

private:
    QTabBar* tabBar_;
    QFrame* displayArea_;
    std::vector<int> pageKinds_; // one per tab item
};
