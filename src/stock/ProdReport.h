#pragma once
// What the stock report dialogs share: the four card ranges (control account, product code,
// store, name) with their defaults from the first and last card of each key, the range test
// on collation strings, the scan of the cards on a report's key from the lower bound of its
// first field to its upper bound, the kit switch that hides kit cards, and the dialog base
// TProdReportForm (range edits with the product browser, the report date, the options box,
// Print and PDF, one run into a new viewer). A builder reads through ProdCardScan without a
// window. UI thread only.
#include "stock/ProdForm.h"

#include "data/Prod_Dat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QToolButton;
class TDemoDate;
class TLookupEdit;
class TVexaBtrieve;
struct TReportGrids;

namespace vx {

class ReportChoices;
struct RunHooks;

// The card fields of the ranges, in the order of the card's items and keys 1..4.
enum ProdRangeField { prAcct, prCode, prStore, prName };

struct ProdRange {
    QString From, To;  // an empty bound does not limit
};
using ProdRanges = std::array<ProdRange, 4>;  // by ProdRangeField

// The first and last card's field as text in each key's order; 1020 ("Atsargų kortelės")
// when the card file is empty.
ProdRanges prodRangeDefaults(TVexaBtrieve& aCards);

// The card's stock lines dated on or before aToDate, in (date, number) order; aVisit answers
// false to stop the read.
void forCardLines(TVexaBtrieve& aLines, const product_header_record_type& aCard, int32_t aToDate,
                  const std::function<bool(const product_line_record_type&)>& aVisit);

// The card's code, store, name and unit of measure into the cells of aColumns (in that
// order); a column below 1 is not printed.
void cardTextCells(const product_header_record_type& aCard, const std::array<int, 4>& aColumns, QStringList& aRow);

// The name of the account in ACCT; false (and an empty name) when the chart has no such account.
bool accountNameOf(TVexaBtrieve* aAccounts, const code_type& aAcct, QString& aName);

// A kit card (any assembly letter but 'N') is hidden while "DEFAULT INVOICE" says kits
// are not in use.
bool kitCardHidden(const product_header_record_type& aCard);

// The cards of the ranges on aSortKey (a PDHD key 1..4) in key order: the read starts at
// the first card at or after the lower bound of the key's first field (the name key: at the
// first card) and stops at the first card beyond its upper bound; cards out of another
// range are passed over. Each card read steps the hooks' progress (sized by the records of
// the key range) and asks for a stop.
class ProdCardScan {
public:
    ProdCardScan(TVexaBtrieve& aCards, const ProdRanges& aRanges, TKeyNumber aSortKey);

    // Calls aVisit with each card of the ranges and its record position.
    void run(const RunHooks& aHooks,
             const std::function<void(const product_header_record_type&, int32_t aPosition)>& aVisit);
    // Whether the card's four fields lie within the ranges.
    bool inRange(const product_header_record_type& aCard) const;
    // The card at that position; false when it is gone.
    bool reread(int32_t aPosition, product_header_record_type& aCard);

private:
    QByteArray fieldSort(ProdRangeField aField, const product_header_record_type& aCard) const;

    TVexaBtrieve& cards_;
    const ProdRanges& ranges_;
    TKeyNumber key_;
    std::array<QByteArray, 4> from_, to_;
};

}  // namespace vx

// The optional text columns of a stock report: "Spausdinti" (GroupBox2) with "Kodą",
// "Sandėlį", "Pavadinimą" and "Matą".
namespace vx {
QGroupBox* textColumnsBox(QWidget* aParent, QCheckBox*& aCode, QCheckBox*& aStore, QCheckBox*& aName,
                          QCheckBox*& aMeasure);
}  // namespace vx

// The dialog base of the stock reports: the ranges "Nuo sąskaitos", "Nuo kodo", "Nuo
// sandėlio", "Nuo pavadinimo" and their "Iki" (product edits with the browser of the base,
// which leaves out hidden kit cards), the report date "Data", the options box GroupBox1 and
// the buttons Prev, Save ("Pasirinkti"), Print ("Vykdyti"), PDF and Cancel ("Grįžti"). Not
// created for an empty card file (1020).
class TProdReportForm : public TProdForm {
public:
    TProdReportForm(QWidget* aOwner, const QString& aName, const QString& aCaption);

    vx::ProdRanges Ranges() const;
    int32_t ReportDate() const;
    // What a run is given beyond its title (vx::ReportChoices): the ranges narrowed from the
    // first and last cards offered, then the report's own options (AddChoices).
    QString Choices() const;
    // The Print and PDF buttons; aPdf tells which one was clicked.
    virtual void F10Click(bool aPdf) = 0;
    // The base browser's filter: a hidden kit card is refused.
    void LookupFromProductCheckData(bool& Accept) const;

    std::array<TLookupEdit*, 4> elFr{};  // elFrCtrlAcct, elFrProdCode, elFrStore, elFrName
    std::array<TLookupEdit*, 4> elTo{};
    TDemoDate* dtDate = nullptr;    // the report date, or the to date of a period
    TDemoDate* dtFrDate = nullptr;  // the from date of a period report (UsePeriod)
    QGroupBox* GroupBox1 = nullptr;  // the ranges and the options, disabled while a run works
    QGridLayout* Options = nullptr;  // where a report puts its option groups, below the ranges

protected:
    // Makes the dialog ask for a period: "Nuo datos" dtFrDate beside "Iki" dtDate; a change of
    // either runs dtDateChange.
    void UsePeriod(int32_t aFrom, int32_t aTo);
    // Both dates in the window colour, or both in the error colour with Print disabled while
    // the to date is before the from date.
    virtual void dtDateChange();
    int32_t FromDate() const;
    // The report is never printed at once, Ctrl held or not.
    bool PreviewOnly = false;

    // One run: the pwREPORT prompt, then aBuild into a new viewer under aReportNo captioned
    // aCaption; Print, PDF and the options are disabled while it works and restored after.
    // A close of the dialog stops the run at the next card, drops the viewer and closes the
    // dialog. aBuild answers the rows listed (0: information 1097, no viewer). Without
    // aShowViewer the viewer goes unseen with the run.
    void RunReport(uint16_t aReportNo, const QString& aCaption,
                   const std::function<int(TReportGrids&, const vx::RunHooks&)>& aBuild, bool aShowViewer = true);
    QToolButton* PrintButton() const;
    QToolButton* PdfButton() const;
    // The report's options that change what it lists or its figures.
    virtual void AddChoices(vx::ReportChoices& aChoices) const;

private:
    vx::ProdRanges offered_;
};
