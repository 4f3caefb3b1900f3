#pragma once
// The Qt application of a window test program, made on first use. It runs on Qt's offscreen
// platform even under a display: test programs run side by side on one display server, and the
// keyboard focus and active window of one must not move with another's. (The test of the real
// program starts it on the display itself.)
#include <QApplication>
#include <cstdlib>
#include <memory>

namespace fixture {

inline QApplication& QtTestApp() {
    static int argc = 1;
    static char name[] = "qv-test";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace fixture

#include <QTimer>
#include <functional>

namespace fixture {

// Calls handle with the modal window each 10 ms while one is up, until handle returns true (it
// has answered it). Keep the returned timer alive for as long as the answer may be needed.
inline std::unique_ptr<QTimer> WhenModal(std::function<bool(QWidget*)> handle) {
    auto timer = std::make_unique<QTimer>();
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, qApp, [t, handle] {
        if (QWidget* modal = QApplication::activeModalWidget())
            if (handle(modal))
                t->stop();
    });
    t->start(10);
    return timer;
}

}  // namespace fixture
