// Start-up measurements, shared by the program's launcher and its window
// part so that both report against one clock.
#pragma once

#include <QString>

// Starts the clock at the program's entry; later calls leave it running.
void StartProgramClock();
// Milliseconds since the program entry (start-up measurements).
qint64 ProgramClock();
// With HVT_STARTUP_REPORT set: "startup: STEP N ms at S.U" (N from
// ProgramClock; S.U the wall clock in seconds since the epoch, so that a
// benchmark can reckon from its own start of the process afterwards instead of
// timing each line's arrival while the program runs) and then detail, if any,
// on standard output at once, from any thread.
void StartupMark(const char* step, const QString& detail = {});
