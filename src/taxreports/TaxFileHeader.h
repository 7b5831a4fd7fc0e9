#pragma once
// What the headers of the i.SAF and i.VAZ files say about the file and its maker: the moment
// it was made, the program's version and the own company's registration number. UI thread
// only (the record manager, the loaded settings).
#include <QString>

class TVexaBtrieve;

// The local moment of now as the files write it: 2024-04-02T10:15:00.
QString TaxFileDateCreated();
// The program's version text without its caption, cut to the schemas' 24 characters.
QString TaxFileSoftwareVersion();
// The digits of the own company's card code, its VAT number taken as Lithuanian. Raises 1087
// without an own-company code or without digits, 1052 when the card is missing.
QString OwnTaxRegistrationNumber(TVexaBtrieve& aCustomers);
