#pragma once
// The grids of a sales or purchase register before its rows, and the rows of its body. No
// reads.
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

struct TReportGrids;

namespace vx {

// aColumns wide: the title aTitle with the period aFrom to aTo, the types of the amount
// columns aNumbers, the page head (aCaptions between two aRule rows) when aCaptions is given,
// and an empty body.
void startRegisterGrids(TReportGrids& aGrids, const QString& aTitle, int32_t aFrom, int32_t aTo, int aColumns,
                        const std::vector<int>& aNumbers, const QStringList* aCaptions, const QStringList& aRule);

// The documents a pass over a register's rows lists.
enum class RegisterPass { All, NotReturned, Returned };

// The body of a register aColumns wide.
class RegisterBody {
public:
    RegisterBody(TReportGrids& aGrids, int aColumns) : grids_(aGrids), columns_(aColumns) {}

    QStringList blank() const;
    // aCells filled out to the width.
    void row(QStringList aCells) const;
    // aPass over the documents not returned, then on a page of their own under "GRĄŽINIMAI"
    // over the returned ones.
    void returnsApart(const std::function<void(RegisterPass)>& aPass) const;

private:
    TReportGrids& grids_;
    int columns_;
};

}  // namespace vx
