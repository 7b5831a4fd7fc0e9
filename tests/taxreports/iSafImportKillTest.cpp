// The import of an i.SAF file's issued invoices killed outright in another program (the test
// program run again) at seeded moments, as a group's commit begins and ends and just after one:
// each invoice stored is whole, with its lines and the partner card it made, the stored ones
// are the file's first, and the import run again, passing over the numbers stored, ends as the
// whole import. The file holds a group of invoices and part of a second.
#include "taxreports/iSafImport.h"

#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Vexa_DB.h"
#include "support/KillRun.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace isaf_import_kill_test {

constexpr int kInvoices = int(kISafImportGroup + 24);

// The totals (lines) of the file's i-th invoice.
std::size_t totalsOf(int i) { return i % 3 == 0 ? 3 : 2; }
bool newPartner(int i) { return i % 2 == 1; }
QString numberOf(int i) { return QStringLiteral("S-%1").arg(i + 1); }

iSafFileContent issuedInvoices()
{
    iSafFileContent content;
    for (int i = 0; i < kInvoices; ++i) {
        iSafReadInvoice inv;
        inv.Number = numberOf(i);
        inv.Type = QStringLiteral("SF");
        inv.Date = 20240110 + i % 20;
        inv.Partner.Id = newPartner(i) ? QStringLiteral("N%1").arg(i) : QStringLiteral("PIRK");
        inv.Partner.Name = newPartner(i) ? QStringLiteral("UAB Naujas %1").arg(i) : QStringLiteral("UAB Pirkėjas");
        inv.Partner.RegNumber = newPartner(i) ? QStringLiteral("%1").arg(300000100 + i) : QStringLiteral("300000001");
        inv.Partner.VatNumber = QStringLiteral("ND");
        inv.Partner.Country = QStringLiteral("LT");
        for (std::size_t t = 0; t < totalsOf(i); ++t) {
            iSafReadTotal total;
            total.Taxable = vxtest::RunCompany::money(100.0 + i + double(t));
            total.TaxableGiven = true;
            total.Code = QStringLiteral("PVM1");
            total.Percent = QStringLiteral("21.00");
            total.Amount = vxtest::RunCompany::money((100.0 + i + double(t)) * 0.21);
            inv.Totals.push_back(total);
        }
        content.Sales.push_back(inv);
    }
    return content;
}

TEST(DISABLED_iSafImportKill, Child)
{
    vxtest::StoreRunChild c({dbCUST, dbWDED, dbINVC, dbINLN});
    iSafImportHooks hooks;
    hooks.SkipExisting = [](const QString&) { return true; };  // started again: what is stored stays
    hooks.Atomically = [&c](const std::function<void()>& aWrites) {
        vxtest::SayingTransaction transaction(c[dbINVC]);
        aWrites();
        transaction.Commit();
    };
    c.run([&] {
        const iSafImportFiles files{&c[dbCUST], &c[dbWDED], &c[dbINVC], &c[dbINLN]};
        importISafSales(issuedInvoices(), files, QStringLiteral("MES"), false, hooks);
    });
}

void books(vxtest::RunCompany& aCompany)
{
    aCompany.putOwnCompany("MES");
    for (const auto& [code, name, reg] : {std::tuple{"MES", "UAB Mes", "123456789"}, {"PIRK", "UAB Pirkėjas", "300000001"}}) {
        customer_record_type c{};
        c.Code.setRaw(code);
        c.Name.setText(QString::fromUtf8(name));
        c._Register.setRaw(reg);
        c.Location.Country.setRaw("LT");
        aCompany.insert(dbCUST, c);
    }
    deduction_record_type d{};
    d.Code.setRaw("S21");
    d.GroupCode.setRaw("PVM1");
    d.Name.setRaw("S21");
    d.Mode = 'P';
    d.TaxType = 'P';
    d.Formulas[0].setRaw("A0*21%");
    aCompany.insert(dbWDED, d);
}

// What a kill may leave: the file's first invoices, each with all its lines, and a card for
// each new partner of those and of no other.
void expectWholeInvoices(vxtest::RunCompany& aCompany)
{
    std::map<QByteArray, std::size_t> lines;
    for (const QByteArray& r : aCompany.records(dbINLN))
        ++lines[reinterpret_cast<const invoice_detail_record_type*>(r.constData())->InvCode.raw()];
    std::map<QByteArray, bool> stored;
    for (const QByteArray& r : aCompany.records(dbINVC))
        stored[reinterpret_cast<const invoice_header_record_type*>(r.constData())->InvCode.raw()] = true;
    int first = 0;
    while (first < kInvoices && stored.count(numberOf(first).toLatin1()))
        ++first;
    EXPECT_EQ(stored.size(), std::size_t(first)) << "the stored invoices are not the file's first";
    std::size_t partners = 0;
    for (int i = 0; i < first; ++i) {
        EXPECT_EQ(lines[numberOf(i).toLatin1()], totalsOf(i)) << "invoice " << i << " without all its lines";
        partners += newPartner(i);
    }
    for (const auto& [number, count] : lines)
        EXPECT_TRUE(stored.count(number)) << "lines of no invoice: " << number.constData();
    EXPECT_EQ(aCompany.records(dbCUST).size(), 2 + partners) << "a partner card without its invoice";
}

TEST(iSafImportKill, AKilledImportLeavesTheFilesFirstInvoicesWholeAndTakesUpTheRest)
{
    vxtest::killStoreRun({.Child = "iSafImportKill.Child", .Books = books, .Seed = 9182, .Partial = expectWholeInvoices});
}

}  // namespace isaf_import_kill_test
