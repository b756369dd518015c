// CCalibrationWriteTab: the "Write data" tab (template 7149). For the page's one monitor it reads a calibration
// data file back after checking that it fits the monitor, shows its brightness, white point, gamma and date with
// the chromaticity diagram, and writes its white-balance points or user-gamma table to the monitor, keeping the
// monitor's current-data and written-data files. It also resets the monitor's calibration to the factory values
// and opens the manual gamma editor.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/pages/CCalibrationStatusTab.h"

#include <string>

class CCalibrationDlg;
class CColorGeometry;
class CDisplayModelInfo;

class CCalibrationWriteTab : public CCalibrationStatusTab {
public:
    static constexpr int IDD = 7149;
    enum : int {
        kStatusId = 7310,
        kReadFilesId = 7522,
        kSendId = 7184,
        kGammaEditorId = 7243,
        kFactoryResetId = 1066,
        kDataGroupId = 7304,
        kFileLabelId = 7305,
        kBrightnessLabelId = 7306,
        kWhitePointLabelId = 7307,
        kGammaLabelId = 7308,
        kDateLabelId = 7309,
        kFileId = 7566,
        kBrightnessId = 7567,
        kWhitePointId = 7568,
        kGammaId = 7569,
        kDateId = 7570,
        kDiagramId = 7254,
        kScaleYId = 7259,
        kScaleXId = 7260,
    };

    explicit CCalibrationWriteTab(QWidget* parent = nullptr);

    // ---- What the calibration page tells the tab ----
    // Available: state 1 of ShowMonitorState.
    void SetAvailable(bool available) override;
    // State 1 (the page holds one supported monitor) shows the buttons and the data of the file read; any other
    // state only the guide text.
    void ShowMonitorState(int state);
    // The gamma editor's button is enabled for a selected user-gamma model only.
    void EnableManualGamma();

    // ---- Handlers ----
    void OnReadFiles();
    void OnSend();
    void OnManualGamma();
    void OnFactoryReset();

    // ---- State for the page and tests ----
    const CCalibrationData& ReadRecord() const { return record_; }
    const std::string& FilePath() const { return filePath_; }
    // Whether the file read carries a white point, which the diagram then marks.
    bool HasDiagram() const { return diagramFlag_ != 0; }
    CColorGeometry& Diagram() const { return *diagram_; }
    // The text of a label or edit by id.
    std::string Text(int id) const;

protected:
    bool OnInitDialog() override;

private:
    PanelDataArray PageMonitors() const;

    // The checks of a loaded file against the monitor; false after the box that says why it is refused.
    bool AcceptFile(const CCalibrationData& loaded, const std::string& path, const std::string& fileName,
                    const PANEL_DATA& monitor);
    // The checks of the read record against the monitor before it is sent; false when the send ends.
    bool ConfirmSend(const PANEL_DATA& monitor);
    // The read record's monitor fields from the communication object.
    void TakeMonitorIdentity();
    // The record to the texts, the diagram and the Send button.
    void ShowRecord(const std::string& path);
    // No file read: empty texts, no diagram, Send off.
    void ClearReadFile();
    void WriteControls();
    void ShowDiagram(bool shown);

    CCalibrationData record_;
    std::string filePath_;
    std::string fileName_;
    std::string brightness_;
    std::string whitePoint_;
    std::string gamma_;
    std::string date_;
    int diagramFlag_ = 0;
    int state_ = 0;
    CColorGeometry* diagram_ = nullptr;
};
