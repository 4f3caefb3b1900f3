/*
 * Turns a dialog template into Qt child widgets. The parent's font gives the scale from dialog
 * units to pixels; each item then becomes a widget that is placed, named after its id and
 * registered with the owner window. Button clicks come back through the caller's onClick with the
 * id of the button.
 */
#include "platform/mfc/qt/DialogBuilder.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include "platform/mfc/qt/QtBridge.h"
#include "platform/win32/Resources.h"

namespace plat::mfc {

// The 52 letters give the average letter width, rounded: a total of 390 pixels makes 390 / 26 =
// 15, then (15 + 1) / 2 = 8 for 7.5. Neither unit falls below 1, so controls keep a size.
DialogUnits DialogUnitsFor(const QWidget& widget) {
    const QFontMetrics fm(widget.font());
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {std::max(1, (width / 26 + 1) / 2), std::max(1, fm.height())};
}

QString WithoutMnemonic(const char* text) {
    QString out;
    // At a lone mark at the end of the text, p[1] is the terminating zero, so the loop does not
    // run past it.
    for (const char* p = text; *p; ++p) {
        if (*p == '&') {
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

// An unknown id, missing data or an unreadable image gives a null pixmap, which leaves the label
// empty.
QPixmap IconPixmap(unsigned id) {
    const char* name = IconResourceName(id);
    if (!name)
        return {};
    const auto data = FindResourceData(name);
    QImage image;
    if (data.empty() || !image.loadFromData(data.data(), static_cast<int>(data.size())))
        return {};
    return QPixmap::fromImage(image);
}

}  // namespace

// Set the parent's font before the call, since the scale is measured from it. The parent itself is
// not resized; that is left to the caller.
QSize BuildDialogControls(CWnd& owner, QWidget& parent, const DialogResource& dialog,
                          const std::function<void(unsigned id)>& onClick) {
    const DialogUnits du = DialogUnitsFor(parent);
    for (const auto& item : dialog.items) {
        QWidget* control = nullptr;
        switch (item.kind) {
        case DialogItemKind::Static: {
            auto* label = new QLabel(WithoutMnemonic(item.text), &parent);
            label->setWordWrap(item.cy > 12);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            control = label;
            break;
        }
        case DialogItemKind::Icon: {
            auto* label = new QLabel(&parent);
            // For an icon item the style field carries the id of the icon.
            label->setPixmap(IconPixmap(item.style));
            control = label;
            break;
        }
        case DialogItemKind::PushButton:
        case DialogItemKind::DefPushButton: {
            auto* button = new QPushButton(QString::fromUtf8(item.text), &parent);
            button->setDefault(item.kind == DialogItemKind::DefPushButton);
            // Qt would otherwise let a focused button take over as default and so change what
            // Enter does.
            button->setAutoDefault(false);
            const unsigned id = item.id;
            // The lambda holds copies of the callback and the id, because a click comes long after
            // this function has returned.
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
        }
        control->setGeometry(du.X(item.x), du.Y(item.y), du.X(item.cx), du.Y(item.cy));
        control->setObjectName(QString::number(item.id));
        // An icon gets at least 32 by 32 pixels, even if its template size is smaller.
        if (item.kind == DialogItemKind::Icon)
            control->resize(std::max(control->width(), 32), std::max(control->height(), 32));
        AddChildControl(owner, control, static_cast<int>(item.id));
    }
    return {du.X(dialog.cx), du.Y(dialog.cy)};
}

}  // namespace plat::mfc
