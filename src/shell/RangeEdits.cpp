/*
 * Appends one labelled from/to row to a grid and returns both edits, which belong to aParent. The
 * object names come from the caller, so the edits can be found by them.
 */
#include "shell/RangeEdits.h"

#include "shell/Comps.h"

#include <QGridLayout>
#include <QLabel>

namespace vx {

std::pair<TLookupEdit*, TLookupEdit*> addRangeEdits(QGridLayout* aGrid, QWidget* aParent, const QString& aCaption,
                                                    const char* aFrom, const char* aTo, int aLength)
{
    auto* from = new TLookupEdit(aParent);
    from->setObjectName(QLatin1String(aFrom));
    auto* to = new TLookupEdit(aParent);
    to->setObjectName(QLatin1String(aTo));
    for (TLookupEdit* e : {from, to})
        e->setMaxLength(aLength);
    // Read once, before anything is added: the first addWidget enlarges the grid, and a later
    // rowCount() would split the row.
    const int row = aGrid->rowCount();
    auto* label = new QLabel(aCaption, aParent);
    label->setBuddy(from);
    aGrid->addWidget(label, row, 0);
    aGrid->addWidget(from, row, 1);
    auto* toLabel = new QLabel(QStringLiteral("Iki"), aParent);
    toLabel->setBuddy(to);
    aGrid->addWidget(toLabel, row, 2);
    aGrid->addWidget(to, row, 3);
    return {from, to};
}

}  // namespace vx
