/*
 * Sets up a company whose audit file can be written, changes single records of it, and runs the
 * writer and reads its output back. The changes go to the stored records, so a test makes them
 * before write(), which builds a fresh context in lastRun and passes it to the writer together
 * with path(). After that, written() checks the file against the schema and parses it, and the
 * free functions walk the parsed tree. The fault run repeats a given write while reads fail, and
 * looks at the folder after each attempt.
 */
#include "SaftFileFixture.h"

#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "shell/Run.h"
#include "support/FaultLoop.h"
#include "support/SchemaCheck.h"
#include "taxreports/TaxFileCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <cstring>

namespace vxtest {

SaftFileCompany::SaftFileCompany()
{
    addCard(ownCard());
    putOwnCompany("MES");
    putManager(QStringLiteral("Jonas Jonaitis"));
    addMapped("2410", "2410");
    addMapped("4430", "4430", 'K');
    // The output folder has to exist before the first write, and folderFiles() lists it even when
    // a run is refused.
    QDir().mkpath(folder());
}

// Only builds the record. The caller may alter it and has to pass it to addCard() before it can be
// found.
customer_record_type SaftFileCompany::ownCard(const char* aCode)
{
    customer_record_type c{};
    c.Code.setRaw(aCode);
    c.Name.setText(QStringLiteral("UAB „Mūsų įmonė“"));
    c._Register.setText(QStringLiteral("123456789"));
    c.Location.Address[0].setText(QStringLiteral("Gedimino pr. 1"));
    c.Location.Address[1].setText(QStringLiteral("LT-01103 Vilnius"));
    c.Location.Country.setText(QStringLiteral("LT"));
    c.newVATRegisterCode.setText(QStringLiteral("LT123456715"));
    // The telephone and the bank account are set through their field numbers in the customer file,
    // 9 and 14, and not through struct members.
    String2Data(QStringLiteral("852123456"), file(dbCUST), 9, &c);
    String2Data(QStringLiteral("LT127300010012345678"), file(dbCUST), 14, &c);
    return c;
}

void SaftFileCompany::addCard(const customer_record_type& aCard) { insert(dbCUST, aCard); }

void SaftFileCompany::putManager(const QString& aName)
{
    changeSettings("DEFAULT MANAGER", [&](QByteArray& r) {
        // The name is cut after its conversion, so the limit applies to stored bytes and the
        // length below fits the slot.
        const QByteArray text = String2Kbl(aName).left(vx::gnrl::ManagerNameMax);
        // The slot holds a length byte followed by the text: "Jonas Jonaitis" is stored as 14 and
        // then 14 bytes. An empty name sets the length to 0 and leaves the old bytes behind it.
        r[vx::gnrl::ChiefAccountantAt] = char(text.size());
        r.replace(vx::gnrl::ChiefAccountantAt + 1, text.size(), text);
    });
}

void SaftFileCompany::putPurchaseOwnCompany(const char* aCode)
{
    changeSettings("DEFAULT PURCHASE", [&](QByteArray& r) {
        // Padding with zeros and cutting to exactly 10 bytes keeps the record's length and
        // everything after the field in place. "PIRK" becomes four letters and six zeros.
        r.replace(vx::gnrl::PurchaseCompanyAt, 10, QByteArray(aCode).leftJustified(10, '\0', true));
    });
}

void SaftFileCompany::addMapped(const char* aCode, const char* aSaft, char aGroup)
{
    addAccount({.Code = aCode, .Group = aGroup});
    // The account is read back as stored, so only its mapping changes and what addAccount() filled
    // in stays.
    account_record_type a = account(aCode);
    a.SAFTAccount.setRaw(aSaft);
    putAccount(a);
}

namespace {

void changeHeader(RunCompany& aCompany, std::int32_t aHeaderNo, const std::function<void(gl_trans_header_record_type&)>& aChange)
{
    gl_trans_header_record_type h = aCompany.header(aHeaderNo);
    aChange(h);
    TVexaBtrieve& f = aCompany.file(dbGLTH);
    std::memcpy(f.Data(), &h, sizeof h);
    // The update names no key, so it relies on the file still standing on the record that header()
    // read. aChange must not move the file.
    f.UpdateRecord();
}

}  // namespace

void SaftFileCompany::setPartner(std::int32_t aHeaderNo, const char* aCode)
{
    changeHeader(*this, aHeaderNo, [&](gl_trans_header_record_type& h) { h.Proprty.setRaw(aCode); });
}

void SaftFileCompany::setDescription(std::int32_t aHeaderNo, const char* aText)
{
    changeHeader(*this, aHeaderNo,
                 [&](gl_trans_header_record_type& h) { h.Description[0].setText(QString::fromUtf8(aText)); });
}

void SaftFileCompany::addVatCode(const char* aCode, const char* aGroup, const char* aLine1)
{
    deduction_record_type d{};
    d.Code.setRaw(aCode);
    d.GroupCode.setRaw(aGroup);
    d.Mode = 'P';
    d.TaxType = 'P';
    d.Formulas[0].setText(QString::fromUtf8(aLine1));
    insert(dbWDED, d);
}

QString SaftFileCompany::folder() const { return install.root() + QStringLiteral("/SAFT"); }

QString SaftFileCompany::path() const { return folder() + QStringLiteral("/SAF-T_MES0001.xml"); }

QStringList SaftFileCompany::folderFiles() const
{
    // Hidden files are listed too, because a leftover whose name begins with a dot would otherwise
    // go unnoticed.
    return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

void SaftFileCompany::write(const vx::saft::SaftSections& aSections, const vx::saft::SaftHeaderChoice& aChoice,
                            vx::saft::SaftChart aChart)
{
    lastRun = run(aChart, {20240101, 20241231}, {20240101, 20240331});
    lastRun->IgnoreMovements = ignoreMovements;
    // A divided file carries one data type, so all the others are switched off first. An undivided
    // one keeps the types as run() set them.
    if (aChoice.Divided) {
        lastRun->Types.fill(false);
        lastRun->Types[aChoice.Type] = true;
    }
    vx::saft::WriteSaftFile(*lastRun, aChoice, aSections, path(), {}, vx::RunHooks{});
}

QDomDocument SaftFileCompany::written()
{
    EXPECT_EQ(schemaErrors(path(), vx::SaftSchema), QString());
    QFile f(path());
    QDomDocument doc;
    // Namespace processing is switched on because the tests ask for localName(), which is null for
    // nodes parsed without it.
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f, true))
        ADD_FAILURE() << "no document at " << path().toStdString();
    return doc;
}

QStringList childNames(const QDomElement& aElement)
{
    QStringList names;
    for (QDomElement e = aElement.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.localName();
    return names;
}

QDomElement elementAt(const QDomElement& aParent, const QString& aPath)
{
    QDomElement e = aParent;
    // Looking for a child of a null element gives a null element again, so a missing step needs no
    // check of its own.
    for (const QString& name : aPath.split(u'/'))
        e = e.firstChildElement(name);
    return e;
}

int SaftFileCompany::failedReadsLeaveNoFile(const std::function<void()>& aWrite, int aLimit)
{
    // An output from an earlier write would make the first check for an empty folder fail.
    QFile::remove(path());
    return vxtest::faultLoop(
        {"read"},
        [&] {
            try {
                aWrite();
                return true;
            } catch (const vx::Error&) {
                // Only vx::Error counts as a failed run. Any other exception leaves the loop and
                // fails the test.
                return false;
            }
        },
        [&] { EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString(); },
        {.Completed = [&] { EXPECT_EQ(vxtest::schemaErrors(path(), vx::SaftSchema), QString()); }, .Limit = aLimit});
}

}  // namespace vxtest
