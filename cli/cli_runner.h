// Runs one halvetra-cli command against a server and maps failures to the
// program's exit codes.
#pragma once

#include "cli/cli_options.h"

#include <cstdio>
#include <exception>

class THVTSOAPProxy;

enum CliExitCode
{
    CliExitOK = 0,
    CliExitCall = 1,     // connection or call error
    CliExitSnapshot = 2, // the snapshot could not be loaded
    CliExitStream = 3,   // the change stream died
    CliExitUsage = 64,
};

class CliRunner
{
public:
    explicit CliRunner(CliOptions options, FILE* out = stdout, FILE* err = stderr);
    // Needs a QCoreApplication (watch runs its event loop).
    int Run();

private:
    int runCall();
    int runLoaded();
    int connect();
    int load(THVTSOAPProxy& mirror);
    int watch(THVTSOAPProxy& mirror);
    void report(const std::exception& e);
    void write(const std::string& text, bool flush = false);

    CliOptions fOptions;
    FILE* fOut;
    FILE* fErr;
    double fLoadMs = 0;
};
