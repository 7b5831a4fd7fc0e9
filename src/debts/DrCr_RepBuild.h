#pragma once
// Inside the debts report (DrCr_Rep.h): one build's state and the rules its five orders
// share - the ranges on index-order images, a card's lines up to the to-date, the
// customer's rows with their documents and due dates, the titles, rule rows and totals.
// The orders themselves are in DrCr_Rep.cpp. Only DrCr_Rep*.cpp include this header.
#include "data/Collect.h"
#include "debts/DebtDocs.h"
#include "debts/DebtNetting.h"
#include "debts/DebtSides.h"
#include "debts/DrCrLines.h"
#include "debts/DrCr_Rep.h"
#include "ledger/LedgerReportRows.h"
#include "shell/Run.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TStringGrid;

namespace vx::drcrrep {

// A code's image in the order of a file's key of that code alone (ACCT key 1, CUST keys).
QByteArray imageOf(db_type aDb, TKeyNumber aKey, const code_type& aCode);

// What the dialog's options mean to the builders.
struct Options {
    explicit Options(const DebtsReportRequest& aRequest);

    DebtsOrder Order;
    bool WithDocs;      // "Dokumentus" not "Ne"
    bool PayLeftOut;    // "Be mokėjimų"
    bool PaidShown;     // "Apmokėtus"
    bool Nulls;         // "Nulius"
    bool TermHeader;    // "Terminas" not "Ne": the header's columns 4 and 5
    bool TermColumn;    // with documents and a due date column
    bool AllTerms;      // "Visus"
    bool OverdueOnly;   // balances, only their overdue part
    bool Merge;         // "Sudengti", grouped orders only
    bool MergeHeader;   // "Sudengti" as chosen: the header's column after the document's
    DebtsNegatives Negatives;
    int DocColumn;

    bool grouped() const { return Order == DebtsOrder::Account || Order == DebtsOrder::Attribute; }
    bool bySide() const { return Order == DebtsOrder::Side || Order == DebtsOrder::Net; }
    bool negativesOnly() const { return grouped() && Negatives == DebtsNegatives::Only; }
};

struct CustomerInfo {
    QString Name;        // empty for a customer missing from CUST
    QByteArray Proprty;  // its attribute, stored text
    int TermDays = 0;    // "TermsCode" as a whole number of days, 0 when it is none
};

// A grouping item of the orders by control account and by attribute: one customer's cards
// of one kind gathered under one group code.
struct dc_activity_class_type {
    code_type Account{};  // the group: a control account, or the customer's attribute
    code_type Code{};
    char _Type = 0;
    int32_t nAccts = 0;
    code_type CtrlAccts[10]{};  // the control accounts of the cards merged here
    QByteArray AccountImage, CodeImage;  // the sort images of the two codes, made once
};

// By group, then customer, each as its index orders the codes, then kind.
class TdcCollection : public TSortedCollection<dc_activity_class_type> {
public:
    explicit TdcCollection(bool aDuplicates);
    int32_t Compare(const dc_activity_class_type* const& a, const dc_activity_class_type* const& b) const override;
};

class Build {
public:
    Build(const DebtReportFiles& aFiles, const DebtsReportRequest& aRequest, TReportGrids& aGrids,
          const RunHooks& aHooks);
    int run();

private:
    // The orders (DrCr_Rep.cpp).
    void byCustomer();
    void bySide(bool aByNet);
    void byGroup(bool aByAttribute);
    void writeGroupTotal(const QByteArray& aGroup, bool aByAttribute, int64_t& aBalance, int64_t& aOverdue);
    std::vector<char> sidesPresent();
    int64_t netTestSum(const drcr_header_record_type& aCard, char aSide);

    // Ranges (the code and attribute images as the customer index orders them).
    bool accountInRange(const code_type& aAccount) const;
    bool codeInRange(const code_type& aCode) const;
    bool customerPasses(const drcr_header_record_type& aCard);
    // The side of a card: its control account's group; without one 'T' for kind 'L', 'l'
    // for kind 'D', 1087 for any other.
    char cardSide(const drcr_header_record_type& aCard);

    const CustomerInfo& customer(const code_type& aCode);

    // Every card of the walk by customer whose first card passes the ranges: aCard for
    // each of a customer's cards (the line list emptied before its first), then aEnd.
    void eachCustomer(const std::function<void(const drcr_header_record_type&)>& aCard,
                      const std::function<void(const code_type&)>& aEnd);
    // The card's lines dated up to the to-date, in key order.
    std::vector<drcr_line_record_type> cardLines(const drcr_header_record_type& aCard);
    int64_t sumOf(const std::vector<drcr_line_record_type>& aLines);
    // Into the line list, tmpNo the load position; answers the lines added.
    int addLines(const std::vector<drcr_line_record_type>& aLines);
    // The matched list as rows to list, with their signed amounts; the balance is their sum.
    std::vector<NettedLine> matchedRows();
    static int64_t balanceOf(const std::vector<NettedLine>& aRows);

    // A customer's rows (the customer printed when b != 0 or with "Nulius"); answers its
    // overdue sum v: the balance less its lines not yet due.
    int64_t printCustomer(const code_type& aCode, const std::vector<NettedLine>& aRows, int64_t aBalance);
    // The kind a listed line shows: 'L' owed to the company, 'D' owed by it.
    char listedKind(const drcr_line_record_type& aLine);
    // 0 when the line has no due date ("-------").
    int32_t dueDate(const drcr_line_record_type& aLine, char aKind, int64_t aAmount, bool aOpenOrFollowing,
                    const CustomerInfo& aCustomer);

    void writeTitle(char aSide);
    void appendHeaderRows(TStringGrid& aGrid);
    void writeRule();
    // "IŠ VISO:" with the balance and overdue totals by the common rule.
    void writeReportTotal(int64_t aBalance, int64_t aOverdue, bool aOverdueWithTerm);

    // The working row is the body's last; closing it starts a new one.
    void cell(int aCol, const QString& aText);
    void clearCells(int aFrom);
    void closeRow();

    void startWalk(int aMaximum);
    void stepCard(const QByteArray& aFirst, const QByteArray& aSecond);

    const DebtReportFiles& files_;
    const DebtsReportRequest& request_;
    const Options opt_;
    TReportGrids& grids_;
    TStringGrid& body_;
    const RunHooks& hooks_;
    DebtAccountGroups groups_;
    LedgerBounds accounts_, codes_, attributes_;
    TDrCrLineCollection lines_;
    std::map<QByteArray, CustomerInfo> customers_;
    DocTermsCache docs_;
    // A customer's lines summed once for the test sums of "DB/CR": kind 'C' by the group
    // of their control account, 'L' and 'D' apart.
    struct NetSums {
        QByteArray Code;
        bool Ready = false;
        std::map<char, int64_t> ByGroup;
        int64_t L = 0, D = 0;
    } net_;
    int count_ = 0;
    bool titleWritten_ = false;
    bool docRowInReport_ = false;  // a document row was written
};

}  // namespace vx::drcrrep
