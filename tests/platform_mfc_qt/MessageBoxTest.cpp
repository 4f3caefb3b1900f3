// Message boxes on Qt: the texts, icons and buttons the program asks for, answered by a click.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/qt/AppLoop.h"
#include "tests/support/QtTestApp.h"

namespace {

// A timer set up before the box opens waits for it, copies what it shows into Seen and clicks the
// wanted button, which lets the blocking AfxMessageBox call return. The test then compares the
// record and the returned id with a table of cases.
struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Answers the next box with the button whose text is answer, recording what the box showed.
std::unique_ptr<QTimer> AnswerNextBox(Seen& seen, const QString& answer) {
    // The answer is copied because the closure outlives this call, while seen is a reference and
    // must live as long as the returned timer.
    return fixture::WhenModal([&seen, answer](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Some other modal widget is not the box, so the wait goes on.
        if (!box)
            return false;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        // Button texts may hold an ampersand marking the shortcut letter; it is removed from a
        // copy, so the names compare plainly.
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text().remove(QLatin1Char('&'));
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == answer)
                b->click();
        return true;
    });
}

TEST(QtMessageBox, ShowsTextIconAndButtonsAndReturnsTheAnswer) {
    fixture::QtTestApp();
    CWinApp app("Quorvane");
    plat::mfc::InstallQtLayer(app);
    struct Case {
        unsigned type;
        QString answer;
        int result;
        QMessageBox::Icon icon;
        int buttons;
    };
    // A type with only an icon flag has no button flag, which means a single OK button.
    const Case cases[] = {
        {MB_ICONSTOP, "OK", IDOK, QMessageBox::Critical, 1},
        {MB_YESNO | MB_ICONQUESTION, "No", IDNO, QMessageBox::Question, 2},
        {MB_YESNO | MB_ICONQUESTION, "Yes", IDYES, QMessageBox::Question, 2},
        {MB_ICONEXCLAMATION, "OK", IDOK, QMessageBox::Warning, 1},
    };
    for (const Case& c : cases) {
        Seen seen;
        // Must be in place before the next line, which blocks until the box is answered, and the
        // variable keeps the timer alive meanwhile.
        auto answer = AnswerNextBox(seen, c.answer);
        EXPECT_EQ(AfxMessageBox("No 3D hardware", c.type), c.result);
        EXPECT_EQ(seen.title, QStringLiteral("Quorvane"));
        EXPECT_EQ(seen.text, QStringLiteral("No 3D hardware"));
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons.size(), c.buttons);
    }
    plat::mfc::RemoveQtLayer();
}

}  // namespace
