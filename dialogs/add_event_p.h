// Helpers shared by the files of the event wizard.
#pragma once

#include "core/hvt_records.h"
#include "core/hvt_soap_proxy.h"
#include "viewkit/console_context.h"

#include <QApplication>
#include <QDate>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QTime>
#include <QTreeWidgetItem>

#include <stdexcept>

namespace hvt::event_wizard {

// Throws std::runtime_error carrying text converted by toStdString.
[[noreturn]] inline void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// The date deTo is set to while "Do not end" is checked on the cyclic page.
inline const QDate kNoEndDate{2038, 1, 1};

inline QLabel* wrapLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// Out-of-range fields give an invalid QDate; callers check isValid before using it.
inline QDate toQDate(const THVTEventDate& d)
{
    return QDate(d.Year, d.Month, d.Day);
}

inline THVTEventDate fromQDate(const QDate& d)
{
    return {d.day(), d.month(), d.year()};
}

inline THVTEventTime fromQTime(const QTime& t)
{
    return {t.hour(), t.minute(), t.second()};
}

// All fields zero is how the wizard reads an unset date; the time overload below does the same for
// times.
inline bool isZero(const THVTEventDate& d)
{
    return d.Day == 0 && d.Month == 0 && d.Year == 0;
}

inline bool isZero(const THVTEventTime& t)
{
    return t.Hour == 0 && t.Minute == 0 && t.Second == 0;
}

inline const THVTObject* mirrorObject(THVTID id)
{
    // Looks the id up in the proxy's mirror; yields nullptr when HVTProxy() returns none.
    const THVTSOAPProxy* p = HVTProxy();
    return p ? p->GetObject(id) : nullptr;
}

inline QString locationOf(THVTID id)
{
    const THVTSOAPProxy* p = HVTProxy();
    return p ? p->GetLocation(id) : QString();
}

// An edit or delete cell of a table: the theme's icon, else the style's
// own; the text as its tooltip.
inline void setActionCell(QTreeWidgetItem* item, int column, const char* theme, const QString& text)
{
    // Only "edit-delete" falls back to the discard icon; every other theme name falls back to the
    // detailed-view icon.
    const bool remove = qstrcmp(theme, "edit-delete") == 0;
    item->setIcon(column,
                  QIcon::fromTheme(QLatin1String(theme), QApplication::style()->standardIcon(
                                                             remove ? QStyle::SP_DialogDiscardButton
                                                                    : QStyle::SP_FileDialogDetailedView)));
    item->setToolTip(column, text);
}

} // namespace hvt::event_wizard
