// The steps of a connection that need no answer from the user and no window,
// begun as early as the program can: the command line's server, the proxy
// choice and the client's settings, then on a worker thread the version
// test, the console comparison and the snapshot load. Everything here builds
// with the core alone, so that the program's launcher can begin them before
// it loads the window part (shell/main.cpp).
#pragma once

#include "shell/server_connection.h"

#include <QStringList>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QWidget;
class THVTSOAPProxy;
class TConnectionHeadStart;

bool MakeConnection(TServerConnection& connection, QWidget* parent, TConnectionHeadStart* headStart);

// The server a command line names: false when it names none. A stored entry
// for its host and port wins over the command line's port, SSL flag and
// credentials. error: a port that is not a number (the record then holds
// what could be read). search: the stored servers' lookup (by default the
// one TConnectionServices holds).
using TServerSearch = std::function<std::optional<TStoredServer>(const QString& host, int port)>;
bool CommandLineServer(const QStringList& arguments, TServerConnection& connection,
                       std::optional<TStoredServer>& entry, QString& error, const TServerSearch& search = {});

struct TServerEntry;
// The start-up's view of the stored entry at index, without its password.
TStoredServer StoredServerOf(const TServerEntry& entry, int index);

// Sets up this process's client for a record with these credentials.
void InitializeClientFor(const TServerConnection& connection, const QString& username,
                         const QString& password);

// The worker's steps: the server's version test, the console version
// comparison and the snapshot's download and parse, on a worker thread with
// its own client, so that they overlap building and showing the window. The
// first step whose outcome needs the user (a login, a certificate, the
// update question, an error to show) ends the worker with that outcome kept;
// MakeConnection waits for the worker and takes over there, so the server
// gets every call once and the user sees the same questions in the same
// order, after the window. Nothing but the worker touches the mirror until
// MakeConnection has waited for it.
class TConnectionHeadStart
{
public:
    // None when the command line names no usable server (the window part's
    // way: the mirror, the switches and the program path of the running
    // application).
    static std::unique_ptr<TConnectionHeadStart> FromCommandLine(const QStringList& arguments);
    // Chooses the record's proxy, sets up the client and starts the worker
    // that fills proxy (not when it is missing or loaded already).
    // compareConsole: compare programPath with the server's console.
    TConnectionHeadStart(TServerConnection connection, std::optional<TStoredServer> entry,
                         THVTSOAPProxy* proxy, bool compareConsole, const QString& programPath);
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
    // Set by the worker when its outcome is complete; it then ends its
    // client and its thread (which returns the thread's allocator state)
    // while the main thread goes on.
    std::mutex fDoneLock;
    std::condition_variable fDoneSignal;
    bool fDone = false;
    // Written by the worker, read once it is done.
    bool fVersionTested = false;
    std::exception_ptr fVersionFailure;
    bool fConsoleCompared = false;
    std::exception_ptr fConsoleFailure;
    QString fDifferingCRC; // the server's console when it differs from this one
    bool fLoadStarted = false;
    std::exception_ptr fLoadFailure;
};

// What the launcher hands the window part: the mirror it made and the head
// start it began (none when the command line did not allow one).
struct TEarlyStart
{
    std::unique_ptr<THVTSOAPProxy> Proxy;
    std::unique_ptr<TConnectionHeadStart> HeadStart;
};

// The launcher's head start, before any application object or window
// library exists: only for a command line that names a server and that the
// application object will not change (no "-" options, no dashboard form),
// only when the server's stored entry is known without the keyring (no
// entry, or no session bus to reach a keyring), and only in English (the
// translations come with the window part); otherwise none and the window
// part begins the connection itself. Reads the stored servers without
// changing them (an older list still to be converted: none).
std::unique_ptr<TConnectionHeadStart> EarlyHeadStart(const QStringList& arguments, THVTSOAPProxy& proxy);
