// The connection procedure: proxy choice, client set-up, server version
// test with the 401/403/302 and certificate handling, the console version
// check with its self-update, and the loading of the mirror.
#pragma once

#include "shell/server_connection.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QWidget;
class TConnectionHeadStart;

// True: the client is set up for the record, the server's version is
// acceptable and the mirror is loaded with its change reader running. The
// record may come back with changed credentials or a newly trusted
// certificate. False: the user has been told why, or the program has been
// asked to terminate.
// headStart: the steps already taken for this record before the window was
// shown (connection must be its record); they are not repeated.
bool MakeConnection(TServerConnection& connection, QWidget* parent,
                    TConnectionHeadStart* headStart = nullptr);

// The server a command line names: false when it names none. A stored entry
// for its host and port wins over the command line's port, SSL flag and
// credentials. error: a port that is not a number (the record then holds
// what could be read).
bool CommandLineServer(const QStringList& arguments, TServerConnection& connection,
                       std::optional<TStoredServer>& entry, QString& error);

// The steps of a connection that need no answer from the user, taken before
// the main window is built: the proxy choice, the client set-up with the
// server's version test and the console version comparison, then the
// snapshot's download and parse on a worker thread, so that the load
// overlaps building and showing the window. The first step whose outcome
// needs the user (a login, a certificate, the update question, an error to
// show) ends the head start with that outcome kept; MakeConnection takes over
// there, so the server gets every call once and the user sees the same
// questions in the same order, after the window. Nothing but the worker
// touches the mirror until MakeConnection has waited for it.
class TConnectionHeadStart
{
public:
    // None when the command line names no usable server.
    static std::unique_ptr<TConnectionHeadStart> FromCommandLine(const QStringList& arguments);
    TConnectionHeadStart(TServerConnection connection, std::optional<TStoredServer> entry);
    ~TConnectionHeadStart(); // waits for the worker
    TConnectionHeadStart(const TConnectionHeadStart&) = delete;
    TConnectionHeadStart& operator=(const TConnectionHeadStart&) = delete;

    // The record after the proxy choice, and its stored entry.
    const TServerConnection& Connection() const { return fConnection; }
    const std::optional<TStoredServer>& Entry() const { return fEntry; }
    // Whether the snapshot load was started on the worker.
    bool LoadStarted() const { return fLoadStarted; }
    // Main-thread work that needs neither the mirror nor the server, done by
    // MakeConnection while it waits for the worker.
    std::function<void()> WhileLoading;

private:
    friend bool MakeConnection(TServerConnection&, QWidget*, TConnectionHeadStart*);
    void waitForLoad();

    TServerConnection fConnection;
    std::optional<TStoredServer> fEntry;
    bool fVersionTested = false;
    std::exception_ptr fVersionFailure;
    bool fConsoleCompared = false;
    std::exception_ptr fConsoleFailure;
    QString fDifferingCRC; // the server's console when it differs from this one
    bool fLoadStarted = false;
    std::thread fLoader;
    std::exception_ptr fLoadFailure;
};

// Compares this program (programPath; empty: the running program) with the
// server's copy; may update it. False means the program should end.
bool ConsoleVersionCheck(QWidget* parent, const QString& programPath = QString());
// Whether a console downloaded from this server may be run: only over a
// verified TLS connection (not one trusted through a pinned certificate) or
// from this computer.
bool ConsoleUpdateAllowed(const QString& host, bool useSSL, const QString& pinnedCertificate);
// Fetches the server's console, checks it and puts it in place of the
// program at programPath (the old one kept as ".old"), then starts it.
// Raises on failure (the message names the failing step).
void UpdateConsole(const QString& expectedCRC, const QString& programPath);

// Starts a new instance of the program (programPath; empty: the running
// program) for the same server.
void Reconnect(const QString& programPath = QString());

// Asks the program to end after the current handler (the start-up path ends
// on failed connections this way).
void RequestTermination();
bool TerminationRequested();
void SetTerminationHandler(std::function<void()> handler);
void ResetTerminationRequest(); // tests
