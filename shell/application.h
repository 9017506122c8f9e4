// The console's program entry: the application object with its last-resort
// error guard, translations, the dashboard hand-over, and the run of the
// main window.
#pragma once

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

// Milliseconds since the program entry (start-up measurements).
qint64 ProgramClock();
// With HVT_STARTUP_REPORT set: "startup: STEP N ms at S.U" (N from
// ProgramClock; S.U the wall clock in seconds since the epoch, so that a
// benchmark can reckon from its own start of the process afterwards instead of
// timing each line's arrival while the program runs) and then detail, if any,
// on standard output at once, from any thread.
void StartupMark(const char* step, const QString& detail = {});

// The whole program: registerComponents adds the components' views and
// extension slots before the main window is made.
int RunConsole(int argc, char** argv, const std::function<void()>& registerComponents);
