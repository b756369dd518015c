// The modal "Easy Layout Setting" dialog (template 1782): the operator picks a walk pattern, a start corner and a
// direction, sees the walk on a 3 x 3 preview, and OK puts the monitors in the order in which the video wall page
// fills the wall's cells.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <QDialog>
#include <QImage>

class QButtonGroup;

class CEasyLayoutSettingDlg : public QDialog {
public:
    static constexpr int IDD = 1782;
    static constexpr int kIdPattern1 = 1783;
    static constexpr int kIdPatternHidden = 1784;
    static constexpr int kIdPattern2 = 1785;
    static constexpr int kIdTopLeft = 1786;
    static constexpr int kIdTopRight = 1787;
    static constexpr int kIdBottomLeft = 1788;
    static constexpr int kIdBottomRight = 1789;
    static constexpr int kIdClockwise = 1790;
    static constexpr int kIdCounterClockwise = 1791;
    static constexpr int kIdPattern1Icon = 1795;
    static constexpr int kIdPattern2Icon = 1797;
    static constexpr int kIdPreview = 1798;

    // list: the page's monitors, borrowed; OK reorders its first columns x rows entries and drops the rest.
    CEasyLayoutSettingDlg(PanelDataArray* list, int columns, int rows, QWidget* parent = nullptr);

    // IDOK after the list has been reordered, IDCANCEL with the list as it was.
    int DoModal();

    // The three choices as the radio buttons hold them.
    int Pattern() const { return pattern_; }
    int Corner() const { return corner_; }
    int Direction() const { return direction_; }
    // The preview picture of the current choice and its resource id.
    const QImage& Preview() const { return preview_; }
    int PreviewId() const { return previewId_; }

    void OnOK();
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QButtonGroup* MakeGroup(std::initializer_list<std::pair<int, int>> buttons);
    void ReadChoice();
    void LoadPreview();

    PanelDataArray* list_;
    int columns_;
    int rows_;
    int pattern_ = 0;
    int corner_ = 0;
    int direction_ = 0;
    int previewId_ = 0;
    QImage preview_;
    QButtonGroup* patterns_ = nullptr;
    QButtonGroup* corners_ = nullptr;
    QButtonGroup* directions_ = nullptr;
};
