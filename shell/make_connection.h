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

// The steps of a connection that need no answer from the user, begun before
// the main window is built: the proxy choice and the client's settings here,
// then on a worker thread (with its own client) the server's version test,
// the console version comparison and the snapshot's download and parse, so
// that they overlap building and showing the window. The first step whose
// outcome needs the user (a login, a certificate, the update question, an
// error to show) ends the worker with that outcome kept; MakeConnection waits
// for the worker and takes over there, so the server gets every call once
// and the user sees the same questions in the same order, after the window.
// Nothing but the worker touches the mirror until MakeConnection has waited
// for it.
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
    // Whether the worker was started (not when the mirror is missing or
    // already loaded).
    bool Started() const { return fStarted; }
    // Main-thread work that needs neither the mirror nor the server, done by
    // MakeConnection before it waits for the worker.
    std::function<void()> WhileLoading;

private:
    friend bool MakeConnection(TServerConnection&, QWidget*, TConnectionHeadStart*);
    void waitForWorker();

    TServerConnection fConnection;
    std::optional<TStoredServer> fEntry;
    bool fStarted = false;
    std::thread fWorker;
    // Written by the worker, read once it has ended.
    bool fVersionTested = false;
    std::exception_ptr fVersionFailure;
    bool fConsoleCompared = false;
    std::exception_ptr fConsoleFailure;
    QString fDifferingCRC; // the server's console when it differs from this one
    bool fLoadStarted = false;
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
