// A new invoice and a copy, and the checks before a save: every refusal with its message,
// its control focused and Save disabled; the lines read back from the grid, rescaled to
// their card and their stock issue tried without writing.
#include "InvoiceFormFixture.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"
#include "stock/CardLines.h"

#include <QButtonGroup>
#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {

using vxtest::InvoiceForm;

// Drives the invoice form as a user would: a test stores invoices, cards and setting bytes, puts
// the form into adding, copying or editing, fills its controls and grid, then calls GetData
// through refusal(). GetData either fills the record behind CurInvc() and the lines in lnList, or
// raises an error whose number, text and focus are compared. Settings and records have to be in
// place before the call that reads them. A form put into adding, copying or editing is cancelled
// at the end, so the next pass of a loop starts with a fresh one.
const QColor kShade(0xFA, 0xE0, 0xE0);

class InvoiceEntry : public InvoiceForm {
protected:
    // Writes a ten-byte code into the default invoice settings at byte aAt. The code may be at
    // most ten bytes long, as the copy does not check its length; a code of exactly ten bytes
    // leaves no closing zero.
    void setInvoiceCode(int aAt, const char* aCode)
    {
        changeSettings("DEFAULT INVOICE", [aAt, aCode](QByteArray& r) {
            // Settings shorter than the field are lengthened with zeros first, otherwise the two
            // writes below would run past the end of the array.
            if (r.size() < aAt + 10)
                r.resize(aAt + 10, '\0');
            // The whole field is zeroed before the copy so that a shorter code leaves no tail of
            // the earlier one: "PVM21" at 161 fills bytes 161 to 165 and leaves 166 to 170 zero.
            std::memset(r.data() + aAt, 0, 10);
            std::memcpy(r.data() + aAt, aCode, std::strlen(aCode));
        });
    }
    static void status(TInvcForm* f, char aStatus)
    {
        // Button ids are positions in InvoiceStatuses, not the status letters, so the letter is
        // turned into its index first. A letter without a button would give a null pointer here.
        f->rgStatus->button(InvoiceLetterIndex(InvoiceStatuses, aStatus))->setChecked(true);
    }
    // The refusal GetData raises, or 0.
    static int refusal(TInvcForm* f, QString* aText = nullptr)
    {
        try {
            // Only EVexadorException counts as a refusal; an exception of another type passes
            // through and fails the test. aText is left untouched when GetData returns normally.
            f->GetData();
        } catch (const EVexadorException& e) {
            if (aText)
                *aText = e.message();
            return e.ErrorCode();
        }
        return 0;
    }
    product_header_record_type card(const char* aCode, uint8_t aDecimal = 0, char aAssembly = 'N')
    {
        // Each card is made under account 2010, with no decimals and no assembly unless the test
        // asks for them.
        return products.addCard("2010", aCode, "", aDecimal, 'F', aAssembly);
    }
    // A line of card aCode typed into row aRow.
    static void line(TInvcForm* f, int aRow, const char* aCode, const QString& aUnits, const QString& aPrice = "1,00")
    {
        // The grid is addressed by column, then row: column 0 takes the code, 4 the quantity and 5
        // the price. Elsewhere in these tests 2 is the line's name, 3 its unit and 6 its amount.
        type(f, 0, aRow, QString::fromUtf8(aCode));
        type(f, 4, aRow, aUnits);
        type(f, 5, aRow, aPrice);
    }
    std::vector<QByteArray> stock()
    {
        // Card headers and card lines are put in one list, so a single comparison shows a change
        // in either file, including an added or removed record.
        std::vector<QByteArray> all = records(dbPDHD);
        for (QByteArray& r : records(dbPDLN))
            all.push_back(r);
        return all;
    }
};

// A stored invoice shown in browsing: its state's choices are grey to the mouse, yet their
// text keeps the colour it has when they can be chosen, so that the state is read.
TEST_F(InvoiceEntry, ABrowsedInvoicesStateStaysLegible)
{
    addInvoice({.Code = "A0041", .Date = 20240301, .Status = invsISSUED});
    TInvcForm* f = open();
    f->show();
    ASSERT_EQ(f->ldMode, ldLOOKUP);
    QAbstractButton* issued = f->rgStatus->button(InvoiceLetterIndex(InvoiceStatuses, invsISSUED));
    ASSERT_NE(issued, nullptr);
    EXPECT_FALSE(issued->isEnabled());
    // The darkest pixel of its caption, as the screen shows it: dark text, not a grey one.
    const QImage shown = issued->grab().toImage();
    int darkest = 255;
    // Pixels left of the caption are skipped by the icon's width and four more, because a dark
    // edge or mark of the button itself would pass the test whatever the text looked like. On the
    // scale of qGray 0 is black and 255 white, so the limit of 80 asks for clearly dark text.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = issued->iconSize().width() + 4; x < shown.width(); ++x)
            darkest = std::min(darkest, qGray(shown.pixel(x, y)));
    EXPECT_LT(darkest, 80) << "the state's caption fades into its box";
}

TEST_F(InvoiceEntry, ANewInvoiceTakesTheDefaultsAndTheNextNumber)
{
    // Byte 161 is where the default tax code is kept; the tax box must show this value once adding
    // starts.
    setInvoiceCode(161, "PVM21");
    addInvoice({.Code = "A0041", .Date = 20240301});
    TInvcForm* f = open();
    f->show();
    f->AddStart();
    ASSERT_EQ(f->ldMode, ldADD);
    const invoice_header_record_type& h = f->CurInvc();
    EXPECT_EQ(h.Status, invsPREPARED);
    EXPECT_EQ(h.Mode, invmNONE);
    EXPECT_EQ(h.InvType, invtVAT);
    // The group's id is the index of the status letter, so 0 here is the same prepared state that
    // the record holds above.
    EXPECT_EQ(f->rgStatus->checkedId(), 0);
    EXPECT_EQ(f->rzrgInvType->checkedId(), 0);
    EXPECT_EQ(DateTime2IntDate(f->dtDate->Date()), TodayDate);
    EXPECT_EQ(f->elCustomerCode->text(), QStringLiteral("SAVAS"));
    EXPECT_EQ(f->eCurrency->text(), vx::homeCurrencyCode());
    EXPECT_EQ(f->niDueDays->value(), 0);
    EXPECT_EQ(f->cbTax->currentText(), QStringLiteral("PVM21"));
    EXPECT_NE(f->cbTax->palette().color(QPalette::Base), kShade);
    // The next number raises the digits of the stored A0041 and keeps its letter and leading
    // zeros.
    EXPECT_EQ(f->cbNO->currentText(), QStringLiteral("A0042"));
    EXPECT_EQ(f->focusWidget(), f->cbNO);
    EXPECT_EQ(f->statusText->text(), QString());
    cancel(f);
}

TEST_F(InvoiceEntry, ACompanyWithoutTaxCodesIsToldThatItsInvoicesCarryNoVat)
{
    // The tax codes are removed before the form is opened, so neither opening nor adding can find
    // one.
    clearFile(dbWDED);
    TInvcForm* f = open();
    f->show();
    f->AddStart();
    ASSERT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(f->statusText->text(), QStringLiteral("Nėra nė vieno PVM kodo, todėl sąskaitoje PVM nebus. Sukurkite PVM "
                                                    "kodus: Žinynai -> Atskaitymai."));
    cancel(f);
}

// With no invoice to show, the empty form is dated the working date, not the machine's day.
TEST_F(InvoiceEntry, RegressAnEmptyFormShowsTheWorkingDate)
{
    TInvcForm* f = open();
    f->show();
    ASSERT_NE(f->ldMode, ldADD);
    EXPECT_EQ(DateTime2IntDate(f->dtDate->Date()), 20240615);
}

TEST_F(InvoiceEntry, TodayOutsideTheOpenYearsGivesTheirLastDayAndAnUnlistedTaxCodeIsShaded)
{
    // This code is in no tax list, so the box must stay empty and take the shade rather than show
    // a code that cannot be used.
    setInvoiceCode(161, "NERA");
    startOn(QDate(2026, 3, 1));
    TInvcForm* f = adding();
    // The clock stands at 1 March 2026 while the open years end on 31 December 2025, so the new
    // invoice gets that last day.
    EXPECT_EQ(DateTime2IntDate(f->dtDate->Date()), 20251231);
    EXPECT_EQ(f->cbTax->currentText(), QString());
    EXPECT_EQ(f->cbTax->palette().color(QPalette::Base), kShade);
    EXPECT_EQ(f->cbTax->palette().color(QPalette::Button), kShade) << "the box's face too";
    // With no stored invoice to count on from, numbering starts at a plain 1.
    EXPECT_EQ(f->cbNO->currentText(), QStringLiteral("1"));
    cancel(f);
}

TEST_F(InvoiceEntry, ACopyIsANewPreparedInvoiceWithoutLinks)
{
    invoice_header_record_type src{};
    const int32_t at = addInvoice({.Code = "B0007", .Date = 20240310, .Status = invsISSUED, .Mode = invmISSUED},
                                  {{"", 2, 1000, 0, "Paslauga"}, {"", 1, 500, 0, "Kita"}});
    {
        // The stored invoice is given values in each field a copy has to clear or move. The record
        // is read into the file's buffer, changed in a local copy, put back into the buffer and
        // only then updated, since UpdateRecord takes no record of its own.
        TVexaBtrieve& inv = file(dbINVC);
        inv.GetDirect(at);
        src = vx::rec<invoice_header_record_type>(inv);
        src.TransNo = 17;
        src.LinkedCredit.HdRecNo = 3;
        src.LinkedCredit.LnRecNo = 4;
        src.LinkedFACode.setRaw("T1");
        src.DiscDate = 20240320;
        std::memcpy(inv.Data(), &src, sizeof src);
        inv.UpdateRecord();
    }
    TInvcForm* f = showing(at);
    f->CopyStart();
    ASSERT_EQ(f->ldMode, ldADD);
    const invoice_header_record_type& h = f->CurInvc();
    EXPECT_EQ(h.TransNo, 0);
    EXPECT_EQ(h.LinkedCredit.HdRecNo, 0);
    EXPECT_EQ(h.LinkedCredit.LnRecNo, 0);
    EXPECT_TRUE(h.LinkedFACode.isEmpty());
    EXPECT_EQ(h.Status, invsPREPARED);
    EXPECT_EQ(h.Mode, invmNONE);
    EXPECT_EQ(f->rgStatus->checkedId(), 0);
    // DiscDate keeps its distance from the invoice date. The source has 10 March and 20 March, so
    // both move by the days from 10 March to TodayDate: were that 15 June 2024, the shift would be
    // 97 days and DiscDate would become 25 June.
    EXPECT_EQ(h.DiscDate, IncIntDate(20240320, int(QDate(2024, 3, 10).daysTo(IntDate2DateRaw(TodayDate))), 0, 0));
    // Nothing of the source's number or mode may stay behind as the old state, though the source
    // was B0007 in mode invmISSUED.
    EXPECT_TRUE(f->oldCode.isEmpty());
    EXPECT_EQ(f->oldMode, invmNONE);
    EXPECT_EQ(f->cbNO->currentText(), QStringLiteral("B0008"));
    EXPECT_EQ(DateTime2IntDate(f->dtDate->Date()), TodayDate);
    EXPECT_EQ(f->cbPayed->currentText(), QStringLiteral("0"));
    ASSERT_EQ(f->lnList.Count(), 2);
    for (const invoice_detail_class_type* l : f->lnList)
        EXPECT_EQ(l->Line.No, 0);
    EXPECT_EQ(f->sgLines->Cells(2, 1), QStringLiteral("Kita"));
    // Copying alone counts as a change, so the copy can be saved without typing anything.
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_TRUE(enabled(f, bbiSAVE));
    cancel(f);
}

TEST_F(InvoiceEntry, ACopyInBooksShownInEurosTakesTheEuroSign)
{
    putCurrencies(EuroSign, {"LTL", "USD"});
    for (const char* currency : {"LTL", "USD"}) {
        SCOPED_TRACE(currency);
        // The invoice file is emptied on each pass, as both passes store an invoice under the same
        // number B0007.
        clearFile(dbINVC);
        const int32_t at = addInvoice({.Code = "B0007", .Date = 20240310});
        {
            TVexaBtrieve& inv = file(dbINVC);
            inv.GetDirect(at);
            // rec gives a reference into the file's own buffer, so the currency is changed in
            // place and UpdateRecord stores it with no copying back.
            vx::rec<invoice_header_record_type>(inv).Currency.setText(QString::fromUtf8(currency));
            inv.UpdateRecord();
        }
        TInvcForm* f = showing(at);
        f->CopyStart();
        ASSERT_EQ(f->ldMode, ldADD);
        EXPECT_EQ(f->CurInvc().Currency.text(), EuroSign);
        EXPECT_EQ(f->eCurrency->text(), EuroSign);
        cancel(f);
    }
}

TEST_F(InvoiceEntry, AValidInvoiceIsReadIntoTheRecord)
{
    customers.addCustomer({.Code = "VEZ"});
    card("A");
    TInvcForm* f = adding();
    // The trailing blanks here and in the currency below are there to be cut off; the currency
    // must also come out in capitals, "eur " becoming EUR.
    f->cbNO->setEditText(QStringLiteral("A5   "));
    f->elTransporter->setText(QStringLiteral("VEZ"));
    f->elDelivery->setText(QStringLiteral("PIRK"));
    f->rzeOrderNumber->setText(QStringLiteral("U-12"));
    f->eCurrency->setText(QStringLiteral("eur "));
    f->cbTax->setEditText(QStringLiteral("PVM21"));
    f->niDueDays->setValue(14);
    f->cbPayed->setEditText(QStringLiteral("12,10"));
    line(f, 0, "A", QStringLiteral("2"), QStringLiteral("5,00"));
    EXPECT_EQ(refusal(f), 0);
    const invoice_header_record_type& h = f->CurInvc();
    EXPECT_EQ(h.InvCode.text(), QStringLiteral("A5"));
    EXPECT_EQ(h.Date, TodayDate);
    EXPECT_EQ(h.Customer.Code.text(), QStringLiteral("SAVAS"));
    EXPECT_EQ(h.Payee.Code.text(), QStringLiteral("PIRK"));
    // AddCodes is compared as raw bytes, and only its first three, which must hold the
    // transporter's code.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(h.AddCodes), 3), QByteArray("VEZ"));
    EXPECT_EQ(h.ediSoftDeliveryCode.text(), QStringLiteral("PIRK"));
    EXPECT_EQ(h.ediSoftOrderNo.text(), QStringLiteral("U-12"));
    EXPECT_EQ(h.Currency.text(), QStringLiteral("EUR"));
    EXPECT_EQ(h.Tax.Code.text(), QStringLiteral("PVM21"));
    // Two units at 5,00 make 10,00, and VAT of 21% adds 2,10, giving 12,10. The payment typed
    // above is the same sum, so the next line expects it in full.
    EXPECT_EQ(h.Amount, RunCompany::money(12.10));
    EXPECT_EQ(h.AmountPayed, RunCompany::money(12.10));
    EXPECT_EQ(h.DueDays, 14);
    EXPECT_EQ(f->lnList.Line(0).Item.Units, 2);
    EXPECT_EQ(f->ldError, 0);
    cancel(f);
}

TEST_F(InvoiceEntry, EachCheckRefusesWithItsMessageAndFocus)
{
    // These records give the cases below something to hit: a seller with a VAT number, a tax code
    // whose method 'r' is not accepted on an invoice, a number already taken, an ordinary card and
    // an assembled one.
    customers.addCustomer({.Code = "PVMSAV", .VatCode = "LT100"});
    customers.addTaxCode("ATV", 'r', {"A0*0"});
    addInvoice({.Code = "A7"});
    card("A");
    card("KIT", 0, 'T');
    const auto date = [](int32_t d) { return IntDate2Str4(d); };
    // Dates in the expected text go through the program's own formatting, so the messages match
    // whatever date form it uses.
    const struct {
        const char* name;
        std::function<void(TInvcForm*)> change;
        int error;
        QString text;
        std::function<QWidget*(TInvcForm*)> focus;
    } cases[] = {
        {"no number", [](TInvcForm* f) { f->cbNO->setEditText(QStringLiteral("  ")); }, 1087,
         "<Nr.> laukas turi būti užpildytas.", [](TInvcForm* f) { return f->cbNO; }},
        {"a number in use", [](TInvcForm* f) { f->cbNO->setEditText(QStringLiteral("A7")); }, 1094,
         "Nr. \"A7\"  kartojasi.", [](TInvcForm* f) { return f->cbNO; }},
        {"a date outside the open years", [](TInvcForm* f) { f->dtDate->setDate(QDate(2023, 5, 2)); }, 1104,
         "Data " + date(20230502) + " yra už aktyvaus laikotarpio [" + date(20240101) + "," + date(20251231) +
             "] ribų.",
         [](TInvcForm* f) { return f->dtDate->GetControl(); }},
        {"no seller", [](TInvcForm* f) { f->elCustomerCode->clear(); }, 1087,
         "<Pardavėjas> laukas turi būti užpildytas.", [](TInvcForm* f) { return f->elCustomerCode; }},
        {"an unknown seller", [](TInvcForm* f) { f->elCustomerCode->setText("NERA"); }, 1052,
         "Kliento NERA nėra duomenų bazėje.", [](TInvcForm* f) { return f->elCustomerCode; }},
        {"no buyer", [](TInvcForm* f) { f->elPayeeCode->clear(); }, 1087,
         "<Pirkėjas> laukas turi būti užpildytas.", [](TInvcForm* f) { return f->elPayeeCode; }},
        {"an unknown buyer", [](TInvcForm* f) { f->elPayeeCode->setText("NERA"); }, 1052,
         "Pirkėjo NERA nėra duomenų bazėje.", [](TInvcForm* f) { return f->elPayeeCode; }},
        {"an unknown delivery place", [](TInvcForm* f) { f->elDelivery->setText("NERA"); }, 1052,
         "Pristatymo vietos NERA nėra duomenų bazėje.", [](TInvcForm* f) { return f->elDelivery; }},
        {"an unknown tax code", [](TInvcForm* f) { f->cbTax->setEditText("NERA"); }, 1052,
         "Mokesčio NERA nėra duomenų bazėje.", [](TInvcForm* f) { return f->cbTax; }},
        {"a tax code of another method", [](TInvcForm* f) { f->cbTax->setEditText("ATV"); }, 1122,
         "Mokesčių skaičiavimo metodas ne vienas iš [Papildomai,Tame tarpe].", [](TInvcForm* f) { return f->cbTax; }},
        {"a written-off invoice with tax",
         [](TInvcForm* f) {
             // A tax code is chosen as well as the status, because the refusal is about the two
             // together.
             f->cbTax->setEditText("PVM21");
             status(f, invsWRITTEN_OFF);
         },
         1143, "Mokestis \"Nurašyta\" nenaudojama(-as).", [](TInvcForm* f) { return f->cbTax; }},
        {"a moved invoice with tax",
         [](TInvcForm* f) {
             f->cbTax->setEditText("PVM21");
             status(f, invsMOVED);
         },
         1143, "Mokestis \"Perkelta\" nenaudojama(-as).", [](TInvcForm* f) { return f->cbTax; }},
        {"a VAT payer's VAT invoice without tax", [](TInvcForm* f) { f->elCustomerCode->setText("PVMSAV"); }, 1143,
         "PVM sąskaita-faktūra be mokesčių nenaudojama(-as).", [](TInvcForm* f) { return f->cbTax; }},
        {"a zero quantity",
         [](TInvcForm* f) {
             // The line is otherwise complete, with a known card, a price and a unit, so that the
             // zero quantity is what gets refused.
             status(f, invsISSUED);
             line(f, 0, "A", "0");
             f->sgLines->setCells(3, 0, "vnt");
         },
         1143, "Nulinis kiekis nenaudojama(-as).", [](TInvcForm* f) { return f->sgLines; }},
        {"a kit repriced",
         [](TInvcForm* f) {
             status(f, invsREPRICED);
             line(f, 0, "KIT", "1");
         },
         1133, "Ši funkcija dar nearelizuota", [](TInvcForm* f) { return f->sgLines; }},
        {"a code of no card",
         [](TInvcForm* f) { line(f, 0, "NERA", "1"); }, 1052,
         "Atsargų kortelės " + vx::cardText({}, [] { product_code_type c{}; c.setRaw("NERA"); return c; }(), {}) +
             " nėra duomenų bazėje.",
         [](TInvcForm* f) { return f->sgLines; }},
    };
    // Each case starts from a new form and spoils one thing, so the error must come from that
    // change and not from an earlier case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TInvcForm* f = adding();
        // A free number is set before the change, not after it, because the first two cases
        // replace the number themselves.
        f->cbNO->setEditText(QStringLiteral("A8"));
        c.change(f);
        QString text;
        EXPECT_EQ(refusal(f, &text), c.error);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(f->ldError, c.error);
        EXPECT_FALSE(enabled(f, bbiSAVE));
        EXPECT_EQ(f->focusWidget(), c.focus(f));
        cancel(f);
    }
}

TEST_F(InvoiceEntry, ARefusedLineIsShownAgainWithTheFocusBeforeIt)
{
    // The card has two decimals, so 1000 is a stock of 10,00 and the first line's single unit is
    // covered; only the second line can be refused.
    products.addLines(card("A", 2), {{'+', 20240101, 1000, 100}});
    TInvcForm* f = adding();
    status(f, invsISSUED);
    line(f, 0, "A", "1");
    // With 'N' in byte 157 a code that belongs to no card is refused; with 'T' it would pass as a
    // free line.
    setInvoiceByte(157, 'N');
    line(f, 1, "NERA", "2", "3,00");
    // The cursor is put away from row 0, so finding it there afterwards shows that the refusal
    // moved it.
    f->sgLines->setCurrentCell(5, 2);
    EXPECT_EQ(refusal(f), 1052);
    EXPECT_EQ(f->focusWidget(), f->sgLines);
    EXPECT_EQ(f->sgLines->currentRow(), 0) << "the price cell of the line before";
    EXPECT_EQ(f->sgLines->currentColumn(), 5);
    // The refused row still shows its amount: 2 at 3,00 is 6,00, or 600 cents.
    EXPECT_EQ(f->sgLines->Cells(6, 1), Float2MoneyStr(2, 600));
    cancel(f);
}

TEST_F(InvoiceEntry, DaysToPayAreRequiredOnlyWhenTheSettingAsks)
{
    for (char term : {'T', 'N'})
        for (char st : {invsPAID, invsISSUED, invsORDERED}) {
            SCOPED_TRACE((std::string{term, ' ', st}));
            setInvoiceByte(156, uint8_t(term));
            TInvcForm* f = adding();
            status(f, st);
            QString text;
            // Byte 156 set to 'T' makes the days required for paid and issued invoices but not for
            // orders. The field is left at its starting 0, which counts as not filled in.
            const bool refused = term == 'T' && st != invsORDERED;
            EXPECT_EQ(refusal(f, &text), refused ? 1087 : 0);
            if (refused) {
                EXPECT_EQ(text, QStringLiteral("<Apmokėti per> laukas turi būti užpildytas."));
                EXPECT_EQ(f->focusWidget(), f->niDueDays);
            }
            cancel(f);
        }
}

TEST_F(InvoiceEntry, AFreeLineNeedsTheSettingOrABlankCode)
{
    for (char notFound : {'T', 'N'}) {
        SCOPED_TRACE(notFound);
        setInvoiceByte(157, uint8_t(notFound));
        TInvcForm* f = adding();
        // Row 0 has a code without a card and row 1 only a name and a quantity. With 'T' both are
        // taken; with 'N' the unknown code in row 0 is refused.
        line(f, 0, "NERA", "1");
        type(f, 2, 1, "Paslauga");
        type(f, 4, 1, "1");
        EXPECT_EQ(refusal(f), notFound == 'T' ? 0 : 1052);
        cancel(f);
    }
}

TEST_F(InvoiceEntry, TheLoadedNumberIsNoRepeat)
{
    const int32_t at = addInvoice({.Code = "A7", .Date = 20240310});
    TInvcForm* f = showing(at);
    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    // The invoice under edit finds its own A7 in the file, and this must not count as a repeat. A
    // free A8 passes too, while A9, stored by another invoice, is refused.
    EXPECT_EQ(refusal(f), 0);
    f->cbNO->setEditText(QStringLiteral("A8"));
    EXPECT_EQ(refusal(f), 0);
    addInvoice({.Code = "A9"});
    f->cbNO->setEditText(QStringLiteral("A9"));
    // This number exists only in the record being edited. If the search for a repeated number read
    // A9 over that record, the 99 would be lost.
    f->CurInvc().TransNo = 99;
    EXPECT_EQ(refusal(f), 1094);
    EXPECT_EQ(f->CurInvc().TransNo, 99) << "the record being edited kept through the look-up";
    cancel(f);
}

TEST_F(InvoiceEntry, TheDryRunRaisesTheEnginesShortagesAndWritesNothing)
{
    setInvoiceByte(61, 'T');  // any store: off for the check only
    products.addLines(card("A"), {{'+', 20240101, 5, 100}});
    // Five units came in and two are reserved for KITAS, so three are free. Issuing or ordering
    // four gives 1151 although five are on hand, while card A, with five and no reservation, gives
    // 1125 for eight.
    products.addLines(card("R"), {{'+', 20240101, 5, 100}, {'U', 20240102, 2, 0, "KITAS", "Z-1"}});
    // Taken once the cards are complete; every case, refused or not, must leave the stock files
    // byte for byte like this.
    const std::vector<QByteArray> before = stock();
    const struct {
        const char* name;
        const char* code;
        char st;
        const char* units;
        int error;
    } cases[] = {
        {"an issue beyond the stock", "A", invsISSUED, "8", 1125},
        {"an issue into another's reservation", "R", invsISSUED, "4", 1151},
        {"an issue that fits", "A", invsPAID, "3", 0},
        {"a return", "A", invsRETURNED, "8", 0},
        {"a prepared invoice is never tried", "A", invsPREPARED, "80", 0},
        {"a reservation beyond what is free", "R", invsORDERED, "4", 1151},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TInvcForm* f = adding();
        status(f, c.st);
        line(f, 0, c.code, c.units);
        EXPECT_EQ(refusal(f), c.error);
        EXPECT_EQ(f->lnList.Line(0).Item.Units, QString::fromUtf8(c.units).toInt()) << "the quantity entered stays";
        EXPECT_EQ(stock(), before);
        // The setting that the check switches off must be back afterwards, also when the trial
        // ended in an error.
        EXPECT_EQ(vx::byteAt(DefaultInvoice, 61), 'T');
        cancel(f);
    }
}

TEST_F(InvoiceEntry, SurplusDecimalsAreCutToTheCards)
{
    card("A", 2);
    TInvcForm* f = adding();
    status(f, invsPREPARED);
    type(f, 0, 0, "A");
    // The decimals are changed after the code and before the quantity, because the typed text is
    // scaled by them: with three decimals "1,239" is stored as 1239.
    f->lnList.Line(0).Item.Decimal = 3;
    type(f, 4, 0, "1,239");
    ASSERT_EQ(f->lnList.Line(0).Item.Units, 1239);
    EXPECT_EQ(refusal(f), 0);
    // The third decimal is dropped, not rounded: 1239 thousandths become 123 hundredths, 1,23 and
    // not 1,24.
    EXPECT_EQ(f->lnList.Line(0).Item.Units, 123);
    EXPECT_EQ(f->lnList.Line(0).Item.Decimal, 2);
    EXPECT_EQ(f->sgLines->Cells(4, 0), Fixed2String(2, 123));
    cancel(f);
}

TEST_F(InvoiceEntry, CostsThatBecameZeroAreAsked)
{
    const int32_t at = addInvoice({.Code = "A7", .Date = 20240310}, {{"", 2, 1000, 300, "Paslauga"}});
    for (int answer : {vx::mrNo, vx::mrYes}) {
        SCOPED_TRACE(answer);
        TInvcForm* f = showing(at);
        f->EditStart();
        ASSERT_EQ(f->ldMode, ldEDIT);
        // The cost is zeroed only in the loaded line, so the stored invoice still has its cost and
        // the second pass can start from it again.
        f->lnList.Line(0).Prch.UnitCost = 0;
        boxes.clear();
        // The answer has to be queued before GetData runs, since the question is asked inside it.
        // Earlier boxes are cleared so that exactly one is counted below.
        boxes.queueAnswer(answer);
        QString text;
        EXPECT_EQ(refusal(f, &text), answer == vx::mrNo ? 1133 : 0);
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_EQ(boxes.texts().first(), QStringLiteral("Savikainos tapo nulinėmis. Ar Jūs įsitikinęs?"));
        if (answer == vx::mrNo) {
            // On No the refusal repeats the statement without the question, its trailing blank
            // included.
            EXPECT_EQ(text, QStringLiteral("Savikainos tapo nulinėmis. "));
        }
        cancel(f);
    }
}

TEST_F(InvoiceEntry, NothingIsReadOnceTheSaveHasReadIt)
{
    TInvcForm* f = adding();
    f->cbNO->setEditText(QString());
    // The number is left empty, which would normally be refused, so a result of 0 shows that
    // GetData returned without checking. Clearing opDone brings the refusal back on the same form.
    f->opDone = true;
    EXPECT_EQ(refusal(f), 0);
    f->opDone = false;
    EXPECT_EQ(refusal(f), 1087);
    cancel(f);
}

}  // namespace
