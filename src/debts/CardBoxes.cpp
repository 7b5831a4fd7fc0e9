// The parts of the card dialogs; see CardBoxes.h.
#include "debts/CardBoxes.h"

#include "shell/Comps.h"
#include "shell/Lookup.h"

#include <QAction>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace vx {

// Hands back three linked objects: the caller gets the box only as the parent of the returned
// layout, while aHeader and aRows are overwritten. The group is a child of the box but not yet in
// the layout, so the caller adds it where it belongs. Qt's parent chain from aForm owns
// everything.
QVBoxLayout* cardBox(QWidget* aForm, QGroupBox*& aHeader, QGridLayout*& aRows)
{
    auto* box = new QWidget(aForm);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(4, 4, 4, 4);
    aHeader = new QGroupBox(box);
    aHeader->setObjectName(QStringLiteral("gbHeader"));
    aRows = new QGridLayout(aHeader);
    return v;
}

TLookupEdit* cardCodeEdit(QWidget* aParent, const char* aName, int aTag, int aMaxLength)
{
    auto* e = new TLookupEdit(aParent);
    e->setObjectName(QLatin1String(aName));
    setControlTag(e, aTag);
    e->setMaxLength(aMaxLength);
    e->searchOnRight();
    return e;
}

// The fixed pitch keeps columns padded with blanks aligned from row to row.
QListWidget* cardLineList(QWidget* aParent)
{
    auto* list = new QListWidget(aParent);
    list->setObjectName(QStringLiteral("lbLines"));
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return list;
}

}  // namespace vx
