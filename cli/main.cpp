// halvetra-cli: a command-line client on the core library for administrators
// and scripts.
#include "cli/cli_options.h"
#include "cli/cli_runner.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Created first: arguments() and the runner's watch event loop need the application object.
    QCoreApplication app(argc, argv);
    CliOptions options;
    try {
        // mid(1) drops the program name, as ParseCliArguments expects.
        options = ParseCliArguments(QCoreApplication::arguments().mid(1));
    } catch (const ECliUsage& e) {
        std::fprintf(stderr, "%s\n\n%s", e.what(), CliUsageText().toStdString().c_str());
        return CliExitUsage;
    }
    // Help prints to stdout and exits with 0 without any connection.
    if (options.command == CliCommand::Help) {
        std::fputs(CliUsageText().toStdString().c_str(), stdout);
        return CliExitOK;
    }
    return CliRunner(options).Run();
}
