/*
 * Puts the combo box and slider classes, and the dialog data exchange, on top of Qt widgets. The
 * control objects hold no list or position: each call finds the attached widget again and reads or
 * changes it there. DDX_Control makes that attachment, so until it has run the setters do nothing
 * and the getters give their fallback results. The other exchange functions work straight on the
 * dialog's widget, in the direction that m_bSaveAndValidate gives.
 */
#include "platform/mfc/qt/Controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QVariant>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/mfc/MessageBox.h"
#include "platform/mfc/qt/QtBridge.h"
#include "platform/mfc/qt/View.h"
#include "resources/FrameResources.h"

namespace {

QComboBox* Combo(const CComboBox& box) {
    // A widget of another type also gives null, so callers need only the one test.
    return qobject_cast<QComboBox*>(plat::mfc::WidgetOf(&box));
}

QSlider* Slider(const CSliderCtrl& slider) {
    return qobject_cast<QSlider*>(plat::mfc::WidgetOf(&slider));
}

// The widget of the dialog's control id, as the control's own type; null without one.
template <class W>
W* Control(CDataExchange* dx, int id) {
    if (!dx || !dx->m_pDlgWnd)
        return nullptr;
    return qobject_cast<W*>(plat::mfc::WidgetOf(dx->m_pDlgWnd->GetDlgItem(id)));
}

}  // namespace

void CComboBox::ResetContent() {
    if (QComboBox* combo = Combo(*this))
        combo->clear();
}

int CComboBox::AddString(const std::string& text) {
    QComboBox* combo = Combo(*this);
    if (!combo)
        return CB_ERR;
    const QString item = QString::fromStdString(text);
    int at = combo->count();
    if (m_style & CBS_SORT) {
        // After the last item that does not sort after it, without regard to case.
        at = 0;
        // Adding "banana" to "apple", "Cherry" passes "apple" and stops at "Cherry", giving index
        // 1. An equal text goes after those already there.
        while (at < combo->count() && QString::compare(combo->itemText(at), item, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    const int selected = combo->currentIndex();
    combo->insertItem(at, item);
    // Qt selects the first item put into an empty box; the platform's box stays without a selection.
    if (selected < 0)
        combo->setCurrentIndex(-1);
    return at;
}

int CComboBox::GetCount() const {
    QComboBox* combo = Combo(*this);
    return combo ? combo->count() : 0;
}

int CComboBox::GetCurSel() const {
    QComboBox* combo = Combo(*this);
    return combo && combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index) {
    QComboBox* combo = Combo(*this);
    // Clearing with -1 returns -1, the same number as CB_ERR, so the result does not tell the two
    // apart.
    if (!combo || index < -1 || index >= combo->count())
        return CB_ERR;
    combo->setCurrentIndex(index);
    return index;
}

int CComboBox::SetItemData(int index, uintptr_t data) {
    QComboBox* combo = Combo(*this);
    if (!combo || index < 0 || index >= combo->count())
        return CB_ERR;
    combo->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

uintptr_t CComboBox::GetItemData(int index) const {
    QComboBox* combo = Combo(*this);
    // The failure value is -1 turned unsigned, all bits set; an item that was never given data
    // yields 0.
    if (!combo || index < 0 || index >= combo->count())
        return static_cast<uintptr_t>(CB_ERR);
    return static_cast<uintptr_t>(combo->itemData(index).toULongLong());
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL) {
    if (QSlider* slider = Slider(*this))
        slider->setRange(minimum, maximum);
}

void CSliderCtrl::SetPos(int position) {
    // Qt limits the value to the range in force now, so set the range first: with Qt's initial 0
    // to 99, a position of 150 would end at 99.
    if (QSlider* slider = Slider(*this))
        slider->setValue(position);
}

int CSliderCtrl::GetPos() const {
    QSlider* slider = Slider(*this);
    return slider ? slider->value() : 0;
}

void CSliderCtrl::SetTicFreq(int frequency) {
    if (QSlider* slider = Slider(*this)) {
        slider->setTickInterval(frequency);
        // Page Up and Page Down move by one tick.
        slider->setPageStep(frequency);
    }
}

void DDX_Control(CDataExchange* dx, int id, CComboBox& control) {
    if (control.HasWindow())
        return;
    if (QComboBox* combo = Control<QComboBox>(dx, id)) {
        plat::mfc::AttachWidget(control, combo, false);
        // The dialog builder left the template's flags in this property; without them AddString
        // would not sort.
        control.m_style = combo->property("qv_style").toUInt();
    }
}

void DDX_Control(CDataExchange* dx, int id, CSliderCtrl& control) {
    if (control.HasWindow())
        return;
    if (QSlider* slider = Control<QSlider>(dx, id))
        plat::mfc::AttachWidget(control, slider, false);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    QAbstractButton* box = Control<QAbstractButton>(dx, id);
    if (!box)
        return;
    if (dx->m_bSaveAndValidate)
        value = box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    else
        box->setChecked(value != BST_UNCHECKED);
}

void DDX_Text(CDataExchange* dx, int id, float& value) {
    QLineEdit* edit = Control<QLineEdit>(dx, id);
    if (!edit)
        return;
    dx->m_idLastControl = id;
    if (!dx->m_bSaveAndValidate) {
        char text[64];
        // Six significant digits hide the float's rounding: 0.1f shows as 0.1, not 0.100000001.
        std::snprintf(text, sizeof text, "%.*g", FLT_DIG, static_cast<double>(value));
        edit->setText(QString::fromLatin1(text));
        return;
    }
    const std::string text = edit->text().trimmed().toStdString();
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // Each test catches a different text: an empty one leaves end on the terminator and would pass
    // as 0, "12abc" stops at the a, "nan" and "1e999" are not finite, and "1e39" fits a double but
    // not a float.
    if (text.empty() || !end || *end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > FLT_MAX) {
        AfxMessageBox("Enter a number.", MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = static_cast<float>(parsed);
}

void DDV_MinMaxFloat(CDataExchange* dx, float value, float minimum, float maximum) {
    // Checks the value passed in, not the edit box, so it belongs after the DDX_Text that fills
    // the field.
    if (!dx || !dx->m_bSaveAndValidate)
        return;
    // A value that is not a number lies outside every range.
    if (value >= minimum && value <= maximum)
        return;
    char text[96];
    std::snprintf(text, sizeof text, "Enter a number between %g and %g.", static_cast<double>(minimum),
                  static_cast<double>(maximum));
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    dx->Fail();
}
