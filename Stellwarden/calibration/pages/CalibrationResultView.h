// CalibrationResultView: the result area of the calibration and measurement tabs over each tab's own control ids:
// whether the page can work on the selection, the result of a single run with its chromaticity diagram, a
// cancelled run's comment, the summary of a run over several monitors, and the folder of the result files that
// such a run writes. It keeps the flags that say which of these is shown and for which monitor.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/pages/CalibrationResultTexts.h"

#include <array>
#include <span>
#include <string>

class CCalibrationResult;
class QDialog;
class QWidget;

// The control ids of one tab's result area.
struct CalibrationResultControls {
    int status = 0;                     // guide text, shown while the page cannot work
    std::span<const int> pageControls;  // shown while it can (the pattern radios among them)
    std::span<const int> singleResult;  // the result of a single run: texts, labels, diagram and its axes
    std::span<const int> resultButtons; // enabled while a single run's result is shown
    // The edits of the result texts: white, black, red, green, blue, white point, colour temperature, gamma.
    std::array<int, 8> texts{};
    int headline = 0;     // verdict label; 0 = none
    int comment = 0;      // verdict comment; 0 = none
    int diagram = 0;      // the CColorGeometry
    int diagramYAxis = 0; // the strips of the diagram's axis numbers, left of it and below it
    int diagramXAxis = 0;
};

class CalibrationResultView {
public:
    // Controls both tabs give the same ids.
    static constexpr int kPatternInPcId = 7538;
    static constexpr int kPatternInDisplayId = 7539;
    static constexpr int kSaveFilesId = 1622;
    static constexpr int kFolderId = 1633;
    static constexpr int kBrowseId = 1644;
    static constexpr int kSummaryId = 1665;

    // page holds the controls and outlives the view.
    CalibrationResultView(QDialog* page, const CalibrationResultControls& controls);

    // Once the page has built its controls: the result texts read-only, the chromaticity diagram in its place,
    // the result-file check box and browse button acting on the folder controls.
    void SetUpControls();
    // The result-file controls as a page opens: the box ticked, the folder given, edit and button enabled.
    void InitFolderControls(const std::string& folder);

    // State 1: the page's controls instead of the guide text; in multi mode the display's own pattern and the
    // result-file controls. Then the result area for the flags (a cancelled run's comment shows once in multi mode).
    void ShowMonitorState(int state, bool multi);
    // The single run's result stays visible (its buttons enabled) only for the one monitor it belongs to, and so
    // does a cancelled run's comment; the summary is hidden.
    void ShowResultForMonitor(const PanelDataArray& monitors);
    // No result: flags cleared, texts and diagram emptied, everything of the result area hidden, buttons disabled;
    // the result belongs to no monitor.
    void ClearResult();

    // A single run's result: texts, diagram, buttons enabled, both flags set, then the state shown for state 1.
    void ShowSingleResult(const CalibrationResultTexts& texts, const CCalibrationResult& result, bool multi);
    // The verdict's headline and comment.
    void ShowVerdict(const std::string& headline, const std::string& comment);
    // A single run on monitor number that failed or was cancelled: an empty result whose comment is the string
    // commentId.
    void ShowCancelled(int commentId, bool multi, int number);
    // A run over several monitors: the summary text shown, both flags set.
    void ShowSummary(const std::string& text);

    // The result-file folder's edit and browse button follow the check box.
    void EnableFolderControls();
    bool SaveFilesTicked() const;
    std::string FolderText() const;
    void SetFolderText(const std::string& folder);
    // The folder dialog over the edit's folder (owner the main window); the chosen folder replaces the edit's text.
    void BrowseFolder();

    bool HasResult() const { return hasResult_; }
    bool IsResultComplete() const { return resultComplete_; }
    int LastMonitorNumber() const { return lastNumber_; }
    void SetLastMonitorNumber(int number) { lastNumber_ = number; }

private:
    QWidget* Control(int id) const;
    void Show(std::span<const int> ids, bool shown) const;
    void EnableButtons(bool enabled) const;
    void SetText(int id, const std::string& text) const;
    void EmptyTexts() const;

    QDialog* page_;
    CalibrationResultControls controls_;
    bool hasResult_ = false;
    bool resultComplete_ = false;
    int lastNumber_ = -1;
    int cancelledNumber_ = -1; // the monitor of a cancelled run's comment
    int selectedNumber_ = -1;  // the one monitor selected, -1 for none or several
};
