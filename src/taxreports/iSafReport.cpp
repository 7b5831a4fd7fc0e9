/*
 * Lays the rows collected by the writer out in the report's grids. The documents of both sides are
 * looked through first, because the classifier codes found there fix the column count shared by
 * the type row, the page heading and the body. The heading's separators and captions and the
 * body's rows then walk the same index list, which keeps an amount under its own code.
 */
#include "taxreports/iSafReport.h"

#include "data/DUtils.h"
#include "data/Money.h"
#include "data/Utils.h"
#include "ledger/VatCodes.h"
#include "shell/ReportLayout.h"

#include <vector>

namespace {

QString dashes(int aCount) { return QString(aCount, QLatin1Char('-')); }

// The classifier indexes (0-based) that some document taxes, in index order.
std::vector<int> taxedIndexes(const TiSafPrchRows& aPurchases, const TiSafInvcRows& aInvoices)
{
    std::vector<int> indexes;
    for (int k = 0; k < iSafVatCodeCount; ++k) {
        bool taxed = false;
        // One document with a non-zero taxable value, on either side, is enough to give the code
        // its column pair in the whole report.
        for (const auto* rows : {&aPurchases, &aInvoices})
            for (const iSAFExcel_record& r : *rows)
                taxed = taxed || r.VAT[size_t(k)][0] != 0;
        if (taxed)
            indexes.push_back(k);
    }
    return indexes;
}

// A negative rate prints as a dash in place of a percentage.
QString rateText(float aRate) { return aRate < 0 ? QStringLiteral("-") : Float2Str6(aRate) + QLatin1Char('%'); }

}  // namespace

int fillISafReport(TReportGrids& aGrids, const TiSafPrchRows& aPurchases, const TiSafInvcRows& aInvoices,
                   const iSafReportRequest& aRequest)
{
    const std::vector<int> pairs = taxedIndexes(aPurchases, aInvoices);
    // Five leading columns (an empty one, date, number, VAT code, client) stand before the pairs,
    // so three taxed codes make 2 * 3 + 5 = 11 columns.
    const int cols = 2 * int(pairs.size()) + 5;

    TStringGrid& title = aGrids.sgTitle;
    title.setColCount(1);
    title.appendRow({QStringLiteral("i.SAF ataskaita")});
    QString sides;
    if (aRequest.Received)
        sides = QStringLiteral("Gautos sąskaitos");
    if (aRequest.Received && aRequest.Issued)
        sides += QStringLiteral(" ir ");
    if (aRequest.Issued)
        sides += QStringLiteral("Išrašytos sąskaitos");
    title.appendRow({sides});
    title.appendRow({QStringLiteral("NUO ") + IntDate2Str4(aRequest.From) + QStringLiteral(" IKI ") +
                     IntDate2Str4(aRequest.To)});

    TStringGrid& types = aGrids.sgHeader;
    types.clear();
    types.setColCount(cols);
    types.setRowCount(1);
    types.setCell(0, 0, QStringLiteral("TEXT"));

    TStringGrid& page = aGrids.sgNewPage;
    TStringGrid& body = aGrids.sgReportLines;
    for (TStringGrid* g : {&page, &body}) {
        g->setColCount(cols);
        g->FixedCols = 1;
        if (g->RowCount() == 0)
            g->setRowCount(1);
    }
    const auto separator = [&](TStringGrid& aGrid) {
        QStringList row{QString(), dashes(10), dashes(13), dashes(11), dashes(40)};
        for (size_t i = 0; i < pairs.size(); ++i)
            row << dashes(10) << dashes(11);
        aGrid.appendRow(row);
    };
    separator(page);
    QStringList codes{QString(), QString(), QString(), QString(), QString()};
    QStringList captions{QString(), QStringLiteral("Data"), QStringLiteral("Sąskaitos Nr."), QStringLiteral("PVM kodas"),
                         QStringLiteral("Klientas")};
    for (int k : pairs) {
        codes << QString::fromLatin1(iSafVatCodeList[k].Code) << rateText(iSafVatCodeList[k].Rate);
        captions << QStringLiteral("Apmokest.") << QStringLiteral("Priskaič.");
    }
    page.appendRow(codes);
    page.appendRow(captions);
    separator(page);
    aGrids.Used[0] = aGrids.Used[1] = aGrids.Used[2] = aGrids.Used[3] = true;

    const auto document = [&](const iSAFExcel_record& r) {
        QStringList row{QString(), IntDate2Str4(r.Date), r.InvNo, r.VATReg, r.Name};
        // A returned document counts against the others: its amounts print with their sign turned,
        // so a stored 100.00 shows as -100.00.
        const int64_t sign = r.Returned ? -1 : 1;
        for (int k : pairs)
            for (int64_t amount : r.VAT[size_t(k)])
                row << Money2Text(sign * amount);
        body.appendRow(row);
    };
    for (const iSAFExcel_record& r : aPurchases)
        document(r);
    // Without received documents the body begins with the issued ones, with no closing line or
    // page-break row before them.
    if (!aPurchases.empty()) {
        separator(body);
        body.appendRow({QStringLiteral("mNewPage")});
    }
    for (const iSAFExcel_record& r : aInvoices)
        document(r);
    return int(aPurchases.size() + aInvoices.size());
}
