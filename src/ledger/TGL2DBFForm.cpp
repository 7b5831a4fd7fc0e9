// TTGl2DBFForm: the export dialog of the ledger exchange file (ledger/TGL2DBF.h).
#include "ledger/TGL2DBF.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerReportRows.h"
#include "ledger/RepGlJrn.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Lookup.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/MyForms.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>

namespace {

// Runs at program start and makes the dialog available under its class name.
const bool tGl2DBFFormRegistered =
    registerDialogClass<TTGl2DBFForm>(QStringLiteral("TTGl2DBFForm"), {.ShowAtOnce = true});

// The callers pass 10, the width of the journal and account fields in the exchange file.
TLookupEdit* buttonEdit(QWidget* aParent, const char* aName, const QString& aHint, int aLength)
{
    TLookupEdit* e = vx::codeEdit(aParent, QLatin1String(aName), aHint);
    e->setMaxLength(aLength);
    return e;
}

// Takes the date of the first or last entry in date order; when no record can be read it falls
// back to today.
int32_t dateOf(TVexaBtrieve& aHeaders, bool aFirst)
{
    aHeaders.SetKeyNumber(keys::GLTH::TransDate);
    const bool found = aFirst ? aHeaders.FirstRecord() : aHeaders.LastRecord();
    return found ? vx::rec<gl_trans_header_record_type>(aHeaders).TransDate : TodayDate;
}

QString mainCaptionOf(QWidget* aDialog)
{
    QWidget* main = vx::mainFormOf(aDialog);
    return main ? main->windowTitle() : QString();
}

}  // namespace

// Throws before any control is built when a needed table has no records. After that the order
// matters: the date edits sit on the two labels, which are already placed in the rows, and the
// starting values are set once the handlers are attached.
TTGl2DBFForm::TTGl2DBFForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TTGl2DBFForm"), QStringLiteral("ORŽ operacijų perdavimas"),
                     {bbiCOPY, bbiSAVE, bbiOUTLOOK, bbiCANCEL, _bbiEXIT})
{
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD});
    if (Btr(dbGLTH)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("ORŽ įrašo"));
    vx::requireLedgerFiles(*this);

    elFrJournal = buttonEdit(GroupBox1, "elFrJournal", QStringLiteral("Nuo žurnalo"), 10);
    elToJournal = buttonEdit(GroupBox1, "elToJournal", QStringLiteral("Iki žurnalo"), 10);
    elWithAcct = buttonEdit(GroupBox1, "elWithAcct", QStringLiteral("Su sąskaita"), 10);
    elPath = new TLookupEdit(GroupBox1);
    elPath->setObjectName(QStringLiteral("elPath"));
    auto* frImage = new QLabel(GroupBox1);
    frImage->setObjectName(QStringLiteral("frImage"));
    auto* toImage = new QLabel(GroupBox1);
    toImage->setObjectName(QStringLiteral("toImage"));
    const QString to = QStringLiteral("Iki");
    Fields->addRow(QStringLiteral("Nuo datos"), vx::pairRow(GroupBox1, frImage, toImage, to));
    Fields->addRow(QStringLiteral("Nuo žurnalo"), vx::pairRow(GroupBox1, elFrJournal, elToJournal, to));
    Fields->addRow(QStringLiteral("Su sąskaita"), elWithAcct);
    Fields->addRow(QStringLiteral("Į failą"), elPath);
    dtFrDate = new TDemoDate(frImage);
    dtToDate = new TDemoDate(toImage);
    resize(520, 280);

    for (TDemoDate* c : {dtFrDate, dtToDate})
        c->setOnChange([this](QObject*) { dtDateChange(); });
    for (TLookupEdit* e : {elFrJournal, elToJournal})
        vx::onSearch(e, [this, e] { sbJournalClick(e); });
    vx::onSearch(elWithAcct, [this] { sbAcctClick(); });
    vx::onSearch(elPath, [this] { sbPathClick(); });
    if (QToolButton* mail = Button(bbiOUTLOOK)) {
        mail->setToolTip(QStringLiteral("Siųsti"));
        // Nothing has been written yet, so there is no file to send; F10Click enables the button
        // after a successful run.
        mail->setEnabled(false);
        // Drops the connections from this button to the dialog, so that a click reaches
        // OutlookClick alone.
        mail->disconnect(this);
        connect(mail, &QToolButton::clicked, this, [this] { OutlookClick(); });
    }
    ControlsBuilt();

    TVexaBtrieve& glth = *Btr(dbGLTH);
    // The starting range spans the whole ledger: first to last entry date and, below, first to
    // last journal.
    dtFrDate->setDate(IntDate2DateTime(dateOf(glth, true)));
    dtToDate->setDate(IntDate2DateTime(dateOf(glth, false)));
    const vx::LedgerCodeRange journals = vx::journalCodeRange(*Btr(dbGLJL));
    elFrJournal->setText(journals.First);
    elToJournal->setText(journals.Last);
    elPath->setText(QDir(ProgramRoot).filePath(QString::fromLatin1(vx::kGlExchangeFileName)));
    dtDateChange();
    PostAfterCreate();
}

// Append stays false here, because F10Click decides it from the user's answer. The account and
// path are trimmed, so a blank account counts as no filter.
vx::GlExportRequest TTGl2DBFForm::Request() const
{
    vx::GlExportRequest r;
    r.From = DateTime2IntDate(dtFrDate->Date());
    r.To = DateTime2IntDate(dtToDate->Date());
    r.FrJournal = elFrJournal->text();
    r.ToJournal = elToJournal->text();
    r.WithAcct = elWithAcct->text().trimmed();
    r.Path = elPath->text().trimmed();
    return r;
}

// Equal dates are valid and mean a single day. A reversed range colours both edits and disables
// the run button, which keeps such a range from being started there.
void TTGl2DBFForm::dtDateChange()
{
    const bool ok = dtToDate->Date() >= dtFrDate->Date();
    const QColor c = ok ? QApplication::palette().base().color() : kDateErrorColor;
    dtFrDate->setColor(c);
    dtToDate->setColor(c);
    if (QToolButton* run = RunButton())
        run->setEnabled(ok);
}

// Settles what to do with an existing file before the run starts, then exports inside Run. An
// empty path, a run in progress or a refused licence ends it without a message from here.
void TTGl2DBFForm::F10Click()
{
    if (inProgress || !CheckLicence(pwREPORT))
        return;
    vx::GlExportRequest request = Request();
    if (request.Path.isEmpty())
        return;
    if (QFileInfo::exists(request.Path)) {
        switch (CustomMessageDialog(QStringLiteral("Failas ") + request.Path + QStringLiteral(" jau yra"),
                                    QStringLiteral("Patvirtinkite"), QStringLiteral("Grįžti"),
                                    QStringLiteral("Papildyti"), QStringLiteral("Perrašyti"), siQuestion, 3, this)) {
        // The answers follow the order of the captions: 2 appends, 3 overwrites, and anything else
        // goes back without writing.
        case 2:
            try {
                // Checked here so that an unsuitable file is reported before the run begins. The
                // export checks again, as it reads the file anew.
                vx::ValidateGlExchangeFile(request.Path);
            } catch (const EVexadorException& e) {
                ShowInfo(e.message());
                return;
            }
            request.Append = true;
            break;
        case 3: break;
        default: return;
        }
    }
    QToolButton* mail = Button(bbiOUTLOOK);
    // Remembered because a run that is stopped or adds nothing leaves DBFileName on the earlier
    // file, which can then still be sent.
    const bool mailWas = mail && mail->isEnabled();
    if (mail)
        mail->setEnabled(false);
    bool done = false;
    // The body uses the locals by reference and done is read right after the call, so it has to be
    // finished when Run returns.
    Run(QStringLiteral("Operacijų perdavimas"), [&] {
        vx::GlExportResult result;
        try {
            result = vx::exportGlTransactions({Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)}, request,
                                              TodayIntDate(), Hooks());
        } catch (const vx::RunStopped&) {
            return;
        } catch (const EVexadorException& e) {
            // Only the "nothing to append" case is handled here; other errors go on to Run.
            if (e.ErrorCode() != 1097)
                throw;
            ShowInfo(e.message());  // nothing new to append: the file stays as it was
            return;
        }
        // Set after the export has returned, so a failed or stopped run does not change which file
        // is sent.
        DBFileName = request.Path;
        // Reached when a new file was written without rows: the message appears and done stays
        // false, so this run does not enable the mail button by itself.
        if (result.Rows == 0) {
            ShowInfo(EVexadorException(1097).message());
            return;
        }
        done = true;
        StatusText()->setText(QStringLiteral("Operacijos perduotos sėkmingai."));
    });
    if (mail)
        mail->setEnabled(done || mailWas);
}

// Starts the desktop's mail program without waiting for it. If the program is not found or does
// not start, a message box shows the file's path, so the user can attach it by hand.
void TTGl2DBFForm::OutlookClick()
{
    QToolButton* mail = Button(bbiOUTLOOK);
    if (mail)
        mail->setEnabled(false);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    const QString subject = QStringLiteral("Operacijų perdavimas") + QStringLiteral(" (") + mainCaptionOf(this) +
                            QLatin1Char(')');
    // No shell between: the path goes to the mail program as one argument.
    if (program.isEmpty() ||
        !QProcess::startDetached(program, {QStringLiteral("--subject"), subject, QStringLiteral("--attach"),
                                           QDir::toNativeSeparators(DBFileName), QStringLiteral("Vexador")}))
        vx::showMessageBox(windowTitle(), QDir::toNativeSeparators(DBFileName));
    if (mail)
        mail->setEnabled(true);
}

void TTGl2DBFForm::sbJournalClick(TLookupEdit* aEdit)
{
    // A set pointer means a journal list is already open, so a second click does not open another.
    if (LookupFromJournal)
        return;
    // Besides noting the edit, this takes Active off elWithAcct, so an account picked later is not
    // put into the account field.
    Active = aEdit;
    vx::pickLedgerCode(journalLookup_, *this, vx::LookupOf::Journals, aEdit, GroupBox1, 384);
}

// The chart answers later with a WM_DBPICKED message, which event() accepts only while Active is
// elWithAcct. Clearing Active in the open export dialogs first leaves this one as the sole taker.
// The loop covers this dialog too, so Active must be set after it.
void TTGl2DBFForm::sbAcctClick()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* other = qobject_cast<TTGl2DBFForm*>(w))
            other->Active = nullptr;
    Active = elWithAcct;
    if (QWidget* mainForm = vx::mainFormOf(this))
        vx::AskChartForAccount(mainForm, elWithAcct->text());
}

// Replaces the folder and keeps the file name: /a/GL_TRANS.DBF with folder /b becomes
// /b/GL_TRANS.DBF. An empty result or the same folder leaves the text as typed.
void TTGl2DBFForm::sbPathClick()
{
    const QFileInfo path(elPath->text().trimmed());
    // Disabled while the folder dialog is open, so the path it started from cannot be edited
    // meanwhile.
    elPath->setEnabled(false);
    const QString folder = SelectFolder(QStringLiteral("Į failą"), path.absolutePath());
    elPath->setEnabled(true);
    if (!folder.isEmpty() && QDir(folder) != QDir(path.absolutePath()))
        elPath->setText(QDir(folder).filePath(path.fileName()));
}

// The base class sees each event first. A pick message counts as handled even when it is dropped
// because the account field did not ask for it.
bool TTGl2DBFForm::event(QEvent* e)
{
    const bool handled = TLedgerRunForm::event(e);
    if (e->type() != QEvent::Type(WM_DBPICKED))
        return handled;
    // The cast relies on the type check above. The filter admits accounts of type 'D' only, so
    // other accounts picked in the chart are not accepted.
    if (Active == elWithAcct && Btr(dbACCT))
        vx::TakePickedAccount(*Btr(dbACCT), elWithAcct, *static_cast<TWindowMessage*>(e),
                              [](const account_record_type& a) { return a.AccType == 'D'; });
    return true;
}
