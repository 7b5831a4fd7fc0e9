/*
 * Builds ISO 20022 bank statement XML from plain field structs and fills a test company with the
 * registers it is used with. statementXml writes the header and the statements, entryXml adds the
 * entries and txXml their transaction details. The smallest helpers return nothing for empty input
 * and that emptiness travels upward, so a blank field drops its element together with wrappers
 * left without content. BankCompany::write then stores the text in a temporary directory and can
 * check it against a schema.
 */
#include "StatementFixture.h"

#include "data/Fld_Dat.h"
#include "data/OnAcc_Dat.h"
#include "support/SchemaCheck.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vxtest {

namespace {

// Leaf element with escaped text. Both values go into one arg call, so a text holding something
// like %1 is not taken for a placeholder.
QString el(const QString& name, const QString& text)
{
    return text.isEmpty() ? QString() : QStringLiteral("<%1>%2</%1>").arg(name, text.toHtmlEscaped());
}

// Takes markup that is already built, so it must not escape it again. Empty content gives no
// element, which lets nested calls vanish together: with no debtor IBAN, Id and then DbtrAcct
// disappear as well.
QString wrap(const QString& name, const QString& inner)
{
    return inner.isEmpty() ? QString() : QStringLiteral("<%1>%2</%1>").arg(name, inner);
}

// Unlike el, writes the element even when the value is empty, so txXml tests its optional amounts
// first.
QString amount(const QString& tag, const QString& value, const QString& ccy = QStringLiteral("EUR"))
{
    return QStringLiteral("<%1 Ccy=\"%3\">%2</%1>").arg(tag, value, ccy);
}

QString partyXml(const QString& tag, const QString& nm, const QString& org, const QString& prvt, bool pty)
{
    QString id;
    // An organisation code wins over a private one; a party gets at most one kind of
    // identification.
    if (!org.isEmpty())
        id = wrap(QStringLiteral("OrgId"), wrap(QStringLiteral("Othr"), el(QStringLiteral("Id"), org)));
    else if (!prvt.isEmpty())
        id = wrap(QStringLiteral("PrvtId"), wrap(QStringLiteral("Othr"), el(QStringLiteral("Id"), prvt)));
    const QString inner = el(QStringLiteral("Nm"), nm) + wrap(QStringLiteral("Id"), id);
    return wrap(tag, pty ? wrap(QStringLiteral("Pty"), inner) : inner);
}

QString txXml(const StTx& t, bool pty, const QString& ccy)
{
    QString amounts;
    if (!t.TxAmt.isEmpty())
        amounts += wrap(QStringLiteral("TxAmt"), amount(QStringLiteral("Amt"), t.TxAmt, ccy));
    if (!t.PrtryAmt.isEmpty())
        amounts += wrap(QStringLiteral("PrtryAmt"),
                        el(QStringLiteral("Tp"), QStringLiteral("X")) + amount(QStringLiteral("Amt"), t.PrtryAmt, ccy));
    QString cdtrAcct;
    if (!t.CdtrIban.isEmpty())
        cdtrAcct = el(QStringLiteral("IBAN"), t.CdtrIban);
    else if (!t.CdtrOthrAcct.isEmpty())
        cdtrAcct = wrap(QStringLiteral("Othr"), el(QStringLiteral("Id"), t.CdtrOthrAcct));
    const QString parties =
        partyXml(QStringLiteral("Dbtr"), t.DbtrNm, t.DbtrOrgId, t.DbtrPrvtId, pty) +
        wrap(QStringLiteral("DbtrAcct"), wrap(QStringLiteral("Id"), el(QStringLiteral("IBAN"), t.DbtrIban))) +
        partyXml(QStringLiteral("Cdtr"), t.CdtrNm, t.CdtrOrgId, t.CdtrPrvtId, pty) +
        wrap(QStringLiteral("CdtrAcct"), wrap(QStringLiteral("Id"), cdtrAcct));
    // TxDtls is written literally rather than through wrap, so an all-blank transaction still
    // leaves an empty TxDtls. A default StEntry holds one such transaction and therefore gets
    // NtryDtls; an empty Txs omits it.
    return QStringLiteral("<TxDtls>") + wrap(QStringLiteral("Refs"), el(QStringLiteral("TxId"), t.TxId)) +
           wrap(QStringLiteral("AmtDtls"), amounts) + wrap(QStringLiteral("RltdPties"), parties) +
           wrap(QStringLiteral("RmtInf"), el(QStringLiteral("Ustrd"), t.Ustrd)) + QStringLiteral("</TxDtls>");
}

QString entryXml(const StEntry& e, bool pty)
{
    QString details;
    for (const StTx& t : e.Txs)
        details += txXml(t, pty, e.Ccy);
    // The arg call binds to the BkTxCd literal alone, before the pieces are joined, so percent
    // signs in references or details are not read as placeholders.
    return QStringLiteral("<Ntry>") + amount(QStringLiteral("Amt"), e.Amt, e.Ccy) + el(QStringLiteral("CdtDbtInd"), e.Ind) +
           el(QStringLiteral("Sts"), QStringLiteral("BOOK")) +
           wrap(QStringLiteral("BookgDt"), el(QStringLiteral("Dt"), e.Date)) +
           el(QStringLiteral("AcctSvcrRef"), e.Ref) +
           QStringLiteral("<BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>%1</Cd><SubFmlyCd>%2</SubFmlyCd></Fmly></Domn></BkTxCd>")
               .arg(e.Fmly, e.SubFmly) +
           wrap(QStringLiteral("NtryDtls"), details) + QStringLiteral("</Ntry>");
}

}  // namespace

QString statementXml(const StFile& f)
{
    const QString version = f.PartyLayout ? QStringLiteral("001.08") : QStringLiteral("001.02");
    const QString kind = (f.Report ? QStringLiteral("camt.052.") : QStringLiteral("camt.053.")) + version;
    const QString group = f.Report ? QStringLiteral("BkToCstmrAcctRpt") : QStringLiteral("BkToCstmrStmt");
    const QString part = f.Report ? QStringLiteral("Rpt") : QStringLiteral("Stmt");
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:%1\"><%2>"
                                 "<GrpHdr><MsgId>MSG-1</MsgId><CreDtTm>2024-04-01T08:00:00</CreDtTm></GrpHdr>")
                      .arg(kind, group);
    int n = 0;
    for (const auto& entries : f.Statements) {
        ++n;
        const QString owner =
            f.Owner.isEmpty() ? QString()
                              : QStringLiteral("<Ownr><Nm>UAB Įmonė</Nm><Id><OrgId><Othr><Id>%1</Id></Othr></OrgId></Id></Ownr>")
                                    .arg(f.Owner);
        const QString id = f.AcctOthr.isEmpty() ? el(QStringLiteral("IBAN"), kOwnAccount1)
                                                : wrap(QStringLiteral("Othr"), el(QStringLiteral("Id"), f.AcctOthr));
        // Successive arg calls fill the lowest marker still left: part takes %1, n takes %2, and
        // the last call fills %3 and %4 together. The opening balance is fixed at 100.00 EUR,
        // whatever the entries or the account currency.
        xml += QStringLiteral("<%1><Id>ST-%2</Id><CreDtTm>2024-04-01T08:00:00</CreDtTm>"
                              "<Acct><Id>%3</Id>%4</Acct>"
                              "<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">100.00</Amt>"
                              "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2024-03-01</Dt></Dt></Bal>")
                   .arg(part)
                   .arg(n)
                   .arg(id, el(QStringLiteral("Ccy"), f.AcctCcy) + owner);
        for (const StEntry& e : entries)
            xml += entryXml(e, f.PartyLayout);
        xml += QStringLiteral("</%1>").arg(part);
    }
    xml += QStringLiteral("</%1></Document>\n").arg(group);
    return xml;
}

void putSettingsCode(QByteArray& aRecord, int aAt, const char* aCode)
{
    // A short record grows with zero bytes: a code put at 20 in an empty record makes it 30 bytes
    // long.
    if (aRecord.size() < aAt + 10)
        aRecord.resize(aAt + 10, '\0');
    QByteArray code(aCode);
    // Cuts a longer code and pads a shorter one with zeros; replacing ten bytes by exactly ten
    // keeps the following fields at their offsets.
    code.resize(10, '\0');
    aRecord.replace(aAt, 10, code);
}

// The header declares owned_ before Company and members are initialised in that order, so the
// reference binds to a company that already exists. Swapping the declarations would break this.
BankCompany::BankCompany() : owned_(std::make_unique<RunCompany>()), Company(*owned_) { addRegisters(); }

// Here owned_ stays null and the caller's company must outlive this object.
BankCompany::BankCompany(RunCompany& aCompany) : Company(aCompany) { addRegisters(); }

void BankCompany::addRegisters()
{
    Company.addAccount({"2410", '1', "", 'D', 'T', "Pirkėjų skolos"});
    Company.addAccount({"2411", '1', "", 'D', 'T', "Kitos gautinos sumos"});
    Company.addAccount({"4430", '1', "", 'D', 'l', "Skolos tiekėjams"});
    Customers.addCustomer({.Code = "IMONE", .Register = "300000001", .VatCode = "LT100000001",
                           .BankAccount = "LT117300010000000001", .SecondAccount = "LT227300010000000002",
                           .Name = "UAB Įmonė"});
    Customers.addCustomer({.Code = "PIRK1", .Register = "111111111", .BankAccount = "LT300000000000000011",
                           .Name = "Pirkėjas vienas"});
    Customers.addCustomer({.Code = "PIRK2", .Register = "222222222", .BankAccount = "LT300000000000000022"});
    Customers.addCustomer({.Code = "TIEK1", .Register = "333333333", .BankAccount = "LT300000000000000033",
                           .Name = "Tiekėjas"});
    Customers.addCustomer({.Code = "BANKAS", .Register = "112027341", .Proprty = "BANKAS"});
    // A long account number whose end is kept in the second field.
    Customers.addCustomer({.Code = "JUNGT", .Register = "444444444", .BankAccount = "LT4400000000000000",
                           .SecondAccount = "12"});
    // Two customers share one account number, so the account alone cannot tell them apart.
    Customers.addCustomer({.Code = "DUP1", .Register = "555555551", .BankAccount = "LT550000000000000055"});
    Customers.addCustomer({.Code = "DUP2", .Register = "555555552", .BankAccount = "LT550000000000000055"});
    Customers.addCustomer({.Code = "BEKODO", .BankAccount = "LT660000000000000066"});
    Customers.addCard('D', "2410", "PIRK1");
    Customers.addCard('D', "2410", "PIRK2");
    Customers.addCard('L', "2411", "PIRK2");
    Customers.addCard('C', "4430", "TIEK1");
    Customers.addCard('D', "2410", "JUNGT");
    Customers.addCard('D', "2410", "BEKODO");
    // A002 goes in before A001, and one name carries a doubled and a trailing space, so the input
    // is neither in code order nor tidy.
    for (const auto& [code, name] : {std::pair{"A002", "Petras"}, std::pair{"A001", "Jonas  Jonaitis "}}) {
        on_account_header_record_type p{};
        p.ControlAcct.setRaw("2440");
        p.PersonCode.setRaw(code);
        p.Name.setText(QString::fromUtf8(name));
        Company.insert(dbOAHD, p);
    }
}

QString BankCompany::write(const QString& aName, const QString& aXml, bool aValidate)
{
    const QString path = Dir.filePath(aName);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aXml.toUtf8());
    // Closed first so that the buffered bytes are in the file when the schema check is given its
    // path.
    f.close();
    if (aValidate) {
        // The namespace in the text decides the schema. Both choices are version 001.02, so XML
        // made with PartyLayout, which declares 001.08, has to be written with aValidate false.
        const bool report = aXml.contains(QStringLiteral("camt.052"));
        const QString errors =
            schemaErrors(path, report ? QStringLiteral("camt.052.001.02.xsd") : QStringLiteral("camt.053.001.02.xsd"));
        EXPECT_TRUE(errors.isEmpty()) << aName.toStdString() << ": " << errors.toStdString();
    }
    return path;
}

}  // namespace vxtest
