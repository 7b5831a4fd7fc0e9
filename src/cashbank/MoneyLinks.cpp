/*
 * Builds the journal entry an order proposes and the status line that tells where it is
 * registered. The proposals take journal and accounts from the default settings; the status lines
 * follow the order's stored link numbers through the entry, debt and person files and finish with
 * the status prefix. The finders return pointers into a file's record buffer, so a result holds
 * only until that file is read again. A separate chooser decides which debt card a cash order goes
 * on.
 */
#include "cashbank/MoneyLinks.h"

#include "cashbank/MoneyDocEdits.h"
#include "data/DocStatus.h"
#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/OnAcc_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/GlEntry.h"
#include "ledger/LedgerRun.h"
#include "sales/Inv_Low.h"

namespace vx {

namespace {

// Keeps a line from being proposed without an account when the settings or the order name none.
QString accountOr(const QString& aAccount) { return aAccount.isEmpty() ? FallbackAccount : aAccount; }

// Puts a blank after each line, empty ones too; the caller trims the end.
QString orderTexts(const mp_trans_header_record_type& aOrder)
{
    QString text;
    for (const auto& line : aOrder.Description)
        text += line.text().trimmed() + QLatin1Char(' ');
    return text;
}

// The entry with that header number into the file's buffer.
const gl_trans_header_record_type* entryOf(TVexaBtrieve& aHeaders, int32_t aHeaderNo)
{
    if (aHeaderNo <= 0 || !findEqual(aHeaders, keys::GLTH::HeaderNo, &aHeaderNo, sizeof aHeaderNo))
        return nullptr;
    return &rec<gl_trans_header_record_type>(aHeaders);
}

// The journal code, " #", the entry's number in its journal, aSeparator and its header number.
QString entryReference(TVexaBtrieve& aHeaders, int32_t aHeaderNo, const QString& aSeparator, const QString& aEnd)
{
    // Journal KAS, entry 5, header 120 gives "KAS #5 (#120)" for a cash order and "KAS #5/#120"
    // for a payment order. An entry not found gives an empty text, which the callers take as no
    // reference.
    const gl_trans_header_record_type* h = entryOf(aHeaders, aHeaderNo);
    if (!h)
        return {};
    return h->Journal.text().trimmed() + QStringLiteral(" #") + QString::number(h->TransNo) + aSeparator +
           QString::number(h->HeaderNo) + aEnd;
}

// A number of zero or less means no link and is turned away before the file is searched.
const drcr_line_record_type* debtLineOf(TVexaBtrieve& aLines, int32_t aNo)
{
    if (aNo <= 0 || !findEqual(aLines, keys::DCLN::No, &aNo, sizeof aNo))
        return nullptr;
    return &rec<drcr_line_record_type>(aLines);
}

// Takes a pointer, unlike the debt lines, because a dialog may have no person file; that counts as
// no line.
const on_account_line_record_type* personLineOf(TVexaBtrieve* aLines, int32_t aNo)
{
    if (!aLines || aNo <= 0 || !findEqual(*aLines, keys::OALN::No, &aNo, sizeof aNo))
        return nullptr;
    return &rec<on_account_line_record_type>(*aLines);
}

}  // namespace

QString withOrderStatus(char aStatus, const QString& aText)
{
    if (aStatus == mpsLOCKED)
        return QStringLiteral("UŽFIKSUOTAS: ") + aText;
    // mpsPOSTED marks a cancelled order here, whatever its name suggests.
    if (aStatus == mpsPOSTED)
        return LtUpperCase(QStringLiteral("Panaikintas")) + QStringLiteral(": ") + aText;
    return aText;
}

GlProposal cashOrderProposal(const mp_trans_header_record_type& aOrder, const QString& aCustomerName)
{
    const bool expense = aOrder.OrderType == motCASH_EXPENSE;
    const QByteArray& settings = expense ? DefaultCashOrd : DefaultReceipt;
    GlProposal p;
    p.Journal = settingsCodeAt(settings, expense ? gnrl::CashOrdJournalAt : gnrl::ReceiptJournalAt);
    p.TransDate = aOrder.Date;
    p.Proprty = aOrder.Payee.Code.text();

    const QString kind = aOrder.OrderType == motCASH_INCOME ? QStringLiteral("KPO ")
                         : expense                          ? QStringLiteral("KIO ")
                                                            : QStringLiteral("PPK ");
    // Reads like "KPO 12: Priimta iš NAME (CUSTOMER); purpose"; the bracket is left out when there
    // is no customer name.
    QString text = kind + aOrder.Code.text().trimmed() + QStringLiteral(": ") +
                   (expense ? QStringLiteral("Išduota ") : QStringLiteral("Priimta iš ")) + aOrder.PersonName.text();
    if (!aCustomerName.isEmpty())
        text += QStringLiteral(" (") + aCustomerName + QLatin1Char(')');
    p.Description = (text + QStringLiteral("; ") + orderTexts(aOrder)).trimmed();

    const QString cash =
        accountOr(settingsCodeAt(settings, expense ? gnrl::CashOrdCashAccountAt : gnrl::ReceiptCashAccountAt));
    const QString other = accountOr(aOrder.DBAccount.text().trimmed());
    const int64_t amount = aOrder.Payer.Amount;
    // The fields are account, debit, credit. Paying out 100 gives cash 0/100 and the other account
    // 100/0; receiving swaps the sides, so the entry balances either way.
    if (expense)
        p.Lines = {{cash, 0, amount}, {other, amount, 0}};
    else
        p.Lines = {{cash, amount, 0}, {other, 0, amount}};
    return p;
}

QString cashOrderLinksText(const mp_trans_header_record_type& aOrder, const MoneyLinkFiles& aFiles)
{
    const QString end = QStringLiteral(")");
    const QString separator = QStringLiteral(" (#");
    // The order's own entry comes first; a linked line may supply one below only while this is
    // still empty.
    QString reference = aOrder.TransNo > 0 ? entryReference(aFiles.Headers, aOrder.TransNo, separator, end) : QString();
    bool debt = false, person = false, foreign = false;
    // The debt link wins: with both numbers set the person line is not read, even if the debt line
    // is not found.
    if (aOrder.DebtLinkNo > 0) {
        if (const drcr_line_record_type* l = debtLineOf(aFiles.DebtLines, aOrder.DebtLinkNo)) {
            debt = true;
            // Taken as another document's line until both the customer code and the document
            // number agree, since the link number alone does not prove whose line it is.
            foreign = true;
            if (l->Code.raw() == aOrder.Payee.Code.raw() && l->Doc.Code.raw() == aOrder.Code.raw()) {
                foreign = false;
                if (reference.isEmpty() && l->TransNo > 0)
                    reference = entryReference(aFiles.Headers, l->TransNo, separator, end);
            }
        }
    } else if (aOrder.oaLinkNo > 0) {
        if (const on_account_line_record_type* l = personLineOf(aFiles.PersonLines, aOrder.oaLinkNo)) {
            person = true;
            foreign = true;
            const person_code_type& own = aOrder.OrderType == motRECEIPT ? aOrder.OnAcc.PersonCode : aOrder.PersonCode;
            // Only the person is compared here, not the document number as with a debt line.
            if (l->PersonCode.raw() == own.raw()) {
                foreign = false;
                if (reference.isEmpty() && l->TransNo > 0)
                    reference = entryReference(aFiles.Headers, l->TransNo, separator, end);
            }
        }
    }
    QString text;
    if (!reference.isEmpty()) {
        // A foreign debt line still says the order went through the debts; another person's
        // line says nothing of the person.
        if (aOrder.oaLinkNo > 0 && person && !foreign)
            text = QStringLiteral("Užregistruota atsiskaitymų kortelėje ir ") + reference;
        else if (aOrder.DebtLinkNo > 0 && debt)
            text = QStringLiteral("Užreg.skolose & ") + reference;
        else
            text = QStringLiteral("UŽREGISTRUOTAS ") + reference;
    } else if (aOrder.oaLinkNo > 0 && person && !foreign) {
        // Without an entry to name, a line is mentioned only when it is the order's own.
        text = QStringLiteral("Užregistruota atsiskaitymų kortelėje");
    } else if (aOrder.DebtLinkNo > 0 && debt && !foreign) {
        text = QStringLiteral("Užregistruota skolose");
    }
    // Added before the status prefix, so a locked order reads "UŽFIKSUOTAS: Neužregistruota
    // skolose; ...".
    if (debtLinePending(aOrder))
        text = text.isEmpty() ? QStringLiteral("Neužregistruota skolose") : QStringLiteral("Neužregistruota skolose; ") + text;
    return withOrderStatus(aOrder.Status, text);
}

// Works in three steps: refuse what the type, mode and cards do not allow, stop at the link check
// in mode 1, then pick a card. The refusal has to come first, or mode 1 would let refused orders
// through to the link check.
CashDebtChoice cashOrderDebtCard(char aOrderType, uint8_t aMode, const CustomerDebtCards& aCards)
{
    const bool loan = aCards.Loan != 0;
    const bool asset = aCards.CreditL != 0;  // a 'C' card on an asset account
    bool refused = false;
    switch (aOrderType) {
    // Mode 0 is not refused; mode 1 needs a loan card and no asset card; in mode 2 either card
    // will do.
    case motCASH_INCOME: refused = aMode != 0 && ((!loan && !asset) || (aMode == 1 && asset)); break;
    // Mode 1 is refused outright, mode 0 only when a debit card exists.
    case motCASH_EXPENSE: refused = aMode == 1 || (aMode == 0 && aCards.Debit != 0); break;
    // Mode 0 needs an asset card and no loan card, mode 1 the reverse; in mode 2 either will do.
    default: refused = (!loan && !asset) || (aMode == 0 && loan) || (aMode == 1 && asset); break;
    }
    if (refused)
        return {CashDebtStep::Refused, 0};
    if (aMode == 1)
        return {CashDebtStep::CheckLink, 0};
    int32_t card = 0;
    switch (aOrderType) {
    // With a loan card but no asset card, mode 2 ends in a new card here.
    case motCASH_INCOME: return asset ? CashDebtChoice{CashDebtStep::OnCard, aCards.CreditL} : CashDebtChoice{CashDebtStep::NewCard, 0};
    case motCASH_EXPENSE: card = aCards.CreditD != 0 ? aCards.CreditD : aCards.CreditL; break;
    default: card = aCards.CreditL; break;
    }
    // A receipt voucher in mode 2 with only a loan card gets here with 0 and falls back to the
    // link check.
    return card != 0 ? CashDebtChoice{CashDebtStep::OnCard, card} : CashDebtChoice{CashDebtStep::CheckLink, 0};
}

GlProposal paymentOrderProposal(const mp_trans_header_record_type& aOrder, const QString& aCustomerName,
                                const PaymentDebtLine* aDebtLine)
{
    GlProposal p;
    p.Journal = settingsCodeAt(DefaultMP, gnrl::MpJournalAt);
    p.TransDate = aOrder.Date;
    p.Proprty = aOrder.Payee.Code.text();
    QStringList parts;
    for (const auto& line : aOrder.Description)
        parts << line.text().trimmed();
    const QString purpose = parts.join(QLatin1Char(' ')).trimmed();
    QStringList lines{(QStringLiteral("MP ") + aOrder.Code.text().trimmed() + QStringLiteral(": ") + aCustomerName)
                          .left(vx::kDescriptionLineWidth)};
    // The heading is line one, so two lines are left for the purpose, cut at line breaks and at
    // the width. A piece one character too long takes both, the second holding that one character;
    // what does not fit is dropped.
    for (const QString& piece : QString(purpose).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
        for (QString rest = piece; lines.size() < 3; rest = rest.mid(vx::kDescriptionLineWidth)) {
            lines << rest.left(vx::kDescriptionLineWidth);
            if (rest.size() <= vx::kDescriptionLineWidth)
                break;
        }
    }
    p.DescriptionLines = lines;

    const int64_t amount = aOrder.Payer.Amount;
    // Starting point: the bank credited and the fallback account debited in full. A debt line then
    // rewrites the second line and may add a third.
    p.Lines = {{accountOr(settingsCodeAt(DefaultMP, gnrl::MpBankAccountAt)), 0, amount}, {FallbackAccount, amount, 0}};
    if (aDebtLine) {
        // With 'N' a line with a DB amount keeps two lines, and the whole order amount stays
        // debited to CtrlAcct.
        const bool noCurrency = byteAt(DefaultCredit, gnrl::CreditSplitAt) == 'N';
        GlProposalLine& second = p.Lines[1];
        if (aDebtLine->DB != 0) {
            second.Account = aDebtLine->CtrlAcct;
            if (!noCurrency) {
                // DB is stored with the opposite sign. An order of 100 with DB -80 and CR 20
                // debits CtrlAcct 80 and the card's account 20.
                second.Debit = -aDebtLine->DB;
                // Adding a line can move the others in memory, so the reference second must not be
                // used after this.
                p.Lines.push_back({});
            }
        } else {
            second.Debit = 0;
        }
        // This is the second line itself unless a third was just added, so it has to be taken
        // after the push.
        GlProposalLine& last = p.Lines.back();
        if (aDebtLine->CR != 0 && !noCurrency) {
            last.Account = aDebtLine->CardAccount;
            last.Debit = aDebtLine->CR;
        } else {
            last.Credit = 0;
        }
    }
    return p;
}

QString paymentOrderLinksText(const mp_trans_header_record_type& aOrder, const MoneyLinkFiles& aFiles)
{
    const QString separator = QStringLiteral("/#");
    QString reference = aOrder.TransNo > 0 ? entryReference(aFiles.Headers, aOrder.TransNo, separator, {}) : QString();
    QString person;
    // The person line counts only when it points back to this very order, by file and by number.
    if (const on_account_line_record_type* l = personLineOf(aFiles.PersonLines, aOrder.oaLinkNo);
        l && l->Doc.Db == dbMPTH && l->Doc.Code.raw() == aOrder.Code.raw()) {
        // Copied out, so that the code no longer depends on the line's record buffer.
        const person_code_type code = l->PersonCode;
        person = code.text().trimmed();
        if (aFiles.PersonCards) {
            TKeyBuff key{};
            std::memcpy(key, code.Chars, sizeof code.Chars);
            int32_t ref = 0;
            aFiles.PersonCards->FindRecord(keys::OAHD::PersonCode, key, ref, aFiles.PersonCards->Data());
            // Without a card the person's code stays as the text.
            if (aFiles.PersonCards->IsamOK)
                person = rec<on_account_header_record_type>(*aFiles.PersonCards).Name.text().trimmed();
        }
    }
    bool debt = false, matches = false;
    if (const drcr_line_record_type* l = debtLineOf(aFiles.DebtLines, aOrder.DebtLinkNo)) {
        // Any debt line found changes the wording beside a reference, but only a matching one
        // lends its entry or is mentioned without one.
        debt = true;
        matches = l->Code.raw() == aOrder.Payee.Code.raw() && l->Doc.Code.raw() == aOrder.Code.raw();
        if (matches && reference.isEmpty() && l->TransNo > 0)
            reference = entryReference(aFiles.Headers, l->TransNo, separator, {});
    }
    QString text;
    if (!reference.isEmpty())
        text = (debt ? QStringLiteral("Užreg.skolose & ") : QStringLiteral("UŽREGISTRUOTAS ")) + reference;
    else if (debt && matches)
        text = QStringLiteral("Užregistruota skolose");
    // Added even when nothing else is registered, so the text can consist of the person alone.
    if (!person.isEmpty())
        text += QStringLiteral(" (") + person + QLatin1Char(')');
    return withOrderStatus(aOrder.Status, text);
}

}  // namespace vx
