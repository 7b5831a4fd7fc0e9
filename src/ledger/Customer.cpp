/*
 * Works out a customer's debt, turns the card's texts into a checked customer record, and carries
 * a changed customer code into the files and settings that refer to it. A save evaluates the debt
 * first, because readCustomerInput takes the result through its context and stores it in the
 * record. That function zeroes the record, so keepStoredCustomerFields has to come after it.
 * propagateCustomerCode then rewrites the stored references and applyOwnCustomerCode the loaded
 * settings, both driven by one table of settings records. Codes are compared in their stored form,
 * upper case in the stored code page.
 */
#include "ledger/Customer.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/DrCr_Dat.h"
#include "data/FAss_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/TxBtrieve.h"
#include "data/Utils.h"
#include "data/Vexa_Dsc.h"
#include "data/WayB_Dat.h"

#include <QStringList>

#include <cstring>
#include <memory>
#include <vector>

namespace {

QString quoted(const QString& s) { return u'"' + s + u'"'; }


}  // namespace

namespace vx {

// The text is converted first and upper-cased as stored bytes, so a later cut such as left(11)
// counts bytes of the stored code page, not QString characters.
QByteArray typedCode(const QString& aText) { return KblUpperCase(String2Kbl(aText.trimmed())); }

// Only kind 'C' costs a read of ACCT; the other kinds have fixed letters. evaluateCreditBalance
// takes a 0 as the sign to stop summing.
char debtCardSide(TxBtrieve& acct, char aType, const code_type& aCtrlAcct)
{
    switch (aType) {
    case 'C': {
        account_record_type account{};
        TKeyBuff accountKey{};
        std::memcpy(accountKey, aCtrlAcct.Chars, sizeof aCtrlAcct.Chars);
        int32_t accountRef = 0;
        acct.FindRecord(keys::ACCT::Code, accountKey, accountRef, &account);
        return acct.IsamOK ? account.Group : 0;
    }
    case 'D': return 'l';
    case 'L': return 'T';
    default: return 0;
    }
}

// Two nested key walks: the outer over the customer's cards, the inner over the lines of each
// card. Both start from a key filled only as far as the fields to match and stop at the first
// record where those fields differ. A customer without cards gives all zeros.
CreditBalance evaluateCreditBalance(TxBtrieve& dchd, TxBtrieve& dcln, TxBtrieve& acct, const code_type& customer)
{
    CreditBalance out;
    drcr_header_record_type card{};
    TKeyBuff key{};
    std::memcpy(key, customer.Chars, sizeof customer.Chars);
    int32_t ref = 0;
    for (dchd.SearchRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &card); dchd.IsamOK && vx::sameBytes(card.Code, customer);
         dchd.xNextRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &card)) {
        // Checked before the side is asked for, so the 0 handled below can only come from a 'C'
        // card, not from an unknown kind.
        if (card._Type != 'C' && card._Type != 'D' && card._Type != 'L')
            throw AssertionFailure(QStringLiteral("ERROR -> Customer -> EvaluateCreditBalance -> CurDcHd._type of ") +
                                   customer.text());
        const char side = debtCardSide(acct, card._Type, card.CtrlAcct);
        if (side == 0)
            return out;  // a card whose control account is gone: what was summed so far stands
        drcr_line_record_type line{};
        TKeyBuff lineKey{};
        // The line key is the code in bytes 0 to 9, the control account in bytes 10 to 19 and the
        // card kind in byte 20. The rest stays zero, so the search begins at the card's first
        // line.
        std::memcpy(lineKey, card.Code.Chars, 10);
        std::memcpy(lineKey + 10, card.CtrlAcct.Chars, 10);
        lineKey[20] = uint8_t(card._Type);
        int32_t lineRef = 0;
        for (dcln.SearchRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, lineKey, lineRef, &line);
             dcln.IsamOK && vx::sameBytes(line.Code, card.Code) && vx::sameBytes(line.CtrlAcct, card.CtrlAcct) &&
             line._Type == card._Type;
             dcln.xNextRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, lineKey, lineRef, &line)) {
            // The side gives the sign: DB 1000 and CR 400 without discounts make 600, and -600 on
            // side 'l'.
            int64_t amount = line.DB + line.Discount[0] + line.Discount[1] - line.CR;
            out.LastDate = std::max(out.LastDate, int32_t{line.Date});  // a copy: no reference to a packed field
            if (side == 'l')
                amount = -amount;
            // Each line is rounded before it is added, so the total is a sum of whole cents. An
            // amount of 12345 is 123.45 cents and adds 12300; a tie goes to the even cent, so
            // 12250 also adds 12200.
            out.Debt += centsHalfEven(amount) * 100;
            // Kept unrounded and overwritten by each line in key order, so it need not belong to
            // the line that gave LastDate.
            out.LastAmount = amount;
        }
    }
    return out;
}

// To be called after readCustomerInput, which zeroes the whole record and would wipe anything
// copied earlier. The pad bytes are carried over too, so their stored content survives a save.
// Balance and LstPymtDate are left out because the reading has just set them from the evaluated
// debt.
void keepStoredCustomerFields(const customer_record_type& aStored, customer_record_type& aRecord)
{
    aRecord.BegBal = aStored.BegBal;
    aRecord.LastPayment = aStored.LastPayment;
    aRecord.FstInvDate = aStored.FstInvDate;
    std::memcpy(aRecord.Pad2, aStored.Pad2, sizeof aRecord.Pad2);
    std::memcpy(aRecord.Pad, aStored.Pad, sizeof aRecord.Pad);
}

// Each text must begin with its two-character code, since the stored value is the front of the
// text: "11. Negrąžinamas..." is kept as "11". The list is built on the first call and the
// reference stays valid afterwards.
const QStringList& intrastatTransactionNatures()
{
    static const QStringList list{
        QStringLiteral("11. Negrąžinamas pirkimas/pardavimas"),
        QStringLiteral("12. Tiekimas pardavimui pateikus patvirtinimą po išbandymo, konsignacijos pagrindu arba "
                       "tarpininkaujant komisinės prekybos agentui"),
        QStringLiteral("13. Prekių mainai (barteris)"),
        QStringLiteral("14. Keleivių asmeniniai pirkiniai"),
        QStringLiteral("15. Finansinis lizingas"),
    };
    return list;
}

// Here the code is the first three letters, so "EXW Iš įmonės" is stored as "EXW". A changed
// opening would no longer match the codes already stored.
const QStringList& intrastatDeliveryTerms()
{
    static const QStringList list{
        QStringLiteral("EXW Iš įmonės"),
        QStringLiteral("FCA Franko transportuotoja"),
        QStringLiteral("FAS Franko prie laivo"),
        QStringLiteral("FOB Franko laivo denis"),
        QStringLiteral("CFR Kaina ir fraktas (C&F)"),
        QStringLiteral("CIF Kaina, draudimas ir fraktas"),
        QStringLiteral("CPT Transportavimas apmokėtas iki ..."),
        QStringLiteral("CIP Transportavimas ir draudimas apmokėtas iki ..."),
        QStringLiteral("DAF Perduota pasienyje"),
        QStringLiteral("DES Perduota laive"),
        QStringLiteral("DEQ Perduota krantinėje (muitas sumokėtas)"),
        QStringLiteral("DDU Perduota, muitas nesumokėtas"),
        QStringLiteral("DDP Perduota, muitas sumokėtas"),
        QStringLiteral("XXX Pristatymo sąlygos kitokios, nei nurodytos šiame klasifikatoriuje"),
    };
    return list;
}

// The two digits in front are the stored code; the numbers have gaps, so an item's place in the
// list can't stand in for its code.
const QStringList& intrastatTransportModes()
{
    static const QStringList list{
        QStringLiteral("10 Jūrų transportas"),
        QStringLiteral("12 Geležinkelio vagonas jūrų laive"),
        QStringLiteral("16 Savaeigė autotransporto priemonė jūrų laive"),
        QStringLiteral("17 Priekaba ar puspriekabė jūrų laive"),
        QStringLiteral("18 Upių laivas jūrų laive"),
        QStringLiteral("20 Geležinkelio transportas"),
        QStringLiteral("23 Savaeigė autotransporto priemonė geležinkelio vagone"),
        QStringLiteral("27 Priekaba ar puspriekabė geležinkelio vagone"),
        QStringLiteral("30 Autokelių transportas"),
        QStringLiteral("40 Oro transportas"),
        QStringLiteral("50 Paštas"),
        QStringLiteral("70 Stacionarusis transportas"),
        QStringLiteral("80 Vidaus vandens kelių transportas"),
        QStringLiteral("90 Transportas sava eiga"),
    };
    return list;
}

// Indexes 1 to 6 become marks 14 down to 9; index 0 and anything out of range become 15. The
// inverse below gives 14 back as 1, 9 as 6 and 15 as 0, and treats unknown marks as index 0, so
// indexes 0 to 6 survive the round trip.
std::uint8_t colourMarkOfIndex(int aIndex) { return aIndex >= 1 && aIndex <= 6 ? std::uint8_t(15 - aIndex) : 15; }
int colourIndexOfMark(std::uint8_t aMark) { return aMark >= 9 && aMark <= 15 ? 15 - aMark : 0; }

// The step is set before each group of fields is read, so when an exception leaves the function
// the caller still knows which group failed. The record is then only partly filled and must not be
// saved.
void readCustomerInput(const CustomerInput& in, const CustomerReadContext& cx, customer_record_type& r,
                       CustomerStep& step)
{
    std::memset(&r, 0, sizeof r);
    const std::unique_ptr<data_descr_type> descr = DataDescrOf(dbCUST);
    // Lookups in the customer file read into this buffer, because a found record read into r would
    // overwrite the fields already filled.
    std::vector<uint8_t> scratch(sizeof(customer_record_type));
    TKeyBuff key{};
    int32_t ref = 0;

    step = CustomerStep::Code;
    r.Code.setRaw(typedCode(in.Code));
    if (r.Code.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Vardas"));
    // The old code goes through the same conversion as the new one, so a difference only in case
    // or outer spaces doesn't count as a rename.
    const QByteArray oldCode = typedCode(cx.OldCode);
    // The uniqueness checks run for a new record or a changed code; an unchanged code skips them.
    if (oldCode.isEmpty() || r.Code.raw() != oldCode) {
        std::memset(key, 0, sizeof key);
        std::memcpy(key, r.Code.Chars, sizeof r.Code.Chars);
        cx.Cust.FindRecord(keys::CUST::Code, key, ref, scratch.data());
        // A hit on the edited record itself is no duplicate. With Position 0, a new record, every
        // hit is one.
        if (cx.Cust.IsamOK && !(ref == cx.Position && cx.Position != 0))
            throw EVexadorException(1094, QStringLiteral("Vardas"), quoted(r.Code.text()));
        // Deleting a customer leaves its debt cards; rewriting a code onto theirs would
        // merge two customers' debts or fail on the cards' unique key half-way.
        if (!oldCode.isEmpty() && cx.DebtCards) {
            drcr_header_record_type card{};
            std::memset(key, 0, sizeof key);
            std::memcpy(key, r.Code.Chars, sizeof r.Code.Chars);
            // The key holds only the code, with zeros for account and kind, so the search stops at
            // the first card from there on. That may be another customer's card, hence the
            // comparison of the code that follows.
            cx.DebtCards->SearchRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &card);
            if (cx.DebtCards->IsamOK && vx::sameBytes(card.Code, r.Code))
                throw EVexadorException(1094, QStringLiteral("Vardas"), quoted(r.Code.text()));
        }
    }

    step = CustomerStep::Register;
    // Cut before the lookup, so the value checked for duplicates is the value stored.
    r._Register.setRaw(typedCode(in.Register).left(11));
    // An empty registration code is allowed and may repeat; only a filled one has to be unique.
    if (!r._Register.isEmpty()) {
        std::memset(key, 0, sizeof key);
        std::memcpy(key, r._Register.Chars, sizeof r._Register.Chars);
        cx.Cust.FindRecord(keys::CUST::Register, key, ref, scratch.data());
        if (cx.Cust.IsamOK && ref != cx.Position)
            throw EVexadorException(1094, QStringLiteral("Įmonės kodas"), quoted(r._Register.text()));
    }

    step = CustomerStep::Names;
    r.Name.setText(TrimRightSpaces(in.Name));
    r.Proprty.setRaw(typedCode(in.Property));
    r.newVATRegisterCode.setText(in.VatCode.trimmed().left(14));

    step = CustomerStep::Iln;
    const QString iln = in.Iln.trimmed();
    // The ILN is optional and stays zeroed when blank. A non-zero result from String2ILN is itself
    // the error number to raise, with the lowest and highest accepted numbers as its texts.
    if (!iln.isEmpty()) {
        int32_t error = 0;
        String2ILN(iln, error, r.ILNcode);
        if (error != 0)
            throw EVexadorException(error, iln, QStringLiteral("0000000000001"), QStringLiteral("9999999999999"));
    }

    step = CustomerStep::Address;
    // Dropping the carriage returns lets both line-ending styles split alike. The resize
    // guarantees five entries: two typed lines are padded with three empty ones, and a sixth line
    // is dropped, so the fixed indexes below stay in range.
    QStringList lines = QString(in.Address).remove(u'\r').split(u'\n');
    lines.resize(5);
    for (int i = 0; i < 3; ++i)
        r.Location.Address[i].setText(lines[i]);
    r.Address22[0].setText(lines[3]);
    r.Address22[1].setText(lines[4]);

    step = CustomerStep::Contacts;
    r.Location.Country.setText(in.Country.trimmed());
    r.Contact.setText(in.Contact.trimmed());
    stringToData(in.Phone, *descr, vx::custPhone, &r);
    stringToData(in.Phone2, *descr, vx::custSecondPhone, &r);
    stringToData(in.Fax, *descr, vx::custFax, &r);
    r.City.setText(in.City.trimmed());
    r.PostCode.setText(in.PostCode.trimmed());

    step = CustomerStep::Bank;
    r.BankCode.setRaw(typedCode(in.BankCode));
    if (!r.BankCode.isEmpty()) {
        // Only the bank's existence matters, so the record goes into a plain buffer of the file's
        // record size. At least one byte is allocated, so that data() points at real storage.
        std::vector<uint8_t> bank(std::size_t(std::max<int>(cx.Bank.RecSize(), 1)));
        std::memset(key, 0, sizeof key);
        std::memcpy(key, r.BankCode.Chars, sizeof r.BankCode.Chars);
        cx.Bank.FindRecord(keys::BANK::Code, key, ref, bank.data());
        if (!cx.Bank.IsamOK)
            throw EVexadorException(1052, QStringLiteral("Banko"), r.BankCode.text());
    }

    step = CustomerStep::Accounts;
    r.BankAccount.setText(in.BankAccount.trimmed());
    r.SecondAccount.setText(in.SecondAccount.trimmed());
    stringToData(in.CreditLimit, *descr, vx::custCreditLimit, &r);
    stringToData(in.Discount, *descr, vx::custDiscount, &r);
    r.TermsCode.setText(in.Terms.trimmed());

    step = CustomerStep::Message;
    r.MsgCode.setRaw(typedCode(in.MsgCode));
    // As with the bank, an empty code is accepted, while a filled one must exist in its file.
    if (!r.MsgCode.isEmpty()) {
        std::vector<uint8_t> note(std::size_t(std::max<int>(cx.Msg.RecSize(), 1)));
        std::memset(key, 0, sizeof key);
        std::memcpy(key, r.MsgCode.Chars, sizeof r.MsgCode.Chars);
        cx.Msg.FindRecord(keys::MSG::Code, key, ref, note.data());
        if (!cx.Msg.IsamOK)
            throw EVexadorException(1052, QStringLiteral("Pranešimo"), quoted(r.MsgCode.text()));
    }

    step = CustomerStep::Marks;
    r.Customs.Trans.setText(in.CustomsTrans);
    r.Customs.Delivery.setText(in.CustomsDelivery);
    r.Customs.Transp.setText(in.CustomsTransp);
    r.Customs.Sender.setText(in.CustomsSender);
    r.Color = in.Color;
    r.Sort.setRaw(typedCode(in.Sort));
    // The debt isn't computed here: the context must already hold the result of
    // evaluateCreditBalance, or zeros are stored for balance and date.
    r.Balance = cx.Evaluated.Debt;
    r.LstPymtDate = cx.Evaluated.LastDate;
}

// ---- code rewrite ----

const db_set_type& customerCodeFiles()
{
    // Must name each file propagateCustomerCode asks aFiles for; a file added there belongs here
    // as well.
    static const db_set_type files{dbMPTH, dbINVC, dbPCHD, dbWAYB, dbPDLN, dbDCLN, dbDCHD, dbFAHD};
    return files;
}

namespace {

// Sets each code field that holds the old code; true when one did.
template <typename... Codes>
bool recode(const code_type& from, const code_type& to, Codes&... codes)
{
    // The fold tests the fields one after another without stopping at a match, so a record naming
    // the customer as both payee and payer gets both changed in one update.
    bool changed = false;
    ((vx::sameBytes(codes, from) ? (codes = to, changed = true) : false), ...);
    return changed;
}

// Every record of the file in aKey order, updated where `change` says so.
template <typename R, typename F>
void recodeAll(TxBtrieve& file, TKeyNumber aKey, F change, const vx::CustomerProgressStep& step)
{
    // `change` edits the file's own record buffer, which UpdateRecord then writes. The key walked
    // should not contain a field that `change` rewrites, or an update would move the record within
    // the order being read.
    TKeyBuff key{};
    int32_t ref = 0;
    auto* record = static_cast<R*>(file.Data());
    file.ldPosition = ldpNONE;
    for (file.xNextRecord(aKey, key, ref, record); file.IsamOK; file.xNextRecord(aKey, key, ref, record)) {
        if (change(*record))
            file.UpdateRecord();
        if (step)
            step();
    }
}

// The records whose key aKey starts with the old code at key offset 0: the first is found
// again after each update, since the update moves it out of the old code's range.
template <typename R>
void recodeByKey(TxBtrieve& file, TKeyNumber aKey, code_type R::*field, const code_type& from, const code_type& to,
                 const vx::CustomerProgressStep& step)
{
    // Each round takes one record out of the old code's range, and the loop ends when the search
    // lands on another code or finds nothing. This needs `from` and `to` to differ: with equal
    // codes the same record would be found forever. The caller's check at the start ensures it.
    auto* record = static_cast<R*>(file.Data());
    for (;;) {
        TKeyBuff key{};
        std::memcpy(key, from.Chars, sizeof from.Chars);
        int32_t ref = 0;
        file.SearchRecord(aKey, key, ref, record);
        if (!file.IsamOK || !vx::sameBytes(record->*field, from))
            return;
        record->*field = to;
        file.UpdateRecord();
        if (step)
            step();
    }
}

// The settings records that hold the company's own customer card, and where.
struct OwnCustomerField {
    // KeyWord finds the stored record, Loaded is its copy in memory, and At is the byte offset of
    // the ten-byte code within the record image.
    const char* KeyWord;
    QByteArray* Loaded;
    int At;
};
// Shared by the rewrite of the stored records and of the loaded copies, so one entry here keeps
// the two in step.
constexpr OwnCustomerField kOwnCustomerFields[] = {
    {"DEFAULT MP", &DefaultMP, gnrl::MpCompanyAt},
    {"DEFAULT CASH ORD", &DefaultCashOrd, gnrl::CashOrdCompanyAt},
    {"DEFAULT RECEIPT", &DefaultReceipt, gnrl::ReceiptCompanyAt},
    {"DEFAULT INVOICE", &DefaultInvoice, gnrl::InvoiceCompanyAt},
    {"DEFAULT PURCHASE", &DefaultPurchase, gnrl::PurchaseCompanyAt},
};

// Changes the code only where the image reaches it and holds the old one: an offset of 40 needs at
// least 50 bytes. A shorter or empty image, or another customer's code, is left alone and answers
// false, which spares propagateCustomerCode a needless write.
bool recodeImage(QByteArray& image, int at, const code_type& from, const code_type& to)
{
    if (image.size() < at + 10 || std::memcmp(image.constData() + at, from.Chars, 10) != 0)
        return false;
    std::memcpy(image.data() + at, to.Chars, 10);
    return true;
}

}  // namespace

// Files that name the customer in several fields, or outside the start of a key, are read from end
// to end. Stock lines, debt lines and debt cards have a key starting with the customer code, so
// there only the matching records are visited.
void propagateCustomerCode(const CustomerFileOf& aFiles, const code_type& aOld, const code_type& aNew,
                           const CustomerProgress& aProgress, const CustomerProgressStep& aStep)
{
    // An empty old code means a new customer, to whom nothing refers yet. Equal codes must stop
    // here, since recodeByKey would never finish with them.
    if (aOld.isEmpty() || vx::sameBytes(aOld, aNew))
        return;
    // Both callbacks are optional, and calling an empty std::function throws, so they are tested
    // before use.
    auto progress = [&](const char* text, TxBtrieve& file) {
        if (aProgress)
            aProgress(QString::fromUtf8(text), file.RecordCount());
    };
    const code_type& o = aOld;
    const code_type& n = aNew;

    TxBtrieve& mpth = aFiles(dbMPTH);
    progress("Konvertuojame Banką ir kasą...", mpth);
    recodeAll<mp_trans_header_record_type>(
        mpth, keys::MPTH::CodeOrderType, [&](auto& r) { return recode(o, n, r.Payee.Code, r.Payer.Code); }, aStep);

    TxBtrieve& invc = aFiles(dbINVC);
    progress("Konvertuojame Sąskaitas...", invc);
    recodeAll<invoice_header_record_type>(
        invc, keys::INVC::InvCode, [&](auto& r) { return recode(o, n, r.Payee.Code, r.Customer.Code); }, aStep);

    TxBtrieve& pchd = aFiles(dbPCHD);
    progress("Konvertuojame Įsigijimo sąskaitas...", pchd);
    recodeAll<purchase_header_record_type>(
        pchd, keys::PCHD::PrchCode, [&](auto& r) { return recode(o, n, r.From.Code, r.SoldTo.Code); }, aStep);

    TxBtrieve& wayb = aFiles(dbWAYB);
    progress("Konvertuojame Gabenimo važtaraščius...", wayb);
    // A waybill can name the customer in three roles, and all three are checked.
    recodeAll<way_bill_header_record_type>(
        wayb, keys::WAYB::No, [&](auto& r) { return recode(o, n, r.Customer.Code, r.Receiver.Code, r.Transporter.Code); }, aStep);

    TxBtrieve& pdln = aFiles(dbPDLN);
    progress("Konvertuojame Atsargas...", pdln);
    recodeByKey<product_line_record_type>(pdln, keys::PDLN::CustCode, &product_line_record_type::CustCode, o, n, aStep);

    TxBtrieve& dcln = aFiles(dbDCLN);
    progress("Konvertuojame Debitorius/Kreditorius...", dcln);
    recodeByKey<drcr_line_record_type>(dcln, keys::DCLN::CodeCtrlAcctTypeLineNoDate, &drcr_line_record_type::Code, o, n, aStep);
    TxBtrieve& dchd = aFiles(dbDCHD);
    progress("Konvertuojame Debitorius/Kreditorius...", dcln);
    recodeByKey<drcr_header_record_type>(dchd, keys::DCHD::CodeCtrlAcctType, &drcr_header_record_type::Code, o, n, aStep);

    // Asset cards name their supplier, and the settings the company's own card: left alone
    // they would point at a customer that no longer exists.
    recodeAll<fixed_assets_header_record_type>(
        aFiles(dbFAHD), keys::FAHD::ControlAccountCode, [&](auto& r) { return recode(o, n, r.FromCode); }, aStep);
    for (const OwnCustomerField& f : kOwnCustomerFields) {
        const std::optional<StoredGnrl> stored = readStoredGnrl(f.KeyWord);
        if (!stored)
            continue;
        // The offsets in the table count from the start of FixedPart, so both parts are joined
        // before the code is looked up and the whole image is written back.
        QByteArray image = stored->FixedPart + stored->Body;
        if (!recodeImage(image, f.At, o, n))
            continue;
        PutGnrl(uint16_t(image.size()), image.constData());
    }
}

// Works only on memory and can't be rolled back with the files. Run before the commit, it would
// leave the globals holding the new code if the save then failed. A loaded copy that names another
// customer is not touched.
void applyOwnCustomerCode(const code_type& aOld, const code_type& aNew)
{
    if (aOld.isEmpty() || vx::sameBytes(aOld, aNew))
        return;
    for (const OwnCustomerField& f : kOwnCustomerFields)
        recodeImage(*f.Loaded, f.At, aOld, aNew);
}

}  // namespace vx
