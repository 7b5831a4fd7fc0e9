// The walk's ledger steps after the sale's entry: the entry posted, the accounts' balances
// read, and the trial balance and the balance sheet of the posted books.
#include "scenario/FirstMonth.h"

#include "ledger/Balance.h"
#include "ledger/PostForm.h"
#include "ledger/RepBalSh.h"
#include "ledger/RepTrBal.h"
#include "ledger/TGL_Dlg.h"

#include <QCheckBox>

namespace scenario {

namespace {

// The body rows of a dumped report whose cells hold aCode alone, their cells trimmed.
QList<QStringList> rowsOf(const QString& aDump, const QString& aCode)
{
    QList<QStringList> rows;
    const qsizetype body = aDump.indexOf(u"[body]"_s);
    for (const QString& line : aDump.mid(body).split(u'\n')) {
        QStringList cells = line.split(u" | "_s);
        for (QString& c : cells)
            c = c.trimmed();
        if (cells.contains(aCode))
            rows << cells;
    }
    return rows;
}

}  // namespace

// The entry posted up to the year's last period; reopened, the entry says so, and a second
// run finds nothing left to post.
void FirstMonth::postEntries()
{
    auto* post = openFromRibbon<TPostForm>(u"Periodiniai"_s, u"Laikotarpio pabaigimas"_s, u"Užfiksuoti ORŽ įrašus"_s);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->dtToDate->text(), u"2026.12.31"_s);
    EXPECT_FALSE(post->RunButton()->isEnabled());
    choose(post->rgPrinted, u"Taip"_s);
    choose(post->rgArchive, u"Taip"_s);
    click(post->RunButton());
    EXPECT_EQ(post->StatusText()->text(), u"FIKSAVIMAS SĖKMINGAI ATLIKTAS."_s) << boxes.texts().join(u'|').toStdString();
    shot(post, u"posting"_s);
    boxes.clear();
    click(post->RunButton());
    EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), u"Nerasta nei vieno  įrašo, tenkinančio sąlygą."_s)
        << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(post);

    auto* entry = openFromRibbon<TGLForm>(u"Kasdieniai"_s, u"Operacijų"_s, u"Registravimas"_s);
    ASSERT_NE(entry, nullptr);
    press(entry, bbiLAST);
    EXPECT_EQ(entry->lStatus->text(), u"UŽFIKSUOTAS"_s);
    EXPECT_EQ(entry->Cell(TGLForm::colDebit, 0), u"121,00"_s);
    shot(entry, u"journal-entry-posted"_s);
    closeWindow(entry);
}

// The balances of the three accounts the entry moved, each in its group's sense.
void FirstMonth::readBalances()
{
    auto* balances = openFromRibbon<TBalanceForm>(u"Kasdieniai"_s, u"Operacijų"_s, u"Likučiai"_s);
    ASSERT_NE(balances, nullptr);
    const struct {
        const char* account;
        const char* balance;
    } rows[] = {{"2410", "121,00"}, {"5000", "100,00"}, {"4492", "21,00"}, {"2710", ""}};  // an account that never moved shows no amount
    for (int r = 0; r < 4; ++r) {
        typeInto(balances->elAcct[r], QString::fromLatin1(rows[r].account));
        if (!balances->cbAcct[r]->isChecked())
            click(balances->cbAcct[r]);
    }
    press(balances, bbiCOPY);  // "Vykdyti"
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(balances->sAcct[r]->text(), QString::fromLatin1(rows[r].balance)) << rows[r].account;
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    shot(balances, u"balances"_s);
    closeWindow(balances);
}

// The trial balance and the balance sheet of the fully posted books show the entry.
void FirstMonth::readTrialBalanceAndSheet()
{
    auto* trial = openFromRibbon<TTrialBalForm>(u"Atskaitomybė"_s, u"Bandomasis"_s, u"Balansas"_s);
    ASSERT_NE(trial, nullptr);
    shot(trial, u"trial-balance-dialog"_s);
    press(trial, bbiPRINT);
    EXPECT_TRUE(trial->NavPanel->isVisible());
    const QString balance = viewerText(u"trial-balance"_s);
    closeWindow(trial);
    EXPECT_TRUE(balance.contains(u"BANDOMASIS BALANSAS"_s)) << balance.toStdString();
    for (const char* code : {"2410", "5000", "4492"})
        EXPECT_EQ(rowsOf(balance, QString::fromLatin1(code)).size(), 1) << code << balance.toStdString();
    EXPECT_TRUE(rowsOf(balance, u"2410"_s).value(0).contains(u"121,00"_s)) << balance.toStdString();
    EXPECT_TRUE(rowsOf(balance, u"5000"_s).value(0).contains(u"100,00"_s)) << balance.toStdString();
    EXPECT_TRUE(rowsOf(balance, u"4492"_s).value(0).contains(u"21,00"_s)) << balance.toStdString();

    auto* sheet = openFromRibbon<TBalSheetForm>(u"Atskaitomybė"_s, QString(), u"Balansas"_s);
    ASSERT_NE(sheet, nullptr);
    typeInto(sheet->ePeriod, u"12"_s);
    EXPECT_EQ(sheet->rzeToDate->text(), IntDate2Str(20261231));
    shot(sheet, u"balance-sheet-dialog"_s);
    press(sheet, bbiPRINT);
    const QString statement = viewerText(u"balance-sheet"_s);
    closeWindow(sheet);
    EXPECT_TRUE(rowsOf(statement, u"2410"_s).value(0).contains(u"121,00"_s)) << statement.toStdString();
    EXPECT_TRUE(rowsOf(statement, u"4492"_s).value(0).contains(u"21,00"_s)) << statement.toStdString();
    EXPECT_TRUE(statement.contains(u"100,00"_s)) << statement.toStdString();  // the year's profit
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

}  // namespace scenario
