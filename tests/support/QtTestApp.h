#pragma once
// The Qt application of a window test program, made on first use. It runs on Qt's offscreen
// platform even under a display: test programs run side by side on one display server, and the
// keyboard focus and active window of one must not move with another's. (The test of the real
// program starts it on the display itself.)
#include <QApplication>
#include <cstdlib>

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
