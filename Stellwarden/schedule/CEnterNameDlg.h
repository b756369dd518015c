#pragma once
// "Enter Name" (template 159): asks for a name; in mode 0 the name of a new schedule, which the schedule list
// file keeps between commas on one line for the companion server, so a comma or any control character is refused
// there.

#include <QDialog>
#include <string>

class CEnterNameDlg : public QDialog {
public:
    static constexpr int IDD = 159;
    static constexpr int IDC_NAME_LABEL = 1337;
    static constexpr int IDC_NAME = 1020;
    static constexpr int kModeScheduleName = 0;

    explicit CEnterNameDlg(int mode, QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();

    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetName() const { return name_; }

    void accept() override;

private:
    void OnInitDialog();
    bool IsNameAccepted(const std::string& name);

    int mode_;
    std::string name_;
};
