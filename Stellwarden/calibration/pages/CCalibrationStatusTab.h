// CCalibrationStatusTab: what the calibration, measurement and write tabs share as the page drives them: a guide
// text saying why the tab cannot be used, and whether it is available for the selection.
#pragma once

#include "Stellwarden/calibration/pages/CBaseCalibration.h"
#include "Linnowar/PANEL_DATA.h"

#include <string>

class CCalibrationDlg;
class QLabel;

class CCalibrationStatusTab : public CBaseCalibration {
public:
    // The guide text's control, unless the tab names its own.
    static constexpr int kStatusTextId = 7318;

    CCalibrationStatusTab(int templateId, QWidget* parent, int statusTextId = kStatusTextId);

    // The guide text: the string textId.
    virtual void SetStatusText(int textId);
    // The guide text for a model that is not calibrated (string 363).
    virtual void SetStatusNotSupported();
    std::string StatusText() const;

    // Available: the tab's controls may act on the selected monitor; else only the guide text shows.
    virtual void SetAvailable(bool available);
    bool IsAvailable() const { return available_; }
    // The monitor tree is in its multi (check-box) mode.
    bool IsMultiMode() const;

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

    // The calibration page the tab belongs to; nullptr while it stands alone.
    CCalibrationDlg* Page() const;
    // The first of the page's model monitors; nullptr when the selection cannot be calibrated.
    PANEL_DATA* ModelMonitor() const;
    // The page's calibration type; 0 without a page.
    int PageCalibrationType() const;

private:
    int statusTextId_;
    QLabel* status_ = nullptr;
    bool available_ = false;
};
