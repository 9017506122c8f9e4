// How the location tree's cells look: pictures, background and text colours
// and the tooltips, computed from the mirror each time a cell is painted.
#pragma once

#include "tree/location_structure.h"
#include "tree/location_texts.h"

#include <QColor>
#include <QIcon>
#include <QVariant>

class TLocationPresentation : public TLocationColumns
{
    Q_DECLARE_TR_FUNCTIONS(TLocationModel)

public:
    explicit TLocationPresentation(const TLocationStructure& structure) : fStructure(structure) {}

    QIcon picture(const TLocationNode* node) const;       // column 0
    QIcon statusPicture(const TLocationNode* node) const; // column 5
    QVariant background(const TLocationNode* node, int column) const;
    QVariant foreground(const TLocationNode* node, int column) const;
    QVariant toolTip(const TLocationNode* node, int column) const;

private:
    THVTSOAPProxy* proxy() const { return fStructure.proxy(); }
    const TLocationTexts& texts() const { return fStructure.texts(); }

    const TLocationStructure& fStructure;
};
