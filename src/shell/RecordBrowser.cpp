#include "shell/RecordBrowser.h"

#include "shell/LookupListView.h"

#include <QHeaderView>

namespace vx {

TLookupListView* makeRecordBrowser(QWidget* aParent, const char* aName)
{
    auto* v = new TLookupListView(aParent);
    v->setObjectName(QLatin1String(aName));
    v->horizontalHeader()->setSectionsClickable(false);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setFocusPolicy(Qt::ClickFocus);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->setEnabled(false);
    v->hide();
    return v;
}

}  // namespace vx
