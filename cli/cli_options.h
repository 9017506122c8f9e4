// Command line of halvetra-cli: connection options, the command and its own
// options. Parsing never touches the network.
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

enum class CliCommand
{
    None,
    Help,
    Stats,
    Tree,
    Profiles,
    Watch,
    Call,
    Value,
    Location
};

// Raised for anything the command line does not allow; main prints the text
// and the usage and exits with 64.
class ECliUsage : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct CliOptions
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 3777;
    bool ssl = false;
    QString user;
    QString pin;          // SHA-256 of a certificate to accept
    int stallSeconds = 0; // 0: the client's defaults

    CliCommand command = CliCommand::None;
    bool json = false;
    int count = 0;                      // watch: stop after this many messages (0 = never)
    CliCommand then = CliCommand::None; // watch: Tree or Profiles after --count
    QString method;                     // call
    QStringList params;                 // call: one JSON text per parameter
    int id = 0;                         // value, location
};

// `args` excludes the program name. Throws ECliUsage.
CliOptions ParseCliArguments(const QStringList& args);

QString CliUsageText();
