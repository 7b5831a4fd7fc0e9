#pragma once
// The editor of a grid whose cells hold texts of a limited length: each cell's limit
// (and whether it holds capitals only) comes from its grid's owner; the editor takes no
// more than the cell holds and says so the moment it turns characters away, as the
// dialogs' own fields do, so that nothing typed into a cell is cut without a word.
// User-interface thread only.
#include <QStyledItemDelegate>
#include <functional>

namespace vx {

struct CellLimit {
    int MaxLength = 0;  // 0: any length
    bool Upper = false; // typed letters become capitals
};

class LimitedCells : public QStyledItemDelegate {
public:
    using LimitOf = std::function<CellLimit(int aRow, int aCol)>;
    LimitedCells(LimitOf aLimitOf, QObject* aParent);

    QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem& aOption,
                          const QModelIndex& aIndex) const override;
    // The hint a cell of that limit shows; empty for a cell of any length.
    static QString hint(const CellLimit& aLimit);

private:
    LimitOf limitOf_;
};

}  // namespace vx
