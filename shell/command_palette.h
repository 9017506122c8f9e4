// The command palette (Ctrl+K): one field over the server's objects (by
// name, location path, ident or id) and the console's commands (views, add
// operations, settings, the layout, other servers), ranked as the user
// types. Keyboard only: arrows choose, Enter opens or runs, Alt+Enter shows
// the object in the location tree, Escape closes.
#pragma once

#include "core/hvt_types.h"
#include "core/object_search_index.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidget;
class TfrmMain;

// One command the palette offers.
struct TPaletteCommand
{
    QString Title;    // translated
    QString Group;    // translated: what kind of command ("View", "Add", ...)
    QString Keywords; // more words it is found by (lower-case)
    QString Icon;     // name for HVTIcon, may be empty
    std::function<void()> Run;
};

class TCommandPalette : public QFrame
{
    Q_OBJECT
public:
    explicit TCommandPalette(TfrmMain* main);
    ~TCommandPalette() override;

    // Shows the palette over the main window with an empty field: the
    // commands of this moment (the stored servers may have changed), the
    // object index made on first use.
    void Popup();

    // What a row stands for.
    struct TRow
    {
        bool IsObject = false;
        THVTID Id = 0;   // objects
        int Command = 0; // index into Commands()
    };
    const std::vector<TRow>& Rows() const { return fRows; }
    int CurrentRow() const;
    const std::vector<TPaletteCommand>& Commands() const { return fCommands; }
    QLineEdit* SearchEdit() const { return edSearch; }
    QTreeWidget* ResultList() const { return lstResults; }
    // nullptr before the first Popup.
    const TObjectSearchIndex* Index() const { return fIndex.get(); }

    // At most this many rows are shown.
    static constexpr size_t kMaxRows = 50;

    // Opens an object as the location tree's Open command does (a category
    // is shown in the tree instead).
    static void OpenObject(TfrmMain& main, THVTID id);
    // Selects the object in a location tree (an open one that shows it, most
    // recently used first, else a new logical tree); false when no tree
    // shows it.
    static bool RevealObject(TfrmMain& main, THVTID id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCommands();
    void updateResults();
    void moveCurrent(int delta);
    void activate(int row, bool reveal);
    void dropIndex();

    TfrmMain* fMain;
    QLineEdit* edSearch;
    QTreeWidget* lstResults;
    QLabel* lblHint;
    std::vector<TPaletteCommand> fCommands;
    std::vector<TSearchText> fCommandTexts;
    std::vector<TRow> fRows;
    std::unique_ptr<TObjectSearchIndex> fIndex;
    class THVTSOAPProxy* fIndexedMirror = nullptr;
};
