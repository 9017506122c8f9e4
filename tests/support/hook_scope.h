// THookScope: every process-wide hook a widget test touches, set to a safe
// state for the test and put back when the scope ends. It covers the view
// kit's hooks itself: the dialog script (emptied, unattended), the browser
// and program starts (recorded; nothing leaves the process), the mirror, the
// main-window interface, the core module ids, the command line, the busy
// indicator, the view registry, the main-window extensions and the per-user
// settings store (a fresh folder per scope). Hooks of other components go
// through Set and Assign, so that they are undone as well.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class THookScope
{
public:
    THookScope();
    ~THookScope();
    THookScope(const THookScope&) = delete;
    THookScope& operator=(const THookScope&) = delete;

    // A hook with a setter only: sets value now, restore when the scope ends
    // (SetPasswordStore, &keyring, nullptr).
    template <typename Setter, typename V, typename R> void Set(Setter setter, V&& value, R restore)
    {
        setter(std::forward<V>(value));
        fUndo.push_back([setter, restore]() mutable { setter(std::move(restore)); });
    }
    // A hook that is a variable: assigns value now, the old value when the
    // scope ends.
    template <typename T, typename V> void Assign(T& variable, V&& value)
    {
        fUndo.push_back([&variable, old = variable]() mutable { variable = std::move(old); });
        variable = std::forward<V>(value);
    }
    // Runs undo when the scope ends (latest first, before the kit's hooks).
    void Defer(std::function<void()> undo);

    // The folder behind QSettings' per-user store for this scope.
    QString SettingsPath() const { return fSettings.path(); }

    // What OpenURL was asked to open, and what StartDetached was asked to
    // start (program first, then its arguments), in order.
    QStringList OpenedURLs;
    QList<QStringList> Started;

private:
    struct TSaved;
    std::unique_ptr<TSaved> fSaved;
    std::vector<std::function<void()>> fUndo;
    QTemporaryDir fSettings;
};
