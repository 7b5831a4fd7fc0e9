#pragma once
// TInvoiceEdiForm, the small base of the two EDI export dialogs of an invoice: the invoice
// field the invoice window fills, the tree of the last built document, the export folder
// field with its picker and the folder remembered per user, the status line, and the run
// that builds, shows and writes the document. A descendant builds its document; the file is
// written only after the whole document was built, so a refused invoice leaves no file.
// UI thread only.
#include "ledger/CustForm.h"

#include <QDomDocument>
#include <QString>
#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QTreeWidget;
class TLookupEdit;

namespace vx {
struct EdiFiles;
}

class TInvoiceEdiForm : public TCustForm {
    Q_OBJECT
public:
    // What tells the two exports apart.
    struct Kind {
        const char* Name;         // form name
        const char* Caption;
        TsbName SendButton;       // runs OKClick
        const char* FolderTitle;  // of the folder chooser
        const char* SettingsKey;  // under the dialog's key: "<key>/Path"
        const char* Extension;    // of the written file
    };
    TInvoiceEdiForm(QWidget* aOwner, const Kind& aKind, const QString& aDefaultFolder);

    // Builds the document of the invoice in elInvoice, shows it and writes it into the
    // folder of elPath. A numbered error is put in the status line and raised on; the send
    // button is enabled again on every way out.
    void OKClick();
    // The folder chooser, started at the folder part of elPath; a new folder keeps the
    // name part after elPath's last separator.
    void sbPathClick();

    // The file a send writes now (empty without a folder).
    QString TargetFileName() const;
    // The remembered export folder.
    const QString& ediPath() const { return ediPath_; }
    QString StatusText() const;
    const QDomDocument& Document() const { return XMLDocument; }

    // Fills a tree with the document, one item per element (and, with aDeclaration, per
    // processing instruction); text nodes are left out, comments dropped, an element that
    // holds no element its name, " = " and its text in double quotes; all expanded.
    static void FillTree(QTreeWidget& aTree, const QDomDocument& aDoc, bool aDeclaration);

    QLabel* lInvoice = nullptr;
    QLineEdit* elInvoice = nullptr;
    QTreeWidget* tvXML = nullptr;
    QLabel* lPath = nullptr;
    TLookupEdit* elPath = nullptr;
    QLabel* statusLine = nullptr;
    QDomDocument XMLDocument;

protected:
    // The document of the invoice with that code; raises the numbered errors of the
    // format's checks. aStarted gets the document once its root exists.
    virtual QDomDocument BuildDocument(vx::EdiFiles& aFiles, const QString& aInvoiceCode,
                                       const std::function<void(const QDomDocument&)>& aStarted) = 0;
    // Whether the tree also shows the XML declaration.
    virtual bool TreeShowsDeclaration() const { return false; }
    // The dialog's own group in the per-user settings (its window place lies below it).
    QString DialogKey() const;
    // Room for a descendant's own controls, in row 1 of the group box's grid.
    QGridLayout* grid = nullptr;
    QWidget* GroupBox1 = nullptr;

private:
    QString settingsPathKey() const;
    void setStatus(const QString& aText);
    void rememberFolder(const QString& aFile);

    Kind kind_;
    QString ediPath_;
};
