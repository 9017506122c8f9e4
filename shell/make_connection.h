// The connection procedure: proxy choice, client set-up, server version
// test with the 401/403/302 and certificate handling, the console version
// check with its self-update, and the loading of the mirror.
#pragma once

#include "shell/head_start.h"

#include <functional>

class QWidget;

// True: the client is set up for the record, the server's version is
// acceptable and the mirror is loaded with its change reader running. The
// record may come back with changed credentials or a newly trusted
// certificate. False: the user has been told why, or the program has been
// asked to terminate.
// headStart: the steps already taken for this record before the window was
// shown (connection must be its record); they are not repeated.
bool MakeConnection(TServerConnection& connection, QWidget* parent,
                    TConnectionHeadStart* headStart = nullptr);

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
