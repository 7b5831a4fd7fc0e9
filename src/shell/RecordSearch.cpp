/*
 * Lays a search list over a dialog's fields box and turns the picked row into the dialog's record.
 * The free functions do the widget work: one makes the box, one puts the list on top and hands it
 * the panel's buttons, one undoes that. RecordSearch fills a PickRequest and leaves the running of
 * the list to its picker. The request's callbacks keep a pointer to the RecordSearch, so it has to
 * live as long as they can be called.
 */
#include "shell/RecordSearch.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

#include "shell/Lookup.h"
#include "shell/LookupListView.h"

namespace vx {

namespace {

// Keeps the cover over the whole box while the box changes its size.
class CoverBox : public QObject {
public:
    // Parented to the cover, so that deleting the list also ends the filter on the box.
    CoverBox(QWidget* aBox, QWidget* aCover) : QObject(aCover), box_(aBox), cover_(aCover)
    {
        aBox->installEventFilter(this);
        cover_->setGeometry(box_->contentsRect());
    }

protected:
    bool eventFilter(QObject* aWatched, QEvent* e) override
    {
        if (aWatched == box_ && e->type() == QEvent::Resize)
            cover_->setGeometry(box_->contentsRect());
        return false;
    }

private:
    QWidget* box_;
    QWidget* cover_;
};

}  // namespace

QWidget* addFieldsBox(QWidget* aDialog, int aPanel)
{
    auto* outer = new QVBoxLayout(aDialog);
    outer->setContentsMargins(0, 0, 0, aPanel);
    auto* box = new QWidget(aDialog);
    box->setObjectName(QStringLiteral("gbFields"));
    outer->addWidget(box);
    return box;
}

void showSearchList(TLookupForm& aForm, QWidget* aBox, TLookupListView* aList)
{
    aList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Saved before the list takes the buttons over, since closeSearchList restores this state.
    aForm.SaveButtonsAndSize();
    aForm.SetLookupButtons(aList);
    new CoverBox(aBox, aList);
    aList->show();
    aList->raise();
}

void closeSearchList(TLookupForm& aForm, TLookupListView*& aList)
{
    TLookupListView* list = aList;
    // The caller's pointer goes null first, so code reached from LookupEnd finds no list there.
    aList = nullptr;
    list->LookupEnd();
    list->hide();
    list->deleteLater();
    aForm.RestoreButtonsAndSize();
}

RecordSearchColumns keyOrderColumns(const QStringList& aCaptions, const QList<int>& aParts, const QList<int>& aOrder,
                                    int aWidth, int aBase, std::function<QStringList(const void*)> aCells)
{
    RecordSearchColumns c;
    for (int k : aOrder) {
        c.Captions << aCaptions.value(k);
        // Integer share of the width: 600 with a part of 3 and a base of 10 gives 180. The base
        // must not be zero.
        c.Widths << aWidth * aParts.value(k) / aBase;
    }
    c.Row = [aOrder, cells = std::move(aCells)](const void* aRecord, TLookupItem& aItem) {
        const QStringList all = cells(aRecord);
        // An order of {2, 0} puts cell 2 in the caption and cell 0 in the first subitem; an index
        // past the cells gives empty text.
        for (qsizetype i = 0; i < aOrder.size(); ++i)
            (i == 0 ? aItem.Caption : aItem.SubItems.emplace_back()) = all.value(aOrder[i]);
    };
    return c;
}

RecordSearch::RecordSearch(TLookupForm& aForm, TLookupListView*& aList) : form_(aForm), picker_(aForm, aList) {}

void RecordSearch::Start(QWidget* aBox, const char* aName, TKeyNumber aKey, const QString& aStart,
                         const RecordSearchColumns& aColumns)
{
    if (!form_.ldBtr)
        return;
    PickRequest r;
    r.File = form_.ldBtr;
    r.Key = aKey;
    r.Start = aStart;
    r.Columns = aColumns;
    // A row gone meanwhile leaves the record that was shown.
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) {
        const bool shown = aPosition != 0 && (Show ? Show(aPosition) : form_.ShowRecordAt(aPosition));
        if (!shown)
            form_.RereadPosition();
    };
    // The typed search text gives way to the record shown before.
    r.Cancelled = [this] {
        if (!form_.ShowRecordAt(form_.ldDataRef))
            form_.RereadPosition();
    };
    picker_.Start(aBox, aName, r);
}

void RecordSearch::DblClick() { picker_.DblClick(); }

void RecordSearch::End() { picker_.End(); }

}  // namespace vx
