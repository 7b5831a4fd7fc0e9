/*
 * Builds the range rows of the clean-up forms and fills both ends from a key's first and last
 * record; card fields become sort strings of the same keys for the range test.
 */
#include "maintenance/CleanUpRanges.h"

#include "data/Data_Utl.h"
#include "shell/Comps.h"
#include "shell/Lookup.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <cstring>

namespace vx {

TLookupEdit* upperRangeEdit(QWidget* aParent, const char* aName, int aTag, int aWidth)
{
    auto* e = new TLookupEdit(aParent);
    e->setObjectName(QString::fromLatin1(aName));
    e->setMaxLength(aWidth);
    setControlTag(e, aTag);
    // setText moves the cursor to the end, so its place is put back. It does not raise textEdited,
    // so the handler cannot call itself.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const int at = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(at);
    });
    return e;
}

void addRangeRow(QFormLayout* aFields, QWidget* aParent, const QString& aLabel, TLookupEdit* aFrom, TLookupEdit* aTo)
{
    auto* row = new QHBoxLayout;
    row->addWidget(aFrom);
    row->addWidget(new QLabel(QStringLiteral("Iki"), aParent));
    row->addWidget(aTo);
    aFields->insertRow(aFields->rowCount() - 1, aLabel, row);
}

void setKeyEnds(TVexaBtrieve& aFile, TKeyNumber aKey, std::uint8_t aItem, TLookupEdit* aFrom, TLookupEdit* aTo)
{
    aFrom->setText(keyEndText(aFile, aKey, aItem, false));
    aTo->setText(keyEndText(aFile, aKey, aItem, true));
}

QByteArray leadSortString(db_type aDb, TKeyNumber aKey, const void* aField, std::size_t aSize, int aWidth)
{
    // The rest of the key stays zero, so the field must be the key's first part and fit the
    // buffer; the cut drops what later parts add.
    TKeyBuff key{};
    std::memcpy(key, aField, aSize);
    QByteArray s;
    Key2SortString(aDb, aKey, key, s);
    s.truncate(aWidth);
    return s;
}

}  // namespace vx
