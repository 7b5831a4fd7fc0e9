#pragma once
// What the document line grids (invoice, purchase) share: the grid's set-up, and the search
// and calculator buttons that follow its current column. UI thread only.
class QObject;
class QToolButton;
class TEmiStringGrid;

namespace vx {

// The grid "sgLines" of aCols columns and aRows rows aRowHeight high: no headers of its own,
// no editing until the dialog allows it, Tab moving between cells, its keys watched by aKeys.
void setUpLineGrid(TEmiStringGrid& aGrid, int aCols, int aRows, int aRowHeight, QObject* aKeys);

// The buttons over a line grid: the searches of its code, store and name columns and the
// calculator of its price column.
struct LineGridButtons {
    QToolButton* Code = nullptr;
    QToolButton* Store = nullptr;
    QToolButton* Name = nullptr;
    QToolButton* Calc = nullptr;

    // Only the button of column aCol on: columns 0 to 2 search, aPriceCol calculates.
    void enableFor(int aCol, int aPriceCol) const;
    void disable() const;
    // The search button that is on (F5 presses it), or none.
    QToolButton* enabledSearch() const;
};

}  // namespace vx
