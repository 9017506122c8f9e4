/*
 * Keeps one process-wide elapsed timer and prints start-up marks against it. ProgramClock reads 0
 * until StartProgramClock has run.
 */
#include "shell/startup_clock.h"

#include <QElapsedTimer>

#include <cstdio>
#include <ctime>

namespace {

QElapsedTimer& programTimer()
{
    static QElapsedTimer timer;
    return timer;
}

} // namespace

void StartProgramClock()
{
    if (!programTimer().isValid())
        programTimer().start();
}

qint64 ProgramClock()
{
    return programTimer().isValid() ? programTimer().elapsed() : 0;
}

void StartupMark(const char* step, const QString& detail)
{
    // Read once, at the first call. Setting the variable later changes nothing.
    static const bool report = qEnvironmentVariableIsSet("HVT_STARTUP_REPORT");
    if (!report)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("startup: %s %lld ms at %lld.%06ld%s%s\n", step, static_cast<long long>(ProgramClock()),
                static_cast<long long>(now.tv_sec), static_cast<long>(now.tv_nsec / 1000),
                detail.isEmpty() ? "" : " ", qPrintable(detail));
    std::fflush(stdout);
}
