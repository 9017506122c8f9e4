// The connection wizard: the window in which the user picks the server when
// the console starts without one. Three lists on three tabs: servers found
// on the local network (searched only while the wizard is shown), servers
// reached through the relay service, and custom servers from the stored
// list.
#pragma once

#include "connect/discovery_answer.h"

#include <QDialog>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTcpSocket;
class QTimer;
class TServerDiscovery;
class TServerList;

struct TWizardOptions
{
    // Search the local network while shown. Off when the console was given
    // a server: then no discovery socket is ever opened.
    bool Discovery = true;
    // Local addresses to search from; empty: the machine's IPv4 addresses.
    QList<QHostAddress> Addresses;
    // The relay service checked when the wizard is shown; an empty host
    // (the default) means the relay domain setting.
    QString RelayHost;
    int RelayPort = 443;
    // A line above the tabs (why the wizard is shown again); empty for none.
    QString Prompt;
};

// The server the user picked. Index: the stored entry that matched host and
// port (its address, SSL flag and credentials are used), -1 when none.
struct TWizardChoice
{
    int Index = -1;
    QString Name; // for the title when no entry matched ("?" off the local tab)
    QString Host;
    int Port = 0;
    bool UseSSL = false;
};

class TfrmConnectionWizard : public QDialog
{
    Q_OBJECT
public:
    TfrmConnectionWizard(TServerList& servers, TWizardOptions options, QWidget* parent = nullptr);
    ~TfrmConnectionWizard() override;

    // Empties the three lists and fills the stored two again; the found list
    // fills with the next answers.
    void RefreshLists();
    // An answer's server: listed once per text and SSL flag; a stored entry
    // with exactly its host and port becomes a local one (its address and
    // credentials stay as they are).
    void AddFoundServer(const TFoundServer& server);
    // "Connect": raises "Please select a server first" without a selection.
    // Calls ConnectTo when set and closes with OK when it returns true.
    void Connect();
    // "Options": the "Manage servers" dialog; OK refreshes the lists.
    void Options();

    std::optional<TWizardChoice> Choice() const { return fChoice; }
    // Makes the connection for a choice; false keeps the wizard open.
    std::function<bool(const TWizardChoice&)> ConnectTo;

    TServerDiscovery* Discovery() const { return fDiscovery; }
    QString RelayState() const;

    QTabWidget* pcServers;
    QComboBox* cboLocalServers;
    QComboBox* cboConnectServers;
    QComboBox* cboCustomServers;
    QProgressBar* aiSearching;
    QLabel* lblNoServerFound;
    QLabel* lblWhatIsConnect;
    QLabel* lblRelayState;
    QPushButton* btnConnect;
    QPushButton* btnOptions;
    QPushButton* btnCancel;
    QTimer* tmrSearch;
    QTimer* tmrHideLoading;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void search();
    void startDiscovery();
    void stopDiscovery();
    void checkRelay();
    void relayAnswered(bool reachable);
    static void insertSorted(QComboBox* box, const QString& text, const QVariant& data = {});

    TServerList& fServers;
    TWizardOptions fOptions;
    TServerDiscovery* fDiscovery = nullptr;
    QTcpSocket* fRelayProbe = nullptr;
    QTimer* tmrRelayProbe;
    std::optional<TWizardChoice> fChoice;
};

// What the console's start passes to the wizard (tests point the relay
// check and the search at loopback stand-ins here).
TWizardOptions& ConnectionWizardDefaults();

// Shows the wizard modally; the chosen server, or none when the user gave up.
std::optional<TWizardChoice> RunConnectionWizard(TServerList& servers, const TWizardOptions& options,
                                                 QWidget* parent = nullptr);
