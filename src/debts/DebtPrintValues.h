#pragma once
// The values of the debt print tags: the texts of the company and the customer read once
// per print, the dates, the balances of the line preparation and, per line, its amounts,
// dates and documents. Money is written in the field's width; a zero or a side that does
// not apply leaves the field blank where the tag says so. The amount in words is that of
// the ending balance's magnitude, which leaves the balance itself as it is for the tags
// after it. UI thread only (the loaded settings).
#include "data/Fld_Dat.h"
#include "debts/DebtPrintLines.h"
#include "debts/DebtTextTemplate.h"

#include <QString>
#include <array>

class TVexaBtrieve;
class TxBtrieve;

namespace vx {

class DocTermsCache;

// The header texts read from the data, by tag number (7–25, 14, 45–48); empty where a
// record is missing.
struct DebtPrintTexts {
    std::array<QString, 64> ByTag;
};
// aCust: the customer file (its description gives the texts); aBank: the bank file.
DebtPrintTexts debtPrintTexts(TVexaBtrieve& aCust, TxBtrieve& aBank, const code_type& aCustomer);

struct DebtPrintState {
    DebtPrintSums Sums;
    DebtPrintOptions Options;
    char G = 'T';        // the print side: the group of the card's own control account
    char dcGroup = 'T';  // the card's side, for the running balance
};

class DebtPrintValues : public DebtTagSource {
public:
    DebtPrintValues(const DebtPrintTexts& aTexts, const DebtPrintState& aState, DocTermsCache& aDocs)
        : texts_(aTexts), state_(aState), docs_(aDocs)
    {
    }

    QString headerValue(int aTag, int aWidth) override;
    QString lineValue(int aTag, int aWidth, const drcr_line_record_type& aLine, int aRowNo,
                      int64_t aRunning) override;
    QString words() override;

private:
    int32_t dueDate(const drcr_line_record_type& aLine);

    const DebtPrintTexts& texts_;
    const DebtPrintState& state_;
    DocTermsCache& docs_;
};

}  // namespace vx
