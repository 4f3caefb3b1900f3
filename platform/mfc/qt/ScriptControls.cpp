/*
 * Finds the Qt widget behind a CWnd, checks that a person could use it now, and works it through
 * Qt's own calls so that its signals fire. The actions share As, which gives either the typed
 * widget or the reason it can't be used, and that reason becomes the result string. ControlText
 * only reads, so it makes milder checks of its own. A message box is found through Qt's active
 * modal widget instead of a CWnd, and the two loop functions run work from inside whatever event
 * loop is turning.
 */
#include "platform/mfc/qt/ScriptControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "platform/mfc/MessageBox.h"
#include "platform/mfc/qt/QtBridge.h"

namespace plat::mfc {

namespace {

// The first failing test gives the reason. Qt counts a widget as hidden or disabled when an
// ancestor is, so a control in a hidden dialog "is not shown".
std::string Usable(QWidget* widget) {
    if (!widget)
        return "is missing";
    if (!widget->isVisible())
        return "is not shown";
    if (!widget->isEnabled())
        return "is disabled";
    return "";
}

// Returns null exactly when why is filled, so callers may test either one. kind carries its own
// article, as it ends the sentence "is not a button".
template <class W>
W* As(CWnd* control, std::string& why, const char* kind) {
    QWidget* widget = WidgetOf(control);
    why = Usable(widget);
    if (!why.empty())
        return nullptr;
    W* typed = qobject_cast<W*>(widget);
    if (!typed)
        why = std::string("is not ") + kind;
    return typed;
}

}  // namespace

std::string ClickControl(CWnd* control) {
    std::string why;
    if (auto* button = As<QAbstractButton>(control, why, "a button"))
        button->click();
    return why;
}

std::string CheckControl(CWnd* control, bool on) {
    std::string why;
    auto* box = As<QCheckBox>(control, why, "a check box");
    // A click toggles the box, so one already in the wanted state is left alone and still counts
    // as success.
    if (box && box->isChecked() != on)
        box->click();
    return why;
}

std::string ChooseControlItem(CWnd* control, const std::string& text) {
    std::string why;
    auto* combo = As<QComboBox>(control, why, "a combo box");
    if (!combo)
        return why;
    const int index = combo->findText(QString::fromStdString(text), Qt::MatchExactly);
    if (index < 0)
        return "has no item " + text;
    combo->setCurrentIndex(index);
    // What the box sends when a person picks an item from its list.
    Q_EMIT combo->activated(index);
    return "";
}

std::string TypeControlText(CWnd* control, const std::string& text) {
    std::string why;
    auto* edit = As<QLineEdit>(control, why, "an edit box");
    if (!edit)
        return why;
    edit->setFocus(Qt::OtherFocusReason);
    // With everything selected, insert replaces the old text and, unlike setText, applies the
    // field's validator as typing does.
    edit->selectAll();
    edit->insert(QString::fromStdString(text));
    return "";
}

std::string SlideControl(CWnd* control, long position) {
    std::string why;
    auto* slider = As<QSlider>(control, why, "a slider");
    if (!slider)
        return why;
    // Qt would quietly clamp such a position, so it is refused first: 12 on a slider from 0 to 10
    // gives "has no position 12 (0 to 10)". The test also keeps the cast to int below from losing
    // digits.
    if (position < slider->minimum() || position > slider->maximum())
        return "has no position " + std::to_string(position) + " (" + std::to_string(slider->minimum()) + " to " +
               std::to_string(slider->maximum()) + ")";
    slider->setSliderPosition(static_cast<int>(position));
    return "";
}

std::string ControlText(CWnd* control, std::string& text) {
    QWidget* widget = WidgetOf(control);
    if (!widget)
        return "is missing";
    // A disabled control still shows its text, so only visibility is asked for. On any failure
    // text keeps its old value.
    if (!widget->isVisible())
        return "is not shown";
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        text = edit->text().toStdString();
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        text = combo->currentText().toStdString();
    else if (auto* label = qobject_cast<QLabel*>(widget))
        text = label->text().toStdString();
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        text = button->text().toStdString();
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        text = group->title().toStdString();
    else
        return "shows no text";
    return "";
}

// True means a box was found, not that the answer fitted: why is written only when the wanted
// button is absent, so the caller passes it in empty.
bool AnswerShownMessageBox(int answer, std::string& text, std::string& why) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return false;
    text = box->text().toStdString();
    // Any answer other than IDYES and IDNO presses OK.
    QMessageBox::StandardButton wanted = QMessageBox::Ok;
    if (answer == IDYES)
        wanted = QMessageBox::Yes;
    else if (answer == IDNO)
        wanted = QMessageBox::No;
    QAbstractButton* button = box->button(wanted);
    if (!button) {
        why = "the message box \"" + text + "\" has no " + (answer == IDYES ? "Yes" : answer == IDNO ? "No" : "OK") +
              " button";
        // Its own way out, so that a wrong answer does not leave the program waiting on it.
        button = box->escapeButton() ? box->escapeButton() : box->defaultButton();
        if (!button)
            return true;
    }
    button->click();
    return true;
}

void StartLoopTimer(int ms, std::function<bool()> tick) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tick = std::move(tick)] {
        if (!tick()) {
            // The timer is still emitting the signal that runs this lambda, so it is stopped now
            // and deleted later from the loop.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(ms);
}

void PostToLoop(std::function<void()> action) {
    // With qApp as context, the action is dropped if the application object goes first.
    QTimer::singleShot(0, qApp, std::move(action));
}

}  // namespace plat::mfc
