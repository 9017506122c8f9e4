// Wires the stored server list and the login dialog of the connection
// component into the start-up (TConnectionServices).
#pragma once

class TServerList;

// The list must outlive every connection attempt.
void InstallConnectServices(TServerList& servers);
