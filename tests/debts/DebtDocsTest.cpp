// The source invoice or purchase of a debt line, found by the number its Doc holds.
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "debts/DebtDocs.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

namespace {

// Looks up the invoice or purchase that a debt line's document field points to. The fixture stores
// a few numbers, some padded with blanks, and the cases build a document from a kind and a number.
// A case checks the returned answer, the file's IsamOK and, on a hit, the record left in the
// file's buffer. Kind 0 stands for a number typed by hand and is accepted by both searches, while
// a kind that belongs to another file is refused even when the number exists.
long_doc_type docOf(uint8_t aKind, const char* aNumber)
{
    long_doc_type d{};
    d.Db = aKind;
    d.Code.setRaw(aNumber);
    return d;
}

class DebtDocs : public vxtest::RunCompanyTest {
protected:
    // 123 is stored behind five blanks, 789 in front of two and P-2 behind two, so the cases can
    // tell a search that tries blanks from one that takes the number as given.
    void SetUp() override
    {
        debts.addInvoice("SF-1", "PIRK", 20240205, 30);
        debts.addInvoice("     123", "PIRK", 20240206, 0);
        debts.addInvoice("456", "PIRK", 20240207, 0);
        debts.addInvoice("789  ", "PIRK", 20240208, 0);
        debts.addInvoice("12345678901234567890", "PIRK", 20240209, 0);
        debts.addPurchase("P-1", "TIEK", 20240120, 14);
        debts.addPurchase("  P-2", "TIEK", 20240121, 14);
    }

    // Reads the file's current buffer, so the result means something only right after a find that
    // returned true.
    QByteArray invoiceAtHand() { return static_cast<const invoice_header_record_type*>(file(dbINVC).Data())->InvCode.raw(); }
    QByteArray purchaseAtHand() { return static_cast<const purchase_header_record_type*>(file(dbPCHD).Data())->PrchCode.raw(); }

    vxtest::CustomerFiles debts{*this};
};

TEST_F(DebtDocs, AnInvoiceIsFoundAsStoredWithBlanksInFrontOrAfter)
{
    const struct {
        const char* name;
        long_doc_type doc;
        const char* found;  // nullptr: none
    } cases[] = {
        {"as stored", docOf(dbINVC, "SF-1"), "SF-1"},
        {"typed by hand", docOf(0, "SF-1"), "SF-1"},
        {"right-aligned with blanks", docOf(dbINVC, "123"), "     123"},
        {"blanks after the line's number", docOf(dbINVC, "456   "), "456"},
        {"blanks after the invoice's number", docOf(dbINVC, "789"), "789  "},
        {"blanks on both sides", docOf(dbINVC, " 456 "), "456"},
        {"twenty characters", docOf(dbINVC, "12345678901234567890"), "12345678901234567890"},
        {"a number no invoice has", docOf(dbINVC, "999"), nullptr},
        {"a payment order's number", docOf(dbMPTH, "SF-1"), nullptr},
        {"a purchase's number", docOf(dbPCHD, "SF-1"), nullptr},
    };
    TVexaBtrieve& invoices = file(dbINVC);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a hit leaves IsamOK true and 456 in the buffer, so a miss that forgot to
        // clear IsamOK would show.
        ASSERT_TRUE(FindInvoiceOfDoc(invoices, docOf(0, "456")));  // a found invoice before each case
        const bool found = FindInvoiceOfDoc(invoices, c.doc);
        EXPECT_EQ(found, c.found != nullptr);
        EXPECT_EQ(invoices.IsamOK, found);
        if (c.found) {
            EXPECT_EQ(invoiceAtHand(), QByteArray(c.found));
        }
    }
}

TEST_F(DebtDocs, APurchaseIsFoundOnlyAsStored)
{
    const struct {
        const char* name;
        long_doc_type doc;
        const char* found;
    } cases[] = {
        {"as stored", docOf(dbPCHD, "P-1"), "P-1"},
        {"typed by hand", docOf(0, "P-1"), "P-1"},
        {"blanks in front are not tried", docOf(dbPCHD, "P-2"), nullptr},
        {"blanks after are not tried", docOf(dbPCHD, "P-1 "), nullptr},
        {"an invoice's number", docOf(dbINVC, "P-1"), nullptr},
    };
    TVexaBtrieve& purchases = file(dbPCHD);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving the two leading blanks finds P-2, so the miss for P-2 without them comes from the
        // blanks and not from an absent purchase.
        ASSERT_TRUE(FindPurchaseOfDoc(purchases, docOf(0, "  P-2")));
        const bool found = FindPurchaseOfDoc(purchases, c.doc);
        EXPECT_EQ(found, c.found != nullptr);
        EXPECT_EQ(purchases.IsamOK, found);
        if (c.found) {
            EXPECT_EQ(purchaseAtHand(), QByteArray(c.found));
        }
    }
}

}  // namespace
