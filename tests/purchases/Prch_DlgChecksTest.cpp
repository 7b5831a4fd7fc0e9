// The purchase dialog's checks before a save: each refusal with its message, the issue and
// receipt dates by the caption setting, one tax code per VAT group from October 2016, the
// line pass reading the grid again (quantities rescaled to the card, a text that is no
// number refused) and the stock engine tried before anything is written.
#include "PurchaseSaveFixture.h"

#include "data/DUtils.h"
#include "data/MyErrors.h"
#include "shell/MessageHook.h"
#include "shell/mmDropDownPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <functional>

namespace {

using vxtest::RecordingPurchaseForm;

// The tests open a stored purchase in the form, change fields as typing would and then run the
// checks, either directly through refusal() or by a save. Lines are reached by grid column: 0 is
// the product, 4 the quantity and 7 the tax code.
class PrchChecks : public vxtest::PurchaseSaveFixture {
protected:
    void SetUp() override
    {
        PurchaseSaveFixture::SetUp();
        putAnyDate(true);
        // PVM21 and PVMX share the VAT group PVM1, which the duplicate check needs, while PVM9
        // stands in another. NUO exists in the file, but its mode is none of those a purchase line
        // accepts.
        customers.addTaxCode("PVM21", 'P', {"A0*21%"}, "PVM1");
        customers.addTaxCode("PVM9", 'P', {"A0*9%"}, "PVM2");
        customers.addTaxCode("PVMX", 'P', {"A0*21%"}, "PVM1");
        customers.addTaxCode("NUO", 's', {"A0*1%"});
    }
    // P1 of 10 March with one line, opened for editing.
    RecordingPurchaseForm* editing(std::initializer_list<vxtest::PurchaseLineSpec> aLines, char aKind = 'P',
                                   int32_t aDate = 20240310)
    {
        // The purchase is always P1, so a test that opens several has to clear the files between
        // them.
        const int32_t at = addPurchaseOf(aLines, 'P', 'P', aKind, "P1", aDate);
        RecordingPurchaseForm* f = showing(at);
        f->EditStart();
        EXPECT_EQ(f->ldMode, ldEDIT);
        return f;
    }
    // The refusal of the checks, or none.
    static std::pair<int, QString> refusal(TPrchForm* f)
    {
        // GetData is called directly, so the exception arrives here instead of ending in a message
        // box. The form has to keep the same number in ldError, and a pass comes back as 0 with an
        // empty text.
        try {
            f->GetData();
        } catch (const EVexadorException& e) {
            EXPECT_EQ(f->ldError, e.ErrorCode());
            return {e.ErrorCode(), e.message()};
        }
        return {0, QString()};
    }
};

TEST_F(PrchChecks, EachCheckRefusesWithItsMessage)
{
    // A card of kind 'T' makes the kit case get past the check for a missing card and fail for its
    // own reason.
    products.addCard("", "KIT", "S1", 0, 'F', 'T');
    card("A");
    // The number that the second case types into P1. It has to be put back after each round,
    // because clearing the headers removes it too.
    customers.addPurchase({.Code = "P9", .Supplier = "TIEK", .Date = 20240301});
    struct Case {
        const char* Name;
        std::function<void(TPrchForm*)> Change;
        int Code;
        const char* Text;
    };
    const Case cases[] = {
        {"no number", [](TPrchForm* f) { f->cbNO->setEditText(QStringLiteral("   ")); }, 1087,
         "<Nr.> laukas turi būti užpildytas."},
        {"number of another", [](TPrchForm* f) { f->cbNO->setEditText(QStringLiteral("P9")); }, 1094,
         "Nr. \"P9\"  kartojasi."},
        {"no supplier", [](TPrchForm* f) { f->elFromCode->setText(QString()); }, 1087,
         "<Tiekėjas> laukas turi būti užpildytas."},
        {"unknown supplier", [](TPrchForm* f) { f->elFromCode->setText(QStringLiteral("NERA")); }, 1052,
         "Tiekėjo NERA nėra duomenų bazėje."},
        {"unknown buyer", [](TPrchForm* f) { f->elSoldToCode->setText(QStringLiteral("KITAS")); }, 1052,
         "Kliento KITAS nėra duomenų bazėje."},
        {"unknown line tax code", [](TPrchForm* f) { type(f, 7, 0, QStringLiteral("NERA")); }, 1052,
         "Mokesčio \"NERA\" nėra duomenų bazėje."},
        {"line tax code of another mode", [](TPrchForm* f) { type(f, 7, 0, QStringLiteral("NUO")); }, 1122,
         "Mokesčių skaičiavimo metodas ne vienas iš [Papildomai,Tame tarpe,T.t. trečios šalies]."},
        {"no card", [](TPrchForm* f) { type(f, 0, 0, QStringLiteral("NERA")); }, 1052,
         "Atsargų kortelės \":NERA:S1\" nėra duomenų bazėje."},
        {"zero quantity", [](TPrchForm* f) {
             // Typed in the order a user would fill the line. The status is changed as well, since
             // this case is about a purchase that is received.
             type(f, 3, 0, QStringLiteral("vnt."));
             type(f, 4, 0, QStringLiteral("0"));
             status(f, 'G');
         },
         1143, "Nulinis kiekis nenaudojama(-as)."},
        {"kit", [](TPrchForm* f) { type(f, 0, 0, QStringLiteral("KIT")); }, 1133, "Ši funkcija dar nearelizuota"},
        {"quantity no number", [](TPrchForm* f) { type(f, 4, 0, QStringLiteral("abc")); }, 106,
         "Neteisingas skaičius abc."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (db_type db : {dbPCLN})
            clearFile(db);
        auto* f = editing({{.PrchCode = "P1", .LineNo = 0, .Quantity = 2, .Price = 100, .ProdCode = "A",
                            .Store = "S1"}});
        c.Change(f);
        EXPECT_EQ(refusal(f), std::make_pair(c.Code, QString::fromUtf8(c.Text)));
        // Every refusal also has to leave the form unable to save.
        EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled()) << "a refusal disables Save";
        f->ChangesPending = false;
        f->EditCancel();
        clearFile(dbPCHD);
        customers.addPurchase({.Code = "P9", .Supplier = "TIEK", .Date = 20240301});
    }
}

// A payroll tax of a VAT mode typed into the header's or a line's tax field, which the lists
// leave out, is refused by the save as a code of no tax, the files as they were; a VAT code
// typed there saves.
TEST_F(PrchChecks, ATypedPayrollTaxCodeIsRefusedAndAVatCodeSaves)
{
    customers.addPayrollTaxCodes();
    card("A");
    // The same codes go through two fields with separate lookups; the messages differ in that the
    // line's puts the code in quotes.
    const struct {
        const char* where;
        std::function<void(TPrchForm*, const QString&)> type;
        const char* shown;
    } fields[] = {
        {"header", [](TPrchForm* f, const QString& c) { f->cbTax->setEditText(c); }, "Mokesčio %1 nėra duomenų bazėje."},
        {"line", [](TPrchForm* f, const QString& c) { type(f, 7, 0, c); }, "Mokesčio \"%1\" nėra duomenų bazėje."},
    };
    // Each field starts from empty files and a new P1, so the code saved through the header is
    // gone when the line is tried.
    for (const auto& field : fields) {
        SCOPED_TRACE(field.where);
        clearFile(dbPCHD);
        clearFile(dbPCLN);
        const int32_t at = addPurchaseOf({{.PrchCode = "P1", .LineNo = 0, .Quantity = 2, .Price = 100,
                                           .ProdCode = "A", .Store = "S1"}});
        RecordingPurchaseForm* f = showing(at);
        // Taken once before the refusals and compared after each of them, so a partial write by
        // any of the saves would be seen.
        const std::vector<QByteArray> before = store();
        for (const char* code : {"SODRAD", "GPMP", "KITAS"}) {
            SCOPED_TRACE(code);
            f->EditStart();
            field.type(f, QString::fromLatin1(code));
            EXPECT_FALSE(save(f, 'P'));
            EXPECT_EQ(lastRefusal, QString::fromUtf8(field.shown).arg(QString::fromLatin1(code)));
            EXPECT_EQ(store(), before);
            f->ChangesPending = false;
            f->EditCancel();
        }
        // The same form goes on to save, which shows that the refusals left nothing behind to
        // block it.
        f->EditStart();
        field.type(f, QStringLiteral("PVM21"));
        ASSERT_TRUE(save(f, 'P')) << lastRefusal.toStdString();
        // The code is looked for where it was typed: in the stored header or in the first stored
        // line.
        const bool header = std::strcmp(field.where, "header") == 0;
        EXPECT_EQ(header ? stored(at).Tax.Code.text() : storedLines().at(0).iSAF.Tax.Code.text(), QStringLiteral("PVM21"));
    }
}

TEST_F(PrchChecks, AQuantityThatIsNoNumberPassesWhileTypingAndFailsAtTheSave)
{
    card("A");
    auto* f = editing({{.PrchCode = "P1", .LineNo = 0, .Quantity = 2, .Price = 100, .ProdCode = "A",
                        .Store = "S1"}});
    // The text stays in the grid as typed. It is judged when the line pass of the save reads the
    // grid again.
    type(f, 4, 0, QStringLiteral("abc"));  // typing reports nothing
    EXPECT_TRUE(boxes.texts().isEmpty());
    boxes.clear();
    f->ChangesPending = true;
    // A real save instead of refusal(), because the message box, the mode and the row are what is
    // checked.
    f->EditSave();
    EXPECT_EQ(boxes.texts(), QStringList{"Neteisingas skaičius abc."});
    // A refused save keeps the form in editing, with the grid on the line that has to be
    // corrected.
    EXPECT_EQ(f->ldMode, ldEDIT);
    EXPECT_EQ(f->sgLines->currentRow(), 0);
}

TEST_F(PrchChecks, ADebitNoteFromTheBuyerIsNeverReturnedOrMoved)
{
    // Purchase kind 'i' is refused with both statuses, and the message names the status that was
    // chosen.
    for (char s : {'N', 'K'}) {
        SCOPED_TRACE(s);
        clearFile(dbPCHD);
        clearFile(dbPCLN);
        auto* f = editing({{.PrchCode = "P1", .LineNo = 0, .Quantity = 1, .Price = 100}}, 'i');
        status(f, s);
        const auto [code, text] = refusal(f);
        EXPECT_EQ(code, 1143);
        EXPECT_EQ(text, QStringLiteral("Būvis \"%1\"  su \"Pirkėjo\" sąskaita nenaudojama(-as).")
                            .arg(s == 'N' ? QStringLiteral("Grąžinta") : QStringLiteral("Įkelta")));
        // The same form passes once the status is changed, so the combination is refused and not
        // the kind itself.
        status(f, 'G');
        EXPECT_EQ(refusal(f).first, 0);
        f->ChangesPending = false;
        f->EditCancel();
    }
}

TEST_F(PrchChecks, TheIssueDateMayNotFollowTheReceiptDate)
{
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        // Byte 95 of the settings decides which date field is the issue date. It is written before
        // the form is opened, and the assertion below makes sure that the form took it over.
        changeSettings("DEFAULT PURCHASE", [swapped](QByteArray& r) { r[95] = swapped ? 'T' : 'N'; });
        clearFile(dbPCHD);
        clearFile(dbPCLN);
        auto* f = editing({{.PrchCode = "P1", .LineNo = 0, .Quantity = 1, .Price = 100}});
        ASSERT_EQ(f->dateCaptionSetting, swapped);
        // The issue date is Date without the setting, RcptDate with it.
        (swapped ? f->dtRcptDate : f->dtDate)->setDate(QDate(2024, 3, 12));
        (swapped ? f->dtDate : f->dtRcptDate)->setDate(QDate(2024, 3, 11));
        // In both rounds the issue date is 12 March and the receipt date 11 March, just in swapped
        // fields, so one expected message serves both.
        const auto [code, text] = refusal(f);
        EXPECT_EQ(code, 1105);
        EXPECT_EQ(text, QStringLiteral("Išrašymo data %1 turi būti ne daugiau nei Gavimo data %2.")
                            .arg(IntDate2Str4(20240312), IntDate2Str4(20240311)));
        f->ChangesPending = false;
        f->EditCancel();
    }
}

TEST_F(PrchChecks, TwoCodesOfOneVatGroupAreRefusedFromOctober2016)
{
    // The last day without the rule and the first day with it; the purchase is otherwise the same.
    for (const auto& [date, code] : {std::pair{20161001, 1094}, std::pair{20160930, 0}}) {
        SCOPED_TRACE(date);
        clearFile(dbPCHD);
        clearFile(dbPCLN);
        auto* f = editing({{.PrchCode = "P1", .LineNo = 0, .Quantity = 1, .Price = 100, .TaxCode = "PVM21"},
                           {.PrchCode = "P1", .LineNo = 1, .Quantity = 1, .Price = 100, .TaxCode = "PVM9"},
                           {.PrchCode = "P1", .LineNo = 2, .Quantity = 1, .Price = 100, .TaxCode = "PVMX"}},
                          'P', date);
        // The two codes of PVM1 stand on the first and third lines with PVM9 between them, so the
        // check has to remember groups over all lines and not just compare neighbours.
        const auto [got, text] = refusal(f);
        EXPECT_EQ(got, code);
        if (code) {
            EXPECT_EQ(text, QStringLiteral("PVM klasifikatoriaus grupė PVM1  Atskaitymų koduose: PVM21 ir PVMX "
                                           "kartojasi."));
        }
        f->ChangesPending = false;
        f->EditCancel();
    }
}

TEST_F(PrchChecks, TheLinePassRescalesToTheCardAndTriesTheEngine)
{
    // The card counts in two decimals, so the 300 received below are 3.00 pieces, while the
    // purchase line holds its 1.5 as 15 with one decimal.
    card("A", "S1", 'F', 2);
    products.addLine(cardOf("A"), {.Kind = '+', .Date = 20240101, .Units = 300, .Cost = 100});
    auto* f = editing({{.PrchCode = "P1", .LineNo = 0, .Quantity = 15, .Decimal = 1, .Price = 100, .ProdCode = "A",
                        .Store = "S1"}});
    ASSERT_EQ(refusal(f).first, 0);
    // The pass changes the quantity and its decimals together: 15 with one decimal becomes 150
    // with two, the same 1.5.
    EXPECT_EQ(f->lnList->At(0)->Line.Quantity, 150) << "1,5 at the card's two decimals";
    EXPECT_EQ(f->lnList->At(0)->Line.Decimal, 2);

    // A return takes goods out of stock, and 4.00 are asked for where 3.00 are left.
    type(f, 4, 0, QStringLiteral("4"));
    status(f, 'N');
    // The snapshot is taken after the form was changed, so the comparison below shows that trying
    // the stock engine left the files as they were.
    const std::vector<QByteArray> before = store();
    const auto [code, text] = refusal(f);
    EXPECT_EQ(code, 1125) << text.toStdString() << ": 4 cannot be returned when 3 are there";
    EXPECT_EQ(store(), before);
    f->ChangesPending = false;
    f->EditCancel();
}

}  // namespace
