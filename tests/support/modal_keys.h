// Answers modal windows the way a user does, with a key: for tests of what a
// real message box does with Return or Escape (its default and escape
// buttons), where the dialog script would answer before any box exists. The
// test must let boxes show (TDialogScript::SetUnattended(false)).
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// While it lives, every modal window that shows gets key, sent to the widget
// that has the focus in it (or to the window itself).
class TModalKeys
{
public:
    explicit TModalKeys(Qt::Key key)
    {
        fTimer.setInterval(10);
        QObject::connect(&fTimer, &QTimer::timeout, &fTimer, [this, key] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            QWidget* target = QApplication::focusWidget();
            if (!target || target->window() != modal)
                target = modal;
            const QPointer<QWidget> alive = target;
            ++fPresses;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            if (alive)
                QApplication::sendEvent(alive, &release);
        });
        fTimer.start();
    }
    TModalKeys(const TModalKeys&) = delete;
    TModalKeys& operator=(const TModalKeys&) = delete;

    int Presses() const { return fPresses; }

private:
    QTimer fTimer;
    int fPresses = 0;
};
