#pragma once
// The payroll and fixed-asset walk's fixture: the first month's installation and hands, with
// the steps of a month of pay for one person and of one asset. Each step reads only what the
// windows show and the files they say they wrote; the figures checked are worked out by hand
// in the step's comment.
#include "scenario/FirstMonth.h"

#include "shell/ShellOpen.h"

namespace scenario {

class PayrollAssets : public FirstMonth {
protected:
    void SetUp() override
    {
        FirstMonth::SetUp();
        // Nothing is opened in another program: the files the windows would open are noted.
        vx::setShellOpener([this](const QString& aFile) {
            opened << aFile;
            return true;
        });
    }
    void TearDown() override
    {
        vx::setShellOpener({});
        FirstMonth::TearDown();
    }

    // A filled record window grabbed, saved by its button (the save taken: the window back in
    // lookup) and closed.
    void saveAndClose(TLookupForm* aForm, const QString& aShot)
    {
        shot(aForm, aShot);
        press(aForm, bbiSAVE);
        EXPECT_EQ(aForm->ldMode, ldLOOKUP) << aShot.toStdString() << ": " << boxes.texts().join(u'|').toStdString();
        boxes.clear();
        closeWindow(aForm);
    }
    // A journal-entry form's lines as it shows them: "<account> <debit>/<credit>".
    static QStringList entryRows(TGLForm& aEntry)
    {
        QStringList rows;
        for (int r = 0; r < aEntry.tdList().Count(); ++r)
            rows << aEntry.Cell(TGLForm::colAccount, r) + u' ' + aEntry.Cell(TGLForm::colDebit, r) + u'/' +
                        aEntry.Cell(TGLForm::colCredit, r);
        return rows;
    }
    // The lines of the journal's last entry, the journal window opened from the ribbon.
    QStringList lastEntryRows()
    {
        auto* journal = openFromRibbon<TGLForm>(u"Kasdieniai"_s, u"Operacijų"_s, u"Registravimas"_s);
        if (!journal)
            return {};
        press(journal, bbiLAST);
        const QStringList rows = entryRows(*journal);
        closeWindow(journal);
        return rows;
    }
    // A written PDF read as a person reads it: its text, its page count in aPages, and its
    // pages rendered beside the screenshots (kept when the test fails) as <number>-<aShot>[-page<n>].png.
    QString readPdf(const QString& aPdf, const QString& aShot, int* aPages = nullptr);
    // The newest report viewer grabbed, its text read, its PDF written by its PDF button
    // (the file it names in its status line) and read; the viewer closed.
    struct Viewed {
        QString caption;
        QString text;
        QString pdf;
        QString pdfText;
        int pages = -1;
    };
    Viewed viewReport(const QString& aShot);
    // The file a window's status line names after aLead ("PDF failas: "); empty when it names none.
    static QString noted(const QString& aNote, const QString& aLead);

    QStringList opened;  // the files the windows asked the desktop to open

public:
    void setUpBooks();
    void makeTaxCodes();
    void makePayCode();
    void makePerson();
    void payAdvance();
    void accruePay();
    void bookPayEntry();
    void printSlips();
    void makeWageCashOrders();
    void readPayrollSummary();
    void makeSamFiles();
    void makeAsset();
    void runDepreciation();
    void readAssetList();
    void printAssetTemplates();
    void printAcceptanceAct();
};

}  // namespace scenario
