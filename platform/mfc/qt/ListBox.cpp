/*
 * Gives a Qt list widget the calls and return values of a Windows list box. DDX_Control must come
 * first: it binds the widget and sets m_style, which decides sorting and the selection mode. Each
 * method then looks the widget up again through List, and without one it changes nothing and
 * returns an error value, zero or empty text.
 */
#include "platform/mfc/qt/ListBox.h"

#include <QListWidget>
#include <QVariant>

#include "platform/mfc/qt/QtBridge.h"
#include "platform/mfc/qt/View.h"
#include "resources/FrameResources.h"

namespace {

QListWidget* List(const CListBox& box) {
    return qobject_cast<QListWidget*>(plat::mfc::WidgetOf(&box));
}

bool Multiple(const CListBox& box) {
    return (box.m_style & LBS_MULTIPLESEL) != 0;
}

}  // namespace

void CListBox::ResetContent() {
    if (QListWidget* list = List(*this))
        list->clear();
}

int CListBox::AddString(const std::string& text) {
    QListWidget* list = List(*this);
    if (!list)
        return LB_ERR;
    const QString item = QString::fromStdString(text);
    int at = list->count();
    if (m_style & LBS_SORT) {
        // After the last item that does not sort after it, as the platform's sorted list inserts.
        at = 0;
        // Equal texts are passed over, so duplicates keep the order they were added in: "bird"
        // added to "Apple", "Bird", "Cat" gets index 2. Later insertions can shift that index.
        while (at < list->count() && QString::compare(list->item(at)->text(), item, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    list->insertItem(at, item);
    return at;
}

int CListBox::GetCount() const {
    QListWidget* list = List(*this);
    return list ? list->count() : 0;
}

std::string CListBox::GetText(int index) const {
    QListWidget* list = List(*this);
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    return item ? item->text().toStdString() : std::string();
}

int CListBox::SetItemData(int index, uintptr_t data) {
    QListWidget* list = List(*this);
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    if (!item)
        return LB_ERR;
    // The number is stored in the item itself, so it moves along when insertions shift the rows.
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

uintptr_t CListBox::GetItemData(int index) const {
    QListWidget* list = List(*this);
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    // An item whose data was not set gives 0; a bad index gives LB_ERR cast to unsigned, which is
    // all bits set.
    return item ? static_cast<uintptr_t>(item->data(Qt::UserRole).toULongLong()) : static_cast<uintptr_t>(LB_ERR);
}

int CListBox::SetCurSel(int index) {
    QListWidget* list = List(*this);
    // -1 is accepted and means no item: with five items, -1 to 4 pass.
    if (!list || index < -1 || index >= list->count())
        return LB_ERR;
    if (Multiple(*this)) {
        // The caret moves; the selection stays as it is.
        list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
        return index;
    }
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

int CListBox::GetSelCount() const {
    QListWidget* list = List(*this);
    return list ? static_cast<int>(list->selectedItems().size()) : LB_ERR;
}

int CListBox::GetSelItems(int maxItems, int* items) const {
    QListWidget* list = List(*this);
    if (!list || !items || maxItems < 0)
        return LB_ERR;
    int n = 0;
    // Walking the rows gives ascending indices, an order that selectedItems does not promise.
    for (int i = 0; i < list->count() && n < maxItems; ++i)
        if (list->item(i)->isSelected())
            items[n++] = i;
    return n;
}

int CListBox::GetCaretIndex() const {
    QListWidget* list = List(*this);
    return list ? list->currentRow() : LB_ERR;
}

int CListBox::SetSel(int index, BOOL select) {
    QListWidget* list = List(*this);
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    if (!item)
        return LB_ERR;
    item->setSelected(select != FALSE);
    return 0;
}

void DDX_Control(CDataExchange* dx, int id, CListBox& control) {
    if (!dx || !dx->m_pDlgWnd || control.HasWindow())
        return;
    CWnd* child = dx->m_pDlgWnd->GetDlgItem(id);
    auto* list = qobject_cast<QListWidget*>(plat::mfc::WidgetOf(child));
    if (!list)
        return;
    plat::mfc::AttachWidget(control, list, false);
    // A widget without this property gives 0, meaning an unsorted list with single selection.
    control.m_style = list->property("qv_style").toUInt();
}
