#pragma once
// The Qt application of a window test program, made on first use: on the display of the test run
// (xvfb-run), or on Qt's offscreen platform when there is none.
#include <QApplication>
#include <cstdlib>

namespace fixture {

inline QApplication& QtTestApp() {
    static int argc = 1;
    static char name[] = "qv-test";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace fixture
