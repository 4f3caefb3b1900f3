/*
 * Turns a dialog template into Qt child widgets. One pass over the items makes a widget for each,
 * scales its template position to pixels, names it after its id and hands it to the owner through
 * AddChildControl. User actions leave through two callbacks, clicks through onClick and combo box
 * choices through onNotify. Style flags that the control classes need later travel with the widget
 * as the qv_style property.
 */
#include "platform/mfc/qt/DialogBuilder.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include "platform/mfc/qt/Controls.h"
#include "platform/mfc/qt/QtBridge.h"
#include "platform/win32/Resources.h"

namespace plat::mfc {

DialogUnits DialogUnitsFor(const QWidget& widget) {
    const QFontMetrics fm(widget.font());
    // The horizontal unit is the average width of the 52 letters, rounded: 390 pixels give 390 /
    // 26 = 15, then (15 + 1) / 2 = 8 for an average of 7.5. The lower bound of 1 keeps a unit from
    // becoming zero.
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {std::max(1, (width / 26 + 1) / 2), std::max(1, fm.height())};
}

QString WithoutMnemonic(const char* text) {
    QString out;
    for (const char* p = text; *p; ++p) {
        if (*p == '&') {
            // A doubled ampersand stands for a real one, and a single one is dropped: "&Save &&
            // Exit" becomes "Save & Exit".
            if (p[1] == '&') {
                out += QLatin1Char('&');
                ++p;
            }
            continue;
        }
        out += QLatin1Char(*p);
    }
    return out;
}

namespace {

QPixmap IconPixmap(unsigned id) {
    const char* name = IconResourceName(id);
    if (!name)
        return {};
    const auto data = FindResourceData(name);
    QImage image;
    // An unknown id, absent data and an undecodable image all end in an empty pixmap, so the
    // dialog is still built, with a blank icon.
    if (data.empty() || !image.loadFromData(data.data(), static_cast<int>(data.size())))
        return {};
    return QPixmap::fromImage(image);
}

}  // namespace

QSize BuildDialogControls(CWnd& owner, QWidget& parent, const DialogResource& dialog,
                          const std::function<void(unsigned id)>& onClick,
                          const std::function<void(unsigned id, int code)>& onNotify) {
    // Measured once, so the parent must have its final font before this call; a later change does
    // not rescale the controls.
    const DialogUnits du = DialogUnitsFor(parent);
    for (const auto& item : dialog.items) {
        QWidget* control = nullptr;
        int height = du.Y(item.cy);
        switch (item.kind) {
        case DialogItemKind::Static: {
            auto* label = new QLabel(WithoutMnemonic(item.text), &parent);
            // A text 8 units high stays on one line, while one of 24 units may wrap.
            label->setWordWrap(item.cy > 12);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            control = label;
            break;
        }
        case DialogItemKind::Icon: {
            auto* label = new QLabel(&parent);
            // For an icon item the style field holds the icon's resource id, not flags.
            label->setPixmap(IconPixmap(item.style));
            control = label;
            break;
        }
        case DialogItemKind::PushButton:
        case DialogItemKind::DefPushButton: {
            // The ampersand stays in, because a Qt button makes its Alt shortcut from it.
            auto* button = new QPushButton(QString::fromUtf8(item.text), &parent);
            button->setDefault(item.kind == DialogItemKind::DefPushButton);
            // Otherwise a button in a Qt dialog becomes the default when it gets the focus, and
            // Enter would press it instead of the template's default button.
            button->setAutoDefault(false);
            // Copied because the handler outlives the loop's reference to the item.
            const unsigned id = item.id;
            QObject::connect(button, &QPushButton::clicked, button, [onClick, id] { onClick(id); });
            control = button;
            break;
        }
        case DialogItemKind::ListBox: {
            auto* list = new QListWidget(&parent);
            // Sorted insertion is the list box's own (CListBox::AddString), in the platform's order.
            list->setProperty("qv_style", item.style);
            list->setSelectionMode((item.style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                                  : QAbstractItemView::SingleSelection);
            list->setVerticalScrollBarPolicy((item.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
            control = list;
            break;
        }
        case DialogItemKind::GroupBox: {
            // A frame with its title, drawn under the controls that follow it in the template.
            auto* group = new QGroupBox(WithoutMnemonic(item.text), &parent);
            // The controls inside the frame are its siblings, not its children, so the frame
            // itself must not take the mouse.
            group->setAttribute(Qt::WA_TransparentForMouseEvents);
            control = group;
            break;
        }
        case DialogItemKind::CheckBox: {
            auto* box = new QCheckBox(WithoutMnemonic(item.text), &parent);
            // Mirroring the layout puts the box to the right of its text.
            if (item.style & BS_LEFTTEXT)
                box->setLayoutDirection(Qt::RightToLeft);
            const unsigned id = item.id;
            // clicked is the user's click (or click()); setChecked from the data exchange sends nothing.
            QObject::connect(box, &QCheckBox::clicked, box, [onClick, id] { onClick(id); });
            control = box;
            break;
        }
        case DialogItemKind::ComboBox: {
            auto* combo = new QComboBox(&parent);
            combo->setProperty("qv_style", item.style);
            // A template height of 68 gives (68 - 14) / 9 = 6 visible rows; a height of 20 gives
            // 0, raised to 1.
            combo->setMaxVisibleItems(std::max(1, (item.cy - 14) / 9));
            const unsigned id = item.id;
            // activated comes only from the user's choice, never from the program filling the list.
            QObject::connect(combo, &QComboBox::activated, combo, [onNotify, id](int) {
                // Calling an empty std::function throws, so onNotify may be left empty; onClick
                // has no such test and must be callable.
                if (onNotify)
                    onNotify(id, CBN_SELCHANGE);
            });
            // The template's height is that of the open list; the closed box is one line high.
            height = combo->sizeHint().height();
            control = combo;
            break;
        }
        case DialogItemKind::Slider: {
            auto* slider = new QSlider(Qt::Horizontal, &parent);
            if (item.style & TBS_AUTOTICKS)
                slider->setTickPosition((item.style & TBS_BOTH) ? QSlider::TicksBothSides : QSlider::TicksBelow);
            control = slider;
            break;
        }
        case DialogItemKind::Edit: {
            auto* edit = new QLineEdit(&parent);
            // Qt's edit box may need more height than the template grants; the larger of the two
            // keeps the text from being cut.
            height = std::max(height, edit->sizeHint().height());
            control = edit;
            break;
        }
        }
        control->setGeometry(du.X(item.x), du.Y(item.y), du.X(item.cx), height);
        control->setObjectName(QString::number(item.id));
        if (item.kind == DialogItemKind::Icon)
            control->resize(std::max(control->width(), 32), std::max(control->height(), 32));
        AddChildControl(owner, control, static_cast<int>(item.id));
    }
    // The size is only returned; the parent is not resized here.
    return {du.X(dialog.cx), du.Y(dialog.cy)};
}

}  // namespace plat::mfc
