/*
 * Turns the program's argument list into a CliOptions record and raises ECliUsage, with a readable
 * message, for anything the command line does not allow. ParseCliArguments walks the list once.
 * Connection options and --json, --count and --then may appear on either side of the command. The
 * first bare word picks the command through commandFromName, and call, value and location then
 * consume the arguments that follow them. After the walk, rules that span several options are
 * checked together. CliUsageText supplies the help text that main prints after an error and for
 * help.
 */
#include "cli/cli_options.h"

#include "core/json_bounded.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// Every parse error leaves through this throw, so callers never continue after a failure; main
// catches the distinct exception type to print the usage and exit with 64.
[[noreturn]] void fail(const QString& text)
{
    throw ECliUsage(text.toStdString());
}

// Base 10 only, so "0x10" is refused; toInt also reports failure for trailing text, an empty
// string or overflow. Example: parseInt("70000", 1, 65535, "--port") fails with "--port must be a
// number from 1 to 65535, not "70000"".
int parseInt(const QString& text, int min, int max, const QString& what)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < min || value > max)
        fail(QStringLiteral("%1 must be a number from %2 to %3, not \"%4\"")
                 .arg(what)
                 .arg(min)
                 .arg(max)
                 .arg(text));
    return value;
}

// Matching is exact and case-sensitive, so "Stats" is not a command. An unknown name yields None,
// which the caller turns into "Unknown command".
CliCommand commandFromName(const QString& name)
{
    static const struct
    {
        const char* name;
        CliCommand command;
    } table[] = {{"stats", CliCommand::Stats},       {"tree", CliCommand::Tree},
                 {"profiles", CliCommand::Profiles}, {"watch", CliCommand::Watch},
                 {"call", CliCommand::Call},         {"value", CliCommand::Value},
                 {"location", CliCommand::Location}, {"help", CliCommand::Help}};
    for (const auto& entry : table)
        if (name == QLatin1String(entry.name))
            return entry.command;
    return CliCommand::None;
}

} // namespace

CliOptions ParseCliArguments(const QStringList& args)
{
    CliOptions o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // The lambda advances the shared loop index past the value it returns, so the loop does
        // not read the value again as an option; an option given last fails with "needs a value".
        auto value = [&]() -> const QString& {
            if (i + 1 >= args.size())
                fail(QStringLiteral("%1 needs a value").arg(arg));
            return args[++i];
        };

        // Connection options are accepted before and after the command
        // (except after "call METHOD", where everything is a parameter).
        if (arg == QLatin1String("--host")) {
            o.host = value();
            // An explicit empty value such as --host "" is refused here; leaving the option out
            // keeps the default host.
            if (o.host.isEmpty())
                fail(QStringLiteral("--host needs a host name"));
        } else if (arg == QLatin1String("--port")) {
            o.port = parseInt(value(), 1, 65535, QStringLiteral("--port"));
        } else if (arg == QLatin1String("--ssl")) {
            o.ssl = true;
        } else if (arg == QLatin1String("--user")) {
            o.user = value();
        } else if (arg == QLatin1String("--pin")) {
            o.pin = value();
            // The check runs on a copy with the colons removed, while the pin is stored as typed.
            // Both "AB:CD:…" (32 pairs) and 64 plain hex digits pass, in either case.
            QString hex = o.pin;
            hex.remove(QLatin1Char(':'));
            static const QString digits = QStringLiteral("0123456789abcdefABCDEF");
            if (hex.size() != 64 ||
                !std::all_of(hex.begin(), hex.end(), [](QChar c) { return digits.contains(c); }))
                fail(QStringLiteral("--pin needs a SHA-256 fingerprint (64 hex digits)"));
        } else if (arg == QLatin1String("--stall-timeout")) {
            o.stallSeconds = parseInt(value(), 1, 86400, QStringLiteral("--stall-timeout"));
        } else if (arg == QLatin1String("--password") || arg.startsWith(QLatin1String("--password="))) {
            // A password on the command line is visible to every local user
            // through the process list.
            fail(QStringLiteral("The password is not accepted on the command line; set HALVETRA_PASSWORD"));
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            // Help returns at once, so the options after it are never parsed and the final checks
            // do not run.
            o.command = CliCommand::Help;
            return o;
        } else if (o.command == CliCommand::None && !arg.startsWith(QLatin1Char('-'))) {
            o.command = commandFromName(arg);
            if (o.command == CliCommand::None)
                fail(QStringLiteral("Unknown command %1").arg(arg));
            if (o.command == CliCommand::Help)
                return o;
            // After call, the next argument is the method even if it starts with '-'. Every
            // argument after that is a parameter, including ones like "--host", because the outer
            // loop ends below. Each parameter is parsed only to learn its status and is kept as
            // raw text; for example "abc" is Invalid and fails.
            if (o.command == CliCommand::Call) {
                if (i + 1 >= args.size())
                    fail(QStringLiteral("call needs a method name"));
                o.method = args[++i];
                for (++i; i < args.size(); ++i) {
                    hvt::TJsonStatus status = hvt::TJsonStatus::Ok;
                    hvt::ParseJsonBounded(args[i].toStdString(), &status);
                    if (status == hvt::TJsonStatus::Invalid)
                        fail(QStringLiteral("Parameter is not a JSON value: %1").arg(args[i]));
                    if (status != hvt::TJsonStatus::Ok)
                        fail(QStringLiteral("Parameter refused: %1").arg(hvt::JsonStatusText(status)));
                    o.params << args[i];
                }
                // Ends the outer loop, so nothing after the call's parameters is taken as an
                // option.
                break;
            }
            if (o.command == CliCommand::Value || o.command == CliCommand::Location) {
                if (i + 1 >= args.size())
                    fail(QStringLiteral("%1 needs an object id").arg(arg));
                // The id must fit 0..65535; for example "value 70000" fails in parseInt.
                o.id = parseInt(args[++i], 0, 65535, QStringLiteral("The object id"));
            }
        } else if (arg == QLatin1String("--json")) {
            o.json = true;
        } else if (arg == QLatin1String("--count")) {
            // The minimum is 1 because a count of 0 stands for "not given" in the checks below.
            o.count = parseInt(value(), 1, 0x7FFFFFFF, QStringLiteral("--count"));
        } else if (arg == QLatin1String("--then")) {
            const QString& what = value();
            if (what == QLatin1String("tree"))
                o.then = CliCommand::Tree;
            else if (what == QLatin1String("profiles"))
                o.then = CliCommand::Profiles;
            else
                fail(QStringLiteral("--then takes tree or profiles, not \"%1\"").arg(what));
        } else if (arg.startsWith(QLatin1Char('-'))) {
            fail(QStringLiteral("Unknown option %1").arg(arg));
        } else {
            fail(QStringLiteral("Unexpected argument %1").arg(arg));
        }
    }
    // Checks that span several options, run only after the whole list is read so that option order
    // does not matter.
    if (o.command == CliCommand::None)
        fail(QStringLiteral("No command given"));
    // A pin only means something for a TLS connection; without --ssl the
    // calls would go out in plain HTTP, unprotected.
    if (!o.pin.isEmpty() && !o.ssl)
        fail(QStringLiteral("--pin needs --ssl (a certificate pin protects HTTPS connections only)"));
    // Only tree, profiles and watch have a JSON form.
    const bool takesJson =
        o.command == CliCommand::Tree || o.command == CliCommand::Profiles || o.command == CliCommand::Watch;
    if (o.json && !takesJson)
        fail(QStringLiteral("--json is not an option of this command"));
    // A count of 0 here means --count was absent, since parseInt never accepts 0 for it.
    if ((o.count != 0 || o.then != CliCommand::None) && o.command != CliCommand::Watch)
        fail(QStringLiteral("--count and --then are options of watch"));
    if (o.then != CliCommand::None && o.count == 0)
        fail(QStringLiteral("--then needs --count"));
    return o;
}

// A fixed text; main prints it after every usage error and for help.
QString CliUsageText()
{
    return QStringLiteral(
        "usage: halvetra-cli [connection options] COMMAND [command options]\n"
        "\n"
        "Connection options:\n"
        "  --host H        server host (default 127.0.0.1)\n"
        "  --port P        server port (default 3777)\n"
        "  --ssl           use HTTPS\n"
        "  --user U        user name; the password is read from HALVETRA_PASSWORD\n"
        "  --pin SHA256    accept the server certificate with this SHA-256 fingerprint\n"
        "                  (with --ssl)\n"
        "  --stall-timeout S\n"
        "                  give up when the server sends nothing for S seconds (default 60;\n"
        "                  600 for script runs and the snapshot)\n"
        "\n"
        "Proxy: the environment decides, as in the console. http_proxy (https_proxy\n"
        "with --ssl; upper-case names too) gives the proxy as host:port or\n"
        "http://host:port/. no_proxy lists servers reached directly, separated by\n"
        "commas or blanks: a host name or address, host:port, or <local> for\n"
        "loopback and private addresses (10.x, 127.x, 169.254.x, 172.16-31.x,\n"
        "192.168.x). Names are compared by their IPv4 address. 127.0.0.1 never goes\n"
        "through a proxy.\n"
        "\n"
        "Commands:\n"
        "  stats                         object counts, profiles, snapshot size and load time\n"
        "  tree [--json]                 every object in ascending id order\n"
        "  profiles [--json]             every variable profile\n"
        "  watch [--count N] [--then tree|profiles] [--json]\n"
        "                                follow the change stream\n"
        "  call METHOD [PARAM ...]       call a server method; each PARAM is a JSON value\n"
        "                                (connection options go before call)\n"
        "  value ID                      formatted value of a variable\n"
        "  location ID                   location path of an object\n"
        "\n"
        "Exit codes: 0 success, 1 connection or call error, 2 snapshot load failed,\n"
        "3 change stream interrupted, 64 usage error.\n");
}
