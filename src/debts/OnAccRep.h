#pragma once
// The accountable persons report "Atskaitingi asmenys" (report 1045): each person's balance
// on the accountable-person cards as of a date, by person or grouped by control account,
// optionally with the lines that make it up and only the persons whose balance is not zero.
// Range tests compare index images cut to the key's length, so they follow the index order.
// The build only reads and works without widgets (buildOnAcctReport); TOnAcctRepForm is its
// dialog. UI thread only.
#include "debts/DebtReportForm.h"

#include "data/Collect.h"
#include "data/OnAcc_Dat.h"

#include <QString>
#include <cstdint>

class QButtonGroup;
class TDemoDate;
struct TReportGrids;

// A copy of what the report takes of one OALN line.
class oa_class_type {
public:
    oa_class_type() = default;
    explicit oa_class_type(const on_account_line_record_type& aLine);
    int32_t No = 0;
    person_code_type PersonCode{};
    uint16_t LineNo = 0;
    int32_t TransNo = 0;
    int32_t Date = 0;
    long_doc_type Doc{};
    int64_t Amount = 0;
};

// The lines of one person up to the report date, in the card's stored order.
class TlineCollection : public TCollection<oa_class_type> {
public:
    TlineCollection() : TCollection(10, 10, vx::CollectionCap::Uncapped) {}
};

namespace vx {

struct RunHooks;

inline constexpr uint16_t kOnAcctReport = 1045;

struct OnAcctRepFiles {
    TVexaBtrieve* Cards = nullptr;  // OAHD
    TVexaBtrieve* Lines = nullptr;  // OALN
};

struct OnAcctRepRequest {
    QString FrAcct, ToAcct;  // control accounts
    QString FrCode, ToCode;  // person codes
    QString FrName, ToName;
    int32_t ToDate = 0;
    bool ByAccount = false;  // "Kontr.sąskaitą": grouped by control account
    bool Documents = false;  // the lines under each person
    bool OnlyDebts = false;  // "Tik skolas": persons with a balance, lines since it last was 0
};

// The first and last control account (key 1), person code (key 2) and name (key 4) of the
// cards; 1020 ("Atskaitingo") for no card.
struct OnAcctRanges {
    QString FrAcct, ToAcct, FrCode, ToCode, FrName, ToName;
};
OnAcctRanges onAcctRanges(TVexaBtrieve& aCards);

// RunStopped when the hooks ask to stop. Answers the person rows written (0: nothing to show).
int buildOnAcctReport(const OnAcctRepFiles& aFiles, const OnAcctRepRequest& aRequest, TReportGrids& aGrids,
                      const RunHooks& aHooks);

}  // namespace vx

// "Atskaitingi asmenys": the account, code and name ranges with the card browser on the key
// of each edit, the date, the order, the lines and "Tik skolas"; the report button builds
// report 1045. Not created without a card (1020).
class TOnAcctRepForm : public vx::TDebtReportForm {
    Q_OBJECT
public:
    explicit TOnAcctRepForm(QWidget* aOwner);

    void F10Click() override;
    // The card browser on the edit's key (its Tag), from its text.
    void sbOnAccountClick(TLookupEdit* aEdit);
    vx::OnAcctRepRequest Request() const;
    void AddChoices(vx::ReportChoices& aChoices) const override;

    TLookupEdit* elFrCtrlAcct = nullptr;
    TLookupEdit* elToCtrlAcct = nullptr;
    TLookupEdit* elFrPersonCode = nullptr;
    TLookupEdit* elToPersonCode = nullptr;
    TLookupEdit* elFrPersonName = nullptr;
    TLookupEdit* elToPersonName = nullptr;
    TDemoDate* dtToDate = nullptr;
    QButtonGroup* rgSort = nullptr;
    QButtonGroup* rgDoc = nullptr;
    QButtonGroup* rgCredit = nullptr;
    TLookupListView*& LookupOnAccount = OtherLookup;
    uint8_t sNo = 2;  // the OAHD item a pick writes into the edit

private:
    TLookupEdit* cardEdit(const QString& aName, const QString& aHint, int aKey, int aLength);

    vx::OnAcctRanges offered_;
};
