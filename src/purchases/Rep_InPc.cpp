#include "purchases/Rep_InPc.h"

#include "data/Cust_Dat.h"
#include "data/Globals.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "shell/MyDlgs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TReportInvPrchForm::TReportInvPrchForm(QWidget* aOwner, const QString& aName, sb_set_type aUsedBtns)
    : TProdForm(aOwner, aName, aUsedBtns)
{
    const vx::EFormSkeletons& s = vx::eformSkeletons();
    v1FirstPage = s.v1FirstPage;
    v1NextPage = s.v1NextPage;
    v1Bottom = s.v1Bottom;
    v2FirstPage = s.v2FirstPage;
    v2NextPage = s.v2NextPage;
    v2Bottom = s.v2Bottom;
    OpenBtrs({dbCUST});
}

TReportInvPrchForm::~TReportInvPrchForm() = default;

void TReportInvPrchForm::InsertString(const QString& S, QString& U) { vx::InsertString(S, U); }

QString TReportInvPrchForm::RegisterCode() const
{
    return vx::customerRegisterCode(*static_cast<const customer_record_type*>(Btr(dbCUST)->Data()));
}

QString TReportInvPrchForm::RegisterCodeOf(const QString& aCode)
{
    const code_type code = vx::codeOf(String2Kbl(aCode).constData());
    if (code.isEmpty() || !vx::findEqual(*Btr(dbCUST), keys::CUST::Code, &code, sizeof code))
        return {};
    return RegisterCode();
}

void TReportInvPrchForm::EFormHead(vx::EFormValues& aValues, const QByteArray& aSettings, int32_t aFrom, int32_t aTo)
{
    aValues.CompanyName = Kbl2String(vx::countedTextAt(CompanyInfo, vx::gnrl::CompanyNameAt, vx::gnrl::CompanyNameMax));
    // aSettings is "DEFAULT PURCHASE" or "DEFAULT INVOICE": both keep the own company there.
    static_assert(vx::gnrl::PurchaseCompanyAt == vx::gnrl::InvoiceCompanyAt);
    const QString own = vx::settingCode(aSettings, vx::gnrl::PurchaseCompanyAt);
    if (own.isEmpty())
        ShowInfo(vx::numberedErrorMessage(1087, QStringLiteral("Įmonę"), {}, {}, 0));
    QString code = RegisterCodeOf(own);
    if (code.startsWith(QStringLiteral("LT")))
        code.remove(0, 2);
    aValues.RegisterCode = code;
    aValues.FillDate = TodayDate;
    aValues.PeriodFrom = aFrom;
    aValues.PeriodTo = aTo;
}

void TReportInvPrchForm::WriteEFormFile(const vx::EFormValues& aValues, const vx::EFormRegister& aRegister)
{
    const vx::EFormSkeletons skeletons{v1FirstPage, v1NextPage, v1Bottom, v2FirstPage, v2NextPage, v2Bottom};
    vx::writeEFormFile(eToFile->text(), aValues, aRegister, skeletons, GetUserNameStr(), TodayDate);
}

QWidget* TReportInvPrchForm::MakeEFormFileRow(QWidget* aParent, const vx::EFormRegister& aRegister)
{
    auto* row = new QWidget(aParent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Perduoti į failą"), row);
    eToFile = new QLineEdit(CompanyFolder + aRegister.DefaultName, row);
    eToFile->setObjectName(QStringLiteral("eToFile"));
    sToFile = new QLineEdit(QStringLiteral(".ffdata"), row);
    sToFile->setObjectName(QStringLiteral("sToFile"));
    sToFile->setReadOnly(true);
    sToFile->setFocusPolicy(Qt::NoFocus);
    sToFile->setMaximumWidth(sToFile->fontMetrics().horizontalAdvance(sToFile->text()) * 2);
    label->setBuddy(eToFile);
    layout->addWidget(label);
    layout->addWidget(eToFile, 1);
    layout->addWidget(sToFile);
    return row;
}
