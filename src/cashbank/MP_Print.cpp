/*
 * Fills sheet 1 of the payment order template from the dialog's current order, its customer and
 * bank files and its currency edit. Single cells are addressed by name, while the two accounts are
 * spread over a row by a column layout with gaps. What is not found is not written.
 */
#include "cashbank/MP_Print.h"

#include "cashbank/MP_Dlg.h"
#include "cashbank/MoneyDocEdits.h"
#include "data/DUtils.h"
#include "data/Money.h"
#include "data/MP_Dat.h"
#include "ledger/PrintParty.h"
#include "platform/workbook/CellRefs.h"
#include "platform/workbook/TemplateWorkbook.h"

#include <QLineEdit>

namespace vx {

namespace {

constexpr int kWordsPiece = 60;
const int kAccountColumn = xlsx::columnNumber(u"AD");

void put(TemplateWorkbook& aBook, const char* aCell, const QString& aText)
{
    int row = 0, col = 0;
    xlsx::parseCellName(QString::fromLatin1(aCell), row, col);
    aBook.writeText(row, col, aText);
}

// Trimmed before the columns are counted, since a leading blank would push the whole account one
// cell to the right.
void putAccount(TemplateWorkbook& aBook, int aRow, const QString& aAccount)
{
    const QString account = aAccount.trimmed();
    const std::vector<int> columns = accountColumns(int(account.size()));
    for (size_t i = 0; i < columns.size(); ++i)
        aBook.writeText(aRow, columns[i], account.mid(qsizetype(i), 1));
}

// The bank's name does not depend on the customer: it is written even when the party itself was
// not found.
void putSide(TemplateWorkbook& aBook, const PrintParty& aParty, const char* aName, const char* aRegister,
             const char* aBank)
{
    if (aParty.Found) {
        put(aBook, aName, aParty.Name);
        put(aBook, aRegister, aParty.Register);
    }
    if (!aParty.BankName.isEmpty())
        put(aBook, aBank, aParty.BankName);
}

}  // namespace

std::vector<int> accountColumns(int aLength)
{
    std::vector<int> columns;
    // i / 4 adds one empty column per full group: characters 0 to 3 land on AD to AG, character 4
    // on AI, so AH stays empty.
    for (int i = 0; i < aLength; ++i)
        columns.push_back(kAccountColumn + i + i / 4);
    return columns;
}

void fillPaymentOrderTemplate(TMpThForm& aForm, TemplateWorkbook& aBook)
{
    const mp_trans_header_record_type& mp = aForm.CurMpTh();
    aBook.selectSheet(1);
    put(aBook, "Y1", mp.Code.text().trimmed());
    put(aBook, "AL1", IntDate2LongStr4(mp.Date));
    putAccount(aBook, 8, mp.Payer._Account.text());
    putAccount(aBook, 20, mp.Payee._Account.text());
    TVexaBtrieve* customers = aForm.Btr(dbCUST);
    TVexaBtrieve* banks = aForm.Btr(dbBANK);
    putSide(aBook, ReadPrintParty(customers, banks, mp.Payer.Code, &mp.Payer.BankCode), "O10", "O13", "AH13");
    putSide(aBook, ReadPrintParty(customers, banks, mp.Payee.Code, &mp.Payee.BankCode), "O22", "O25", "AH25");
    put(aBook, "K30", Money2Text(mp.Payer.Amount));
    put(aBook, "AE30", euroSignBooks() ? EuroSign : mp.Payer.Currency.text());
    if (TVexaBtrieve* orders = aForm.Btr(dbMPTH)) {
        put(aBook, "AP30", RecordItemText(*orders, &mp, vx::mpPaymentCode).trimmed());
        put(aBook, "AN16", RecordItemText(*orders, &mp, vx::mpCustomerCode).trimmed());
    }
    QString words;
    // A zero amount leaves the words empty, and J33 is then written blank.
    if (mp.Payer.Amount != 0)
        amountInWords(Money2Text(mp.Payer.Amount), aForm.eCurrency->text(), euroSignBooks(), words);
    put(aBook, "J33", words.left(kWordsPiece));
    // Split by count, not at a word: 75 characters leave 15 for J34, while 60 or fewer leave J34
    // untouched.
    if (words.size() > kWordsPiece)
        put(aBook, "J34", words.mid(kWordsPiece, kWordsPiece));
    put(aBook, "O36", mp.Description[0].text());
    put(aBook, "O37", mp.Description[1].text());
    put(aBook, "O38", mp.Description[2].text());
}

}  // namespace vx
