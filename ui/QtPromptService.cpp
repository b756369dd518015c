/*
 * Shows message boxes and file dialogs through Qt while callers keep speaking in Windows terms:
 * MB_ flags, ID answers and "Description|pattern" filters. ShowMessage translates the answer ids
 * to Qt buttons, runs the box, then translates the clicked button back. The file and folder calls
 * each set up a QFileDialog and end in Run, which blocks until the user is done and gives nullopt
 * when no path was chosen. No state is kept between calls.
 */
#include "ui/QtPromptService.h"

#include "ui/text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace ui {

namespace {

// Used in both directions by ShowMessage: to add the buttons and to find which answer was clicked.
// Each listed id therefore needs a Qt button of its own.
QMessageBox::StandardButton StandardButtonOf(int answer) {
    switch (answer) {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconOf(unsigned type) {
    // The icon is a value inside the masked bits, not a flag of its own, so it is compared whole.
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A box without Cancel (Yes/No, Abort/Retry/Ignore) is answered by a button only: Esc and the close button
// do nothing, so that no choice is made by accident.
class MessageBoxWidget : public QMessageBox {
public:
    MessageBoxWidget(QWidget* parent, bool closable) : QMessageBox(parent), closable_(closable) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        if (closable_)
            QMessageBox::closeEvent(event);
        else
            event->ignore();
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Esc has to be stopped here as well, since it reaches the box as a key press rather than
        // a close event.
        if (!closable_ && event->matches(QKeySequence::Cancel))
            event->ignore();
        else
            QMessageBox::keyPressEvent(event);
    }

private:
    bool closable_;
};

// Without an owner the active window becomes the parent; that can be null too, and the dialog then
// has no parent.
QWidget* OwnerOf(QWidget* owner) {
    return owner ? owner : QApplication::activeWindow();
}

// The pieces are views into text, which must outlive them. "A|*.a||" gives "A", "*.a" and two
// empty pieces.
std::vector<std::string_view> SplitBars(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t bar; (bar = text.find('|', start)) != std::string_view::npos; start = bar + 1)
        parts.push_back(text.substr(start, bar - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Sets what both file dialogs share; the owner's window is the parent, so the dialog is modal to it.
void Prepare(QFileDialog& dialog, const FileRequest& request) {
    dialog.setNameFilters(ToQtNameFilters(request.filter));
    // Qt adds this suffix to a name entered without one.
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(ToQString(request.defaultExtension));
    if (!request.fileName.empty())
        dialog.selectFile(ToQString(request.fileName));
}

std::optional<std::string> Run(QFileDialog& dialog) {
    // Both a cancelled dialog and an empty selection count as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().front();
    if (path.isEmpty())
        return std::nullopt;
    return ToStdString(path);
}

} // namespace

QStringList ToQtNameFilters(std::string_view filter) {
    QStringList filters;
    const auto parts = SplitBars(filter);
    // Steps over description and pattern pairs; a last piece without a partner is ignored.
    // "Text|*.txt;*.log|All|*.*||" gives "Text (*.txt *.log)" and "All (*)".
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break; // the "||" that ends the list
        QString description = ToQString(parts[i]);
        QStringList patterns = ToQString(parts[i + 1]).split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == "*.*")
                pattern = "*";
        }
        // Built from the patterns as given, before "*.*" was changed, to match what a description
        // would carry. "All (*.*)" still gets " (*)" added, because its own brackets lack the bare
        // "*".
        const QString own = "(" + ToQString(parts[i + 1]).replace(';', ' ') + ")";
        if (description.endsWith(own) && !patterns.contains("*"))
            filters << description;
        else
            filters << description + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

int QtPromptService::ShowMessage(const MessageRequest& request) {
    const MessageButtons buttons = ButtonsOf(request.type);
    // Closing needs a meaning: the only button's answer, or Cancel. Yes/No/Cancel can be closed.
    const bool closable = buttons.count == 1 || IsAnswerOf(request.type, IDCANCEL);
    MessageBoxWidget box(OwnerOf(request.owner), closable);
    box.setWindowTitle(ToQString(request.caption));
    // Texts may carry names from monitors or files: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(request.text));
    box.setIcon(IconOf(request.type));
    // Changing window flags hides a visible window, so this is done before exec shows the box.
    if (request.type & MB_TOPMOST)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);

    const int defaultAnswer = DefaultAnswerOf(request.type);
    for (int i = 0; i < buttons.count; ++i) {
        const int answer = buttons.answers[i];
        QPushButton* button = box.addButton(StandardButtonOf(answer));
        if (answer == defaultAnswer)
            box.setDefaultButton(button);
        // Esc and the close button give Cancel where there is one, and OK on a box with OK alone.
        if (answer == IDCANCEL || buttons.count == 1)
            box.setEscapeButton(button);
    }
    box.exec();
    // Reads the clicked button rather than the result of exec, then looks for the answer it was
    // made from.
    const auto clicked = box.standardButton(box.clickedButton());
    for (int i = 0; i < buttons.count; ++i)
        if (StandardButtonOf(buttons.answers[i]) == clicked)
            return buttons.answers[i];
    // Reached when no button matches: Cancel if the box offers it, otherwise 0, which callers must
    // tell from an answer.
    return IsAnswerOf(request.type, IDCANCEL) ? IDCANCEL : 0;
}

std::optional<std::string> QtPromptService::ShowOpenFile(const FileRequest& request) {
    QFileDialog dialog(OwnerOf(request.owner), ToQString(request.caption));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a file that exists can be accepted here, while ShowSaveFile uses AnyFile so that a new
    // name is allowed.
    dialog.setFileMode(QFileDialog::ExistingFile);
    Prepare(dialog, request);
    return Run(dialog);
}

std::optional<std::string> QtPromptService::ShowSaveFile(const FileRequest& request) {
    QFileDialog dialog(OwnerOf(request.owner), ToQString(request.caption));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The Qt option is the negative of the request: it switches the overwrite question off.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    Prepare(dialog, request);
    return Run(dialog);
}

std::optional<std::string> QtPromptService::ShowFolder(const FolderRequest& request) {
    QFileDialog dialog(OwnerOf(request.owner), ToQString(request.title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // An empty folder leaves the starting directory to Qt. Prepare is not used, since a folder
    // choice has no filters or file name.
    if (!request.folder.empty())
        dialog.setDirectory(ToQString(request.folder));
    return Run(dialog);
}

} // namespace ui
