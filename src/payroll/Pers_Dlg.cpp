#include "payroll/Pers_Dlg.h"

#include "data/Acct_Dat.h"
#include "data/Bank_Dat.h"
#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/PayValues.h"
#include "data/Pers_Dat.h"
#include "data/TaxMode.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dsc.h"
#include "data/Wage_Dat.h"
#include "ledger/Accounts.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "payroll/ErrorShade.h"
#include "payroll/ExtraCodes.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/NumInput.h"
#include "shell/PlatformFloat.h"
#include "shell/SaveRefusal.h"
#include "shell/mmDropDownPanel.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

const QString kWageCoeffHint =
    QStringLiteral("Suma (100,00), procentai (15%) ar koeficientas su x priekyje (x1,5), taikomi išmokos tarifui");

const bool personFormRegistered = registerDialogClass<TPersonForm>(QStringLiteral("TPersonForm"));

// What the phone edit shows: the digits and the literals of its mask.
const QString kPhonePicture = QStringLiteral("(###)###-####");

QString quoted(const QString& aText) { return QLatin1Char('"') + aText + QLatin1Char('"'); }

}  // namespace

TPersonForm::TPersonForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("PersonForm"),
                  {bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiEDIT, bbiSAVE, bbiDELETE, bbiNEXT, bbiLAST, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Darbuotojo kortelė"));
    buildControls();
    ControlsBuilt();
    if (QToolButton* copy = Button(bbiCOPY))
        copy->setToolTip(QStringLiteral("Kopijuoti"));
    PageControl1->setCurrentIndex(pgAdditional);
    PostAfterCreate(dbpwPERSONNEL);
}

TPersonForm::~TPersonForm() = default;

// ---- The controls ------------------------------------------------------------------------

namespace {

struct Builder {
    QWidget* parent;

    QLineEdit* edit(const char* aName, int aLength, bool aUpper = false) const
    {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(aName));
        e->setMaxLength(aLength);
        vx::setControlTag(e, vx::tagData);
        if (aUpper)
            vx::upperCaseAsTyped(e);
        return e;
    }
    TLookupEdit* lookup(const char* aName, int aLength, int aTag, const QString& aHint = {}) const
    {
        auto* e = new TLookupEdit(parent);
        e->setObjectName(QLatin1String(aName));
        e->setMaxLength(aLength);
        e->setToolTip(aHint);
        vx::setControlTag(e, aTag);
        e->LeftButton()->setVisible(false);
        e->RightButton()->setProperty("ImageIndex", 0);
        return e;
    }
    TAlignedEdit* amount(const char* aName, bool aEntered) const
    {
        auto* e = new TAlignedEdit(parent);
        e->setObjectName(QLatin1String(aName));
        e->setAlignment(taRightJustify);
        QLineEdit* plain = e;
        plain->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (aEntered) {
            e->setMaxLength(16);
            vx::setControlTag(e, vx::tagData);
        } else {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        return e;
    }
    QLineEdit* shown(const char* aName) const
    {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(aName));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    }
    TDemoDate* date(QGridLayout* aGrid, int aRow, int aColumn, const char* aName) const
    {
        auto* place = new QWidget(parent);
        vx::setControlTag(place, vx::tagData);
        place->setFixedHeight(21);
        place->setMinimumWidth(110);
        aGrid->addWidget(place, aRow, aColumn);
        auto* d = new TDemoDate(place);
        d->GetControl()->setObjectName(QLatin1String(aName));
        return d;
    }
    QLabel* label(const QString& aText) const { return new QLabel(aText, parent); }
    // A caption in aColumn and its field beside it, over aSpan columns.
    void captioned(QGridLayout* aGrid, int aRow, int aColumn, const QString& aCaption, QWidget* aField,
                   int aSpan = 1) const
    {
        aGrid->addWidget(label(aCaption), aRow, aColumn);
        aGrid->addWidget(aField, aRow, aColumn + 1, 1, aSpan);
    }
    TDemoDate* captionedDate(QGridLayout* aGrid, int aRow, int aColumn, const QString& aCaption,
                             const char* aName) const
    {
        aGrid->addWidget(label(aCaption), aRow, aColumn);
        return date(aGrid, aRow, aColumn + 1, aName);
    }
};

// Two captioned fields a row: the fields' columns take the width, the rows from aRow the height.
void stretchTwoFields(QGridLayout* aGrid, int aRow)
{
    if (aRow >= 0)
        aGrid->setRowStretch(aRow, 1);
    aGrid->setColumnStretch(1, 1);
    aGrid->setColumnStretch(3, 1);
}

}  // namespace

void TPersonForm::buildControls()
{
    resize(740, 600);
    setMinimumSize(700, 480);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 48);
    GroupBox1 = new QWidget(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    outer->addWidget(GroupBox1);
    auto* fields = new QVBoxLayout(GroupBox1);
    fields->setContentsMargins(6, 6, 6, 0);
    buildHeader();
    fields->addWidget(GroupBox1->findChild<QWidget*>(QStringLiteral("gbHeader")));
    PageControl1 = new QTabWidget(GroupBox1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildAdditionalPage(), QStringLiteral("Papildomi duomenys"));
    PageControl1->addTab(buildPayPage(), QStringLiteral("Atlyginimas"));
    PageControl1->addTab(buildAlimonyPage(), QStringLiteral("Vykdomieji"));
    PageControl1->addTab(buildOrdersPage(), QStringLiteral("Įsakymai"));
    fields->addWidget(PageControl1, 1);

    for (QLineEdit* e : eWageCoeff)
        connect(e, &QLineEdit::textChanged, this, [this, e] { eWageChange(e); });
    for (QLineEdit* e : elWageCode)
        connect(e, &QLineEdit::textChanged, this, [this, e] { eWageChange(e); });
    for (QLineEdit* e : {static_cast<QLineEdit*>(aeMin), static_cast<QLineEdit*>(aePNPD),
                         static_cast<QLineEdit*>(elAlimony)})
        connect(e, &QLineEdit::textChanged, this, [this, e] { eWageChange(e); });
    connect(elAlimonyBank, &QLineEdit::textChanged, this, [this] { eAlimonyBankChange(); });
    for (QButtonGroup* g : {rgSex, rgMStatus})
        connect(g, &QButtonGroup::idClicked, this, [this] { markChanged(); });
    connect(mAddress, &QPlainTextEdit::textChanged, this, [this] { markChanged(); });
    for (TDemoDate* d : {dtBirthDate, dtAlimonyToDate, dtStartDate, dtEndDate, dtBegHoliday, dtEndHoliday})
        d->setOnChange([this](QObject*) { markChanged(); });
}

void TPersonForm::buildHeader()
{
    auto* box = new QWidget(GroupBox1);
    box->setObjectName(QStringLiteral("gbHeader"));
    const Builder b{box};
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    elCode = b.lookup("elCode", 11, vx::tagSearch);
    elPersonName = b.lookup("elPersonName", 53, vx::tagSearch);
    elDepartment = b.lookup("elDepartment", 10, vx::tagSearch);
    elPost = b.lookup("elPost", 10, vx::tagData);
    elPost->RightButton()->setProperty("ImageIndex", -1);
    elPost->RightButton()->setVisible(false);
    elPost->RightButton()->setEnabled(false);
    elCtrlAcct = b.lookup("elCtrlAcct", 10, vx::tagSearch, QStringLiteral("Debituojama sąnaudų sąskaita"));
    for (TLookupEdit* e : {elCode, elDepartment, elPost, elCtrlAcct})
        vx::upperCaseAsTyped(e);
    for (TLookupEdit* e : {elCode, elPersonName, elDepartment})
        connect(e->RightButton(), &QAction::triggered, this, [this, e] { sbLookupClick(e); });
    connect(elCtrlAcct->RightButton(), &QAction::triggered, this, [this] {
        if (ldMode == ldLOOKUP)
            sbLookupClick(elCtrlAcct);
        else
            dbCtrlAcctClick();
    });
    ePersonID = b.edit("ePersonID", 11);
    eSocialID = b.edit("eSocialID", 10);
    eNotes = b.edit("eNotes", 65);

    // The two choices stand in one row each, beside their captions.
    const auto radios = [&](QButtonGroup*& aGroup, const QStringList& aItems) {
        auto* row = new QWidget(box);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        aGroup = new QButtonGroup(this);
        for (int i = 0; i < aItems.size(); ++i) {
            auto* r = new QRadioButton(aItems[i], row);
            aGroup->addButton(r, i);
            layout->addWidget(r);
        }
        layout->addStretch(1);
        return row;
    };
    QStringList families;
    for (int i = 0; vx::pay::familyStatuses[i]; ++i)
        families << vx::pay::familyStatusCaption(vx::pay::familyStatuses[i]);
    QWidget* sex = radios(rgSex, {QString(QLatin1Char(vx::pay::sexMale)), QString(QLatin1Char(vx::pay::sexFemale))});
    QWidget* family = radios(rgMStatus, families);

    b.captioned(g, 0, 0, QStringLiteral("Kodas"), elCode);
    b.captioned(g, 0, 2, QStringLiteral("Pavardė, vardas"), elPersonName, 3);
    b.captioned(g, 1, 0, QStringLiteral("Padalinys"), elDepartment);
    b.captioned(g, 1, 2, QStringLiteral("Pareigos"), elPost);
    b.captioned(g, 1, 4, QStringLiteral("Sąnaudų sąskaita"), elCtrlAcct);
    b.captioned(g, 2, 0, QStringLiteral("Asmens kodas"), ePersonID);
    b.captioned(g, 2, 2, QStringLiteral("Soc. draudimo paž."), eSocialID);
    b.captioned(g, 2, 4, QStringLiteral("Lytis"), sex);
    b.captioned(g, 3, 0, QStringLiteral("Šeima"), family, 5);
    b.captioned(g, 4, 0, QStringLiteral("Pastabos"), eNotes, 5);
    stretchTwoFields(g, -1);
    g->setColumnStretch(5, 1);
}

QWidget* TPersonForm::buildAdditionalPage()
{
    auto* page = new QWidget;
    const Builder b{page};
    auto* g = new QGridLayout(page);
    mAddress = new TxMemo(page);
    mAddress->setObjectName(QStringLiteral("mAddress"));
    mAddress->NLines = 3;
    mAddress->NSymbs = 40;
    vx::setControlTag(mAddress, vx::tagData);
    mAddress->setFixedHeight(3 * mAddress->fontMetrics().lineSpacing() + 12);
    mePhone = b.edit("mePhone", 32);
    mePhone->setInputMask(QStringLiteral("\\(000\\)999-9999;_"));
    eEducation = b.edit("eEducation", 10);
    eSpeciality = b.edit("eSpeciality", 10);
    g->addWidget(b.label(QStringLiteral("Adresas")), 0, 0, Qt::AlignTop);
    g->addWidget(mAddress, 0, 1, 1, 3);
    b.captioned(g, 1, 0, QStringLiteral("Tel."), mePhone);
    dtBirthDate = b.captionedDate(g, 1, 2, QStringLiteral("Gimimo data"), "dtBirthDate");
    b.captioned(g, 2, 0, QStringLiteral("Išsilavinimas"), eEducation);
    b.captioned(g, 2, 2, QStringLiteral("Specialybė"), eSpeciality);
    stretchTwoFields(g, 3);
    return page;
}

QWidget* TPersonForm::buildPayPage()
{
    auto* page = new QWidget;
    const Builder b{page};
    auto* g = new QGridLayout(page);
    auto* wages = new QGroupBox(QStringLiteral("Išmokos"), page);
    const Builder w{wages};
    auto* wg = new QGridLayout(wages);
    for (int n = 0; n < vx::PreviewWages; ++n) {
        const int row = n / 4 * 2, column = n % 4;
        TLookupEdit* code = w.lookup(qPrintable(QStringLiteral("elWageCode%1").arg(n + 1)), 10, vx::tagData,
                                     QStringLiteral("Priskaičiuotos išmokos kodas"));
        vx::upperCaseAsTyped(code);
        connect(code->RightButton(), &QAction::triggered, this, [this, n] { dbWageClick(n); });
        elWageCode[std::size_t(n)] = code;
        QLineEdit* coeff = w.edit(qPrintable(QStringLiteral("eWageCoeff%1").arg(n + 1)), 12);
        coeff->setToolTip(kWageCoeffHint);
        eWageCoeff[std::size_t(n)] = coeff;
        wg->addWidget(code, row, column);
        wg->addWidget(coeff, row + 1, column);
    }
    wg->addWidget(w.label(QStringLiteral("Išmokos kodas")), 0, 4);
    wg->addWidget(w.label(QStringLiteral("Suma, % ar x koeficientas")), 1, 4);
    g->addWidget(wages, 0, 0, 1, 6);

    asSume = b.amount("asSume", false);
    aeMin = b.amount("aeMin", true);
    aePNPD = b.amount("aePNPD", true);
    asMin = b.amount("asMin", false);
    niDaysWorked = new TNumInp(page);
    niDaysWorked->setObjectName(QStringLiteral("niDaysWorked"));
    niDaysWorked->setDecimals(2);
    niDaysWorked->setValidate(false);
    vx::setControlTag(niDaysWorked, vx::tagData);
    asPay = b.amount("asPay", false);
    eAdvance = b.edit("eAdvance", 12);
    for (int i = 0; i < vx::PreviewSlots; ++i) {
        sDeduCode[std::size_t(i)] = b.shown(qPrintable(QStringLiteral("sDeduCode%1").arg(i + 1)));
        asDeduAmnt[std::size_t(i)] = b.amount(qPrintable(QStringLiteral("asDeduAmnt%1").arg(i + 1)), false);
        g->addWidget(sDeduCode[std::size_t(i)], 3 + i % 3, 2 + i / 3 * 2);
        g->addWidget(asDeduAmnt[std::size_t(i)], 3 + i % 3, 3 + i / 3 * 2);
    }
    asDeduSume = b.amount("asDeduSume", false);

    // Left the pay and its tax-free amounts, right what is deducted and what is paid out.
    b.captioned(g, 1, 0, QStringLiteral("Viso"), asSume);
    g->addWidget(b.label(QStringLiteral("Neapmokestinamas minimumas")), 2, 0, 1, 2);
    g->addWidget(b.label(QStringLiteral("Atskaityta")), 2, 2, 1, 4);
    b.captioned(g, 3, 0, QStringLiteral("Užduotas"), aeMin);
    b.captioned(g, 4, 0, QStringLiteral("PNPD"), aePNPD);
    b.captioned(g, 5, 0, QStringLiteral("Pritaikytas"), asMin);
    b.captioned(g, 6, 0, QStringLiteral("Dirbta dienų"), niDaysWorked);
    g->addWidget(b.label(QStringLiteral("Viso")), 6, 4, Qt::AlignRight);
    g->addWidget(asDeduSume, 6, 5);
    b.captioned(g, 7, 0, QStringLiteral("Avansu"), eAdvance);
    g->addWidget(b.label(QStringLiteral("Viso išmokėjimui")), 7, 2, 1, 3, Qt::AlignRight);
    g->addWidget(asPay, 7, 5);
    g->setRowStretch(8, 1);
    for (int c : {1, 2, 3, 4, 5})
        g->setColumnStretch(c, 1);
    return page;
}

QWidget* TPersonForm::buildAlimonyPage()
{
    auto* page = new QWidget;
    const Builder b{page};
    auto* g = new QGridLayout(page);
    elAlimony = b.lookup("elAlimony", 10, vx::tagData, QStringLiteral("kodas"));
    vx::upperCaseAsTyped(elAlimony);
    connect(elAlimony->RightButton(), &QAction::triggered, this, [this] { dbAlimonyClick(); });
    asAlimony = b.amount("asAlimony", false);
    eAlimonyReceiver = b.edit("eAlimonyReceiver", 53);
    elAlimonyBank = b.lookup("elAlimonyBank", 10, vx::tagData, QStringLiteral("Vydomųjų atskaitymų banko kodas"));
    vx::upperCaseAsTyped(elAlimonyBank);
    connect(elAlimonyBank->RightButton(), &QAction::triggered, this, [this] { sbBankClick(); });
    sAlimonyBankName = b.shown("sAlimonyBankName");
    eAlimonyBankAccount = b.edit("eAlimonyBankAccount", 20);
    b.captioned(g, 0, 0, QStringLiteral("Vykdomieji"), elAlimony);
    b.captioned(g, 0, 2, QStringLiteral("Suma"), asAlimony);
    dtAlimonyToDate = b.captionedDate(g, 1, 0, QStringLiteral("Galioja iki"), "dtAlimonyToDate");
    b.captioned(g, 2, 0, QStringLiteral("Gavėjas"), eAlimonyReceiver, 3);
    b.captioned(g, 3, 0, QStringLiteral("Bankas"), elAlimonyBank);
    g->addWidget(sAlimonyBankName, 3, 2, 1, 2);
    b.captioned(g, 4, 0, QStringLiteral("Sąskaita"), eAlimonyBankAccount, 3);
    stretchTwoFields(g, 5);
    return page;
}

QWidget* TPersonForm::buildOrdersPage()
{
    auto* page = new QWidget;
    const Builder b{page};
    auto* g = new QGridLayout(page);
    dtStartDate = b.captionedDate(g, 0, 0, QStringLiteral("Priimtas į darbą"), "dtStartDate");
    dtEndDate = b.captionedDate(g, 0, 2, QStringLiteral("Atleistas"), "dtEndDate");
    auto* holiday = new QGroupBox(QStringLiteral("Atostogos"), page);
    const Builder h{holiday};
    auto* hg = new QGridLayout(holiday);
    dtBegHoliday = h.captionedDate(hg, 0, 0, QStringLiteral("Pradžia"), "dtBegHoliday");
    dtEndHoliday = h.captionedDate(hg, 0, 2, QStringLiteral("Pabaiga"), "dtEndHoliday");
    eHolidayNotes = h.edit("eHolidayNotes", 65);
    h.captioned(hg, 1, 0, QStringLiteral("Pastabos"), eHolidayNotes, 3);
    stretchTwoFields(hg, -1);
    g->addWidget(holiday, 1, 0, 1, 4);
    stretchTwoFields(g, 2);
    return page;
}

// ---- The record dialog's operations -------------------------------------------------------

void TPersonForm::CreateForm()
{
    OpenBtrs({dbACCT, dbBANK, dbPERS, dbJOB, dbWEXT, dbWDED});
    ldBtr = Btr(dbPERS);
    ldBtr->SetKeyNumber(keys::PERS::PersonCode);
    scanPers_ = std::make_unique<TVexaBtrieve>(dbPERS);
    scanPers_->Open();
    elPost->fBtr = Btr(dbJOB);
    for (TLookupEdit* e : elWageCode)
        e->fBtr = Btr(dbWEXT);
    elAlimony->fBtr = Btr(dbWDED);
    elAlimonyBank->fBtr = Btr(dbBANK);
    for (TLookupEdit* e : {elCode, elPersonName, elDepartment})
        e->fBtr = Btr(dbPERS);
    SetMode(ldLOOKUP);
    SetNavButtons();
    Clear();
    SetData();
    previewed_.reset();
    for (TDemoDate* d : {dtBirthDate, dtAlimonyToDate, dtStartDate, dtEndDate, dtBegHoliday, dtEndHoliday})
        d->setDate(QDate());
    elCode->setFocus();
    SetStretched(strHORIZONTAL | strVERTICAL);
    TLookupForm::CreateForm();
}

void TPersonForm::Clear()
{
    TLookupForm::Clear();
    oldCode_.clear();
}

void TPersonForm::SetMode(ld_mode_type aMode)
{
    // The account is the person's while adding or editing, a key of the browse otherwise.
    const bool browsing = aMode == ldLOOKUP;
    vx::setControlTag(elCtrlAcct, browsing ? vx::tagSearch : vx::tagData);
    elCtrlAcct->fBtr = browsing ? Btr(dbPERS) : Btr(dbACCT);
    TLookupForm::SetMode(aMode);
    elPost->setEnabled(!browsing);  // its button stays hidden: no dialog keeps the posts
}

void TPersonForm::SetData()
{
    if (!ldBtr)
        return;
    TVexaBtrieve& pers = *Btr(dbPERS);
    const person_record_type p = *Cur<person_record_type>(dbPERS);
    const auto item = [&](std::uint8_t aItem) {
        QString text;
        Data2String(pers, &p, aItem, text);
        return text;
    };
    showing_ = true;
    oldCode_ = item(items::PERS::PersonCode).trimmed();
    elCode->setText(oldCode_);
    elPersonName->setText(item(items::PERS::Name));
    elDepartment->setText(item(items::PERS::Dept).trimmed());
    elPost->setText(item(items::PERS::Post).trimmed());
    elCtrlAcct->setText(item(items::PERS::ControlAcct).trimmed());
    vx::checkRadio(rgSex, p.Sex == vx::pay::sexFemale ? 1 : p.Sex == vx::pay::sexMale ? 0 : -1);
    const char* status = p.MStatus ? std::strchr(vx::pay::familyStatuses, p.MStatus) : nullptr;
    vx::checkRadio(rgMStatus, status ? int(status - vx::pay::familyStatuses) : -1);
    ePersonID->setText(item(items::PERS::PersonID).trimmed());
    eSocialID->setText(item(items::PERS::SocialID).trimmed());
    eNotes->setText(item(items::PERS::Notes));
    {
        const QSignalBlocker block(mAddress);
        mAddress->setPlainText(item(items::PERS::Address));
    }
    const address_record_type location = p.Location;
    mePhone->setText(vx::phoneThroughPicture(vx::phoneChars(location.Phone.raw()), kPhonePicture));
    dtBirthDate->setDate(vx::pay::shownDate(p.BirthDate));
    eEducation->setText(item(items::PERS::Education));
    eSpeciality->setText(item(items::PERS::Speciality));
    for (int n = 0; n < vx::PreviewWages; ++n) {
        const person_wage_record_type w = p.Wages[n];
        elWageCode[std::size_t(n)]->setText(w.Code.text().trimmed());
        eWageCoeff[std::size_t(n)]->setText(ExtraPayment2String(w.Extra));
    }
    aeMin->setText(Money2Text(p.Privileges));
    aePNPD->setText(Money2Text(p.PNPD));
    niDaysWorked->setValue(p.DaysWorked);
    eAdvance->setText(ExtraPayment2String(p.Advance));
    const wage_alimony_record_type alimony = p.Alimony;
    elAlimony->setText(alimony.Code.text().trimmed());
    dtAlimonyToDate->setDate(vx::pay::shownDate(alimony.EndDate));
    eAlimonyReceiver->setText(item(items::PERS::AlimonyReceiver));
    elAlimonyBank->setText(item(items::PERS::AlimonyBankCode).trimmed());
    eAlimonyBankAccount->setText(item(items::PERS::AlimonyBankAccount).trimmed());
    dtStartDate->setDate(vx::pay::shownDate(p.StartDate));
    dtEndDate->setDate(vx::pay::shownDate(p.EndDate));
    const wage_holiday_record_type holiday = p.Holiday;
    dtBegHoliday->setDate(vx::pay::shownDate(holiday.StartDate));
    dtEndHoliday->setDate(vx::pay::shownDate(holiday.EndDate));
    eHolidayNotes->setText(item(items::PERS::HolidayNotes));
    showing_ = false;

    try {
        RecalcPayPreview();
    } catch (const EVexadorException& e) {
        ShowError(e.message());  // the card goes on with what it shows
    }
    if (p.PrivSume != applied_) {
        if (ldMode == ldLOOKUP) {
            asMin->setText(Money2Text(p.PrivSume));
        } else {
            ChangesPending = true;
            vx::enableSave(*this, true);
        }
    }
    vx::enableRecordCommands(*this, !p.PersonCode.isEmpty());
}

void TPersonForm::focusOn(QWidget* aControl)
{
    for (QWidget* w = aControl; w && w != PageControl1; w = w->parentWidget())
        if (const int page = PageControl1->indexOf(w); page >= 0) {
            PageControl1->setCurrentIndex(page);
            break;
        }
    SetFocusedControl(aControl);
}

void TPersonForm::checkCode(const QString& aCode)
{
    if (aCode == oldCode_)
        return;
    if (aCode == LtUpperCase(oldCode_)) {
        oldCode_ = aCode;  // the same person, its code now in capitals
        return;
    }
    person_code_type code{};
    code.setText(aCode);
    if (vx::findEqual(*scanPers_, keys::PERS::PersonCode, code.Chars, sizeof code.Chars))
        throw EVexadorException(1094, QStringLiteral("Kodas ") + quoted(aCode), QString());
}

void TPersonForm::GetData()
{
    const int page = PageControl1->currentIndex();
    QWidget* focused = nullptr;
    const auto at = [&](QWidget* aControl) {
        focused = aControl;
        focusOn(aControl);
    };
    person_record_type rec{};
    std::memcpy(&rec, ldBtr->Data(), sizeof rec);
    // The refused control keeps the focus; the page the user was on comes back.
    const auto restore = [&] {
        PageControl1->setCurrentIndex(page);
        if (focused)
            focused->setFocus();
    };
    try {
        vx::readKeepingRefusal(*this, [&] { readInto(rec, at); });
    } catch (...) {
        restore();
        throw;
    }
    PageControl1->setCurrentIndex(page);
    std::memcpy(ldBtr->Data(), &rec, sizeof rec);
}

void TPersonForm::readInto(person_record_type& rec, const std::function<void(QWidget*)>& at)
{
    TVexaBtrieve& pers = *Btr(dbPERS);
    const auto store = [&](const QString& aText, std::uint8_t aItem) { String2Data(aText, pers, aItem, &rec); };
    const auto paySpec = [&](QLineEdit* aEdit, new_extra_payment_type& aSpec) {
        at(aEdit);
        new_extra_payment_type spec{};
        std::int32_t error = 0;
        String2ExtraPayment(aEdit->text().trimmed(), spec, error);
        if (error != 0)
            throw EVexadorException(11, aEdit->text());
        aSpec = spec;
    };
    const auto date = [&](TDemoDate* aDate) {
        at(aDate->GetControl());
        return vx::pay::storedDate(aDate->Date());
    };

    at(elCode);
    const QString code = elCode->text().trimmed().left(11);
    if (code.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Kodas"));
    checkCode(code);
    store(code, items::PERS::PersonCode);

    at(elCtrlAcct);
    const QString account = elCtrlAcct->text().trimmed().left(10);
    if (!account.isEmpty()) {
        code_type c{};
        c.setText(account);
        TVexaBtrieve& acct = *Btr(dbACCT);
        if (!vx::findEqual(acct, keys::ACCT::Code, c.Chars, sizeof c.Chars))
            throw EVexadorException(1052, QStringLiteral("sąskaitos"), account);
        if (static_cast<const account_record_type*>(acct.Data())->AccType != 'D')
            throw EVexadorException(1093, quoted(account), QStringLiteral("Detalinė"));
    }
    store(account, items::PERS::ControlAcct);

    at(elDepartment);
    store(elDepartment->text().trimmed(), items::PERS::Dept);
    at(elPersonName);
    store(TrimRightSpaces(elPersonName->text()), items::PERS::Name);
    at(elPost);
    store(elPost->text().trimmed(), items::PERS::Post);
    at(rgSex->button(0));
    rec.Sex = rgSex->checkedId() == 1 ? vx::pay::sexFemale : vx::pay::sexMale;
    at(ePersonID);
    store(ePersonID->text().trimmed(), items::PERS::PersonID);
    at(eSocialID);
    store(eSocialID->text().trimmed(), items::PERS::SocialID);
    at(rgMStatus->button(0));
    if (const int status = rgMStatus->checkedId(); status >= 0)
        rec.MStatus = vx::pay::familyStatuses[status];
    at(eNotes);
    store(eNotes->text(), items::PERS::Notes);
    at(mAddress);
    store(mAddress->toPlainText(), items::PERS::Address);
    at(mePhone);
    store(mePhone->text(), items::PERS::Phone);
    rec.BirthDate = date(dtBirthDate);
    at(eEducation);
    store(eEducation->text(), items::PERS::Education);
    at(eSpeciality);
    store(eSpeciality->text(), items::PERS::Speciality);

    RecalcPayPreview();

    for (int n = 0; n < vx::PreviewWages; ++n) {
        person_wage_record_type w = rec.Wages[n];
        at(elWageCode[std::size_t(n)]);
        w.Code.setText(elWageCode[std::size_t(n)]->text().trimmed());
        paySpec(eWageCoeff[std::size_t(n)], w.Extra);
        rec.Wages[n] = w;
    }
    at(aeMin);
    store(aeMin->text().trimmed(), items::PERS::Privileges);
    at(aePNPD);
    std::int32_t error = 0;
    const std::int64_t pnpd = Str2Money(aePNPD->text().trimmed(), error);
    if (error != 0)
        throw EVexadorException(11, aePNPD->text());
    rec.PNPD = pnpd;
    rec.PrivSume = applied_;
    new_extra_payment_type advance = rec.Advance;
    paySpec(eAdvance, advance);
    rec.Advance = advance;
    at(niDaysWorked);
    const std::optional<double> days = vx::strToFloat(niDaysWorked->text().trimmed());
    if (!days)
        throw EVexadorException(11, niDaysWorked->text());
    rec.DaysWorked = vx::pay::storedDaysWorked(float(*days));

    at(elAlimony);
    const QString alimonyCode = LtUpperCase(elAlimony->text().trimmed()).left(10);
    if (!alimonyCode.isEmpty()) {
        code_type c{};
        c.setText(alimonyCode);
        if (!vx::findEqual(*Btr(dbWDED), keys::WDED::Code, c.Chars, sizeof c.Chars))
            throw EVexadorException(1052, QStringLiteral("Atskaitymo"), alimonyCode);
    }
    store(alimonyCode, items::PERS::AlimonyCode);
    at(eAlimonyReceiver);
    store(TrimRightSpaces(eAlimonyReceiver->text()), items::PERS::AlimonyReceiver);
    at(elAlimonyBank);
    const QString bank = elAlimonyBank->text().trimmed();
    QString bankNameShown;
    if (!bank.isEmpty() && !findBank(bank, bankNameShown))
        throw EVexadorException(1052, QStringLiteral("Banko"), bank);
    store(bank, items::PERS::AlimonyBankCode);
    at(eAlimonyBankAccount);
    store(eAlimonyBankAccount->text().trimmed(), items::PERS::AlimonyBankAccount);
    wage_alimony_record_type alimony = rec.Alimony;
    alimony.EndDate = date(dtAlimonyToDate);
    rec.Alimony = alimony;

    rec.StartDate = date(dtStartDate);
    rec.EndDate = date(dtEndDate);
    wage_holiday_record_type holiday = rec.Holiday;
    holiday.StartDate = date(dtBegHoliday);
    holiday.EndDate = date(dtEndHoliday);
    rec.Holiday = holiday;
    at(eHolidayNotes);
    store(eHolidayNotes->text(), items::PERS::HolidayNotes);
}

void TPersonForm::EditSave()
{
    ChangesPending = true;  // a save always writes: the preview may have changed PrivSume
    vx::saveMovingCode(*this);
    if (ldMode == ldLOOKUP)
        SetData();
}

void TPersonForm::AddStart()
{
    TLookupForm::AddStart();
    if (ldMode != ldADD)
        return;
    previewed_.reset();  // nothing found before belongs to the new person
    for (TDemoDate* d : {dtBirthDate, dtAlimonyToDate, dtStartDate, dtEndDate, dtBegHoliday, dtEndHoliday}) {
        d->setDate(QDate());
        markChanged();
    }
}

void TPersonForm::markChanged()
{
    if (!showing_)
        vx::markCardChanged(*this);
}

// ---- The pay preview ---------------------------------------------------------------------

vx::PayPreviewTexts TPersonForm::previewTexts() const
{
    vx::PayPreviewTexts t;
    for (int n = 0; n < vx::PreviewWages; ++n) {
        t.WageCodes[std::size_t(n)] = elWageCode[std::size_t(n)]->text();
        t.WageSpecs[std::size_t(n)] = eWageCoeff[std::size_t(n)]->text();
    }
    t.Alimony = elAlimony->text();
    t.Min = aeMin->text();
    t.Pnpd = aePNPD->text();
    return t;
}

void TPersonForm::RecalcPayPreview()
{
    if (!Btr(dbWEXT) || !Btr(dbWDED))
        return;
    const vx::PayPreviewTexts texts = previewTexts();
    const bool browsing = ldMode == ldLOOKUP;
    if (!browsing && previewed_ && *previewed_ == texts)
        return;  // nothing it reads changed: what it found last time stands
    previewed_ = texts;
    vx::PayPreviewResult r;
    try {
        r = vx::computePayPreview(texts, {*Btr(dbWEXT), *Btr(dbWDED), vx::deductionVariables(DefaultWages)});
    } catch (...) {
        previewed_.reset();  // a run that failed found nothing: the next one, a save's too, runs again
        throw;
    }
    // Every run takes the amount it found: the wages and PNPD move it as much as "Užduotas".
    if (!r.Error)
        applied_ = r.Applied;
    showPreview(r);
}

bool TPersonForm::Tinted(const QWidget* aControl) { return vx::shadedError(aControl); }

void TPersonForm::tint(QWidget* aControl, bool aOn) { vx::shadeError(aControl, aOn); }

void TPersonForm::showPreview(const vx::PayPreviewResult& r)
{
    for (int i = 0; i < vx::PreviewSlots; ++i) {
        sDeduCode[std::size_t(i)]->clear();
        asDeduAmnt[std::size_t(i)]->clear();
    }
    asAlimony->clear();
    for (int n = 0; n < vx::PreviewWages; ++n) {
        tint(elWageCode[std::size_t(n)], false);
        tint(eWageCoeff[std::size_t(n)], false);
    }
    for (QWidget* w : {static_cast<QWidget*>(elAlimony), static_cast<QWidget*>(aeMin), static_cast<QWidget*>(aePNPD)})
        tint(w, false);
    for (int n : r.MissingDeduction)
        tint(elWageCode[std::size_t(n)], true);
    const std::initializer_list<TAlignedEdit*> totals{asSume, asMin, asDeduSume, asPay, asAlimony};
    for (TAlignedEdit* e : totals)
        tint(e, r.Error);
    if (r.Error) {
        for (TAlignedEdit* e : totals)
            e->clear();
        switch (r.ErrorAt) {
        case vx::PreviewControl::WageCode: tint(elWageCode[std::size_t(r.ErrorWage)], true); break;
        case vx::PreviewControl::WageSpec: tint(eWageCoeff[std::size_t(r.ErrorWage)], true); break;
        case vx::PreviewControl::Alimony:
            if (PageControl1->currentIndex() == pgPay)
                PageControl1->setCurrentIndex(pgAlimony);
            tint(elAlimony, true);
            break;
        case vx::PreviewControl::Min: tint(aeMin, true); break;
        case vx::PreviewControl::Pnpd: tint(aePNPD, true); break;
        case vx::PreviewControl::None: break;
        }
        vx::enableSave(*this, false);
        return;
    }
    if (!r.MissingDeduction.empty())
        vx::enableSave(*this, false);
    asSume->setText(Money2Text(r.Gross));
    asMin->setText(Money2Text(r.Applied));
    asDeduSume->setText(Money2Text(r.Deductions));
    asPay->setText(Money2Text(r.Net));
    asAlimony->setText(Money2Text(r.Alimony));
    for (std::size_t i = 0; i < r.Slots.size(); ++i) {
        sDeduCode[i]->setText(r.Slots[i].first);
        asDeduAmnt[i]->setText(Money2Text(r.Slots[i].second));
    }
}

void TPersonForm::eWageChange(QLineEdit* aSender)
{
    if (showing_ || ldMode == ldLOOKUP)
        return;
    ChangesPending = true;
    vx::enableSave(*this, true);
    tint(aSender, false);
    try {
        RecalcPayPreview();
    } catch (const EVexadorException& e) {
        ShowError(e.message());  // typing goes on; the save raises it again
    }
}

// ---- Browsers and picks ------------------------------------------------------------------

void TPersonForm::LookupStart(TKeyNumber aKeyNum, const QString& aKey)
{
    enum Column { Code, Account, Dept, Name };
    const QList<int> order = aKeyNum == keys::PERS::ControlAcctName ? QList<int>{Account, Code, Dept, Name}
                             : aKeyNum == keys::PERS::Dept          ? QList<int>{Dept, Code, Account, Name}
                             : aKeyNum == keys::PERS::Name          ? QList<int>{Name, Code, Account, Dept}
                                                                    : QList<int>{Code, Account, Dept, Name};
    const vx::RecordSearchColumns c = vx::keyOrderColumns(
        {QStringLiteral("Kodas"), QStringLiteral("Kontrolinė"), QStringLiteral("Padalinys"), QStringLiteral("Vardas")},
        {90, 70, 90, 256}, order, contentsRect().width(), 684, [](const void* aRecord) {
            const auto& p = *static_cast<const person_record_type*>(aRecord);
            return QStringList{p.PersonCode.text().trimmed(), p.ControlAcct.text().trimmed(), p.Dept.text().trimmed(),
                               p.Name.text().trimmed()};
        });
    search_.Start(GroupBox1, "LookupPerson", aKeyNum, aKey, c);
}

void TPersonForm::sbLookupClick(TLookupEdit* aEdit)
{
    if (ldMode != ldLOOKUP)
        return;
    const TKeyNumber key = aEdit == elCtrlAcct     ? keys::PERS::ControlAcctName
                           : aEdit == elDepartment ? keys::PERS::Dept
                           : aEdit == elPersonName ? keys::PERS::Name
                                                   : keys::PERS::PersonCode;
    LookupStart(key, aEdit->text());
}

void TPersonForm::pickInto(TLookupEdit* aEdit, db_type aFile, TKeyNumber aKey, const char* aName,
                           vx::RecordSearchColumns aColumns, std::function<bool(const void*)> aAccept,
                           std::function<QString(const void*)> aCode)
{
    if (ldMode == ldLOOKUP)
        return;
    vx::PickRequest r;
    r.File = Btr(aFile);
    r.Key = aKey;
    r.Start = aEdit->text();
    r.Columns = std::move(aColumns);
    r.Accept = std::move(aAccept);
    r.Picked = [this, aEdit, code = std::move(aCode)](const void* aRecord) {
        aEdit->setText(code(aRecord));
        aEdit->setModified(true);
        markChanged();
    };
    pick_.Start(GroupBox1, aName, r);
}

void TPersonForm::dbWageClick(int aEntry)
{
    const auto columns = vx::keyOrderColumns(
        {QStringLiteral("Kodas"), QStringLiteral("Aprašymas"), QStringLiteral("Tarifas"), QStringLiteral("Rūšis"),
         QStringLiteral("Mokesčiai"), QStringLiteral("Mokesčiai")},
        {80, 220, 80, 90, 80, 80}, {0, 1, 2, 3, 4, 5}, contentsRect().width(), 684, [](const void* aRecord) {
            const auto& w = *static_cast<const extra_payment_record_type*>(aRecord);
            return QStringList{w.Code.text().trimmed(), w.Name.text().trimmed(), Money2Text(w.Amount),
                               vx::pay::paymentKindCaption(w._Type), w.Deductions[0].text().trimmed(),
                               w.Deductions[1].text().trimmed()};
        });
    pickInto(elWageCode[std::size_t(aEntry)], dbWEXT, keys::WEXT::Code, "LookupWages", columns, {},
             [](const void* aRecord) {
                 return static_cast<const extra_payment_record_type*>(aRecord)->Code.text().trimmed();
             });
}

void TPersonForm::dbAlimonyClick()
{
    pickInto(
        elAlimony, dbWDED, keys::WDED::Code, "LookupDedu", vx::deductionPickColumns(contentsRect().width(), 684),
        [](const void* aRecord) {
            const char mode = static_cast<const deduction_record_type*>(aRecord)->Mode;
            return mode == tmxFROM_SUM || mode == tmxSEPARATE || mode == tmxFROM_NET;
        },
        [](const void* aRecord) { return static_cast<const deduction_record_type*>(aRecord)->Code.text().trimmed(); });
}

void TPersonForm::sbBankClick()
{
    const auto columns = vx::keyOrderColumns(
        {QStringLiteral("Kodas"), QStringLiteral("Pavadinimas")}, {90, 400}, {0, 1}, contentsRect().width(), 684,
        [](const void* aRecord) {
            const auto& b = *static_cast<const bank_record_type*>(aRecord);
            return QStringList{b.Code.text().trimmed(), b.Name.text().trimmed()};
        });
    pickInto(elAlimonyBank, dbBANK, keys::BANK::Code, "LookupFromBank", columns, {},
             [](const void* aRecord) { return static_cast<const bank_record_type*>(aRecord)->Code.text().trimmed(); });
}

bool TPersonForm::findBank(const QString& aCode, QString& aName)
{
    code_type c{};
    c.setText(aCode);
    aName.clear();
    if (c.isEmpty() || !vx::findEqual(*Btr(dbBANK), keys::BANK::Code, c.Chars, sizeof c.Chars))
        return false;
    aName = static_cast<const bank_record_type*>(Btr(dbBANK)->Data())->Name.text().trimmed();
    return true;
}

void TPersonForm::eAlimonyBankChange()
{
    QString name;
    if (Btr(dbBANK))
        findBank(elAlimonyBank->text().trimmed(), name);
    sAlimonyBankName->setText(name);
    if (!showing_ && elAlimonyBank->isModified())
        markChanged();
}

void TPersonForm::dbCtrlAcctClick()
{
    acctAsker_ = elCtrlAcct;
    if (QWidget* mainForm = vx::mainFormOf(this))
        vx::AskChartForAccount(mainForm, elCtrlAcct->text());
}

bool TPersonForm::event(QEvent* e)
{
    if (int(e->type()) == WM_DBPICKED) {
        const auto& m = *static_cast<const TWindowMessage*>(e);
        if (acctAsker_ == elCtrlAcct && ldMode != ldLOOKUP && Btr(dbACCT)) {
            const QString before = elCtrlAcct->text();
            vx::TakePickedAccount(*Btr(dbACCT), elCtrlAcct, m,
                                  [](const account_record_type& a) { return a.AccType == 'D'; });
            if (elCtrlAcct->text() != before) {
                ChangesPending = true;
                vx::enableSave(*this, true);
                if (QToolButton* cancel = Button(bbiCANCEL))
                    cancel->setEnabled(true);
            }
        }
        return true;
    }
    return TLookupForm::event(e);
}
