// Opening a media object from the location tree: images are previewed,
// documents handed to the desktop from a private temporary file, dashboards,
// streams and charts go to their editors.
#pragma once

#include "core/hvt_types.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class QWidget;

class TMediaOpener
{
    // The texts keep the translation context of the location tree.
    Q_DECLARE_TR_FUNCTIONS(TfrmViewLocations)

public:
    // Raises on a failed download or an unreadable image.
    static void Open(THVTID id, QWidget* parent);
    // How documents are handed to the desktop (tests replace it; empty: the
    // system's handler).
    static void SetOpenFileHandler(std::function<void(const QString& path)> handler);
};
