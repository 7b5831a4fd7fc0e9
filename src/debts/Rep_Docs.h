#pragma once
// The register of money documents "Banko/kasos dokumentų registras" (report 1059): the
// documents of one kind of MPTH within ranges of dates, numbers and customers, in number,
// date or customer order, with the amount total and, in customer order, a subtotal per
// customer. Range tests compare index images cut to the key's length; the walk ends at the
// first document of the kind beyond the to-bound of its key. It only reads: the documents
// belong to the cash and bank area. The build works without widgets (buildDocRegister);
// TDocReportForm is its dialog. UI thread only.
#include "debts/DebtReportForm.h"

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class QButtonGroup;
class QToolButton;
class TDemoDate;
struct TReportGrids;

namespace vx {

struct RunHooks;

inline constexpr uint16_t kDocRegisterReport = 1059;

// A kind of money document with its letter and its names in messages and titles.
struct MoneyDocKind {
    char Letter;
    QString Caption;
    QString Singular;  // genitive singular, in message 1020
    QString Plural;    // genitive plural, in the title
};
// In the order of the dialog's "Dokumentas".
const std::array<MoneyDocKind, 5>& moneyDocKinds();
// Cash kinds show the person, payment kinds the bank account.
bool isCashDocKind(char aLetter);

enum class DocOrder { Number, Date, Customer, Person };  // "Asmenį" sorts as "Klientą"
TKeyNumber docOrderKey(DocOrder aOrder);

struct DocRegisterFiles {
    TVexaBtrieve* Customers = nullptr;  // CUST
    TVexaBtrieve* Documents = nullptr;  // MPTH
};

struct DocRegisterRequest {
    char Kind = 'B';
    DocOrder Order = DocOrder::Date;
    int32_t FrDate = 0, ToDate = 0;
    QString FrNo, ToNo;
    QString FrCustomer, ToCustomer;
};

struct DocRanges {
    QString FrNo, ToNo, FrCustomer, ToCustomer;
    int32_t FrDate = 0, ToDate = 0;
};
// The first and last number (key 1), customer (key 4) and date (key 2) of the whole file;
// 1020 ("Banko/kasos") for an empty file.
DocRanges docFileRanges(TVexaBtrieve& aDocuments);
// The same over the documents of one kind; none when the file holds no document of it.
std::optional<DocRanges> docKindRanges(TVexaBtrieve& aDocuments, char aKind);

// RunStopped when the hooks ask to stop. Answers the documents listed (0: nothing to show).
int buildDocRegister(const DocRegisterFiles& aFiles, const DocRegisterRequest& aRequest, TReportGrids& aGrids,
                     const RunHooks& aHooks);

}  // namespace vx

// "Banko/kasos dokumentų registras": the kind, the number, customer and date ranges with the
// document browser (documents of the kind only), the order; the report button builds report
// 1059. Not created without a document (1020); a kind without documents is refused.
class TDocReportForm : public vx::TDebtReportForm {
    Q_OBJECT
public:
    explicit TDocReportForm(QWidget* aOwner);

    void F10Click() override;
    void rgTypeClick();
    void dtDateChange();
    // The document browser for a range edit or a date's search button.
    void sbMPClick(QWidget* aControl);
    vx::DocRegisterRequest Request() const;
    void AddChoices(vx::ReportChoices& aChoices) const override;

    TLookupEdit* elFrNo = nullptr;
    TLookupEdit* elToNo = nullptr;
    TLookupEdit* elfrCustomer = nullptr;
    TLookupEdit* elToCustomer = nullptr;
    TDemoDate* dtFrDate = nullptr;
    TDemoDate* dtToDate = nullptr;
    QToolButton* sbFrDate = nullptr;
    QToolButton* sbToDate = nullptr;
    QButtonGroup* rgType = nullptr;
    QButtonGroup* rgSort = nullptr;
    TLookupListView*& LookupFromMP = OtherLookup;
    char mpType = 'B';
    uint8_t itemNo = 2;  // the MPTH item a pick writes into the edit

private:
    TLookupEdit* docEdit(const QString& aName, const QString& aHint, TKeyNumber aKey);
    void enableReport();

    QGroupBox* typeBox_ = nullptr;
    TDemoDate* dateTarget_ = nullptr;  // the date a browser opened from a search button sets
    bool kindEmpty_ = false;  // the chosen kind has no document
    vx::DocRanges offered_;
};
