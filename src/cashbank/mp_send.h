#pragma once
// TMPSendForm, "Mokėjimo nurodymus ---> e-banką": writes the payment orders or direct
// debits (mpType, set by the opener) whose codes lie between "Nuo" and "Iki" into the file
// a bank's e-banking system reads; the bank picked from the fixed list of nine decides the
// format. It never changes a record. The payment order dialog opens it modally with the
// range filled; a run that succeeds closes it with mrOk and says so on the dialog's and the
// owner's status bar and in a box naming the file and the number of orders written; a
// refusal or a failure leaves it open and writes no file. UI thread only.
#include "cashbank/BankOrderWalk.h"
#include "cashbank/MP_Low.h"
#include "shell/RecordPicker.h"

#include <QDomDocument>
#include <QPointer>
#include <QStringList>
#include <map>

class QComboBox;
class QGroupBox;
class QTreeWidget;
class QTreeWidgetItem;

class TMPSendForm : public TMpLowForm {
    Q_OBJECT
public:
    // The bank items in list order; the index picks the writer.
    enum TBankItem { biVB, biNORD_LB, biSNORAS, biSAMPO, biSB, biPAREX, biHANSA, biLITAS, biSEPA };
    static const QStringList& BankItems();
    // The extension the "LITAS" file is given.
    static inline const QString kMokesisExt = QStringLiteral(".mokesis");

    explicit TMPSendForm(QWidget* aOwner);

    // The export: the range keys from the two edits, the writer of the chosen bank, the
    // completion text, the close with mrOk. Raises (the dialog stays open) for a bank not in
    // the list, a range without orders (1097), an order that cannot be paid and every file
    // failure; a declined replacement of the "LITAS" file ends it without a word.
    void OKClick();
    // The index of the bank item the list holds now: the one picked, or the item its text
    // names exactly; -1 for any other text.
    int BankIndex() const;
    // The path the "LITAS" file is written to: aPath with the extension ".mokesis".
    static QString MokesisPath(const QString& aPath);
    // The path a stored default names on this system: empty for none; a path of another
    // system's folders becomes its file name in the spool folder, a relative one lies there.
    static QString LocalPath(const QString& aStored);

    // What a run wrote: the file (the SEPA writer gives it its own extension) and the orders.
    struct Written {
        QString Path;
        int Orders = 0;
    };
    // The completion box of a run of kind aKind.
    static QString CompletionText(char aKind, const Written& aWritten);
    // The SEPA file's own name: "SEPA_", the range's first order code and the date
    // (yyyymmdd), ".XML"; without a first code, "SEPA_" and the date.
    static QString SepaFileName(const QString& aFromCode, int32_t aDate);

    // An order's code into "Nuo" or "Iki", shown without its blanks. Until the bound is typed
    // over, the range is bounded by the order's own stored code: the shown text keyed anew
    // would miss a number stored in another form than the company's key mode gives it (the
    // periodic copies' right-aligned numbers in a company that keys them as typed, a number
    // typed with leading blanks).
    void setBoundCode(TLookupEdit* aBound, const long_code_type& aStored);

    // The code lookup of "Nuo" or "Iki" (their right buttons).
    void sbMPClick(TLookupEdit* aEdit);
    void LookupStart(TKeyNumber aKeyNum, const QString& aKey) override;
    void LookupMPDblClick();
    void LookupMPCancelClick();
    bool LookupOpen() const;
    // The folder of the file (the path's right button).
    void sbPathClick();

    // The SEPA document's tree (vx::ShowXmlDocument and kin over tvXML).
    void ShowXmlDocument(const QDomDocument& aDocument, QTreeWidget* aTree);
    QTreeWidgetItem* AddXmlNode(const QDomNode& aNode, QTreeWidgetItem* aParent);
    QDomNode TreeNodeXml(const QTreeWidgetItem* aNode) const;

    // "Vykdyti" is the panel's copy button.
    void CopyStart() override;

    QComboBox* cbBank = nullptr;
    TLookupEdit* elFrMP = nullptr;
    TLookupEdit* elToMP = nullptr;
    TLookupEdit* elPath = nullptr;
    QTreeWidget* tvXML = nullptr;
    QDomDocument XMLDocument;
    TLookupListView* LookupMP = nullptr;
    vx::RecordPicker orderPicker_{*this, LookupMP, vx::keptList};
    QGroupBox* GroupBox1 = nullptr;
    // Opens the file a writer writes; a test's may fail its writes.
    vx::BankFileOpen OpenOutput;

protected:
    bool FormClose() override;
    // The SEPA credit-transfer file, then its document in tvXML.
    virtual Written WriteSepaOrders(const QString& aPath, const vx::BankOrderRange& aRange);

private:
    void buildControls();
    void loadDefaults();
    // The path follows the bank: SEPA's own name while the path is the settings' or one made
    // here; any other bank gets the settings' path back. A typed path is kept.
    void followBank();
    QString settingsPath_;
    QString madePath_;
    vx::BankFileOptions fileOptions();
    Written runWriter(int aBank, const QString& aPath, const vx::BankOrderRange& aRange);
    void showCompletion(const Written& aWritten);
    void showSepaDocument(const QString& aPath);
    // After the order list went: the chosen order's bare code into the edit (empty when none
    // was chosen); then the dialog's order read again and the edit focused.
    void orderPicked(int32_t position);
    // The key image a bound gives the range: its kept order's, else its text's.
    void boundKey(const TLookupEdit* aBound, TKeyBuff& aKey) const;
    void LookupMPEnd();

    QWidget* fieldsPanel_ = nullptr;
    QPointer<TLookupEdit> lookupEdit_;
    std::map<const TLookupEdit*, long_code_type> keptCodes_;
    bool choosingFolder_ = false;
};
