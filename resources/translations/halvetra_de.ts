<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Application</name>
    <message>
        <source>The dashboard program %1 was not found.</source>
        <translation>Das Dashboard-Programm %1 wurde nicht gefunden.</translation>
    </message>
</context>
<context>
    <name>ChartData</name>
    <message>
        <source>Chart data is malformed!</source>
        <translation>Die Diagrammdaten sind fehlerhaft!</translation>
    </message>
</context>
<context>
    <name>ConnectServices</name>
    <message>
        <source>The stored password could not be read: %1</source>
        <translation>Das gespeicherte Passwort konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The console is not connected to %1 (%2). Choose a server to connect to, or cancel to quit.</source>
        <translation>Die Konsole ist nicht mit %1 (%2) verbunden. Wählen Sie einen Server für die Verbindung, oder brechen Sie ab, um das Programm zu beenden.</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>The console is not connected to %1 (%2). Choose a server to connect to, or quit.</source>
        <translation>Die Konsole ist nicht mit %1 (%2) verbunden. Wählen Sie einen Server für die Verbindung, oder beenden Sie das Programm.</translation>
    </message>
    <message>
        <source>Choose the server to connect to.</source>
        <translation>Wählen Sie den Server, mit dem verbunden werden soll.</translation>
    </message>
</context>
<context>
    <name>ConnectionProcedure</name>
    <message>
        <source>The server %1 presented a certificate that differs from the one you trusted.

Trusted: %2
Presented: %3

The connection was refused. If the server&apos;s certificate was replaced on purpose, select the server in &quot;%4&quot; and click &quot;%5&quot;; the next connection then shows the new certificate and asks whether to trust it.</source>
        <translation>Der Server %1 hat ein Zertifikat vorgelegt, das sich von dem vertrauten unterscheidet.

Vertraut: %2
Vorgelegt: %3

Die Verbindung wurde abgelehnt. Wurde das Zertifikat des Servers absichtlich ersetzt, wählen Sie den Server unter „%4“ und klicken Sie auf „%5“; die nächste Verbindung zeigt dann das neue Zertifikat und fragt, ob Sie ihm vertrauen.</translation>
    </message>
    <message>
        <source>Your server is currently not reachable. In most cases Halvetra Connect is not enabled on your server. This function is currently only available for Halvetra 4.0 Beta!</source>
        <translation>Ihr Server ist zurzeit nicht erreichbar. Meist ist Halvetra Connect auf Ihrem Server nicht aktiviert. Diese Funktion ist derzeit nur für Halvetra 4.0 Beta verfügbar!</translation>
    </message>
    <message>
        <source>Remote access is not enabled for seleted server!</source>
        <translation>Der Fernzugriff ist für den gewählten Server nicht aktiviert!</translation>
    </message>
    <message>
        <source>The server&apos;s console and your local console have different versions. An update is highly recommended. Ignoring this problem might result in unexpected errors. Start download?</source>
        <translation>Die Konsole des Servers und Ihre lokale Konsole haben unterschiedliche Versionen. Ein Update wird dringend empfohlen. Wird dieses Problem ignoriert, kann es zu unerwarteten Fehlern kommen. Download starten?</translation>
    </message>
    <message>
        <source>A newer management console is available on the server %1, but it can only be installed automatically over a verified encrypted connection or from this computer. Please install the new version by hand (see %2). This console continues for now.</source>
        <translation>Auf dem Server %1 ist eine neuere Verwaltungskonsole verfügbar, sie kann aber nur über eine verifizierte verschlüsselte Verbindung oder von diesem Computer aus automatisch installiert werden. Bitte installieren Sie die neue Version von Hand (siehe %2). Diese Konsole läuft vorerst weiter.</translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation>Update fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>The server sent no valid management console file</source>
        <translation>Der Server hat keine gültige Datei der Verwaltungskonsole gesendet</translation>
    </message>
    <message>
        <source>CRC mismatch for new management console file</source>
        <translation>CRC-Fehler in der neuen Datei der Verwaltungskonsole</translation>
    </message>
    <message>
        <source>Cannot delete old management console file</source>
        <translation>Die alte Datei der Verwaltungskonsole kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Cannot delete new management console file</source>
        <translation>Die neue Datei der Verwaltungskonsole kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Cannot write new management console file: %1</source>
        <translation>Die neue Datei der Verwaltungskonsole kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Cannot move old management console file</source>
        <translation>Die alte Datei der Verwaltungskonsole kann nicht verschoben werden</translation>
    </message>
    <message>
        <source>Cannot move new management console file</source>
        <translation>Die neue Datei der Verwaltungskonsole kann nicht verschoben werden</translation>
    </message>
</context>
<context>
    <name>EventDescription</name>
    <message>
        <source>On Variable Update</source>
        <translation>Bei Variablenaktualisierung</translation>
    </message>
    <message>
        <source>On Variable Change</source>
        <translation>Bei Variablenänderung</translation>
    </message>
    <message>
        <source>On Limit Exceeded</source>
        <translation>Bei Grenzüberschreitung</translation>
    </message>
    <message>
        <source>On Limit Drop</source>
        <translation>Bei Grenzunterschreitung</translation>
    </message>
    <message>
        <source>On specific Value</source>
        <translation>Bei bestimmtem Wert</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>On %1.%2.%3</source>
        <translation>Am %1.%2.%3</translation>
    </message>
    <message>
        <source>last</source>
        <translation>letzten</translation>
    </message>
    <message>
        <source>day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Every %1.%2</source>
        <translation>Jeden %1.%2</translation>
    </message>
    <message>
        <source>at %1:%2:%3</source>
        <translation>um %1:%2:%3</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Mi</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sa</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>So</translation>
    </message>
    <message>
        <source>%1 for Variable &quot;%2&quot;</source>
        <translation>%1 für Variable „%2“</translation>
    </message>
    <message>
        <source>%1 for Variable &quot;%2&quot; with Limit %3</source>
        <translation>%1 für Variable „%2“ mit Grenzwert %3</translation>
    </message>
    <message>
        <source>Schedule event</source>
        <translation>Wochenplan-Ereignis</translation>
    </message>
    <message>
        <source>Unknown Event Type</source>
        <translation>Unbekannter Ereignistyp</translation>
    </message>
    <message numerus="yes">
        <source>Every %n day(s)</source>
        <translation>
            <numerusform>Jeden Tag</numerusform>
            <numerusform>Alle %n Tage</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Every %n week(s) on no day</source>
        <translation>
            <numerusform>Jede Woche an keinem Tag</numerusform>
            <numerusform>Alle %n Wochen an keinem Tag</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Every %n week(s) on %1</source>
        <translation>
            <numerusform>Jede Woche am %1</numerusform>
            <numerusform>Alle %n Wochen am %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>On the %1 %2 every %n month(s)</source>
        <translation>
            <numerusform>Am %1 %2 jeden Monat</numerusform>
            <numerusform>Am %1 %2 alle %n Monate</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>every %n second(s)</source>
        <translation>
            <numerusform>jede Sekunde</numerusform>
            <numerusform>alle %n Sekunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>every %n minute(s)</source>
        <translation>
            <numerusform>jede Minute</numerusform>
            <numerusform>alle %n Minuten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>every %n hour(s)</source>
        <translation>
            <numerusform>jede Stunde</numerusform>
            <numerusform>alle %n Stunden</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>EventRules</name>
    <message>
        <source>Unsupported comparison type</source>
        <translation>Nicht unterstützte Vergleichsart</translation>
    </message>
    <message>
        <source>Unsupported variable type</source>
        <translation>Nicht unterstützter Variablentyp</translation>
    </message>
    <message>
        <source>Not supported condition operation</source>
        <translation>Nicht unterstützte Bedingungsverknüpfung</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>„%1“ ist kein gültiger Gleitkommawert</translation>
    </message>
</context>
<context>
    <name>JSON</name>
    <message>
        <source>The text is not valid JSON.</source>
        <translation>Der Text ist kein gültiges JSON.</translation>
    </message>
    <message>
        <source>The JSON text is nested deeper than %1 levels.</source>
        <translation>Der JSON-Text ist tiefer als %1 Ebenen verschachtelt.</translation>
    </message>
    <message>
        <source>The JSON text holds more than %1 values.</source>
        <translation>Der JSON-Text enthält mehr als %1 Werte.</translation>
    </message>
</context>
<context>
    <name>JSONRPC</name>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>JSON-RPC is not initialized yet.</source>
        <translation>JSON-RPC ist noch nicht initialisiert.</translation>
    </message>
    <message>
        <source>JSON-RPC is not initialized for this thread yet.</source>
        <translation>JSON-RPC ist für diesen Thread noch nicht initialisiert.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate has changed: its SHA-256 fingerprint is %1, but %2 was expected.</source>
        <translation>Das Zertifikat des Servers hat sich geändert: sein SHA-256-Fingerabdruck ist %1, erwartet wurde aber %2.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate could not be verified (%1). Its SHA-256 fingerprint is %2.</source>
        <translation>Das Zertifikat des Servers konnte nicht verifiziert werden (%1). Sein SHA-256-Fingerabdruck ist %2.</translation>
    </message>
    <message>
        <source>The server&apos;s response is too large: it announced %1, the limit for %2 is %3.</source>
        <translation>Die Antwort des Servers ist zu groß: angekündigt wurden %1, die Grenze für %2 liegt bei %3.</translation>
    </message>
    <message>
        <source>The server&apos;s response is too large: more than %1 for %2.</source>
        <translation>Die Antwort des Servers ist zu groß: mehr als %1 für %2.</translation>
    </message>
    <message>
        <source>Out of memory while receiving the server&apos;s response.</source>
        <translation>Kein Speicher mehr beim Empfang der Serverantwort.</translation>
    </message>
    <message>
        <source>The server stopped answering: nothing was received for %1 s (%2).</source>
        <translation>Der Server antwortet nicht mehr: %1 s lang wurde nichts empfangen (%2).</translation>
    </message>
    <message>
        <source>Could not connect to %1 port %2: the connection was not established within %3 s.</source>
        <translation>Keine Verbindung zu %1 Port %2: die Verbindung kam nicht innerhalb von %3 s zustande.</translation>
    </message>
    <message>
        <source>Malformed response from the server: a header line is too long (over 100 KB).</source>
        <translation>Fehlerhafte Antwort des Servers: eine Kopfzeile ist zu lang (über 100 KB).</translation>
    </message>
    <message>
        <source>Malformed response from the server: %1</source>
        <translation>Fehlerhafte Antwort des Servers: %1</translation>
    </message>
    <message>
        <source>The server redirected the request (%1) without naming a target.</source>
        <translation>Der Server hat die Anfrage umgeleitet (%1), ohne ein Ziel zu nennen.</translation>
    </message>
    <message>
        <source>The server redirected the request (%1) to %2. Redirects are not followed; connect to that address if you trust it.</source>
        <translation>Der Server hat die Anfrage umgeleitet (%1) nach %2. Umleitungen werden nicht verfolgt; verbinden Sie sich mit dieser Adresse, wenn Sie ihr vertrauen.</translation>
    </message>
    <message>
        <source>The server&apos;s response belongs to another request: its id is %1, the request&apos;s id is 1.</source>
        <translation>Die Antwort des Servers gehört zu einer anderen Anfrage: ihre ID ist %1, die ID der Anfrage ist 1.</translation>
    </message>
    <message>
        <source>The server&apos;s response has a null id but no error; it does not answer this request.</source>
        <translation>Die Antwort des Servers hat eine leere ID, aber keinen Fehler; sie beantwortet diese Anfrage nicht.</translation>
    </message>
    <message>
        <source>The server&apos;s response was refused. %1</source>
        <translation>Die Antwort des Servers wurde abgelehnt. %1</translation>
    </message>
    <message>
        <source>Initialize RPC can only be called from main loop!</source>
        <translation>RPC kann nur aus der Hauptschleife initialisiert werden!</translation>
    </message>
    <message>
        <source>Cannot Initialize RPC twice for one thread!</source>
        <translation>RPC kann für einen Thread nicht zweimal initialisiert werden!</translation>
    </message>
    <message>
        <source>Could not create the HTTP client.</source>
        <translation>Der HTTP-Client konnte nicht erzeugt werden.</translation>
    </message>
    <message>
        <source>Invalid response from server: %1</source>
        <translation>Ungültige Antwort vom Server: %1</translation>
    </message>
    <message>
        <source>The call to %1 was cancelled.</source>
        <translation>Der Aufruf von %1 wurde abgebrochen.</translation>
    </message>
</context>
<context>
    <name>MediaDialogs</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Add Media</source>
        <translation>Medium hinzufügen</translation>
    </message>
    <message>
        <source>Media #%1 does not exist</source>
        <translation>Medium #%1 existiert nicht</translation>
    </message>
    <message>
        <source>Edit Media</source>
        <translation>Medium bearbeiten</translation>
    </message>
    <message>
        <source>The dashboard designer is not installed. To design dashboards, install it as %1 (in the console&apos;s own folder).</source>
        <translation>Der Dashboard-Designer ist nicht installiert. Um Dashboards zu gestalten, installieren Sie ihn als %1 (im Ordner der Konsole).</translation>
    </message>
    <message>
        <source>The dashboard designer %1 could not be started.</source>
        <translation>Der Dashboard-Designer %1 konnte nicht gestartet werden.</translation>
    </message>
</context>
<context>
    <name>MessageDlg</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Halvetra Management Console</source>
        <translation>Halvetra Management Console</translation>
    </message>
    <message>
        <source>An unknown error occurred.</source>
        <translation>Ein unbekannter Fehler ist aufgetreten.</translation>
    </message>
</context>
<context>
    <name>ObjectDialogs</name>
    <message>
        <source>Object #%1 does not exist</source>
        <translation>Objekt #%1 existiert nicht</translation>
    </message>
    <message>
        <source>Object #%1 is not a link</source>
        <translation>Objekt #%1 ist kein Link</translation>
    </message>
</context>
<context>
    <name>ObjectType</name>
    <message>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <source>Instance</source>
        <translation>Instanz</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Skript</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
</context>
<context>
    <name>PasswordStore</name>
    <message>
        <source>The system keyring failed: %1</source>
        <translation>Der Schlüsselbund des Systems ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>No system keyring is available, so passwords are not saved. You will be asked for the password when you connect.</source>
        <translation>Es ist kein Schlüsselbund des Systems verfügbar, daher werden Passwörter nicht gespeichert. Beim Verbinden werden Sie nach dem Passwort gefragt.</translation>
    </message>
</context>
<context>
    <name>Platform</name>
    <message>
        <source>No web browser could be started. Open this address yourself:
%1</source>
        <translation>Es konnte kein Webbrowser gestartet werden. Öffnen Sie diese Adresse selbst:
%1</translation>
    </message>
</context>
<context>
    <name>ProxySettings</name>
    <message>
        <source>(not set)</source>
        <translation>(nicht gesetzt)</translation>
    </message>
    <message>
        <source>The console uses the proxy given by the environment of the session:

https_proxy: %1
http_proxy: %2
no_proxy: %3

To change it, set these variables in your session (for example in ~/.profile or your desktop&apos;s network settings) and start the console again. Connections to 127.0.0.1 never use a proxy.</source>
        <translation>Die Konsole verwendet den Proxy aus der Umgebung der Sitzung:

https_proxy: %1
http_proxy: %2
no_proxy: %3

Um ihn zu ändern, setzen Sie diese Variablen in Ihrer Sitzung (zum Beispiel in ~/.profile oder in den Netzwerkeinstellungen Ihres Desktops) und starten Sie die Konsole neu. Verbindungen zu 127.0.0.1 verwenden nie einen Proxy.</translation>
    </message>
</context>
<context>
    <name>ServerConnection</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist kein gültiger Ganzzahlwert</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>„%1“ ist kein gültiger Gleitkommawert</translation>
    </message>
    <message>
        <source>This management console only connects to Halvetra 4.4 or newer!</source>
        <translation>Diese Verwaltungskonsole verbindet sich nur mit Halvetra 4.4 oder neuer!</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>ServerList</name>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>Lokal</translation>
    </message>
    <message>
        <source>The stored server list is ignored:</source>
        <translation>Die gespeicherte Serverliste wird ignoriert:</translation>
    </message>
    <message>
        <source>The server list could not be saved.</source>
        <translation>Die Serverliste konnte nicht gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>TCommandPalette</name>
    <message>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <source>Instance</source>
        <translation>Instanz</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Skript</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Search objects by name, path, ident or ID, and commands</source>
        <translation>Objekte nach Name, Pfad, Ident oder ID suchen, und Befehle</translation>
    </message>
    <message>
        <source>Enter: open or run · Alt+Enter: show in the location tree · Esc: close</source>
        <translation>Enter: öffnen oder ausführen · Alt+Enter: im Objektbaum zeigen · Esc: schließen</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Location Tree (logical)</source>
        <translation>Objektbaum (logisch)</translation>
    </message>
    <message>
        <source>Location Tree (physical)</source>
        <translation>Objektbaum (physisch)</translation>
    </message>
    <message>
        <source>Location Tree (list)</source>
        <translation>Objektbaum (Liste)</translation>
    </message>
    <message>
        <source>Add View...</source>
        <translation>Ansicht hinzufügen...</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add Object...</source>
        <translation>Objekt hinzufügen...</translation>
    </message>
    <message>
        <source>new create</source>
        <translation>neu erstellen new create</translation>
    </message>
    <message>
        <source>Add Category</source>
        <translation>Kategorie hinzufügen</translation>
    </message>
    <message>
        <source>new create folder</source>
        <translation>neu erstellen ordner new create folder</translation>
    </message>
    <message>
        <source>Add Instance</source>
        <translation>Instanz hinzufügen</translation>
    </message>
    <message>
        <source>new create module</source>
        <translation>neu erstellen modul new create module</translation>
    </message>
    <message>
        <source>Add Configurator</source>
        <translation>Konfigurator hinzufügen</translation>
    </message>
    <message>
        <source>new create instance</source>
        <translation>neu erstellen instanz new create instance</translation>
    </message>
    <message>
        <source>Add Variable</source>
        <translation>Variable hinzufügen</translation>
    </message>
    <message>
        <source>Add Script</source>
        <translation>Skript hinzufügen</translation>
    </message>
    <message>
        <source>new create php</source>
        <translation>neu erstellen php new create php</translation>
    </message>
    <message>
        <source>Add Event</source>
        <translation>Ereignis hinzufügen</translation>
    </message>
    <message>
        <source>new create trigger cyclic schedule</source>
        <translation>neu erstellen auslöser zyklisch wochenplan new create trigger cyclic schedule</translation>
    </message>
    <message>
        <source>Add Media</source>
        <translation>Medium hinzufügen</translation>
    </message>
    <message>
        <source>new create image sound document</source>
        <translation>neu erstellen bild ton dokument new create image sound document</translation>
    </message>
    <message>
        <source>Add Link</source>
        <translation>Link hinzufügen</translation>
    </message>
    <message>
        <source>Add Dashboard Form</source>
        <translation>Dashboard-Formular hinzufügen</translation>
    </message>
    <message>
        <source>new create form</source>
        <translation>neu erstellen formular new create form</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Modules</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>libraries list</source>
        <translation>bibliotheken liste libraries list</translation>
    </message>
    <message>
        <source>Expert Options</source>
        <translation>Expertenoptionen</translation>
    </message>
    <message>
        <source>options</source>
        <translation>optionen options</translation>
    </message>
    <message>
        <source>Security Options</source>
        <translation>Sicherheitsoptionen</translation>
    </message>
    <message>
        <source>password encryption</source>
        <translation>passwort verschlüsselung password encryption</translation>
    </message>
    <message>
        <source>Reset layout</source>
        <translation>Layout zurücksetzen</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>docking tabs</source>
        <translation>andocken registerkarten docking tabs</translation>
    </message>
    <message>
        <source>Switch to %1 (%2)</source>
        <translation>Zu %1 (%2) wechseln</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>connect server</source>
        <translation>server verbinden connect server</translation>
    </message>
    <message>
        <source>The console could not be started.</source>
        <translation>Die Konsole konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>(unnamed)</source>
        <translation>(unbenannt)</translation>
    </message>
    <message>
        <source>The object is not shown in the location tree.</source>
        <translation>Das Objekt wird im Objektbaum nicht angezeigt.</translation>
    </message>
    <message>
        <source>Object #%1 does not exist</source>
        <translation>Objekt #%1 existiert nicht</translation>
    </message>
</context>
<context>
    <name>TConnectionStatusBar</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Plain HTTP</source>
        <translation>Unverschlüsseltes HTTP</translation>
    </message>
    <message>
        <source>Not encrypted: passwords and data travel readable on the network.</source>
        <translation>Nicht verschlüsselt: Passwörter und Daten gehen lesbar über das Netzwerk.</translation>
    </message>
    <message>
        <source>TLS pinned</source>
        <translation>TLS gepinnt</translation>
    </message>
    <message>
        <source>The certificate did not verify; you trusted it by its SHA-256 fingerprint:
%1</source>
        <translation>Das Zertifikat wurde nicht verifiziert; Sie haben ihm über seinen SHA-256-Fingerabdruck vertraut:
%1</translation>
    </message>
    <message>
        <source>TLS verified</source>
        <translation>TLS verifiziert</translation>
    </message>
    <message>
        <source>The certificate was verified by a trusted authority.</source>
        <translation>Das Zertifikat wurde von einer vertrauenswürdigen Stelle verifiziert.</translation>
    </message>
    <message>
        <source>The certificate was verified by a trusted authority. SHA-256 fingerprint:
%1</source>
        <translation>Das Zertifikat wurde von einer vertrauenswürdigen Stelle verifiziert. SHA-256-Fingerabdruck:
%1</translation>
    </message>
    <message numerus="yes">
        <source>Reconnecting in %n s</source>
        <translation>
            <numerusform>Neuverbindung in %n s</numerusform>
            <numerusform>Neuverbindung in %n s</numerusform>
        </translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation>Verbindung wird wiederhergestellt...</translation>
    </message>
    <message>
        <source>Stream lost</source>
        <translation>Änderungsstrom verloren</translation>
    </message>
    <message numerus="yes">
        <source>Behind by %n record(s)</source>
        <translation>
            <numerusform>%n Datensatz im Rückstand</numerusform>
            <numerusform>%n Datensätze im Rückstand</numerusform>
        </translation>
    </message>
    <message>
        <source>Changes received from the server and not yet shown.</source>
        <translation>Vom Server empfangene, noch nicht angezeigte Änderungen.</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Every change the server reported is shown.</source>
        <translation>Jede vom Server gemeldete Änderung wird angezeigt.</translation>
    </message>
    <message>
        <source>Poll: -</source>
        <translation>Abfrage: -</translation>
    </message>
    <message>
        <source>Poll: %1 ms</source>
        <translation>Abfrage: %1 ms</translation>
    </message>
    <message>
        <source>Round-trip time of the last poll for changes.</source>
        <translation>Umlaufzeit der letzten Abfrage nach Änderungen.</translation>
    </message>
</context>
<context>
    <name>TDebugRowModel</name>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Daten</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
</context>
<context>
    <name>TFileSearchDialog</name>
    <message>
        <source>Replace in scripts</source>
        <translation>In Skripten ersetzen</translation>
    </message>
    <message>
        <source>Search in scripts</source>
        <translation>In Skripten suchen</translation>
    </message>
    <message>
        <source>Replace for:</source>
        <translation>Ersetzen:</translation>
    </message>
    <message>
        <source>Search for:</source>
        <translation>Suchen nach:</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>Ersetzen durch:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Replace in current script</source>
        <translation>Im aktuellen Skript ersetzen</translation>
    </message>
    <message>
        <source>Search in current script</source>
        <translation>Im aktuellen Skript suchen</translation>
    </message>
    <message>
        <source>Replace in open scripts</source>
        <translation>In geöffneten Skripten ersetzen</translation>
    </message>
    <message>
        <source>Search in open scripts</source>
        <translation>In geöffneten Skripten suchen</translation>
    </message>
    <message>
        <source>Replace in all scripts</source>
        <translation>In allen Skripten ersetzen</translation>
    </message>
    <message>
        <source>Search in all scripts</source>
        <translation>In allen Skripten suchen</translation>
    </message>
    <message>
        <source>This operation cannot be undone! Continue?</source>
        <translation>Dieser Vorgang kann nicht rückgängig gemacht werden! Fortfahren?</translation>
    </message>
</context>
<context>
    <name>TFormList</name>
    <message>
        <source>Transparent</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>The list value is not an array</source>
        <translation>Der Listenwert ist kein Array</translation>
    </message>
    <message>
        <source>Do you really want to delete this item?</source>
        <translation>Wollen Sie dieses Element wirklich löschen?</translation>
    </message>
    <message>
        <source>You cannot sort by this column</source>
        <translation>Nach dieser Spalte kann nicht sortiert werden</translation>
    </message>
</context>
<context>
    <name>TFunctionCache</name>
    <message>
        <source>The server&apos;s function list is not a list of names</source>
        <translation>Die Funktionsliste des Servers ist keine Liste von Namen</translation>
    </message>
    <message>
        <source>The server&apos;s function descriptions are not a list</source>
        <translation>Die Funktionsbeschreibungen des Servers sind keine Liste</translation>
    </message>
</context>
<context>
    <name>TFunctionParameters</name>
    <message>
        <source>&apos;%1&apos; is not a valid %2 value</source>
        <translation>„%1“ ist kein gültiger %2-Wert</translation>
    </message>
    <message>
        <source>No function selected.</source>
        <translation>Keine Funktion gewählt.</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>No parameters</source>
        <translation>Keine Parameter</translation>
    </message>
</context>
<context>
    <name>THVTSOAPProxy</name>
    <message>
        <source>True</source>
        <translation>Wahr</translation>
    </message>
    <message>
        <source>False</source>
        <translation>Falsch</translation>
    </message>
    <message>
        <source>In most cases the settings.json file is corrupted. Please shutdown the Halvetra service and restart with a settings.json from the backup folder!</source>
        <translation>Meist ist die Datei settings.json beschädigt. Bitte beenden Sie den Halvetra-Dienst und starten Sie ihn mit einer settings.json aus dem Backup-Ordner neu!</translation>
    </message>
    <message>
        <source>Could not parse snapshot. In most cases the settings.json file is corrupted. Please shutdown the Halvetra service and restart with a settings.json from the backup folder!</source>
        <translation>Der Snapshot konnte nicht gelesen werden. Meist ist die Datei settings.json beschädigt. Bitte beenden Sie den Halvetra-Dienst und starten Sie ihn mit einer settings.json aus dem Backup-Ordner neu!</translation>
    </message>
    <message>
        <source>Could not load profile %1. %2</source>
        <translation>Profil %1 konnte nicht geladen werden. %2</translation>
    </message>
    <message>
        <source>Could not load object %1. %2</source>
        <translation>Objekt %1 konnte nicht geladen werden. %2</translation>
    </message>
    <message>
        <source>Do load snapshot twice</source>
        <translation>Snapshot doppelt geladen</translation>
    </message>
    <message>
        <source>Could not read kernel dir from server! (%1)</source>
        <translation>Das Kernel-Verzeichnis konnte nicht vom Server gelesen werden! (%1)</translation>
    </message>
    <message>
        <source>Could not download snapshot from server! (%1)</source>
        <translation>Der Snapshot konnte nicht vom Server geladen werden! (%1)</translation>
    </message>
    <message>
        <source>The snapshot cannot be unloaded while the change reader exists</source>
        <translation>Der Snapshot kann nicht entladen werden, solange der Änderungsleser existiert</translation>
    </message>
    <message>
        <source>Proxy not loaded. This should never happen!</source>
        <translation>Proxy nicht geladen. Das sollte nie passieren!</translation>
    </message>
    <message>
        <source>Unnamed Object (ID: %1)</source>
        <translation>Unbenanntes Objekt (ID: %1)</translation>
    </message>
    <message>
        <source>SnapshotChangesReader already started</source>
        <translation>Der Änderungsleser läuft bereits</translation>
    </message>
    <message>
        <source>SnapshotChangesReader not started</source>
        <translation>Der Änderungsleser läuft nicht</translation>
    </message>
    <message>
        <source>Object #%1 does not exist</source>
        <translation>Objekt #%1 existiert nicht</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keins</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>k. A.</translation>
    </message>
    <message>
        <source>Invalid profile type</source>
        <translation>Ungültiger Profiltyp</translation>
    </message>
    <message>
        <source>Invalid profile</source>
        <translation>Ungültiges Profil</translation>
    </message>
    <message>
        <source>Format error</source>
        <translation>Formatfehler</translation>
    </message>
    <message>
        <source>Invalid snapshot changes record</source>
        <translation>Ungültiger Datensatz im Änderungsstrom</translation>
    </message>
    <message>
        <source>Invalid data type for snapshot changes</source>
        <translation>Ungültiger Datentyp im Änderungsstrom</translation>
    </message>
    <message>
        <source>Invalid response for snapshot changes</source>
        <translation>Ungültige Antwort im Änderungsstrom</translation>
    </message>
    <message>
        <source>Connection to the Halvetra server was interrupted.<byte value="xd"/>
<byte value="xd"/>
Either the Halvetra service has been stopped, a webserver configuration has changed or too many messages were received at once. Please restart the Halvetra management console to proceed. <byte value="xd"/>
<byte value="xd"/>
(%1)</source>
        <translation>Die Verbindung zum Halvetra-Server wurde unterbrochen.<byte value="xd"/>
<byte value="xd"/>
Entweder wurde der Halvetra-Dienst beendet, eine Webserver-Konfiguration wurde geändert oder es kamen zu viele Meldungen auf einmal. Bitte starten Sie die Halvetra-Verwaltungskonsole neu, um fortzufahren. <byte value="xd"/>
<byte value="xd"/>
(%1)</translation>
    </message>
    <message>
        <source>Soruce/Pattern exceeds length of 255 chars</source>
        <translation>Quelle/Muster ist länger als 255 Zeichen</translation>
    </message>
</context>
<context>
    <name>THVTStartScriptThread</name>
    <message>
        <source>The script could not be run.</source>
        <translation>Das Skript konnte nicht ausgeführt werden.</translation>
    </message>
</context>
<context>
    <name>TLocationModel</name>
    <message>
        <source>N/A</source>
        <translation>k. A.</translation>
    </message>
    <message>
        <source>I/O Instances</source>
        <translation>I/O-Instanzen</translation>
    </message>
    <message>
        <source>Splitter Instances</source>
        <translation>Splitter-Instanzen</translation>
    </message>
    <message>
        <source>Core Instances</source>
        <translation>Kern-Instanzen</translation>
    </message>
    <message>
        <source>Configurator Instances</source>
        <translation>Konfigurator-Instanzen</translation>
    </message>
    <message>
        <source>Media Files</source>
        <translation>Mediendateien</translation>
    </message>
    <message>
        <source>Unconnected Instances</source>
        <translation>Nicht verbundene Instanzen</translation>
    </message>
    <message>
        <source>Location\Object</source>
        <translation>Ort\Objekt</translation>
    </message>
    <message>
        <source>ObjectID</source>
        <translation>Objekt-ID</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Updated</source>
        <translation>Aktualisiert</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>Ungültig</translation>
    </message>
    <message>
        <source>Event: %1</source>
        <translation>Ereignis: %1</translation>
    </message>
    <message>
        <source>%1 (Event: %2)</source>
        <translation>%1 (Ereignis: %2)</translation>
    </message>
    <message>
        <source>Link: %1</source>
        <translation>Link: %1</translation>
    </message>
    <message>
        <source>%1 (Link: %2)</source>
        <translation>%1 (Link: %2)</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Skript</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
</context>
<context>
    <name>TManageDialog</name>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>TMessageLogModel</name>
    <message>
        <source>Date/Time</source>
        <translation>Datum/Zeit</translation>
    </message>
    <message>
        <source>Sender</source>
        <translation>Absender</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
</context>
<context>
    <name>TMirrorResync</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>TPagedDialog</name>
    <message>
        <source>&lt;&lt; Back</source>
        <translation>&lt;&lt; Zurück</translation>
    </message>
    <message>
        <source>Next &gt;&gt;</source>
        <translation>Weiter &gt;&gt;</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>TProfileEditorDialog</name>
    <message>
        <source>Profiles</source>
        <translation>Profile</translation>
    </message>
</context>
<context>
    <name>TPropertyPageFrame</name>
    <message>
        <source>This Instance does not support searching</source>
        <translation>Diese Instanz unterstützt keine Suche</translation>
    </message>
</context>
<context>
    <name>TScriptTablePage</name>
    <message>
        <source>The table is not a JSON array</source>
        <translation>Die Tabelle ist kein JSON-Array</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keins</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Do you really want to delete this item?</source>
        <translation>Wollen Sie dieses Element wirklich löschen?</translation>
    </message>
</context>
<context>
    <name>TStreamRecoveryBar</name>
    <message>
        <source>%1 (%2): deleted on the server; its view closes</source>
        <translation>%1 (%2): auf dem Server gelöscht; seine Ansicht wird geschlossen</translation>
    </message>
    <message>
        <source>%1 (%2): changed on the server; your edits are kept</source>
        <translation>%1 (%2): auf dem Server geändert; Ihre Änderungen bleiben erhalten</translation>
    </message>
    <message>
        <source>Reconnected; the console is in sync with the server again. While the connection was lost the server changed objects that open views have unsaved edits of:</source>
        <translation>Wieder verbunden; die Konsole ist wieder mit dem Server abgeglichen. Während die Verbindung unterbrochen war, hat der Server Objekte geändert, zu denen offene Ansichten ungespeicherte Änderungen haben:</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Schließen</translation>
    </message>
    <message numerus="yes">
        <source>Reconnecting in %n s...</source>
        <translation>
            <numerusform>Neuverbindung in %n s...</numerusform>
            <numerusform>Neuverbindung in %n s...</numerusform>
        </translation>
    </message>
    <message>
        <source>Retry now</source>
        <translation>Jetzt erneut versuchen</translation>
    </message>
    <message>
        <source>Reconnecting: loading the server&apos;s objects...</source>
        <translation>Neuverbindung: die Objekte des Servers werden geladen...</translation>
    </message>
    <message>
        <source>Reconnecting: bringing the views up to date (%1 of %2 changes)...</source>
        <translation>Neuverbindung: die Ansichten werden aktualisiert (%1 von %2 Änderungen)...</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Grund: %1</translation>
    </message>
</context>
<context>
    <name>TThemeMenu</name>
    <message>
        <source>&amp;Theme</source>
        <translation>&amp;Farbschema</translation>
    </message>
    <message>
        <source>&amp;System</source>
        <translation>&amp;System</translation>
    </message>
    <message>
        <source>&amp;Light</source>
        <translation>&amp;Hell</translation>
    </message>
    <message>
        <source>&amp;Dark</source>
        <translation>&amp;Dunkel</translation>
    </message>
</context>
<context>
    <name>TViewContainer</name>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>Neuer Name:</translation>
    </message>
    <message>
        <source>Do you want to save changes?</source>
        <translation>Wollen Sie die Änderungen speichern?</translation>
    </message>
    <message>
        <source>Rename...</source>
        <translation>Umbenennen...</translation>
    </message>
    <message>
        <source>Dock</source>
        <translation>Andocken</translation>
    </message>
    <message>
        <source>Float</source>
        <translation>Abdocken</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>TfrmACView</name>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Timestamp</source>
        <translation>Zeitstempel</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>No records available...</source>
        <translation>Keine Datensätze vorhanden...</translation>
    </message>
    <message>
        <source>Not all records are beeing shown...</source>
        <translation>Es werden nicht alle Datensätze angezeigt...</translation>
    </message>
    <message>
        <source>Load all records...</source>
        <translation>Alle Datensätze laden...</translation>
    </message>
    <message>
        <source>Previous day</source>
        <translation>Vorheriger Tag</translation>
    </message>
    <message>
        <source>True</source>
        <translation>Wahr</translation>
    </message>
    <message>
        <source>False</source>
        <translation>Falsch</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>Ungültig</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this record?</source>
        <translation>Wollen Sie diesen Datensatz wirklich löschen?</translation>
    </message>
</context>
<context>
    <name>TfrmAddCategory</name>
    <message>
        <source>Add Category</source>
        <translation>Kategorie hinzufügen</translation>
    </message>
    <message>
        <source>Add Categories to achieve better project structures</source>
        <translation>Fügen Sie Kategorien hinzu, um Ihr Projekt besser zu gliedern</translation>
    </message>
    <message>
        <source>Name field is empty!</source>
        <translation>Das Namensfeld ist leer!</translation>
    </message>
</context>
<context>
    <name>TfrmAddCommand</name>
    <message>
        <source>Add code</source>
        <translation>Code hinzufügen</translation>
    </message>
    <message>
        <source>Add a code to your script</source>
        <translation>Fügen Sie Ihrem Skript Code hinzu</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Gerät:</translation>
    </message>
    <message>
        <source>No device selected</source>
        <translation>Kein Gerät gewählt</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Show only functions for selected device</source>
        <translation>Nur Funktionen des gewählten Geräts anzeigen</translation>
    </message>
    <message>
        <source>Will show only functions that are available through created instances.</source>
        <translation>Zeigt nur Funktionen, die über angelegte Instanzen verfügbar sind.</translation>
    </message>
    <message>
        <source>Show all functions*</source>
        <translation>Alle Funktionen anzeigen*</translation>
    </message>
    <message>
        <source>Will also include system functions (HVT_*)</source>
        <translation>Schließt auch Systemfunktionen ein (HVT_*)</translation>
    </message>
    <message>
        <source>See documentation for all available functions</source>
        <translation>Alle verfügbaren Funktionen finden Sie in der Dokumentation</translation>
    </message>
    <message>
        <source>Function:</source>
        <translation>Funktion:</translation>
    </message>
    <message>
        <source>Show only action functions</source>
        <translation>Nur Aktionsfunktionen anzeigen</translation>
    </message>
    <message>
        <source>The following code will be inserted. Press OK to continue.</source>
        <translation>Der folgende Code wird eingefügt. Drücken Sie OK, um fortzufahren.</translation>
    </message>
    <message>
        <source>&lt;&lt; Back</source>
        <translation>&lt;&lt; Zurück</translation>
    </message>
    <message>
        <source>Next &gt;&gt;</source>
        <translation>Weiter &gt;&gt;</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>No device selected!</source>
        <translation>Kein Gerät gewählt!</translation>
    </message>
    <message>
        <source>Please select function first!</source>
        <translation>Bitte wählen Sie zuerst eine Funktion!</translation>
    </message>
</context>
<context>
    <name>TfrmAddEvent</name>
    <message>
        <source>Edit Event</source>
        <translation>Ereignis bearbeiten</translation>
    </message>
    <message>
        <source>Add Event</source>
        <translation>Ereignis hinzufügen</translation>
    </message>
    <message>
        <source>Events can start scripts on specific changes or on a cyclic basis</source>
        <translation>Ereignisse können Skripte bei bestimmten Änderungen oder zyklisch starten</translation>
    </message>
    <message>
        <source>Event is active?</source>
        <translation>Ereignis aktiv?</translation>
    </message>
    <message>
        <source>Trigger Event</source>
        <translation>Ausgelöstes Ereignis</translation>
    </message>
    <message>
        <source>Trigger Events can be configured to start scripts when a certain variable change occours</source>
        <translation>Ausgelöste Ereignisse können so eingestellt werden, dass sie Skripte starten, wenn sich eine bestimmte Variable ändert</translation>
    </message>
    <message>
        <source>Cyclic Event</source>
        <translation>Zyklisches Ereignis</translation>
    </message>
    <message>
        <source>Cyclic Events can start scripts after a defined period of time or once on a special date/time</source>
        <translation>Zyklische Ereignisse können Skripte nach einer festgelegten Zeitspanne oder einmal zu einem bestimmten Datum/einer bestimmten Zeit starten</translation>
    </message>
    <message>
        <source>Schedule Event</source>
        <translation>Wochenplan-Ereignis</translation>
    </message>
    <message>
        <source>Schedule Events can start scripts on different time points throughout the week</source>
        <translation>Wochenplan-Ereignisse können Skripte zu verschiedenen Zeitpunkten über die Woche verteilt starten</translation>
    </message>
    <message>
        <source>Invalid eventtype selected!</source>
        <translation>Ungültiger Ereignistyp gewählt!</translation>
    </message>
    <message>
        <source>No variable selected</source>
        <translation>Keine Variable gewählt</translation>
    </message>
    <message>
        <source>Start date must be same or before end date!</source>
        <translation>Das Startdatum muss gleich dem oder vor dem Enddatum liegen!</translation>
    </message>
    <message>
        <source>Start time must be same or before end time!</source>
        <translation>Die Startzeit muss gleich der oder vor der Endzeit liegen!</translation>
    </message>
    <message>
        <source>This step is not allowed</source>
        <translation>Dieser Schritt ist nicht erlaubt</translation>
    </message>
    <message>
        <source>No target selected</source>
        <translation>Kein Ziel gewählt</translation>
    </message>
    <message>
        <source>At least two (2) actions are required</source>
        <translation>Mindestens zwei (2) Aktionen sind nötig</translation>
    </message>
    <message>
        <source>No Variable selected</source>
        <translation>Keine Variable gewählt</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Variable:</source>
        <translation>Variable:</translation>
    </message>
    <message>
        <source>On Variable Change</source>
        <translation>Bei Variablenänderung</translation>
    </message>
    <message>
        <source>On Variable Update</source>
        <translation>Bei Variablenaktualisierung</translation>
    </message>
    <message>
        <source>On Limit Drop</source>
        <translation>Bei Grenzunterschreitung</translation>
    </message>
    <message>
        <source>On Limit Exceed</source>
        <translation>Bei Grenzüberschreitung</translation>
    </message>
    <message>
        <source>On specific Value</source>
        <translation>Bei bestimmtem Wert</translation>
    </message>
    <message>
        <source>Trigger:</source>
        <translation>Auslöser:</translation>
    </message>
    <message>
        <source>False</source>
        <translation>Falsch</translation>
    </message>
    <message>
        <source>True</source>
        <translation>Wahr</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>Wert:</translation>
    </message>
    <message>
        <source>Execute subsequent events</source>
        <translation>Nachfolgende Ereignisse ausführen</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Optionen:</translation>
    </message>
    <message>
        <source>Add more conditions for execution</source>
        <translation>Weitere Bedingungen für die Ausführung hinzufügen</translation>
    </message>
    <message>
        <source>Conditions:</source>
        <translation>Bedingungen:</translation>
    </message>
    <message>
        <source>Invalid triggertype selected!</source>
        <translation>Ungültiger Auslösertyp gewählt!</translation>
    </message>
    <message>
        <source>You can optionally add rules that need to be true before the event will start the action.</source>
        <translation>Sie können optional Regeln hinzufügen, die erfüllt sein müssen, bevor das Ereignis die Aktion startet.</translation>
    </message>
    <message>
        <source>All rules must be met</source>
        <translation>Alle Regeln müssen erfüllt sein</translation>
    </message>
    <message>
        <source>At least one rule must be met</source>
        <translation>Mindestens eine Regel muss erfüllt sein</translation>
    </message>
    <message>
        <source>Editing of complex conditions is not supported yet</source>
        <translation>Das Bearbeiten komplexer Bedingungen wird noch nicht unterstützt</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Comparison</source>
        <translation>Vergleich</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Live-Status:</source>
        <translation>Live-Status:</translation>
    </message>
    <message>
        <source>Do you really want to delete this rule?</source>
        <translation>Wollen Sie diese Regel wirklich löschen?</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Variable #%1 does not exist</source>
        <translation>Variable #%1 existiert nicht</translation>
    </message>
    <message>
        <source>Current Date</source>
        <translation>Aktuelles Datum</translation>
    </message>
    <message>
        <source>Current Time</source>
        <translation>Aktuelle Zeit</translation>
    </message>
    <message>
        <source>Event is not active.</source>
        <translation>Das Ereignis ist nicht aktiv.</translation>
    </message>
    <message>
        <source>Action will start!</source>
        <translation>Die Aktion wird gestartet!</translation>
    </message>
    <message>
        <source>Action is blocked.</source>
        <translation>Die Aktion ist blockiert.</translation>
    </message>
    <message>
        <source>(None)</source>
        <translation>(Keine)</translation>
    </message>
    <message>
        <source>Divide by 10</source>
        <translation>Durch 10 teilen</translation>
    </message>
    <message>
        <source>Multiply by 10</source>
        <translation>Mit 10 multiplizieren</translation>
    </message>
    <message>
        <source>Use Current Time</source>
        <translation>Aktuelle Zeit verwenden</translation>
    </message>
    <message>
        <source>Hide Object</source>
        <translation>Objekt verbergen</translation>
    </message>
    <message>
        <source>Show Object</source>
        <translation>Objekt anzeigen</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keins</translation>
    </message>
    <message>
        <source>Target:</source>
        <translation>Ziel:</translation>
    </message>
    <message>
        <source>Start Script</source>
        <translation>Skript starten</translation>
    </message>
    <message>
        <source>Modify Variable</source>
        <translation>Variable ändern</translation>
    </message>
    <message>
        <source>Execute Device</source>
        <translation>Gerät schalten</translation>
    </message>
    <message>
        <source>Execute Code</source>
        <translation>Code ausführen</translation>
    </message>
    <message>
        <source>Action:</source>
        <translation>Aktion:</translation>
    </message>
    <message>
        <source>Template:</source>
        <translation>Vorlage:</translation>
    </message>
    <message>
        <source>Show code editor</source>
        <translation>Code-Editor anzeigen</translation>
    </message>
    <message>
        <source>Please select a template or press &quot;show code editor&quot;</source>
        <translation>Bitte wählen Sie eine Vorlage oder drücken Sie „Code-Editor anzeigen“</translation>
    </message>
    <message>
        <source>None (PHP-Code)</source>
        <translation>Keine (PHP-Code)</translation>
    </message>
    <message>
        <source>Function:</source>
        <translation>Funktion:</translation>
    </message>
    <message>
        <source>Add Code</source>
        <translation>Code hinzufügen</translation>
    </message>
    <message>
        <source>Parameters:</source>
        <translation>Parameter:</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist kein gültiger Ganzzahlwert</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>„%1“ ist kein gültiger Gleitkommawert</translation>
    </message>
    <message>
        <source>Date pattern</source>
        <translation>Datumsmuster</translation>
    </message>
    <message>
        <source>Once</source>
        <translation>Einmalig</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wöchentlich</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Monatlich</translation>
    </message>
    <message>
        <source>Yearly</source>
        <translation>Jährlich</translation>
    </message>
    <message>
        <source>Do dot check Date</source>
        <translation>Datum nicht prüfen</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Every</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>day(s)</source>
        <translation>Tag(e)</translation>
    </message>
    <message>
        <source>week(s) on</source>
        <translation>Woche(n) am</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>On the</source>
        <translation>Am</translation>
    </message>
    <message>
        <source>every</source>
        <translation>alle</translation>
    </message>
    <message>
        <source>month(s)</source>
        <translation>Monat(e)</translation>
    </message>
    <message>
        <source>January</source>
        <translation>Januar</translation>
    </message>
    <message>
        <source>February</source>
        <translation>Februar</translation>
    </message>
    <message>
        <source>March</source>
        <translation>März</translation>
    </message>
    <message>
        <source>April</source>
        <translation>April</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>June</source>
        <translation>Juni</translation>
    </message>
    <message>
        <source>July</source>
        <translation>Juli</translation>
    </message>
    <message>
        <source>August</source>
        <translation>August</translation>
    </message>
    <message>
        <source>September</source>
        <translation>September</translation>
    </message>
    <message>
        <source>October</source>
        <translation>Oktober</translation>
    </message>
    <message>
        <source>November</source>
        <translation>November</translation>
    </message>
    <message>
        <source>December</source>
        <translation>Dezember</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Am</translation>
    </message>
    <message>
        <source>Do not end</source>
        <translation>Kein Ende</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Time pattern</source>
        <translation>Zeitmuster</translation>
    </message>
    <message>
        <source>Every second</source>
        <translation>Jede Sekunde</translation>
    </message>
    <message>
        <source>Every minute</source>
        <translation>Jede Minute</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Stündlich</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Zeit:</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <source>last</source>
        <translation>letzten</translation>
    </message>
    <message>
        <source>Schedule configuration is only possible within your Vistrel visualization!</source>
        <translation>Die Wochenplan-Konfiguration ist nur in Ihrer Vistrel-Visualisierung möglich!</translation>
    </message>
    <message>
        <source>Create groups for weekdays (Mon-Fri) and weekends (Sat/Sun)</source>
        <translation>Gruppen für Wochentage (Mo–Fr) und Wochenende (Sa/So) anlegen</translation>
    </message>
    <message>
        <source>Create seperate groups for each day</source>
        <translation>Eine eigene Gruppe für jeden Tag anlegen</translation>
    </message>
    <message>
        <source>Create one group for all days (Mon-Sun)</source>
        <translation>Eine Gruppe für alle Tage (Mo–So) anlegen</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Schedule states</source>
        <translation>Wochenplan-Zustände</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Edit name</source>
        <translation>Name bearbeiten</translation>
    </message>
    <message>
        <source>Edit color</source>
        <translation>Farbe bearbeiten</translation>
    </message>
    <message>
        <source>Edit action</source>
        <translation>Aktion bearbeiten</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Do you really want to delete this state?</source>
        <translation>Wollen Sie diesen Zustand wirklich löschen?</translation>
    </message>
    <message>
        <source>Event #%1 does not exist</source>
        <translation>Ereignis #%1 existiert nicht</translation>
    </message>
</context>
<context>
    <name>TfrmAddEventConditionRule</name>
    <message>
        <source>Equal (=)</source>
        <translation>Gleich (=)</translation>
    </message>
    <message>
        <source>Unequal (!=)</source>
        <translation>Ungleich (!=)</translation>
    </message>
    <message>
        <source>Greater (&gt;)</source>
        <translation>Größer (&gt;)</translation>
    </message>
    <message>
        <source>Greater or equal (&gt;=)</source>
        <translation>Größer oder gleich (&gt;=)</translation>
    </message>
    <message>
        <source>Smaller (&lt;)</source>
        <translation>Kleiner (&lt;)</translation>
    </message>
    <message>
        <source>Smaller or equal (&lt;=)</source>
        <translation>Kleiner oder gleich (&lt;=)</translation>
    </message>
    <message>
        <source>Add Rule</source>
        <translation>Regel hinzufügen</translation>
    </message>
    <message>
        <source>Compare variable with a specific value</source>
        <translation>Variable mit einem bestimmten Wert vergleichen</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>VariableID:</source>
        <translation>Variablen-ID:</translation>
    </message>
    <message>
        <source>Comparison:</source>
        <translation>Vergleich:</translation>
    </message>
    <message>
        <source>False</source>
        <translation>Falsch</translation>
    </message>
    <message>
        <source>True</source>
        <translation>Wahr</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>Wert:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Comparison must not be empty!</source>
        <translation>Der Vergleich darf nicht leer sein!</translation>
    </message>
    <message>
        <source>VariableID must not be empty!</source>
        <translation>Die Variablen-ID darf nicht leer sein!</translation>
    </message>
    <message>
        <source>Value must not be empty!</source>
        <translation>Der Wert darf nicht leer sein!</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist kein gültiger Ganzzahlwert</translation>
    </message>
</context>
<context>
    <name>TfrmAddInstance</name>
    <message>
        <source>Add Instance</source>
        <translation>Instanz hinzufügen</translation>
    </message>
    <message>
        <source>Allows to set up new devices in a few clicks</source>
        <translation>Richtet neue Geräte mit wenigen Klicks ein</translation>
    </message>
    <message>
        <source>(QuickFilter)</source>
        <translation>(Schnellfilter)</translation>
    </message>
    <message>
        <source>Vendor</source>
        <translation>Hersteller</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Module:</source>
        <translation>Modul:</translation>
    </message>
    <message>
        <source>Author:</source>
        <translation>Autor:</translation>
    </message>
    <message>
        <source>(Core)</source>
        <translation>(Kern)</translation>
    </message>
    <message>
        <source>(I/O)</source>
        <translation>(I/O)</translation>
    </message>
    <message>
        <source>(Splitter)</source>
        <translation>(Splitter)</translation>
    </message>
    <message>
        <source>(Misc)</source>
        <translation>(Sonstige)</translation>
    </message>
    <message>
        <source>(Configurator)</source>
        <translation>(Konfigurator)</translation>
    </message>
    <message>
        <source>- All vendors -</source>
        <translation>- Alle Hersteller -</translation>
    </message>
    <message>
        <source>No Module selected.</source>
        <translation>Kein Modul gewählt.</translation>
    </message>
    <message>
        <source>No device selected!</source>
        <translation>Kein Gerät gewählt!</translation>
    </message>
    <message>
        <source>Name field is empty!</source>
        <translation>Das Namensfeld ist leer!</translation>
    </message>
</context>
<context>
    <name>TfrmAddLink</name>
    <message>
        <source>Edit Link</source>
        <translation>Link bearbeiten</translation>
    </message>
    <message>
        <source>Add Link</source>
        <translation>Link hinzufügen</translation>
    </message>
    <message>
        <source>Add a symbolic link to another object</source>
        <translation>Fügen Sie einen symbolischen Link auf ein anderes Objekt hinzu</translation>
    </message>
    <message>
        <source>No Object selected</source>
        <translation>Kein Objekt gewählt</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Object:</source>
        <translation>Objekt:</translation>
    </message>
    <message>
        <source>Name field is empty!</source>
        <translation>Das Namensfeld ist leer!</translation>
    </message>
</context>
<context>
    <name>TfrmAddMedia</name>
    <message>
        <source>Please configure the new Media</source>
        <translation>Bitte konfigurieren Sie das neue Medium</translation>
    </message>
    <message>
        <source>Form (Dashboard)</source>
        <translation>Formular (Dashboard)</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Ton</translation>
    </message>
    <message>
        <source>Stream (MJPEG)</source>
        <translation>Stream (MJPEG)</translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Dokument</translation>
    </message>
    <message>
        <source>Media Type:</source>
        <translation>Medientyp:</translation>
    </message>
    <message>
        <source>No File selected</source>
        <translation>Keine Datei gewählt</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Upload file</source>
        <translation>Datei hochladen</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Filename already used!</source>
        <translation>Der Dateiname wird bereits verwendet!</translation>
    </message>
    <message>
        <source>New filename:</source>
        <translation>Neuer Dateiname:</translation>
    </message>
    <message>
        <source>Stream:</source>
        <translation>Stream:</translation>
    </message>
    <message>
        <source>Only MJPEG streams are supported</source>
        <translation>Nur MJPEG-Streams werden unterstützt</translation>
    </message>
    <message>
        <source>Only Chrome/Safari/Firefox have proper MJPEG support</source>
        <translation>Nur Chrome/Safari/Firefox unterstützen MJPEG richtig</translation>
    </message>
    <message>
        <source>Chrome does not support Basic Authentication!</source>
        <translation>Chrome unterstützt keine Basic-Authentifizierung!</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Line </source>
        <translation>Linie </translation>
    </message>
    <message>
        <source>Bar</source>
        <translation>Balken</translation>
    </message>
    <message>
        <source>Bool</source>
        <translation>Bool</translation>
    </message>
    <message>
        <source>VariableID</source>
        <translation>Variablen-ID</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Side</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Time offset</source>
        <translation>Zeitversatz</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Forms (bin)</source>
        <translation>Formulare (bin)</translation>
    </message>
    <message>
        <source>Images (jpg,bmp,gif,png)</source>
        <translation>Bilder (jpg,bmp,gif,png)</translation>
    </message>
    <message>
        <source>Sounds (mp3,wav)</source>
        <translation>Töne (mp3,wav)</translation>
    </message>
    <message>
        <source>Documents (txt,doc,xls,pdf)</source>
        <translation>Dokumente (txt,doc,xls,pdf)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Delete all non-boolean variables?</source>
        <translation>Alle nicht booleschen Variablen löschen?</translation>
    </message>
    <message>
        <source>Invalid variableID</source>
        <translation>Ungültige Variablen-ID</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Do you really want to delete this variable?</source>
        <translation>Wollen Sie diese Variable wirklich löschen?</translation>
    </message>
    <message>
        <source>Please choose file!</source>
        <translation>Bitte wählen Sie eine Datei!</translation>
    </message>
    <message>
        <source>At least one variable is needed in a chart</source>
        <translation>Ein Diagramm braucht mindestens eine Variable</translation>
    </message>
    <message>
        <source>Chart needs a type</source>
        <translation>Das Diagramm braucht einen Typ</translation>
    </message>
    <message>
        <source>Name field is empty!</source>
        <translation>Das Namensfeld ist leer!</translation>
    </message>
</context>
<context>
    <name>TfrmAddMediaChart</name>
    <message>
        <source>Chart</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>VariableID:</source>
        <translation>Variablen-ID:</translation>
    </message>
    <message>
        <source>Axis profile:</source>
        <translation>Achsenprofil:</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Axis side:</source>
        <translation>Achsenseite:</translation>
    </message>
    <message>
        <source>Time offset:</source>
        <translation>Zeitversatz:</translation>
    </message>
    <message>
        <source>Use variable name as legend title</source>
        <translation>Variablennamen als Legendentitel verwenden</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <source>Stroke color:</source>
        <translation>Linienfarbe:</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>Fill color:</source>
        <translation>Füllfarbe:</translation>
    </message>
    <message>
        <source>Example:</source>
        <translation>Beispiel:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stroke color</source>
        <translation>Linienfarbe</translation>
    </message>
    <message>
        <source>Fill color</source>
        <translation>Füllfarbe</translation>
    </message>
    <message>
        <source>Only logged variables are valid!</source>
        <translation>Nur geloggte Variablen sind gültig!</translation>
    </message>
    <message>
        <source>Custom title must not be empty!</source>
        <translation>Der eigene Titel darf nicht leer sein!</translation>
    </message>
</context>
<context>
    <name>TfrmAddObject</name>
    <message>
        <source>Add Instance</source>
        <translation>Instanz hinzufügen</translation>
    </message>
    <message>
        <source>Instances represent devices that are connected to your Enviroment and need to be configured and controlled</source>
        <translation>Instanzen stehen für Geräte, die mit Ihrer Umgebung verbunden sind und konfiguriert und gesteuert werden müssen</translation>
    </message>
    <message>
        <source>Add Variable</source>
        <translation>Variable hinzufügen</translation>
    </message>
    <message>
        <source>Variables are holding custom userdata that can be accessed troughout the whole application and addins</source>
        <translation>Variablen enthalten eigene Daten, auf die in der ganzen Anwendung und in Erweiterungen zugegriffen werden kann</translation>
    </message>
    <message>
        <source>Add Script</source>
        <translation>Skript hinzufügen</translation>
    </message>
    <message>
        <source>Scripts are used to program custom component behavoir and incorporate different devices</source>
        <translation>Skripte dienen dazu, eigenes Verhalten zu programmieren und verschiedene Geräte zu verbinden</translation>
    </message>
    <message>
        <source>Add Event</source>
        <translation>Ereignis hinzufügen</translation>
    </message>
    <message>
        <source>Events can start scripts on a cyclic basis or using an variable trigger</source>
        <translation>Ereignisse können Skripte zyklisch oder über einen Variablenauslöser starten</translation>
    </message>
    <message>
        <source>Add Category</source>
        <translation>Kategorie hinzufügen</translation>
    </message>
    <message>
        <source>Categories make projects more organized and allow faster and more logical access to instances, variable and scripts</source>
        <translation>Kategorien machen Projekte übersichtlicher und erlauben einen schnelleren und logischeren Zugriff auf Instanzen, Variablen und Skripte</translation>
    </message>
    <message>
        <source>Add Media</source>
        <translation>Medium hinzufügen</translation>
    </message>
    <message>
        <source>Media files are used for designing the dashboard</source>
        <translation>Mediendateien dienen der Gestaltung des Dashboards</translation>
    </message>
    <message>
        <source>Add Link</source>
        <translation>Link hinzufügen</translation>
    </message>
    <message>
        <source>Links allow the recategorize a whole project using symbolic links</source>
        <translation>Links erlauben es, ein ganzes Projekt mit symbolischen Links neu zu gliedern</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>Objekt hinzufügen</translation>
    </message>
    <message>
        <source>Please choose which Object to add</source>
        <translation>Bitte wählen Sie, welches Objekt hinzugefügt werden soll</translation>
    </message>
</context>
<context>
    <name>TfrmAddScript</name>
    <message>
        <source>Add Script</source>
        <translation>Skript hinzufügen</translation>
    </message>
    <message>
        <source>Scripts enable you to create intelligent processes</source>
        <translation>Mit Skripten lassen sich intelligente Abläufe erstellen</translation>
    </message>
    <message>
        <source>Which kind of script do you want to create?</source>
        <translation>Welche Art von Skript wollen Sie erstellen?</translation>
    </message>
    <message>
        <source>Create Brick Script</source>
        <translation>Baustein-Skript erstellen</translation>
    </message>
    <message>
        <source>Create Macro Script</source>
        <translation>Makro-Skript erstellen</translation>
    </message>
    <message>
        <source>Create PHP Script</source>
        <translation>PHP-Skript erstellen</translation>
    </message>
    <message>
        <source>Invalid Script Type selected!</source>
        <translation>Ungültiger Skripttyp gewählt!</translation>
    </message>
    <message>
        <source>Name field is empty!</source>
        <translation>Das Namensfeld ist leer!</translation>
    </message>
</context>
<context>
    <name>TfrmAddVariable</name>
    <message>
        <source>Online documentation</source>
        <translation>Online-Dokumentation</translation>
    </message>
    <message>
        <source>Add Variable</source>
        <translation>Variable hinzufügen</translation>
    </message>
    <message>
        <source>Variables can hold custom data</source>
        <translation>Variablen können eigene Daten enthalten</translation>
    </message>
    <message>
        <source>Profile options</source>
        <translation>Profiloptionen</translation>
    </message>
    <message>
        <source>Boolean</source>
        <translation>Boolean</translation>
    </message>
    <message>
        <source>Integer</source>
        <translation>Integer</translation>
    </message>
    <message>
        <source>Float</source>
        <translation>Abdocken</translation>
    </message>
    <message>
        <source>String</source>
        <translation>String</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>(None)</source>
        <translation>(Keine)</translation>
    </message>
    <message>
        <source>Default profile:</source>
        <translation>Standardprofil:</translation>
    </message>
    <message>
        <source>Manage profiles</source>
        <translation>Profile verwalten</translation>
    </message>
    <message>
        <source>Custom profile:</source>
        <translation>Eigenes Profil:</translation>
    </message>
    <message>
        <source>Use default action</source>
        <translation>Standardaktion verwenden</translation>
    </message>
    <message>
        <source>Default action:</source>
        <translation>Standardaktion:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Erstellen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Custom action:</source>
        <translation>Eigene Aktion:</translation>
    </message>
    <message>
        <source>A default action script will be created beneath the variable</source>
        <translation>Unter der Variable wird ein Skript für die Standardaktion angelegt</translation>
    </message>
    <message>
        <source>Archive options</source>
        <translation>Archivoptionen</translation>
    </message>
    <message>
        <source>Record all variable changes</source>
        <translation>Alle Variablenänderungen aufzeichnen</translation>
    </message>
    <message>
        <source>Logging:</source>
        <translation>Logging:</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Visible in Vistrel</source>
        <translation>In Vistrel sichtbar</translation>
    </message>
    <message>
        <source>Hidden in Vistrel</source>
        <translation>In Vistrel verborgen</translation>
    </message>
    <message>
        <source>Display:</source>
        <translation>Anzeige:</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Counter</source>
        <translation>Zähler</translation>
    </message>
    <message>
        <source>Aggregation:</source>
        <translation>Aggregation:</translation>
    </message>
    <message>
        <source>Archive instance is broken or not available!</source>
        <translation>Die Archiv-Instanz ist defekt oder nicht verfügbar!</translation>
    </message>
    <message>
        <source>Invalid Variable Type selected!</source>
        <translation>Ungültiger Variablentyp gewählt!</translation>
    </message>
    <message>
        <source>Automatically created</source>
        <translation>Automatisch erstellt</translation>
    </message>
    <message>
        <source>Re-Aggregation will start automatically after saving!</source>
        <translation>Die Reaggregation startet nach dem Speichern automatisch!</translation>
    </message>
    <message>
        <source>The logged values view is not available in this build</source>
        <translation>Die Ansicht der geloggten Werte ist in diesem Build nicht verfügbar</translation>
    </message>
    <message>
        <source>Object #%1 is not a variable</source>
        <translation>Objekt #%1 ist keine Variable</translation>
    </message>
    <message>
        <source>Edit Variable</source>
        <translation>Variable bearbeiten</translation>
    </message>
    <message>
        <source>Name field is empty!</source>
        <translation>Das Namensfeld ist leer!</translation>
    </message>
</context>
<context>
    <name>TfrmAddView</name>
    <message>
        <source>Add View</source>
        <translation>Ansicht hinzufügen</translation>
    </message>
    <message>
        <source>Add new Views to your Environment Layout</source>
        <translation>Fügen Sie Ihrem Layout neue Ansichten hinzu</translation>
    </message>
    <message>
        <source>Please select a View to create!</source>
        <translation>Bitte wählen Sie eine Ansicht zum Erstellen!</translation>
    </message>
</context>
<context>
    <name>TfrmArchiveControl_Delete</name>
    <message>
        <source>Bulk delete</source>
        <translation>Massenlöschung</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>Ende:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>TfrmCertificateTrust</name>
    <message>
        <source>Unverified certificate</source>
        <translation>Nicht verifiziertes Zertifikat</translation>
    </message>
    <message>
        <source>The certificate of the server %1 could not be verified.</source>
        <translation>Das Zertifikat des Servers %1 konnte nicht verifiziert werden.</translation>
    </message>
    <message>
        <source>Compare its SHA-256 fingerprint with the one of your server before you trust it. A trusted certificate is remembered for this server; if the server later presents another one, the console refuses to connect.</source>
        <translation>Vergleichen Sie seinen SHA-256-Fingerabdruck mit dem Ihres Servers, bevor Sie ihm vertrauen. Ein vertrautes Zertifikat wird für diesen Server gespeichert; legt der Server später ein anderes vor, verweigert die Konsole die Verbindung.</translation>
    </message>
    <message>
        <source>SHA-256 fingerprint:</source>
        <translation>SHA-256-Fingerabdruck:</translation>
    </message>
    <message>
        <source>Trust</source>
        <translation>Vertrauen</translation>
    </message>
</context>
<context>
    <name>TfrmChangeGateway</name>
    <message>
        <source>Not connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Change Gateway</source>
        <translation>Gateway ändern</translation>
    </message>
    <message>
        <source>InstanceID</source>
        <translation>Instanz-ID</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>instances</source>
        <translation>Instanzen</translation>
    </message>
    <message>
        <source>Show in the location tree</source>
        <translation>Im Objektbaum zeigen</translation>
    </message>
    <message>
        <source>Instance #%1 does not exist</source>
        <translation>Instanz #%1 existiert nicht</translation>
    </message>
    <message>
        <source>Configure Interface</source>
        <translation>Schnittstelle konfigurieren</translation>
    </message>
    <message>
        <source>Change Interface</source>
        <translation>Schnittstelle ändern</translation>
    </message>
    <message>
        <source>Connect your device to another parent instance</source>
        <translation>Verbinden Sie Ihr Gerät mit einer anderen übergeordneten Instanz</translation>
    </message>
</context>
<context>
    <name>TfrmConnectQRCode</name>
    <message>
        <source>Halvetra Connect QR-Code</source>
        <translation>Halvetra Connect QR-Code</translation>
    </message>
    <message>
        <source>Vistrel:</source>
        <translation>Vistrel:</translation>
    </message>
    <message>
        <source>Please ensure, that our Halvetra Mobile App is installed!</source>
        <translation>Bitte stellen Sie sicher, dass unsere Halvetra Mobile App installiert ist!</translation>
    </message>
    <message>
        <source>There is no visualisation configurator on this server</source>
        <translation>Auf diesem Server gibt es keinen Visualisierungs-Konfigurator</translation>
    </message>
    <message>
        <source>Mobile access is disabled for this configurator</source>
        <translation>Der mobile Zugriff ist für diesen Konfigurator deaktiviert</translation>
    </message>
</context>
<context>
    <name>TfrmConnectionAddServer</name>
    <message>
        <source>Add server</source>
        <translation>Server hinzufügen</translation>
    </message>
    <message>
        <source>My Server</source>
        <translation>Mein Server</translation>
    </message>
    <message>
        <source>Use SSL</source>
        <translation>SSL verwenden</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Local Server</source>
        <translation>Lokaler Server</translation>
    </message>
    <message>
        <source>Halvetra Connect</source>
        <translation>Halvetra Connect</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Please enter the server&apos;s address!</source>
        <translation>Bitte geben Sie die Adresse des Servers ein!</translation>
    </message>
</context>
<context>
    <name>TfrmConnectionLogin</name>
    <message>
        <source>Login required</source>
        <translation>Anmeldung erforderlich</translation>
    </message>
    <message>
        <source>Save password</source>
        <translation>Passwort speichern</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The server %1 asks for a user name and password.</source>
        <translation>Der Server %1 fragt nach Benutzername und Passwort.</translation>
    </message>
    <message>
        <source>Address: %1</source>
        <translation>Adresse: %1</translation>
    </message>
</context>
<context>
    <name>TfrmConnectionManageServer</name>
    <message>
        <source>Manage servers</source>
        <translation>Server verwalten</translation>
    </message>
    <message>
        <source>Add/Delete Halvetra servers</source>
        <translation>Halvetra-Server hinzufügen/löschen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Proxy settings</source>
        <translation>Proxy-Einstellungen</translation>
    </message>
    <message>
        <source>Forget certificate</source>
        <translation>Zertifikat vergessen</translation>
    </message>
    <message>
        <source>Forget the certificate you trusted for the selected server. The next connection shows the server&apos;s certificate again and asks whether to trust it.</source>
        <translation>Das Zertifikat vergessen, dem Sie für den gewählten Server vertraut haben. Die nächste Verbindung zeigt das Zertifikat des Servers erneut und fragt, ob Sie ihm vertrauen.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Trusted certificate (SHA-256): %1</source>
        <translation>Vertrautes Zertifikat (SHA-256): %1</translation>
    </message>
    <message>
        <source>You cannot sort by this column</source>
        <translation>Nach dieser Spalte kann nicht sortiert werden</translation>
    </message>
    <message>
        <source>Server for same host and port already exists!</source>
        <translation>Ein Server mit demselben Host und Port existiert bereits!</translation>
    </message>
    <message>
        <source>Do you really want to delete this server?</source>
        <translation>Wollen Sie diesen Server wirklich löschen?</translation>
    </message>
    <message>
        <source>Forget the trusted certificate of %1 (%2:%3)? The next connection to it shows the server&apos;s certificate and asks you again whether to trust it.</source>
        <translation>Das vertraute Zertifikat von %1 (%2:%3) vergessen? Die nächste Verbindung zu ihm zeigt das Zertifikat des Servers und fragt Sie erneut, ob Sie ihm vertrauen.</translation>
    </message>
    <message>
        <source>There is no server in the list yet. Add one with &quot;%1&quot;.</source>
        <translation>Die Liste enthält noch keinen Server. Fügen Sie einen mit „%1“ hinzu.</translation>
    </message>
    <message>
        <source>Please select a server to connect to!</source>
        <translation>Bitte wählen Sie einen Server für die Verbindung!</translation>
    </message>
</context>
<context>
    <name>TfrmConnectionWizard</name>
    <message>
        <source>Connection Wizard</source>
        <translation>Verbindungsassistent</translation>
    </message>
    <message>
        <source>Connect to a Halvetra server</source>
        <translation>Mit einem Halvetra-Server verbinden</translation>
    </message>
    <message>
        <source>No server found. Why?</source>
        <translation>Kein Server gefunden. Warum?</translation>
    </message>
    <message>
        <source>The local network is not searched in this session.</source>
        <translation>Das lokale Netzwerk wird in dieser Sitzung nicht durchsucht.</translation>
    </message>
    <message>
        <source>Local servers</source>
        <translation>Lokale Server</translation>
    </message>
    <message>
        <source>Checking the relay service %1 ...</source>
        <translation>Relay-Dienst %1 wird geprüft ...</translation>
    </message>
    <message>
        <source>What is Halvetra Connect?</source>
        <translation>Was ist Halvetra Connect?</translation>
    </message>
    <message>
        <source>Halvetra Connect</source>
        <translation>Halvetra Connect</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Please select a server first</source>
        <translation>Bitte wählen Sie zuerst einen Server</translation>
    </message>
    <message>
        <source>Cannot setup autodiscovery for Halvetra servers. Error: %1</source>
        <translation>Die automatische Suche nach Halvetra-Servern kann nicht eingerichtet werden. Fehler: %1</translation>
    </message>
    <message>
        <source>The relay service %1 is reachable.</source>
        <translation>Der Relay-Dienst %1 ist erreichbar.</translation>
    </message>
    <message>
        <source>No relay service is reachable at %1: servers on this tab cannot be connected now.</source>
        <translation>Unter %1 ist kein Relay-Dienst erreichbar: Server auf dieser Registerkarte können jetzt nicht verbunden werden.</translation>
    </message>
</context>
<context>
    <name>TfrmEditInstance</name>
    <message>
        <source>PropertyPage View</source>
        <translation>Eigenschaftsseiten-Ansicht</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Copy InstanceID</source>
        <translation>Instanz-ID kopieren</translation>
    </message>
    <message>
        <source>Configure Gateway</source>
        <translation>Gateway konfigurieren</translation>
    </message>
    <message>
        <source>Change Gateway</source>
        <translation>Gateway ändern</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>Status Variables</source>
        <translation>Statusvariablen</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>Parent Instance:</source>
        <translation>Übergeordnete Instanz:</translation>
    </message>
    <message>
        <source>Configure the parent instance</source>
        <translation>Die übergeordnete Instanz konfigurieren</translation>
    </message>
    <message>
        <source>Create a new parent instance</source>
        <translation>Eine neue übergeordnete Instanz anlegen</translation>
    </message>
    <message>
        <source>The configuration form page is not part of this build.</source>
        <translation>Die Seite des Konfigurationsformulars ist nicht Teil dieses Builds.</translation>
    </message>
    <message>
        <source>This Module has no Property Page</source>
        <translation>Dieses Modul hat keine Eigenschaftsseite</translation>
    </message>
    <message>
        <source>Configure Interface</source>
        <translation>Schnittstelle konfigurieren</translation>
    </message>
    <message>
        <source>Change Interface</source>
        <translation>Schnittstelle ändern</translation>
    </message>
    <message>
        <source>This configuration has not been saved yet!</source>
        <translation>Diese Konfiguration wurde noch nicht gespeichert!</translation>
    </message>
    <message>
        <source>Configuration is valid and saved</source>
        <translation>Die Konfiguration ist gültig und gespeichert</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keins</translation>
    </message>
    <message>
        <source>A parent instance seems to be inactive. Please click here to open the configuration dialog.</source>
        <translation>Eine übergeordnete Instanz scheint inaktiv zu sein. Bitte klicken Sie hier, um den Konfigurationsdialog zu öffnen.</translation>
    </message>
    <message>
        <source>A parent configuration seems to be faulty. Please click here to open the configuration dialog.</source>
        <translation>Eine übergeordnete Konfiguration scheint fehlerhaft zu sein. Bitte klicken Sie hier, um den Konfigurationsdialog zu öffnen.</translation>
    </message>
    <message>
        <source>Changing the Parent Instance will be applied immediately. Continue?</source>
        <translation>Eine Änderung der übergeordneten Instanz wird sofort übernommen. Fortfahren?</translation>
    </message>
    <message>
        <source>This function is not available in this build.</source>
        <translation>Diese Funktion ist in diesem Build nicht verfügbar.</translation>
    </message>
    <message>
        <source>The server&apos;s objects are not loaded</source>
        <translation>Die Objekte des Servers sind nicht geladen</translation>
    </message>
</context>
<context>
    <name>TfrmEditObject</name>
    <message>
        <source>Edit Object</source>
        <translation>Objekt bearbeiten</translation>
    </message>
    <message>
        <source>Allows basic object configuration</source>
        <translation>Erlaubt die grundlegende Konfiguration des Objekts</translation>
    </message>
</context>
<context>
    <name>TfrmEditProfile</name>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>„%1“ ist kein gültiger Gleitkommawert</translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>Profile manager</source>
        <translation>Profilverwaltung</translation>
    </message>
    <message>
        <source>Customize profiles</source>
        <translation>Profile anpassen</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Boolean</source>
        <translation>Boolean</translation>
    </message>
    <message>
        <source>Integer</source>
        <translation>Integer</translation>
    </message>
    <message>
        <source>Float</source>
        <translation>Abdocken</translation>
    </message>
    <message>
        <source>String</source>
        <translation>String</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Prefix:</source>
        <translation>Präfix:</translation>
    </message>
    <message>
        <source>Suffix:</source>
        <translation>Suffix:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Icon:</source>
        <translation>Icon:</translation>
    </message>
    <message>
        <source>Minimum:</source>
        <translation>Minimum:</translation>
    </message>
    <message>
        <source>Maximum:</source>
        <translation>Maximum:</translation>
    </message>
    <message>
        <source>Step size:</source>
        <translation>Schrittweite:</translation>
    </message>
    <message>
        <source>Digits:</source>
        <translation>Nachkommastellen:</translation>
    </message>
    <message>
        <source>Associations</source>
        <translation>Assoziationen</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Icon</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>System profiles are read only and cannot be modified</source>
        <translation>Systemprofile sind schreibgeschützt und können nicht geändert werden</translation>
    </message>
    <message>
        <source>Who is using this profile</source>
        <translation>Wer verwendet dieses Profil</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <source>Save Profile</source>
        <translation>Profil speichern</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>You have made changes to profile %1. Do you want to discard all modifications?</source>
        <translation>Sie haben das Profil %1 geändert. Wollen Sie alle Änderungen verwerfen?</translation>
    </message>
    <message>
        <source>Profile %1 does not exist</source>
        <translation>Profil %1 existiert nicht</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Profilename cannot have spaces</source>
        <translation>Der Profilname darf keine Leerzeichen enthalten</translation>
    </message>
    <message>
        <source>Profilename cannot have special chars</source>
        <translation>Der Profilname darf keine Sonderzeichen enthalten</translation>
    </message>
    <message>
        <source>Profile with name %1 already exists!</source>
        <translation>Ein Profil mit dem Namen %1 existiert bereits!</translation>
    </message>
    <message>
        <source>Name: %1</source>
        <translation>Name: %1</translation>
    </message>
    <message>
        <source>No variable is using this profile</source>
        <translation>Keine Variable verwendet dieses Profil</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this profile?</source>
        <translation>Wollen Sie dieses Profil wirklich löschen?</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Nicht unterstützt</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keins</translation>
    </message>
    <message>
        <source>Maximum count of 32 associations reached!</source>
        <translation>Die Höchstzahl von 32 Assoziationen ist erreicht!</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>Do you really want to delete this item?</source>
        <translation>Wollen Sie dieses Element wirklich löschen?</translation>
    </message>
    <message>
        <source>Max value has to be greater than or equal to min value.</source>
        <translation>Der Höchstwert muss größer oder gleich dem Mindestwert sein.</translation>
    </message>
    <message>
        <source>Duplicate values in association list are not allowed!</source>
        <translation>Doppelte Werte in der Assoziationsliste sind nicht erlaubt!</translation>
    </message>
    <message>
        <source>Association %1: %2</source>
        <translation>Assoziation %1: %2</translation>
    </message>
    <message>
        <source>The profile was saved, but these associations were not:
%1</source>
        <translation>Das Profil wurde gespeichert, diese Assoziationen aber nicht:
%1</translation>
    </message>
    <message>
        <source>Saved.</source>
        <translation>Gespeichert.</translation>
    </message>
</context>
<context>
    <name>TfrmExpertOptions</name>
    <message>
        <source>Backup Count:</source>
        <translation>Anzahl Backups:</translation>
    </message>
    <message>
        <source>Logfile Count:</source>
        <translation>Anzahl Logdateien:</translation>
    </message>
    <message>
        <source>Save Interval:</source>
        <translation>Speicherintervall:</translation>
    </message>
    <message>
        <source>Thread Count:</source>
        <translation>Anzahl Threads:</translation>
    </message>
    <message>
        <source>Thread Queue Limit:</source>
        <translation>Grenze der Thread-Warteschlange:</translation>
    </message>
    <message>
        <source>Message Ring Buffer Size:</source>
        <translation>Größe des Meldungs-Ringpuffers:</translation>
    </message>
    <message>
        <source>Archive Record Limit</source>
        <translation>Grenze für Archiv-Datensätze</translation>
    </message>
    <message>
        <source>Logfile Verbose:</source>
        <translation>Ausführliche Logdatei:</translation>
    </message>
    <message>
        <source>Variable Watch:</source>
        <translation>Variablen-Überwachung:</translation>
    </message>
    <message>
        <source>Script Watch:</source>
        <translation>Skript-Überwachung:</translation>
    </message>
    <message>
        <source>MessageQueue Watch:</source>
        <translation>Überwachung der Meldungswarteschlange:</translation>
    </message>
    <message>
        <source>Settings Watch:</source>
        <translation>Einstellungs-Überwachung:</translation>
    </message>
    <message>
        <source>Connect Watch:</source>
        <translation>Connect-Überwachung:</translation>
    </message>
    <message>
        <source>Discovery Watch:</source>
        <translation>Discovery-Überwachung:</translation>
    </message>
    <message>
        <source>Compatibility Functions:</source>
        <translation>Kompatibilitätsfunktionen:</translation>
    </message>
    <message>
        <source>Expert Options</source>
        <translation>Expertenoptionen</translation>
    </message>
    <message>
        <source>Kernel limits and diagnostic switches</source>
        <translation>Kernel-Grenzen und Diagnoseschalter</translation>
    </message>
    <message>
        <source>Usually these options do not need to be changed.</source>
        <translation>Diese Optionen müssen normalerweise nicht geändert werden.</translation>
    </message>
    <message>
        <source>See Documentation</source>
        <translation>Siehe Dokumentation</translation>
    </message>
    <message>
        <source>Saved. Please restart Halvetra to apply all changes!</source>
        <translation>Gespeichert. Bitte starten Sie Halvetra neu, damit alle Änderungen wirksam werden!</translation>
    </message>
</context>
<context>
    <name>TfrmGeneric_Configuration</name>
    <message>
        <source>Configuration</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>TfrmIconSelectEx</name>
    <message>
        <source>Skin-Icons</source>
        <translation>Skin-Icons</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Icon</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>Skin</translation>
    </message>
    <message>
        <source>Icon is available</source>
        <translation>Icon ist verfügbar</translation>
    </message>
    <message>
        <source>The server has no skin control instance.</source>
        <translation>Der Server hat keine Skin-Control-Instanz.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>TfrmIconSelector</name>
    <message>
        <source>Icon Selector</source>
        <translation>Icon-Auswahl</translation>
    </message>
    <message>
        <source>(None)</source>
        <translation>(Keine)</translation>
    </message>
    <message>
        <source>(Custom)</source>
        <translation>(Eigenes)</translation>
    </message>
    <message>
        <source>More?</source>
        <translation>Mehr?</translation>
    </message>
    <message>
        <source>Icon:</source>
        <translation>Icon:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
</context>
<context>
    <name>TfrmImagePreview</name>
    <message>
        <source>Image Preview</source>
        <translation>Bildvorschau</translation>
    </message>
</context>
<context>
    <name>TfrmItemSelector</name>
    <message>
        <source>Item Selector</source>
        <translation>Elementauswahl</translation>
    </message>
</context>
<context>
    <name>TfrmLocationFrame</name>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Location:</source>
        <translation>Ort:</translation>
    </message>
    <message>
        <source>Ident:</source>
        <translation>Ident:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Beschreibung:</translation>
    </message>
    <message>
        <source>Visual options</source>
        <translation>Anzeigeoptionen</translation>
    </message>
    <message>
        <source>Icon:</source>
        <translation>Icon:</translation>
    </message>
    <message>
        <source>Show object</source>
        <translation>Objekt anzeigen</translation>
    </message>
    <message>
        <source>Visibility:</source>
        <translation>Sichtbarkeit:</translation>
    </message>
    <message>
        <source>Enable object</source>
        <translation>Objekt aktivieren</translation>
    </message>
    <message>
        <source>Usability:</source>
        <translation>Bedienbarkeit:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keins</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>Halvetra Management Console</source>
        <translation>Halvetra Management Console</translation>
    </message>
    <message>
        <source>Connection to the Halvetra server has been lost. You need to restart the management console to receive updates. Click here to restart.</source>
        <translation>Die Verbindung zum Halvetra-Server ist verloren gegangen. Sie müssen die Verwaltungskonsole neu starten, um Aktualisierungen zu erhalten. Klicken Sie hier, um neu zu starten.</translation>
    </message>
    <message>
        <source>&amp;Console</source>
        <translation>&amp;Konsole</translation>
    </message>
    <message>
        <source>&amp;Add View...</source>
        <translation>&amp;Ansicht hinzufügen...</translation>
    </message>
    <message>
        <source>Ctrl+Shift+N</source>
        <translation>Ctrl+Shift+N</translation>
    </message>
    <message>
        <source>&amp;Reset layout</source>
        <translation>&amp;Layout zurücksetzen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>No server was given on the command line. Start the console with the server&apos;s address, for example: halvetra-console /127.0.0.1:3777</source>
        <translation>Auf der Kommandozeile wurde kein Server angegeben. Starten Sie die Konsole mit der Adresse des Servers, zum Beispiel: halvetra-console /127.0.0.1:3777</translation>
    </message>
    <message>
        <source>Reconnecting will close all open tabs. Continue?</source>
        <translation>Beim Neuverbinden werden alle offenen Registerkarten geschlossen. Fortfahren?</translation>
    </message>
    <message>
        <source>This function is not available in this build.</source>
        <translation>Diese Funktion ist in diesem Build nicht verfügbar.</translation>
    </message>
    <message>
        <source>Command &amp;Palette...</source>
        <translation>&amp;Befehlspalette...</translation>
    </message>
    <message>
        <source>Ctrl+K</source>
        <translation>Ctrl+K</translation>
    </message>
</context>
<context>
    <name>TfrmManageConfigurators</name>
    <message>
        <source>Manage Configurators</source>
        <translation>Konfiguratoren verwalten</translation>
    </message>
    <message>
        <source>Add/Delete/Open Configurators</source>
        <translation>Konfiguratoren hinzufügen/löschen/öffnen</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>No configurator selected!</source>
        <translation>Kein Konfigurator gewählt!</translation>
    </message>
    <message>
        <source>Do you really want to delete this configurator?</source>
        <translation>Wollen Sie diesen Konfigurator wirklich löschen?</translation>
    </message>
</context>
<context>
    <name>TfrmManageForms</name>
    <message>
        <source>Manage Forms</source>
        <translation>Formulare verwalten</translation>
    </message>
    <message>
        <source>Add/Delete/Open Forms</source>
        <translation>Formulare hinzufügen/löschen/öffnen</translation>
    </message>
    <message>
        <source>FormID</source>
        <translation>Formular-ID</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>%1 kb</source>
        <translation>%1 kB</translation>
    </message>
    <message>
        <source>No form selected!</source>
        <translation>Kein Formular gewählt!</translation>
    </message>
    <message>
        <source>Do you really want to delete this form?</source>
        <translation>Wollen Sie dieses Formular wirklich löschen?</translation>
    </message>
</context>
<context>
    <name>TfrmModifiedObjects</name>
    <message>
        <source>Modified objects</source>
        <translation>Geänderte Objekte</translation>
    </message>
    <message>
        <source>The following objects have been changed and not saved yet</source>
        <translation>Die folgenden Objekte wurden geändert und noch nicht gespeichert</translation>
    </message>
    <message>
        <source>ObjectID</source>
        <translation>Objekt-ID</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Unnamed Form</source>
        <translation>Unbenanntes Formular</translation>
    </message>
    <message>
        <source>Save selected</source>
        <translation>Auswahl speichern</translation>
    </message>
    <message>
        <source>Discard all</source>
        <translation>Alle verwerfen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>TfrmModuleList</name>
    <message>
        <source>Modules</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>Libraries and modules the server has loaded</source>
        <translation>Vom Server geladene Bibliotheken und Module</translation>
    </message>
    <message>
        <source>Module Name</source>
        <translation>Modulname</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Loaded Libraries</source>
        <translation>Geladene Bibliotheken</translation>
    </message>
    <message>
        <source>Loaded Modules</source>
        <translation>Geladene Module</translation>
    </message>
</context>
<context>
    <name>TfrmObjectReferences</name>
    <message>
        <source>Object References</source>
        <translation>Objektverweise</translation>
    </message>
    <message>
        <source>Object</source>
        <translation>Objekt</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>No references found!</source>
        <translation>Keine Verweise gefunden!</translation>
    </message>
</context>
<context>
    <name>TfrmPArchiveControl</name>
    <message>
        <source>Variables: %1, Records: %2, Size: %3</source>
        <translation>Variablen: %1, Datensätze: %2, Größe: %3</translation>
    </message>
    <message>
        <source>VariableID</source>
        <translation>Variablen-ID</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>First Value</source>
        <translation>Erster Wert</translation>
    </message>
    <message>
        <source>Last Value</source>
        <translation>Letzter Wert</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Datensätze</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Transfer Records</source>
        <translation>Datensätze übertragen</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Timespan Delete</source>
        <translation>Zeitraum löschen</translation>
    </message>
    <message>
        <source>Reaggregate Variable</source>
        <translation>Variable reaggregieren</translation>
    </message>
    <message>
        <source>Reaggregate All</source>
        <translation>Alle reaggregieren</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Aufräumen</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Reaggregating variables.... %1 left</source>
        <translation>Variablen werden reaggregiert.... %1 übrig</translation>
    </message>
    <message>
        <source>Reaggregation for VariableID #%1 is starting!</source>
        <translation>Die Reaggregation für Variablen-ID #%1 beginnt!</translation>
    </message>
    <message>
        <source>Reaggregation was successful!</source>
        <translation>Die Reaggregation war erfolgreich!</translation>
    </message>
    <message>
        <source>Do you really want to reaggregate all variables?<byte value="xd"/>
This may take a considerable amount of time.</source>
        <translation>Wollen Sie wirklich alle Variablen reaggregieren?<byte value="xd"/>
Das kann beträchtliche Zeit dauern.</translation>
    </message>
    <message>
        <source>Reaggregation started...</source>
        <translation>Reaggregation gestartet...</translation>
    </message>
    <message>
        <source>Do you really want to delete the selected variable from logging?</source>
        <translation>Wollen Sie die gewählte Variable wirklich aus dem Logging löschen?</translation>
    </message>
    <message>
        <source>The data has been deleted!</source>
        <translation>Die Daten wurden gelöscht!</translation>
    </message>
    <message>
        <source>Please select a new variable to which the old data will be moved. The new variable must not beeing logged!</source>
        <translation>Bitte wählen Sie eine neue Variable, in die die alten Daten verschoben werden. Die neue Variable darf nicht geloggt werden!</translation>
    </message>
    <message>
        <source>The data has been moved to the new VariableID!</source>
        <translation>Die Daten wurden in die neue Variablen-ID verschoben!</translation>
    </message>
    <message>
        <source>The logged values view is not available in this build.</source>
        <translation>Die Ansicht der geloggten Werte ist in diesem Build nicht verfügbar.</translation>
    </message>
    <message>
        <source>You cannot edit a non existant variable!</source>
        <translation>Eine nicht existierende Variable kann nicht bearbeitet werden!</translation>
    </message>
    <message>
        <source>Cleanup will delete all records for non existing variables!<byte value="xd"/>
Continue?</source>
        <translation>Das Aufräumen löscht alle Datensätze nicht existierender Variablen!<byte value="xd"/>
Fortfahren?</translation>
    </message>
    <message>
        <source>Cleaning up archive....</source>
        <translation>Archiv wird aufgeräumt....</translation>
    </message>
    <message>
        <source>Removing data for VariableID #%1...</source>
        <translation>Daten für Variablen-ID #%1 werden entfernt...</translation>
    </message>
    <message>
        <source>Cleanup was successful!</source>
        <translation>Das Aufräumen war erfolgreich!</translation>
    </message>
    <message numerus="yes">
        <source>You have %n variables that need reaggregation. Do you want do reaggregate now?</source>
        <translation>
            <numerusform>Sie haben %n Variable, die reaggregiert werden muss. Wollen Sie jetzt reaggregieren?</numerusform>
            <numerusform>Sie haben %n Variablen, die reaggregiert werden müssen. Wollen Sie jetzt reaggregieren?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TfrmPEventControl</name>
    <message>
        <source>Startup Script:</source>
        <translation>Startskript:</translation>
    </message>
    <message>
        <source>Shutdown Script:</source>
        <translation>Shutdown-Skript:</translation>
    </message>
    <message>
        <source>Watchdog Script:</source>
        <translation>Watchdog-Skript:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Status Events:</source>
        <translation>Statusereignisse:</translation>
    </message>
    <message>
        <source>Instance</source>
        <translation>Instanz</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Skript</translation>
    </message>
    <message>
        <source>Please select the instance that will be monitored</source>
        <translation>Bitte wählen Sie die Instanz, die überwacht wird</translation>
    </message>
    <message>
        <source>Please select the script that will be executed upon status changes</source>
        <translation>Bitte wählen Sie das Skript, das bei Statusänderungen ausgeführt wird</translation>
    </message>
    <message>
        <source>Do you really want to delete this item?</source>
        <translation>Wollen Sie dieses Element wirklich löschen?</translation>
    </message>
</context>
<context>
    <name>TfrmPGeneric</name>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Please apply changes before searching!</source>
        <translation>Bitte übernehmen Sie die Änderungen vor der Suche!</translation>
    </message>
    <message>
        <source>Could not load formfile.</source>
        <translation>Die Formulardatei konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Test-Center</source>
        <translation>Test-Center</translation>
    </message>
    <message>
        <source>Malformed formfile. Missing type field for item %1</source>
        <translation>Fehlerhafte Formulardatei. Das Feld type fehlt bei Element %1</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Intervall</translation>
    </message>
    <message>
        <source>Checkbox element needs caption</source>
        <translation>Ein Checkbox-Element braucht eine Beschriftung</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keins</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Element %1 is not supported!</source>
        <translation>Element %1 wird nicht unterstützt!</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>Ungültig</translation>
    </message>
    <message>
        <source>Current value &apos;%1&apos; is not available</source>
        <translation>Der aktuelle Wert „%1“ ist nicht verfügbar</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>„%1“ ist kein gültiger Gleitkommawert</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid hexadecimal value</source>
        <translation>„%1“ ist kein gültiger Hexadezimalwert</translation>
    </message>
    <message>
        <source>Cannot open file %1: %2</source>
        <translation>Die Datei %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>The configuration of this instance could not be read</source>
        <translation>Die Konfiguration dieser Instanz konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>Instance is in an unknown status with code %1</source>
        <translation>Die Instanz ist in einem unbekannten Status mit Code %1</translation>
    </message>
    <message>
        <source>Please apply the current configuration to enable the test center</source>
        <translation>Bitte übernehmen Sie die aktuelle Konfiguration, um das Test-Center zu aktivieren</translation>
    </message>
    <message>
        <source>Missing columns array</source>
        <translation>Spalten-Array fehlt</translation>
    </message>
    <message>
        <source>Missing columns label string</source>
        <translation>Spalten-Zeichenkette label fehlt</translation>
    </message>
    <message>
        <source>Missing columns name string</source>
        <translation>Spalten-Zeichenkette name fehlt</translation>
    </message>
    <message>
        <source>Missing columns width string</source>
        <translation>Spalten-Zeichenkette width fehlt</translation>
    </message>
    <message>
        <source>Malformatted columns edit field</source>
        <translation>Fehlerhaftes Bearbeitungsfeld einer Spalte</translation>
    </message>
    <message>
        <source>Malformatted columns edit field: Type &apos;%1&apos; is not allowed</source>
        <translation>Fehlerhaftes Bearbeitungsfeld einer Spalte: Der Typ „%1“ ist nicht erlaubt</translation>
    </message>
    <message>
        <source>When add is true for the List each column definition requires an add value field!</source>
        <translation>Ist add für die Liste true, braucht jede Spaltendefinition ein Feld add mit einem Wert!</translation>
    </message>
    <message>
        <source>Missing sort column string</source>
        <translation>Zeichenkette der Sortierspalte fehlt</translation>
    </message>
    <message>
        <source>Missing sort direction string</source>
        <translation>Zeichenkette der Sortierrichtung fehlt</translation>
    </message>
    <message>
        <source>Invalid sort direction</source>
        <translation>Ungültige Sortierrichtung</translation>
    </message>
    <message>
        <source>The address %1 is not a web address and was not opened</source>
        <translation>Die Adresse %1 ist keine Webadresse und wurde nicht geöffnet</translation>
    </message>
    <message>
        <source>Welcome to Halvetra Connect!</source>
        <translation>Willkommen bei Halvetra Connect!</translation>
    </message>
    <message>
        <source>Your personal address is %1</source>
        <translation>Ihre persönliche Adresse ist %1</translation>
    </message>
    <message>
        <source>You can use the following links for our Halvetra Mobile Apps:</source>
        <translation>Sie können die folgenden Links für unsere Halvetra Mobile Apps verwenden:</translation>
    </message>
    <message>
        <source>Please ensure an active connection to our Connect server!</source>
        <translation>Bitte stellen Sie eine aktive Verbindung zu unserem Connect-Server sicher!</translation>
    </message>
    <message>
        <source>Could not load URL from Connect server</source>
        <translation>Die URL konnte nicht vom Connect-Server geladen werden</translation>
    </message>
    <message>
        <source>Cannot find special form with name %1</source>
        <translation>Ein Spezialformular mit dem Namen %1 wurde nicht gefunden</translation>
    </message>
</context>
<context>
    <name>TfrmPModuleControl</name>
    <message>
        <source>This function is not available for local repositories!</source>
        <translation>Diese Funktion ist für lokale Repositorys nicht verfügbar!</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Module</source>
        <translation>Modul</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Branch</source>
        <translation>Branch</translation>
    </message>
    <message>
        <source>Open the repository&apos;s page</source>
        <translation>Die Seite des Repositorys öffnen</translation>
    </message>
    <message>
        <source>Change the branch</source>
        <translation>Den Branch wechseln</translation>
    </message>
    <message>
        <source>An update is available</source>
        <translation>Ein Update ist verfügbar</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Module Repository</source>
        <translation>Modul-Repository</translation>
    </message>
    <message>
        <source>Only HTTP/HTTPS repositories can be opened in your web browser!<byte value="xd"/>
Do you want to place the URL into your clipboard?</source>
        <translation>Nur HTTP/HTTPS-Repositorys können in Ihrem Webbrowser geöffnet werden!<byte value="xd"/>
Wollen Sie die URL in die Zwischenablage kopieren?</translation>
    </message>
    <message>
        <source>Do you really want to update this Module?</source>
        <translation>Wollen Sie dieses Modul wirklich aktualisieren?</translation>
    </message>
    <message>
        <source>This module has local changes which will be lost after the update. Do you really want to continue?</source>
        <translation>Dieses Modul hat lokale Änderungen, die durch das Update verloren gehen. Wollen Sie wirklich fortfahren?</translation>
    </message>
    <message>
        <source>Update succeeded</source>
        <translation>Update erfolgreich</translation>
    </message>
    <message>
        <source>Do you really want to delete this Module?</source>
        <translation>Wollen Sie dieses Modul wirklich löschen?</translation>
    </message>
</context>
<context>
    <name>TfrmPSkinControl</name>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Login Skin:</source>
        <translation>Anmelde-Skin:</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>Skin</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>Icons</source>
        <translation>Icons</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>An update is available</source>
        <translation>Ein Update ist verfügbar</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Skin Repository</source>
        <translation>Skin-Repository</translation>
    </message>
    <message>
        <source>Do you really want to update this skin?</source>
        <translation>Wollen Sie diesen Skin wirklich aktualisieren?</translation>
    </message>
    <message>
        <source>Update succeeded</source>
        <translation>Update erfolgreich</translation>
    </message>
    <message>
        <source>Do you really want to delete this skin?</source>
        <translation>Wollen Sie diesen Skin wirklich löschen?</translation>
    </message>
</context>
<context>
    <name>TfrmPWebHookControl</name>
    <message>
        <source>Hook:</source>
        <translation>Hook:</translation>
    </message>
    <message>
        <source>WebHook items</source>
        <translation>WebHook-Einträge</translation>
    </message>
    <message>
        <source>Hook must not be empty!</source>
        <translation>Der Hook darf nicht leer sein!</translation>
    </message>
</context>
<context>
    <name>TfrmPWebOAuthControl</name>
    <message>
        <source>ClientID:</source>
        <translation>ClientID:</translation>
    </message>
    <message>
        <source>WebOAuth items</source>
        <translation>WebOAuth-Einträge</translation>
    </message>
    <message>
        <source>ClientID must not be empty!</source>
        <translation>Die ClientID darf nicht leer sein!</translation>
    </message>
</context>
<context>
    <name>TfrmSOAPLoading</name>
    <message>
        <source>Loading...</source>
        <translation>Laden...</translation>
    </message>
    <message>
        <source>Loading Data...</source>
        <translation>Daten werden geladen...</translation>
    </message>
</context>
<context>
    <name>TfrmScriptEditor</name>
    <message>
        <source>Not connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Script Editor</source>
        <translation>Skript-Editor</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Export to HTML</source>
        <translation>Als HTML exportieren</translation>
    </message>
    <message>
        <source>Copy ScriptID</source>
        <translation>Skript-ID kopieren</translation>
    </message>
    <message>
        <source>Add Event</source>
        <translation>Ereignis hinzufügen</translation>
    </message>
    <message>
        <source>Edit Event</source>
        <translation>Ereignis bearbeiten</translation>
    </message>
    <message>
        <source>Delete Event</source>
        <translation>Ereignis löschen</translation>
    </message>
    <message>
        <source>Execute</source>
        <translation>Ausführen</translation>
    </message>
    <message>
        <source>Find in scripts...</source>
        <translation>In Skripten suchen...</translation>
    </message>
    <message>
        <source>Replace in scripts...</source>
        <translation>In Skripten ersetzen...</translation>
    </message>
    <message>
        <source>Select Object</source>
        <translation>Objekt auswählen</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Suchen...</translation>
    </message>
    <message>
        <source>Replace...</source>
        <translation>Ersetzen...</translation>
    </message>
    <message>
        <source>Find next</source>
        <translation>Weitersuchen</translation>
    </message>
    <message>
        <source>Find previous</source>
        <translation>Rückwärts suchen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Show function list</source>
        <translation>Funktionsliste anzeigen</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>This script has been marked as &apos;broken&apos;. Please correct any errors!</source>
        <translation>Dieses Skript wurde als „fehlerhaft“ markiert. Bitte beheben Sie alle Fehler!</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Match Case</source>
        <translation>Groß-/Kleinschreibung</translation>
    </message>
    <message>
        <source>Regex</source>
        <translation>Regex</translation>
    </message>
    <message>
        <source>Words</source>
        <translation>Wörter</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Search:</source>
        <translation>Suchen:</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Replace all</source>
        <translation>Alle ersetzen</translation>
    </message>
    <message>
        <source>Replace:</source>
        <translation>Ersetzen:</translation>
    </message>
    <message>
        <source>Search string could not be found!</source>
        <translation>Der Suchtext wurde nicht gefunden!</translation>
    </message>
    <message>
        <source>Filter HTML</source>
        <translation>HTML filtern</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Skript</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>Script Output [Plain]</source>
        <translation>Skriptausgabe [Text]</translation>
    </message>
    <message>
        <source>Script Output [HTML]</source>
        <translation>Skriptausgabe [HTML]</translation>
    </message>
    <message>
        <source>Search Results</source>
        <translation>Suchergebnisse</translation>
    </message>
    <message>
        <source>Executing...</source>
        <translation>Wird ausgeführt...</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>No PHP tag (&lt;?) found . Continue?</source>
        <translation>Kein PHP-Tag (&lt;?) gefunden. Fortfahren?</translation>
    </message>
    <message>
        <source>Output is bigger than 64kb and could slow down the console. Truncate to 64kb?</source>
        <translation>Die Ausgabe ist größer als 64 kB und könnte die Konsole verlangsamen. Auf 64 kB kürzen?</translation>
    </message>
    <message>
        <source>Input name</source>
        <translation>Name eingeben</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>HTML files (*.html *.htm)</source>
        <translation>HTML-Dateien (*.html *.htm)</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>PHP Scripts (*.php)</source>
        <translation>PHP-Skripte (*.php)</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>(no variable)</source>
        <translation>(keine Variable)</translation>
    </message>
    <message>
        <source>Next: Never</source>
        <translation>Nächste: nie</translation>
    </message>
    <message>
        <source>Delete the event &quot;%1&quot;?</source>
        <translation>Das Ereignis „%1“ löschen?</translation>
    </message>
    <message>
        <source>Last Executed:</source>
        <translation>Zuletzt ausgeführt:</translation>
    </message>
    <message>
        <source>Run Time:</source>
        <translation>Laufzeit:</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>ReadOnly</source>
        <translation>Schreibgeschützt</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>Morgen</translation>
    </message>
    <message>
        <source>Next: %1, %2</source>
        <translation>Nächste: %1, %2</translation>
    </message>
    <message>
        <source>Add Code</source>
        <translation>Code hinzufügen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Search References</source>
        <translation>Verweise suchen</translation>
    </message>
    <message>
        <source>No valid objectID was selected!</source>
        <translation>Es wurde keine gültige Objekt-ID gewählt!</translation>
    </message>
    <message>
        <source>This function is not available in this build.</source>
        <translation>Diese Funktion ist in diesem Build nicht verfügbar.</translation>
    </message>
</context>
<context>
    <name>TfrmScriptEditorSettings</name>
    <message>
        <source>The settings could not be saved.</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Show line numbers</source>
        <translation>Zeilennummern anzeigen</translation>
    </message>
    <message>
        <source>Show special chars</source>
        <translation>Sonderzeichen anzeigen</translation>
    </message>
    <message>
        <source>Annotate ObjectIDs</source>
        <translation>Objekt-IDs kommentieren</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Only used</source>
        <translation>Nur verwendete</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>This settings will be applied after reopening the script!</source>
        <translation>Diese Einstellungen werden nach dem erneuten Öffnen des Skripts wirksam!</translation>
    </message>
    <message>
        <source>Tab width</source>
        <translation>Tabulatorbreite</translation>
    </message>
</context>
<context>
    <name>TfrmScriptTable_AddItem</name>
    <message>
        <source>Add Item</source>
        <translation>Eintrag hinzufügen</translation>
    </message>
    <message>
        <source>ScriptID:</source>
        <translation>Skript-ID:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>ScriptID must not be empty!</source>
        <translation>Die Skript-ID darf nicht leer sein!</translation>
    </message>
</context>
<context>
    <name>TfrmSearchDialog</name>
    <message>
        <source>Searching...</source>
        <translation>Suche läuft...</translation>
    </message>
    <message>
        <source>Halvetra is currently seaching new devices</source>
        <translation>Halvetra sucht gerade nach neuen Geräten</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>Some devices only send messages in fixed intervals</source>
        <translation>Manche Geräte senden Meldungen nur in festen Abständen</translation>
    </message>
    <message>
        <source>Therefore the search process may take a few minutes</source>
        <translation>Deshalb kann die Suche einige Minuten dauern</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Instance</source>
        <translation>Instanz</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keins</translation>
    </message>
    <message>
        <source>This Module</source>
        <translation>Dieses Modul</translation>
    </message>
    <message>
        <source>Search is complete!</source>
        <translation>Die Suche ist abgeschlossen!</translation>
    </message>
    <message>
        <source>No Device selected!</source>
        <translation>Kein Gerät gewählt!</translation>
    </message>
</context>
<context>
    <name>TfrmSecurityOptions</name>
    <message>
        <source>Security Options</source>
        <translation>Sicherheitsoptionen</translation>
    </message>
    <message>
        <source>Encrypt the server&apos;s data with a security password</source>
        <translation>Die Daten des Servers mit einem Sicherheitspasswort verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt passwords</source>
        <translation>Passwörter verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt settings</source>
        <translation>Einstellungen verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt scripts</source>
        <translation>Skripte verschlüsseln</translation>
    </message>
    <message>
        <source>Use hardware locking</source>
        <translation>Hardware-Bindung verwenden</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>Deaktivieren</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Neues Passwort</translation>
    </message>
    <message>
        <source>Halvetra management console will now be closed.<byte value="xd"/>
Please use your security password for login instead of the remote access password!</source>
        <translation>Die Halvetra-Verwaltungskonsole wird jetzt geschlossen.</translation>
    </message>
    <message>
        <source>Current password</source>
        <translation>Aktuelles Passwort</translation>
    </message>
</context>
<context>
    <name>TfrmSecurityPassword</name>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Repeat password</source>
        <translation>Passwort wiederholen</translation>
    </message>
    <message>
        <source>Please enter a password.</source>
        <translation>Bitte geben Sie ein Passwort ein.</translation>
    </message>
    <message>
        <source>The two passwords do not match. Please type them again.</source>
        <translation>Die beiden Passwörter stimmen nicht überein. Bitte geben Sie sie erneut ein.</translation>
    </message>
</context>
<context>
    <name>TfrmSelectTree</name>
    <message>
        <source>Location Tree</source>
        <translation>Objektbaum</translation>
    </message>
</context>
<context>
    <name>TfrmSortObjects</name>
    <message>
        <source>Sort objects</source>
        <translation>Objekte sortieren</translation>
    </message>
    <message>
        <source>Change the position value to influence sorting order</source>
        <translation>Ändern Sie den Positionswert, um die Sortierreihenfolge zu beeinflussen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Reset to default</source>
        <translation>Auf Standard zurücksetzen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist kein gültiger Ganzzahlwert</translation>
    </message>
</context>
<context>
    <name>TfrmUtilControlFixEncoding</name>
    <message>
        <source>Fix encoding of scripts</source>
        <translation>Kodierung von Skripten reparieren</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Skript</translation>
    </message>
    <message>
        <source>Repaired text begins</source>
        <translation>Reparierter Text beginnt</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Reparieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>No script with broken encoding was found.</source>
        <translation>Es wurde kein Skript mit fehlerhafter Kodierung gefunden.</translation>
    </message>
    <message>
        <source>These scripts hold text that was encoded twice. Tick the ones to repair.</source>
        <translation>Diese Skripte enthalten doppelt kodierten Text. Haken Sie die zu reparierenden an.</translation>
    </message>
</context>
<context>
    <name>TfrmViewDebugInstance</name>
    <message>
        <source>Debug Instance</source>
        <translation>Instanz-Debug</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>AutoScroll</source>
        <translation>Automatisch scrollen</translation>
    </message>
    <message>
        <source>Quick Filter</source>
        <translation>Schnellfilter</translation>
    </message>
    <message>
        <source>Copy to clipboard (Text)</source>
        <translation>In die Zwischenablage kopieren (Text)</translation>
    </message>
    <message>
        <source>Copy to clipboard (HEX)</source>
        <translation>In die Zwischenablage kopieren (HEX)</translation>
    </message>
    <message>
        <source>HEX View</source>
        <translation>HEX-Ansicht</translation>
    </message>
    <message>
        <source>Save debug dump</source>
        <translation>Debug-Ausgabe speichern</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>TfrmViewEventInfo</name>
    <message>
        <source>Event Info</source>
        <translation>Ereignis-Info</translation>
    </message>
    <message>
        <source>Shows events and their next execution times</source>
        <translation>Zeigt Ereignisse und ihre nächsten Ausführungszeiten</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Add Event</source>
        <translation>Ereignis hinzufügen</translation>
    </message>
    <message>
        <source>EventID</source>
        <translation>Ereignis-ID</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>From Date</source>
        <translation>Von Datum</translation>
    </message>
    <message>
        <source>To Date</source>
        <translation>Bis Datum</translation>
    </message>
    <message>
        <source>From Time</source>
        <translation>Von Zeit</translation>
    </message>
    <message>
        <source>To Time</source>
        <translation>Bis Zeit</translation>
    </message>
    <message>
        <source>LastRun</source>
        <translation>Letzter Lauf</translation>
    </message>
    <message>
        <source>NextRun</source>
        <translation>Nächster Lauf</translation>
    </message>
    <message>
        <source>This column cannot be sorted</source>
        <translation>Nach dieser Spalte kann nicht sortiert werden</translation>
    </message>
</context>
<context>
    <name>TfrmViewEvents</name>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>Events can start scripts on specific changes or on a cyclic basis</source>
        <translation>Ereignisse können Skripte bei bestimmten Änderungen oder zyklisch starten</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Cyclic Event</source>
        <translation>Zyklisches Ereignis</translation>
    </message>
    <message>
        <source>Trigger Event</source>
        <translation>Ausgelöstes Ereignis</translation>
    </message>
    <message>
        <source>Schedule Event</source>
        <translation>Wochenplan-Ereignis</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Do you really want to delete this event?</source>
        <translation>Wollen Sie dieses Ereignis wirklich löschen?</translation>
    </message>
</context>
<context>
    <name>TfrmViewExecuteInstance</name>
    <message>
        <source>Execute Instance functions</source>
        <translation>Instanzfunktionen ausführen</translation>
    </message>
    <message>
        <source>Send all possible commands and view the executed php code</source>
        <translation>Alle möglichen Befehle senden und den ausgeführten PHP-Code ansehen</translation>
    </message>
    <message>
        <source>Function:</source>
        <translation>Funktion:</translation>
    </message>
    <message>
        <source>Parameters:</source>
        <translation>Parameter:</translation>
    </message>
    <message>
        <source>Show code</source>
        <translation>Code anzeigen</translation>
    </message>
    <message>
        <source>Execute</source>
        <translation>Ausführen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>TfrmViewLocations</name>
    <message>
        <source>Object cannot have an event</source>
        <translation>Das Objekt kann kein Ereignis haben</translation>
    </message>
    <message>
        <source>(Core)</source>
        <translation>(Kern)</translation>
    </message>
    <message>
        <source>(I/O)</source>
        <translation>(I/O)</translation>
    </message>
    <message>
        <source>(Splitter)</source>
        <translation>(Splitter)</translation>
    </message>
    <message>
        <source>(Configurator)</source>
        <translation>(Konfigurator)</translation>
    </message>
    <message>
        <source>No object selected!</source>
        <translation>Kein Objekt gewählt!</translation>
    </message>
    <message>
        <source>You have selected more than one object. Continue?</source>
        <translation>Sie haben mehr als ein Objekt gewählt. Fortfahren?</translation>
    </message>
    <message>
        <source>Do you really want to delete this object?</source>
        <translation>Wollen Sie dieses Objekt wirklich löschen?</translation>
    </message>
    <message>
        <source>Cannot delete root!</source>
        <translation>Die Wurzel kann nicht gelöscht werden!</translation>
    </message>
    <message>
        <source>Deleting status variables is not recommended. Those variables will be recreated on each Halvetra startup. Continue?</source>
        <translation>Das Löschen von Statusvariablen wird nicht empfohlen. Diese Variablen werden bei jedem Start von Halvetra neu angelegt. Fortfahren?</translation>
    </message>
    <message>
        <source>Selected objects have child objects, which will be deleted aswell. Continue?</source>
        <translation>Die gewählten Objekte haben untergeordnete Objekte, die ebenfalls gelöscht werden. Fortfahren?</translation>
    </message>
    <message>
        <source>Cannot copy/cut/duplicate special categories</source>
        <translation>Spezielle Kategorien können nicht kopiert, ausgeschnitten oder dupliziert werden</translation>
    </message>
    <message>
        <source>Selected object has child objects. Do you want to duplicate recursively?</source>
        <translation>Das gewählte Objekt hat untergeordnete Objekte. Wollen Sie rekursiv duplizieren?</translation>
    </message>
    <message>
        <source>Cannot assign self as a parent object</source>
        <translation>Ein Objekt kann nicht sich selbst übergeordnet werden</translation>
    </message>
    <message>
        <source>Cannot assign a parent object to his child</source>
        <translation>Ein Objekt kann nicht seinem eigenen untergeordneten Objekt zugeordnet werden</translation>
    </message>
    <message>
        <source>Your current filter (%1) hides the desired object. Do you want to show these objects to properly highlight the object?</source>
        <translation>Ihr aktueller Filter (%1) verbirgt das gesuchte Objekt. Wollen Sie diese Objekte anzeigen, um das Objekt richtig hervorzuheben?</translation>
    </message>
    <message>
        <source>Your current quick filter hides the desired object. Do you want to disable the quick filter to properly highlight the object?</source>
        <translation>Ihr aktueller Schnellfilter verbirgt das gesuchte Objekt. Wollen Sie den Schnellfilter ausschalten, um das Objekt richtig hervorzuheben?</translation>
    </message>
    <message>
        <source>This function is not available in this build.</source>
        <translation>Diese Funktion ist in diesem Build nicht verfügbar.</translation>
    </message>
    <message>
        <source>Cannot create preview if image file is not available!</source>
        <translation>Ohne verfügbare Bilddatei kann keine Vorschau erstellt werden!</translation>
    </message>
    <message>
        <source>The image could not be read.</source>
        <translation>Das Bild konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Only images can be previewed</source>
        <translation>Nur Bilder können in der Vorschau angezeigt werden</translation>
    </message>
    <message>
        <source>Location Tree</source>
        <translation>Objektbaum</translation>
    </message>
    <message>
        <source>Instances, Variables, Script together in one tree</source>
        <translation>Instanzen, Variablen, Skripte zusammen in einem Baum</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>Objekt hinzufügen</translation>
    </message>
    <message>
        <source>Search ID</source>
        <translation>ID suchen</translation>
    </message>
    <message>
        <source>Quick Filter</source>
        <translation>Schnellfilter</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Instances</source>
        <translation>Instanzen</translation>
    </message>
    <message>
        <source>Variables</source>
        <translation>Variablen</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Skripte</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Links</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
    <message>
        <source>Logical Treeview</source>
        <translation>Logische Baumansicht</translation>
    </message>
    <message>
        <source>Physical Treeview</source>
        <translation>Physische Baumansicht</translation>
    </message>
    <message>
        <source>Listview</source>
        <translation>Listenansicht</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>View: %1</source>
        <translation>Ansicht: %1</translation>
    </message>
    <message>
        <source>Only one object may be selected for this function!</source>
        <translation>Für diese Funktion darf nur ein Objekt gewählt sein!</translation>
    </message>
    <message>
        <source>Sorting is only possible in ListView Mode</source>
        <translation>Sortieren ist nur in der Listenansicht möglich</translation>
    </message>
    <message>
        <source>You cannot sort by this column</source>
        <translation>Nach dieser Spalte kann nicht sortiert werden</translation>
    </message>
    <message>
        <source>You can only rename one object at once!</source>
        <translation>Sie können nur ein Objekt auf einmal umbenennen!</translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>Suchen...</translation>
    </message>
    <message>
        <source>ID:</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist kein gültiger Ganzzahlwert</translation>
    </message>
    <message>
        <source>ID is out of range. Allowed Range is 0 to 60000</source>
        <translation>Die ID liegt außerhalb des Bereichs. Erlaubt ist 0 bis 60000</translation>
    </message>
    <message>
        <source>Object could not be found!</source>
        <translation>Das Objekt wurde nicht gefunden!</translation>
    </message>
    <message>
        <source>Selected object is not allowed!</source>
        <translation>Das gewählte Objekt ist nicht erlaubt!</translation>
    </message>
    <message>
        <source>Add Category</source>
        <translation>Kategorie hinzufügen</translation>
    </message>
    <message>
        <source>Add Instance</source>
        <translation>Instanz hinzufügen</translation>
    </message>
    <message>
        <source>Add Variable</source>
        <translation>Variable hinzufügen</translation>
    </message>
    <message>
        <source>Add Script</source>
        <translation>Skript hinzufügen</translation>
    </message>
    <message>
        <source>Add Event</source>
        <translation>Ereignis hinzufügen</translation>
    </message>
    <message>
        <source>Add Media</source>
        <translation>Medium hinzufügen</translation>
    </message>
    <message>
        <source>Add Link</source>
        <translation>Link hinzufügen</translation>
    </message>
    <message>
        <source>Open Object</source>
        <translation>Objekt öffnen</translation>
    </message>
    <message>
        <source>Rename Object</source>
        <translation>Objekt umbenennen</translation>
    </message>
    <message>
        <source>Edit Object</source>
        <translation>Objekt bearbeiten</translation>
    </message>
    <message>
        <source>Sort Object</source>
        <translation>Objekt sortieren</translation>
    </message>
    <message>
        <source>Execute Object</source>
        <translation>Objekt ausführen</translation>
    </message>
    <message>
        <source>Test commands</source>
        <translation>Befehle testen</translation>
    </message>
    <message>
        <source>Modify variable</source>
        <translation>Variable ändern</translation>
    </message>
    <message>
        <source>Execute script</source>
        <translation>Skript ausführen</translation>
    </message>
    <message>
        <source>Jump to source object</source>
        <translation>Zum Quellobjekt springen</translation>
    </message>
    <message>
        <source>Search references</source>
        <translation>Verweise suchen</translation>
    </message>
    <message>
        <source>Copy ObjectID</source>
        <translation>Objekt-ID kopieren</translation>
    </message>
    <message>
        <source>Link Object</source>
        <translation>Objekt verlinken</translation>
    </message>
    <message>
        <source>Duplicate Object</source>
        <translation>Objekt duplizieren</translation>
    </message>
    <message>
        <source>Delete Object</source>
        <translation>Objekt löschen</translation>
    </message>
</context>
<context>
    <name>TfrmViewMessage</name>
    <message>
        <source>View Messages</source>
        <translation>Meldungen anzeigen</translation>
    </message>
    <message>
        <source>Shows/Filters Kernel, Verbose, Debug and Custom Messages</source>
        <translation>Zeigt/filtert Kernel-, ausführliche, Debug- und eigene Meldungen</translation>
    </message>
    <message>
        <source>Message View</source>
        <translation>Meldungsansicht</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Limit Messages</source>
        <translation>Meldungen begrenzen</translation>
    </message>
    <message>
        <source>AutoScroll</source>
        <translation>Automatisch scrollen</translation>
    </message>
    <message>
        <source>Status Messages</source>
        <translation>Statusmeldungen</translation>
    </message>
    <message>
        <source>Custom Messages</source>
        <translation>Eigene Meldungen</translation>
    </message>
    <message>
        <source>Verbose Messages</source>
        <translation>Ausführliche Meldungen</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Quick Filter</source>
        <translation>Schnellfilter</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>Ausklappen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist kein gültiger Ganzzahlwert</translation>
    </message>
    <message>
        <source>The count must be zero or more.</source>
        <translation>Die Anzahl muss null oder größer sein.</translation>
    </message>
    <message>
        <source>Disabling autoscroll automatically disables the record limitation. Please reenable it soon to avoid unwanted memory consumption.</source>
        <translation>Das Ausschalten des automatischen Scrollens schaltet auch die Begrenzung der Einträge aus. Bitte schalten Sie es bald wieder ein, um unnötigen Speicherverbrauch zu vermeiden.</translation>
    </message>
    <message>
        <source>Object #%1 is not available anymore!</source>
        <translation>Objekt #%1 ist nicht mehr verfügbar!</translation>
    </message>
</context>
<context>
    <name>TfrmViewRPC</name>
    <message>
        <source>RPC Debug</source>
        <translation>RPC-Debug</translation>
    </message>
    <message>
        <source>Shows RPC requests</source>
        <translation>Zeigt RPC-Anfragen</translation>
    </message>
    <message>
        <source>Hits</source>
        <translation>Treffer</translation>
    </message>
    <message>
        <source>RPC Requests</source>
        <translation>RPC-Anfragen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>AutoScroll</source>
        <translation>Automatisch scrollen</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Requests:</source>
        <translation>Anfragen:</translation>
    </message>
    <message>
        <source>Messages:</source>
        <translation>Meldungen:</translation>
    </message>
    <message>
        <source>Logtime:</source>
        <translation>Protokollzeit:</translation>
    </message>
</context>
<context>
    <name>TfrmViewStatusVariables</name>
    <message>
        <source>Status Variables</source>
        <translation>Statusvariablen</translation>
    </message>
    <message>
        <source>Status Variables have special idents and actions</source>
        <translation>Statusvariablen haben besondere Idents und Aktionen</translation>
    </message>
    <message>
        <source>Ident</source>
        <translation>Ident</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Use default action</source>
        <translation>Standardaktion verwenden</translation>
    </message>
</context>
<context>
    <name>TfrmViewThreadInfo</name>
    <message>
        <source>PHP Info</source>
        <translation>PHP-Info</translation>
    </message>
    <message>
        <source>Shows scripts beeing currently executed</source>
        <translation>Zeigt Skripte, die gerade ausgeführt werden</translation>
    </message>
    <message>
        <source>ThreadID</source>
        <translation>Thread-ID</translation>
    </message>
    <message>
        <source>StartTime</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Skript</translation>
    </message>
    <message>
        <source>Sender</source>
        <translation>Absender</translation>
    </message>
    <message>
        <source>Exec Counter</source>
        <translation>Ausführungszähler</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Leerlauf</translation>
    </message>
    <message>
        <source>Overall Count:</source>
        <translation>Gesamtzahl:</translation>
    </message>
</context>
<context>
    <name>TfrmViewTimerInfo</name>
    <message>
        <source>Timer Info</source>
        <translation>Timer-Info</translation>
    </message>
    <message>
        <source>Shows timers instances have created</source>
        <translation>Zeigt Timer, die Instanzen angelegt haben</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>InstanceID</source>
        <translation>Instanz-ID</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>TimerID</source>
        <translation>Timer-ID</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Intervall</translation>
    </message>
    <message>
        <source>LastRun</source>
        <translation>Letzter Lauf</translation>
    </message>
    <message>
        <source>NextRun</source>
        <translation>Nächster Lauf</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
</context>
<context>
    <name>TfrmViewWebsite</name>
    <message>
        <source>The embedded browser stopped working: %1.</source>
        <translation>Der eingebettete Browser funktioniert nicht mehr: %1.</translation>
    </message>
    <message>
        <source>The embedded browser is not part of this installation (%1 is missing).</source>
        <translation>Der eingebettete Browser ist nicht Teil dieser Installation (%1 fehlt).</translation>
    </message>
    <message>
        <source>The embedded browser is not installed completely: its helper program QtWebEngineProcess is missing.</source>
        <translation>Der eingebettete Browser ist nicht vollständig installiert: sein Hilfsprogramm QtWebEngineProcess fehlt.</translation>
    </message>
    <message>
        <source>The embedded browser cannot set up its sandbox: this system does not allow unprivileged user namespaces.</source>
        <translation>Der eingebettete Browser kann seine Sandbox nicht einrichten: dieses System erlaubt keine User-Namespaces ohne Privilegien.</translation>
    </message>
    <message>
        <source>Website</source>
        <translation>Webseite</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Open in browser</source>
        <translation>Im Browser öffnen</translation>
    </message>
    <message>
        <source>Open this address in the system browser</source>
        <translation>Diese Adresse im Browser des Systems öffnen</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Laden...</translation>
    </message>
    <message>
        <source>its page process ended unexpectedly (exit code %1)</source>
        <translation>sein Seitenprozess hat unerwartet geendet (Exit-Code %1)</translation>
    </message>
    <message>
        <source>The embedded browser could not be loaded: %1.</source>
        <translation>Der eingebettete Browser konnte nicht geladen werden: %1.</translation>
    </message>
    <message>
        <source>The page opens in your system browser instead.</source>
        <translation>Die Seite wird stattdessen im Browser des Systems geöffnet.</translation>
    </message>
    <message>
        <source>Only http and https addresses can be opened here.</source>
        <translation>Hier können nur http- und https-Adressen geöffnet werden.</translation>
    </message>
    <message>
        <source>No system browser could be started for %1.</source>
        <translation>Für %1 konnte kein Browser des Systems gestartet werden.</translation>
    </message>
    <message>
        <source>The page was opened in your system browser instead.</source>
        <translation>Die Seite wurde stattdessen im Browser des Systems geöffnet.</translation>
    </message>
    <message>
        <source>No system browser could be started either: open the address yourself.</source>
        <translation>Es konnte auch kein Browser des Systems gestartet werden: öffnen Sie die Adresse selbst.</translation>
    </message>
</context>
<context>
    <name>TfrmViewWelcome</name>
    <message>
        <source>The main window is not available.</source>
        <translation>Das Hauptfenster ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Welcome</source>
        <translation>Willkommen</translation>
    </message>
    <message>
        <source>Documentation</source>
        <translation>Dokumentation</translation>
    </message>
    <message>
        <source>You can access our online help aswell:</source>
        <translation>Sie können auch unsere Online-Hilfe nutzen:</translation>
    </message>
    <message>
        <source>Halvetra Forum</source>
        <translation>Halvetra-Forum</translation>
    </message>
    <message>
        <source>Wizards</source>
        <translation>Assistenten</translation>
    </message>
    <message>
        <source>Create Object</source>
        <translation>Objekt erstellen</translation>
    </message>
    <message>
        <source>Add Instance</source>
        <translation>Instanz hinzufügen</translation>
    </message>
    <message>
        <source>Add Variable</source>
        <translation>Variable hinzufügen</translation>
    </message>
    <message>
        <source>Add Script</source>
        <translation>Skript hinzufügen</translation>
    </message>
    <message>
        <source>Add Event</source>
        <translation>Ereignis hinzufügen</translation>
    </message>
    <message>
        <source>Add Media</source>
        <translation>Medium hinzufügen</translation>
    </message>
    <message>
        <source>Add Category</source>
        <translation>Kategorie hinzufügen</translation>
    </message>
    <message>
        <source>(Configurator)</source>
        <translation>(Konfigurator)</translation>
    </message>
    <message>
        <source>Create Configurator</source>
        <translation>Konfigurator erstellen</translation>
    </message>
    <message>
        <source>Manage Configurators</source>
        <translation>Konfiguratoren verwalten</translation>
    </message>
    <message>
        <source>Views</source>
        <translation>Ansichten</translation>
    </message>
    <message>
        <source>Location Tree</source>
        <translation>Objektbaum</translation>
    </message>
    <message>
        <source>Logical Treeview</source>
        <translation>Logische Baumansicht</translation>
    </message>
    <message>
        <source>Physical Treeview</source>
        <translation>Physische Baumansicht</translation>
    </message>
    <message>
        <source>Listview</source>
        <translation>Listenansicht</translation>
    </message>
    <message>
        <source>Visualization</source>
        <translation>Visualisierung</translation>
    </message>
    <message>
        <source>Open Visualization</source>
        <translation>Visualisierung öffnen</translation>
    </message>
    <message>
        <source>Configure Visualization</source>
        <translation>Visualisierung konfigurieren</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>Dashboard</translation>
    </message>
    <message>
        <source>Add Form</source>
        <translation>Formular hinzufügen</translation>
    </message>
    <message>
        <source>Manage Forms</source>
        <translation>Formulare verwalten</translation>
    </message>
    <message>
        <source>My Halvetra</source>
        <translation>Mein Halvetra</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Show Modules</source>
        <translation>Module anzeigen</translation>
    </message>
    <message>
        <source>Show Expert Options</source>
        <translation>Expertenoptionen anzeigen</translation>
    </message>
    <message>
        <source>Add Expert View</source>
        <translation>Expertenansicht hinzufügen</translation>
    </message>
    <message>
        <source>This function is not available in this build.</source>
        <translation>Diese Funktion ist in diesem Build nicht verfügbar.</translation>
    </message>
    <message>
        <source>Help improving your Halvetra experience</source>
        <translation>Helfen Sie, Halvetra zu verbessern</translation>
    </message>
    <message>
        <source>Please help improving Halvetra by sending non-personal data. See our privacy policy for further details. You can revoke your decision at any time!</source>
        <translation>Bitte helfen Sie, Halvetra zu verbessern, indem Sie nicht personenbezogene Daten senden. Einzelheiten finden Sie in unserer Datenschutzerklärung. Sie können Ihre Entscheidung jederzeit widerrufen!</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>See details</source>
        <translation>Details ansehen</translation>
    </message>
    <message>
        <source>Welcome Page</source>
        <translation>Willkommensseite</translation>
    </message>
    <message>
        <source>Start Page with various shortcuts</source>
        <translation>Startseite mit verschiedenen Verknüpfungen</translation>
    </message>
</context>
<context>
    <name>TfrmWatch</name>
    <message>
        <source>Watch</source>
        <translation>Überwachen</translation>
    </message>
    <message>
        <source>New Value:</source>
        <translation>Neuer Wert:</translation>
    </message>
    <message>
        <source>True</source>
        <translation>Wahr</translation>
    </message>
    <message>
        <source>False</source>
        <translation>Falsch</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Schreiben</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Object #%1 is not a variable</source>
        <translation>Objekt #%1 ist keine Variable</translation>
    </message>
    <message>
        <source>This variable is marked as read-only. Any changes will not be send to the connected device. You must use the supplied PHP functions instead. Simulate a change?</source>
        <translation>Diese Variable ist schreibgeschützt. Änderungen werden nicht an das verbundene Gerät gesendet. Sie müssen stattdessen die bereitgestellten PHP-Funktionen verwenden. Eine Änderung simulieren?</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist kein gültiger Ganzzahlwert</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>„%1“ ist kein gültiger Gleitkommawert</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
</context>
<context>
    <name>URLScheme</name>
    <message>
        <source>Halvetra Console</source>
        <translation>Halvetra Console</translation>
    </message>
</context>
<context>
    <name>VariableDialogs</name>
    <message>
        <source>Action script</source>
        <translation>Aktionsskript</translation>
    </message>
    <message>
        <source>Documentation:</source>
        <translation>Dokumentation:</translation>
    </message>
    <message>
        <source>https://www.halvetra.com/docs/scripting/action-scripts/</source>
        <translation>https://www.halvetra.com/docs/scripting/action-scripts/</translation>
    </message>
    <message>
        <source>Re-Aggregation started...</source>
        <translation>Die Reaggregation wurde gestartet...</translation>
    </message>
</context>
</TS>
