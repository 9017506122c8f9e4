// The console's program entry: the application object with its last-resort
// error guard, translations, the dashboard hand-over, and the run of the
// main window.
#pragma once

#include "shell/startup_clock.h"

#include <QApplication>

#include <functional>

class THVTApplication : public QApplication
{
    Q_OBJECT
public:
    THVTApplication(int& argc, char** argv);
    // No exception leaves an event handler: it is shown and the program
    // goes on.
    bool notify(QObject* receiver, QEvent* event) override;
};

struct TEarlyStart;

// The whole program: registerComponents adds the components' views and
// extension slots before the main window is made. early: the mirror and the
// head start the launcher began before the window part was loaded (none: the
// connection begins here).
int RunConsole(int argc, char** argv, const std::function<void()>& registerComponents,
               TEarlyStart* early = nullptr);
