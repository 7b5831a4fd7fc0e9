#pragma once
// What the two i.SAF import dialogs learn from a read file before Execute: the XML files of a
// folder, the file's ranges (partner names, invoice numbers, dates), whether the sales import
// must take anonymous buyers, and the check of a purchase file's suppliers against the cards.
// UI thread only (the record manager).
#include "taxreports/iSafFileRead.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TVexaBtrieve;

struct iSafFileRow {
    QString Caption;  // folder + file name
    QString Date;     // the file's date in the company's picture
    qint64 SizeKb = 0;
};

// The files of aFolder whose name ends ".XML" in any letter case, folders passed over, by name.
std::vector<iSafFileRow> ListXmlFiles(const QString& aFolder);

struct iSafFileRanges {
    QString FrPartner, ToPartner, FrInvoice, ToInvoice;  // by code-unit order
    int32_t FrDate = 0, ToDate = 0;                      // 0: no date in the file
};

// The ranges of a file: the names of the master list of the side (Customers for sales,
// Suppliers for purchases), the invoice numbers and dates of that side.
iSafFileRanges iSafRangesOf(const iSafFileContent& aFile, bool aSales);

// Whether the sales import takes its buyers as anonymous ("Taip"): the company allows it
// (`AnonymousBuyers` not 'N'), an invoice has no buyer code or name, or one code comes with
// two names (the first invoice's buyer also against its card). aStep is called once per
// invoice looked at.
bool iSafAnonymousBuyers(const iSafFileContent& aFile, TVexaBtrieve& aCustomers,
                         const std::function<void()>& aStep = {});

// The suppliers of a purchase file against the cards: raises 1133 for an invoice without a
// supplier, 1160 for a known supplier whose registration number differs from its card's.
// Answers whether a supplier without a card is in the file ("Nauji Tiekėjai"). aStep is
// called once per invoice.
bool iSafNewSuppliers(const iSafFileContent& aFile, TVexaBtrieve& aCustomers,
                      const std::function<void()>& aStep = {});
