// Wires the stored server list and the login dialog of the connection
// component into the start-up (TConnectionServices), and routes the
// component's message boxes through the console's own.
#pragma once

class TServerList;

// The list must outlive every connection attempt.
void InstallConnectServices(TServerList& servers);
