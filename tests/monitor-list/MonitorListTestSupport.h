#pragma once
// The monitor list tests' fixture: the tree test's data and program folders, a model name file of its own, and
// the export and import run as the operator answers them.

#include "../tree/TreeTestSupport.h"

#include <optional>
#include <string>

class MonitorListTest : public TreeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The model name file the import reads, and writing it with the models QVR-5501 and the television type.
    std::string ModelList() const;
    void WriteModelList();

    // Groups Lobby (1) and Hall\ (2, in Lobby); monitors [001] Lobby A (RS-232C) and [002] Lobby B (LAN with a
    // log-in and an enlarge block not executed) in Lobby, [003] Hall\ (a name ending in a backslash) in Hall\ and
    // [004] Solo in the root, whose wall is landscape 2 x 2.
    void WriteSite();

    // Runs "Export..." with the caret on caret (nullptr: the root) and returns the file's text.
    std::string Export(CPanelTreeCtrl& tree, HTREEITEM caret, const std::string& name = "out.mrf");

    // Runs "Import..." answering mode (IDYES replace, IDNO add), the calibration question when given, and the
    // file dialog with path. Returns the import's result; the prompts stay recorded.
    bool Import(CPanelTreeCtrl& tree, int mode, const std::string& path, std::optional<int> calibration = {},
                bool offerCalibration = false);

    // Writes an .mrf file in the temporary folder and returns its path.
    std::string WriteListFile(const std::string& name, const std::string& text);

    // The text of a golden file; with STELL_UPDATE_GOLDEN set in the environment the file is rewritten instead.
    std::string Golden(const std::string& name, const std::string& actual);

    std::string exportFileName_ = "MonitorAccount.mrf";
};

// The line of an .mrf file with CR LF.
std::string Crlf(const std::string& lines);
