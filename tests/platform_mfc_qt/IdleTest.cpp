// Idle processing: once per pass of the event loop while OnIdle asks for more, again after each
// message, and never while a modal box is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/qt/AppLoop.h"
#include "tests/support/QtTestApp.h"

namespace {

// Runs a CWinApp whose OnIdle logs each count and can call a hook, so a test sees when idle
// processing starts, repeats and stops. A user event posted to an object sets it off, and the
// tests then turn the event loop by hand. Receiver notes how many idle calls had been made when
// its event arrived, which puts messages and idle calls in order. Loops that wait for something
// also stop after two seconds, so a failure cannot hang the run.
class CountingApp : public CWinApp {
public:
    CountingApp() : CWinApp("Quorvane") {}
    BOOL OnIdle(LONG count) override {
        counts.push_back(count);
        // The hook is optional; it runs after the count is logged and before the answer is given.
        if (onIdle)
            onIdle(count);
        // A limit of N gives N + 1 calls: with 4, counts 0 to 3 ask for more and count 4 declines.
        // The default 0 gives a single call.
        return count < moreUntil ? TRUE : FALSE;
    }
    std::vector<LONG> counts;
    LONG moreUntil = 0;
    std::function<void(LONG)> onIdle;
};

class Receiver : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            // The pointer is null in tests that do not measure order, and 0 is then recorded.
            deliveredAfterIdleCalls = idleCallsNow ? *idleCallsNow : 0;
            return true;
        }
        return QObject::event(e);
    }
    const size_t* idleCallsNow = nullptr;
    size_t deliveredAfterIdleCalls = 0;
};

class IdleTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::QtTestApp();
        plat::mfc::InstallQtLayer(app);
    }
    void TearDown() override { plat::mfc::RemoveQtLayer(); }
    CountingApp app;
};

TEST_F(IdleTest, CountsUpOncePerPassUntilOnIdleDeclinesAndStartsAgainAfterAMessage) {
    app.moreUntil = 4;
    // The event queue takes ownership of the event, so nothing here deletes it.
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));
    plat::mfc::PumpEvents(300);
    EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2, 3, 4}));

    app.counts.clear();
    Receiver receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    plat::mfc::PumpEvents(300);
    EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2, 3, 4})) << "a message starts idle processing from count 0";
}

TEST_F(IdleTest, AMessagePostedWhileIdleRunsIsHandledBeforeTheNextTwoIdleCalls) {
    app.moreUntil = 1000000;  // like trains running: idle always wants more
    Receiver receiver;
    size_t calls = 0;
    receiver.idleCallsNow = &calls;
    size_t postedAt = 0;
    app.onIdle = [&](LONG) {
        ++calls;
        // Posting from inside the tenth call puts the message in the queue while idle processing
        // is busy.
        if (calls == 10) {
            postedAt = calls;
            QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        }
    };
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));
    QElapsedTimer clock;
    clock.start();
    while (calls < 40 && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The message may arrive as late as call 12, so at least that many calls must have run.
    ASSERT_GE(calls, 12u);
    // An event that is never delivered leaves 0 here and fails this check, since postedAt is 10.
    EXPECT_GE(receiver.deliveredAfterIdleCalls, postedAt);
    EXPECT_LE(receiver.deliveredAfterIdleCalls, postedAt + 2);
}

TEST_F(IdleTest, NoIdleCallsWhileAModalBoxIsUp) {
    app.moreUntil = 1000000;
    size_t callsWhenShown = 0, callsWhenClosing = 0;
    bool boxSeen = false;
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));
    std::unique_ptr<QTimer> answer;
    // The delay lets idle calls run first, so there is a count to compare with.
    QTimer::singleShot(30, qApp, [&] {
        callsWhenShown = app.counts.size();
        // Closed after a while with the box up; every idle call meanwhile would be one too many.
        QElapsedTimer shown;
        answer = fixture::WhenModal([&](QWidget* box) {
            // The clock starts when the box is first seen, so the 150 ms are counted with the box
            // on screen.
            if (!shown.isValid())
                shown.start();
            if (shown.elapsed() < 150)
                return false;
            callsWhenClosing = app.counts.size();
            boxSeen = true;
            box->close();
            return true;
        });
        AfxMessageBox("Invalid checksum - continue?", MB_YESNO | MB_ICONQUESTION);
    });
    QElapsedTimer clock;
    clock.start();
    // Ends early only when the box has been seen, no modal window remains and a further idle call
    // was made.
    while (clock.elapsed() < 2000 && !(boxSeen && !QApplication::activeModalWidget() && app.counts.size() > callsWhenClosing))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(boxSeen);
    EXPECT_GT(callsWhenShown, 0u) << "idle ran before the box";
    EXPECT_EQ(callsWhenClosing, callsWhenShown) << "idle ran under the modal box";
    EXPECT_GT(app.counts.size(), callsWhenClosing) << "idle runs again after the box";
}

}  // namespace
