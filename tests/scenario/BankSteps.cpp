// The walk's bank step: the bank's camt.053 statement of one repayment by the buyer, read
// in the import window and posted: the repayment reaches the buyer's debt card.
#include "scenario/FirstMonth.h"

#include "cashbank/BankImp.h"
#include "debts/DrCr_Dlg.h"
#include "data/VxError.h"
#include "support/SchemaCheck.h"

#include <QFile>
#include <QRadioButton>

namespace scenario {

namespace {

// The statement the bank gives for 18 December: PIRKEJ paid 121,00 for A-1 into the
// company's account.
constexpr char kStatement[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"><BkToCstmrStmt>
<GrpHdr><MsgId>MSG-20261218</MsgId><CreDtTm>2026-12-18T18:00:00</CreDtTm></GrpHdr>
<Stmt><Id>ST-1</Id><CreDtTm>2026-12-18T18:00:00</CreDtTm>
<Acct><Id><IBAN>LT121000011101001000</IBAN></Id><Ccy>EUR</Ccy>
<Ownr><Nm>UAB Bandymas</Nm><Id><OrgId><Othr><Id>300000000</Id></Othr></OrgId></Id></Ownr></Acct>
<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy="EUR">0.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2026-12-18</Dt></Dt></Bal>
<Ntry><Amt Ccy="EUR">121.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>2026-12-18</Dt></BookgDt>
<AcctSvcrRef>R-1</AcctSvcrRef>
<BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCDT</Cd><SubFmlyCd>ESCT</SubFmlyCd></Fmly></Domn></BkTxCd>
<NtryDtls><TxDtls><Refs><TxId>T-1</TxId></Refs><AmtDtls><TxAmt><Amt Ccy="EUR">121.00</Amt></TxAmt></AmtDtls>
<RltdPties><Dbtr><Nm>UAB Pirkejas</Nm><Id><OrgId><Othr><Id>111111111</Id></Othr></OrgId></Id></Dbtr>
<DbtrAcct><Id><IBAN>LT307300010000000001</IBAN></Id></DbtrAcct>
<Cdtr><Nm>UAB Bandymas</Nm><Id><OrgId><Othr><Id>300000000</Id></Othr></OrgId></Id></Cdtr>
<CdtrAcct><Id><IBAN>LT121000011101001000</IBAN></Id></CdtrAcct></RltdPties>
<RmtInf><Ustrd>A-1</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>
</Stmt></BkToCstmrStmt></Document>
)";

}  // namespace

// The statement saved into the program's "Bankai" folder, picked in the import window's
// file list, its entry checked and posted; reopened, the buyer's card shows the repayment.
void FirstMonth::importStatement()
{
    const QString folder = QDir(ProgramRoot).filePath(u"Bankai"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + u"/israsas-20261218.xml"_s;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kStatement);
    }
    ASSERT_EQ(vxtest::schemaErrors(path, u"camt.053.001.02.xsd"_s), QString());

    // The first try names the one setting the repayment's entry needs; the second posts.
    QString refusal;
    QString status;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        auto* import = openFromRibbon<TBankImportForm>(u"Filialai"_s, u"Bankai"_s, u"Išrašų įkėlimas"_s);
        ASSERT_NE(import, nullptr);
        EXPECT_EQ(import->elCustomerCode->text().trimmed(), u"MANO"_s);
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < import->lvFiles->topLevelItemCount(); ++i)
            if (import->lvFiles->topLevelItem(i)->text(0).endsWith(u"israsas-20261218.xml"_s))
                row = import->lvFiles->topLevelItem(i);
        ASSERT_NE(row, nullptr) << import->elPath->text().toStdString();
        QTest::mouseClick(import->lvFiles->viewport(), Qt::LeftButton, {}, import->lvFiles->visualItemRect(row).center());
        QApplication::processEvents();
        ASSERT_EQ(import->rzlvMemo->topLevelItemCount(), 1) << import->StatusText().toStdString() << boxes.texts().join(u'|').toStdString();
        EXPECT_EQ(import->rzlvMemo->topLevelItem(0)->text(2), u"121,00"_s);
        choose(import->gbCheckArchive, u"Taip"_s);
        ASSERT_TRUE(import->ExecuteEnabled()) << import->StatusText().toStdString();
        shot(import, u"bank-statement"_s);
        // A refusal is raised to the program's handler, which shows it.
        try {
            press(import, bbiCOPY);  // "Vykdyti"
        } catch (const vx::Error& e) {
            refusal = e.message();
        }
        status = import->StatusText();
        shot(import, u"bank-statement-run"_s);
        closeWindow(import);
        if (attempt == 0) {
            EXPECT_EQ(status, u"Banko išrašas neperkeltas: nieko neįrašyta."_s);
            EXPECT_EQ(refusal, u"<Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> Skolos -> Pirkėjai -> CR žurnalas> "
                               u"laukas turi būti užpildytas."_s);
            setSettings(vx::company::cpDebts, {{u"ts310_elCRJrn2"_s, u"BENDR"_s}});
            if (HasFatalFailure())
                return;
            refusal.clear();
        }
    }
    EXPECT_EQ(refusal, QString());
    EXPECT_TRUE(status.startsWith(u"Į Vexador iš banko išrašo perkelta 1 Pirkėjų"_s)) << status.toStdString();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    boxes.clear();

    auto* card = openFromRibbon<TDrCrForm>(u"Kasdieniai"_s, u"Skolos"_s, u"Skolos"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->elCode->text().trimmed(), u"PIRKEJ"_s);
    // A-1 121,00 and SF-1 70,00 owed, the cash receipt's 50,00 and this 121,00 repaid.
    EXPECT_EQ(card->elBalance->text().trimmed(), u"20,00"_s) << status.toStdString();
    QStringList lines;
    for (int i = 0; i < card->lbLines->count(); ++i)
        lines << card->lbLines->item(i)->text();
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[2].contains(u"KPO 1"_s) && lines[2].contains(u"50,00"_s)) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(u"T-1"_s) && lines[3].contains(u"121,00"_s) && lines[3].contains(u"A-1"_s))
        << lines[3].toStdString();
    shot(card, u"debt-card-repaid"_s);
    closeWindow(card);
}

}  // namespace scenario
