// Lets a view close itself (its object is gone): the docking container that
// holds it is closed, or the view itself when it stands alone. Deferred, so
// that the view list being walked by the message distribution stays intact.
#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QTimer>
#include <QWidget>

inline void CloseOwnView(QWidget* view)
{
    QTimer::singleShot(0, view, [view] {
        for (QWidget* w = view->parentWidget(); w; w = w->parentWidget())
            if (auto* dock = qobject_cast<QDockWidget*>(w)) {
                dock->close();
                return;
            }
        view->close();
    });
}
