// What each cell of the location tree says, read from the mirror each time it
// is asked for: names (with descriptions and paths by mode), kind texts,
// values, times, the status of a node and the captions. Also used by the
// list mode's column ordering, so it needs QtCore only.
#pragma once

#include "core/hvt_types.h"
#include "tree/location_structure.h"

#include <QCoreApplication>
#include <QString>

// Status picture of column 5, in the order the list mode sorts them.
enum class TNodeStatus : int
{
    Error,
    Inactive,
    ParentError,
    ParentInactive,
    None
};

class TLocationTexts : public TLocationColumns
{
    // The texts keep the translation context they always had.
    Q_DECLARE_TR_FUNCTIONS(TLocationModel)

public:
    explicit TLocationTexts(const TLocationStructure& structure) : fStructure(structure) {}

    QString cellText(const TLocationNode* node, int column) const;
    TNodeStatus nodeStatus(THVTID id) const;
    bool chainHasError(THVTID id) const { return nodeStatus(id) == TNodeStatus::ParentError; }
    // The time shown in column 4 (variable update, script execution, event
    // run, media update); LLONG_MIN for kinds without one.
    qint64 timestamp(THVTID id) const;
    QString groupCaption(TNodeGroup g) const;
    QString columnHeader(int column) const;

private:
    THVTSOAPProxy* proxy() const { return fStructure.proxy(); }
    QString nameText(const TLocationNode* node) const;
    QString eventDescription(THVTID eventID) const;
    QString parentPath(THVTID id) const;
    QString timeText(THVTID id) const;

    const TLocationStructure& fStructure;
};
