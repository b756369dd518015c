/*
 * Measures a window's controls and reports, one line of text per fault, those that leave the
 * visible area, cut off their caption, overlap a neighbour or cross a frame. CheckWindow starts a
 * Walk at the root, which calls itself through nested dialogs and tab controls with a visible area
 * that shrinks at each level. That area is kept in the root's coordinates, while overlaps are
 * judged between siblings in their parent's coordinates. ExpectFits wraps the walk for tests: it
 * can save a picture first, then turns the faults into one test failure.
 */
#include "GeometryCheck.h"

#include "ui/control_id.h"
#include "ui/testing/widget_png.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace geometry {
namespace {

// Gives the widget's run-time class, since typeid on a polymorphic object looks at the real type.
// The demangled buffer comes from malloc and is released with free; if demangling fails, the raw
// name is used. The two namespace prefixes are removed wherever they occur. IsFrame compares this
// text with "QFrame", so a change to its form changes which widgets count as frames.
std::string ClassName(const QWidget* widget) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*widget).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string text = status == 0 && name ? name.get() : typeid(*widget).name();
    for (const std::string prefix : {"(anonymous namespace)::", "mainwindowtest::"})
        for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix))
            text.erase(at, prefix.size());
    return text;
}

// Gives class, control id if there is one, and caption, as in: QPushButton 7 "Close". simplified()
// turns line breaks in a caption into spaces, which keeps a fault on one line.
std::string Describe(const QWidget* widget) {
    std::ostringstream out;
    out << ClassName(widget);
    if (const auto id = ui::ControlId(widget))
        out << " " << *id;
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        text = group->title();
    if (!text.isEmpty())
        out << " \"" << text.simplified().toStdString() << "\"";
    return out.str();
}

std::string Describe(const QRect& r) {
    std::ostringstream out;
    out << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
    return out.str();
}

// A window whose direct children are its controls: a dialog (page, tab page) or a tab control (tab bar, display
// frame and pages).
const QTabBar* TabRow(const QWidget* widget) {
    // Looks at direct children only. isHidden is false for a child that merely waits for its
    // parent to be shown, so the bar is also found in a window that was never opened.
    for (const QObject* child : widget->children()) {
        if (const auto* bar = qobject_cast<const QTabBar*>(child); bar && !bar->isHidden())
            return bar;
    }
    return nullptr;
}

bool HoldsControls(const QWidget* widget) {
    return qobject_cast<const QDialog*>(widget) != nullptr || TabRow(widget) != nullptr;
}

// A frame drawn around other controls: a group box, or a plain frame such as a tab control's display area.
bool IsFrame(const QWidget* widget) {
    // The exact class name is compared because QLabel and other widgets derive from QFrame; a cast
    // would take them for frames and excuse controls lying on top of them.
    return qobject_cast<const QGroupBox*>(widget) != nullptr || ClassName(widget) == "QFrame";
}

// The part of a frame inside which the controls it frames lie: below a group box's caption (which sits on its top
// line) or its top line, inside its other lines.
QRect FrameInside(const QWidget* frame) {
    // The result is in the parent's coordinates, like the siblings' geometry it is compared with.
    // An untitled box has its line about half a text height down: with a font height of 16 the
    // inside starts at 9, with a title at 16.
    if (const auto* group = qobject_cast<const QGroupBox*>(frame)) {
        const int height = group->fontMetrics().height();
        const int top = group->title().isEmpty() ? height / 2 + 1 : height;
        return group->geometry().adjusted(1, top, -1, -1);
    }
    return frame->geometry();
}

// How far a caption sticks out of the place its control gives it; empty when it fits.
std::string CaptionFault(const QWidget* widget) {
    std::ostringstream out;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return {};
        // Text on one line has to fit inside the margins. The wrapped case below compares with the
        // full height instead, because heightForWidth already counts the margins in.
        const QRect inside =
            label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height())
                out << "wrapped text needs " << needed << " pixels of height, has " << label->height();
        } else {
            const QSize needed = label->fontMetrics().size(0, label->text());
            if (needed.width() > inside.width())
                out << "text needs " << needed.width() << " pixels of width, has " << inside.width();
            else if (needed.height() > inside.height())
                out << "text needs " << needed.height() << " pixels of height, has " << inside.height();
        }
        return out.str();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (button->text().isEmpty())
            return {};
        // The style is asked for the part of the button left for its caption, which for check
        // boxes and radio buttons leaves out the indicator. Other buttons are measured as push
        // buttons.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(button))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(button))
            contents = QStyle::SE_RadioButtonContents;
        const QRect inside = button->style()->subElementRect(contents, &option, button);
        // A check box or radio button the template makes as wide as its box alone shows no caption: the label
        // beside it names it.
        if (contents != QStyle::SE_PushButtonContents && inside.width() < button->fontMetrics().averageCharWidth())
            return {};
        // With TextShowMnemonic the ampersand that marks a shortcut takes no width, so "&Close" is
        // measured as "Close".
        const QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        if (needed.width() > inside.width())
            out << "caption needs " << needed.width() << " pixels of width, has " << inside.width();
        else if (needed.height() > inside.height())
            out << "caption needs " << needed.height() << " pixels of height, has " << inside.height();
        return out.str();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        const int needed = group->fontMetrics().horizontalAdvance(group->title());
        const int room = group->width() - 2 * group->fontMetrics().averageCharWidth();
        if (!group->title().isEmpty() && needed > room)
            out << "title needs " << needed << " pixels of width, has " << room;
        return out.str();
    }
    return {};
}

// Collects faults over one pass through a window. It keeps a reference to the stacked set, which
// must therefore outlive it. Window handles widgets whose children are controls to be checked;
// Descend passes through other widgets to find such windows inside them.
class Walk {
public:
    Walk(const QWidget* root, const std::set<StackedPair>& stacked) : root_(root), stacked_(stacked) {}

    std::vector<std::string> faults;

    void Window(const QWidget* window, const QRect& visible) {
        std::vector<const QWidget*> controls;
        const QTabBar* tabRow = TabRow(window);
        for (const QObject* child : window->children()) {
            const auto* control = qobject_cast<const QWidget*>(child);
            // isVisibleTo asks whether the control would show if the root did, so dialogs that
            // were only constructed can be checked and controls on inactive pages are left out.
            if (!control || control->isWindow() || !control->isVisibleTo(root_))
                continue;
            controls.push_back(control);
            // Beside a tab bar, the other children may only use the space below it. If the bar's
            // last row is 23, their area starts at 24; max keeps the start lower if the visible
            // area already begins further down.
            QRect area = visible;
            if (tabRow && control != tabRow)
                area.setTop(std::max(area.top(), InRoot(tabRow).bottom() + 1));
            Control(window, control, area);
        }
        Overlaps(window, controls);
    }

    // Descends into widgets that hold no controls of their own, to reach the windows inside them.
    void Descend(const QWidget* widget, const QRect& visible) {
        // Content of a scroll area may lie outside the visible part, as scrolling brings it into
        // view, so nothing inside is checked.
        if (qobject_cast<const QAbstractScrollArea*>(widget))
            return;
        for (const QObject* child : widget->children()) {
            const auto* inner = qobject_cast<const QWidget*>(child);
            if (!inner || inner->isWindow() || !inner->isVisibleTo(root_))
                continue;
            const QRect area = visible & InRoot(inner);
            if (HoldsControls(inner))
                Window(inner, area);
            else
                Descend(inner, area);
        }
    }

private:
    // mapTo needs the root to be the widget itself or one of its ancestors, which holds because
    // the walk starts at the root and goes down through children.
    QRect InRoot(const QWidget* widget) const { return QRect(widget->mapTo(root_, QPoint(0, 0)), widget->size()); }

    std::string Where(const QWidget* window, const QWidget* control) const {
        return ClassName(window) + ": " + Describe(control) + " " + Describe(control->geometry());
    }

    void Control(const QWidget* window, const QWidget* control, const QRect& area) {
        const QRect place = InRoot(control);
        // The area is moved into the window's own coordinates for the message, so that it can be
        // compared with the control's geometry printed beside it.
        if (!area.contains(place))
            faults.push_back(Where(window, control) + " lies outside the visible area " +
                             Describe(area.translated(-window->mapTo(root_, QPoint(0, 0)))) + " of its window");
        if (const std::string caption = CaptionFault(control); !caption.empty())
            faults.push_back(Where(window, control) + ": " + caption);
        // Nested controls are held against the part of this control that can be seen, so one
        // inside a cut-off page is reported as well.
        const QRect inside = area & place;
        if (HoldsControls(control))
            Window(control, inside);
        else
            Descend(control, inside);
    }

    // Pairs listed as stacked may share a place on purpose. The order of the two ids does not
    // matter, but a widget without an id can never be excused this way.
    bool Stacked(const QWidget* a, const QWidget* b) const {
        const auto idA = ui::ControlId(a);
        const auto idB = ui::ControlId(b);
        return idA && idB && (stacked_.count({*idA, *idB}) != 0 || stacked_.count({*idB, *idA}) != 0);
    }

    void Overlaps(const QWidget* window, const std::vector<const QWidget*>& controls) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const QWidget* a = controls[i];
                const QWidget* b = controls[j];
                // Controls that merely touch are not a fault: one at x 10 with width 80 covers 10
                // to 89 and does not intersect a neighbour at 90.
                if (!a->geometry().intersects(b->geometry()) || Stacked(a, b))
                    continue;
                if (IsFrame(a) && FrameInside(a).contains(b->geometry()))
                    continue;
                if (IsFrame(b) && FrameInside(b).contains(a->geometry()))
                    continue;
                // One of the two is a frame and does not hold the other inside its lines. If both
                // are frames, a is named as the frame and b as the control crossing it.
                if (IsFrame(a) || IsFrame(b)) {
                    const QWidget* frame = IsFrame(a) ? a : b;
                    const QWidget* other = frame == a ? b : a;
                    faults.push_back(Where(window, other) + " crosses the frame of " + Describe(frame) + " " +
                                     Describe(frame->geometry()));
                } else {
                    faults.push_back(Where(window, a) + " overlaps " + Describe(b) + " " + Describe(b->geometry()));
                }
            }
        }
    }

    const QWidget* root_;
    const std::set<StackedPair>& stacked_;
};

} // namespace

namespace {

// Does nothing unless the environment variable names a folder. The state becomes the file name
// with other characters than letters and digits replaced, so "progress window mode 1" is saved as
// progress-window-mode-1; states that differ only in such characters share a name.
void SavePicture(QWidget* window, const std::string& state) {
    const char* folder = std::getenv("STELL_GEOMETRY_PICTURES");
    if (folder == nullptr || *folder == '\0')
        return;
    std::string name;
    for (const char c : state)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    ui::SaveWidgetPng(window, folder, name);
}

} // namespace

std::vector<std::string> CheckWindow(const QWidget* root, const std::set<StackedPair>& stacked) {
    Walk walk(root, stacked);
    // A root that is neither a dialog nor a tab control is not checked for overlaps among its own
    // children; the walk only looks for windows inside it.
    if (HoldsControls(root))
        walk.Window(root, root->rect());
    else
        walk.Descend(root, root->rect());
    return walk.faults;
}

void ExpectFits(QWidget* window, const std::string& state, const std::set<StackedPair>& stacked) {
    // The picture is taken before the check, so it exists for windows that fail too. ADD_FAILURE
    // does not stop the test, which lets a caller inside a modal loop go on to close its dialog.
    SavePicture(window, state);
    const std::vector<std::string> faults = CheckWindow(window, stacked);
    if (faults.empty())
        return;
    std::string lines;
    for (const std::string& fault : faults)
        lines += "\n  " + fault;
    ADD_FAILURE() << state << ":" << lines;
}

} // namespace geometry
