#pragma once
// A company for the audit-file runs: its own card MES (registration code 123456789, Vilnius,
// a telephone and a bank account), the finance manager Jonas Jonaitis, the trade debtors'
// and creditors' accounts 2410 and 4430 mapped to their classifier codes, and no assets or
// documents. The file goes to the folder "SAFT" of the installation.
#include "SaftRunFixture.h"
#include "data/Cust_Dat.h"
#include "taxreports/SaftFile.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

namespace vxtest {

class SaftFileCompany : public SaftRunCompany {
public:
    SaftFileCompany();

    customer_record_type ownCard(const char* aCode = "MES");
    void addCard(const customer_record_type& aCard);
    void putManager(const QString& aName);
    void putPurchaseOwnCompany(const char* aCode);
    void addMapped(const char* aCode, const char* aSaft, char aGroup = 'T');
    // A transaction's partner code and first description line.
    void setPartner(std::int32_t aHeaderNo, const char* aCode);
    void setDescription(std::int32_t aHeaderNo, const char* aText);
    // A VAT tax code of the file: its VAT group and the first line of its formula.
    void addVatCode(const char* aCode, const char* aGroup, const char* aLine1);

    QString folder() const;
    QString path() const;
    // The files of the folder (the output and anything left beside it).
    QStringList folderFiles() const;
    // One run into path() with these sections; the run context stays for a look.
    void write(const vx::saft::SaftSections& aSections = {}, const vx::saft::SaftHeaderChoice& aChoice = {},
               vx::saft::SaftChart aChart = vx::saft::SaftChart::Other);
    // The written file, checked with xmllint first.
    QDomDocument written();
    // aWrite run again with each of the store's reads failed in turn: every failed run leaves
    // no file in the folder, the run that gets through writes a valid one. Returns how many
    // runs failed.
    int failedReadsLeaveNoFile(const std::function<void()>& aWrite, int aLimit = 2000);

    std::unique_ptr<vx::saft::SaftRun> lastRun;
    // The movement-of-goods mismatches write() lets pass, as the dialog's options.
    std::array<bool, 3> ignoreMovements{};
};

// The local names of the element's child elements in order.
QStringList childNames(const QDomElement& aElement);
// The first element along a path of local names ("Line/TaxInformation/TaxCode") below aParent;
// a null element when one step is missing.
QDomElement elementAt(const QDomElement& aParent, const QString& aPath);

}  // namespace vxtest
