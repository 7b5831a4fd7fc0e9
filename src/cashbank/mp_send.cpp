/*
 * Builds the dialog, turns its two code fields into range keys and hands them, with the path and
 * the chosen bank, to one of the file writers. Control runs from the copy button through OKClick
 * to runWriter, then to showCompletion and done; a writer's exception skips the last two, so the
 * dialog stays open. The path field has two remembered automatic values, settingsPath_ and
 * madePath_, and followBank replaces its text only while it still equals one of them. The code
 * lookup and the export each refuse to start while the other is active. A SEPA file is read back
 * into XMLDocument, whose nodes the tree items carry.
 */
#include "cashbank/mp_send.h"

#include "cashbank/BankFileFormats.h"
#include "cashbank/MoneyDocEdits.h"
#include "cashbank/OrderList.h"
#include "cashbank/SepaOrders.h"
#include "cashbank/XmlTree.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DocStatus.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/RecordBrowser.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kFormWidth = 460;
constexpr int kTreeHeight = 260;  // the written document's tree
constexpr int kCodeLength = 20;
// As long as the longest item, NORD/LB. A longer item added to the list would be cut in the edit,
// and BankIndex would no longer match its text.
constexpr int kBankLength = 7;

// The folder part and the file part of a path; stored paths may use either separator.
QString folderOf(const QString& aPath) { return QFileInfo(aPath).absolutePath(); }
QString fileNameOf(const QString& aPath) { return QFileInfo(aPath).fileName(); }

// A click on the bank's text opens the list too: the items are few and a user looks for
// them there, not on the small arrow.
class ListOnClick : public QObject {
public:
    // The list is also the parent, so the filter cannot outlive the widget it points to.
    explicit ListOnClick(QComboBox* aList) : QObject(aList), list_(aList) {}

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        // A disabled list stays shut. The event is passed on afterwards, so the edit still handles
        // the click itself.
        if (aEvent->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(aEvent)->button() == Qt::LeftButton && list_->isEnabled())
            list_->showPopup();
        return QObject::eventFilter(aWatched, aEvent);
    }

private:
    QComboBox* list_;
};

}  // namespace

const QStringList& TMPSendForm::BankItems()
{
    // The order must match TBankItem, because runWriter switches on the index: HANSA at index 6 is
    // biHANSA.
    static const QStringList items = {QStringLiteral("VB"),    QStringLiteral("NORD/LB"), QStringLiteral("SNORAS"),
                                      QStringLiteral("SAMPO"), QStringLiteral("ŠB"),      QStringLiteral("PAREX"),
                                      QStringLiteral("HANSA"), QStringLiteral("LITAS"),   QStringLiteral("SEPA")};
    return items;
}

TMPSendForm::TMPSendForm(QWidget* aOwner)
    : TMpLowForm(aOwner, QStringLiteral("TMPSendForm"), {bbiCOPY, bbiSAVE, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Mokėjimo nurodymus ---> e-banką"));
    buildControls();
    // The files are opened before Btr(dbMPTH) is fetched; the two code edits and the lookup then
    // share that one file object.
    OpenBtrs({dbCUST, dbMPTH});
    ldBtr = Btr(dbMPTH);
    ldBtr->SetKeyNumber(keys::MPTH::CodeOrderType);
    elFrMP->fBtr = ldBtr;
    elToMP->fBtr = ldBtr;
    ControlsBuilt();
    // Comes after buildControls, since it writes into the bank and path widgets and ends in
    // followBank, which needs them.
    loadDefaults();
    if (QToolButton* run = Button(bbiCOPY)) {
        run->setToolTip(QStringLiteral("Vykdyti"));
        run->setEnabled(true);
    }
}

void TMPSendForm::buildControls()
{
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* outer = new QVBoxLayout(GroupBox1);
    outer->setContentsMargins(0, 0, 0, 0);
    // The fields make way for the code lookup, which takes the whole group box.
    fieldsPanel_ = new QWidget(GroupBox1);
    fieldsPanel_->setObjectName(QStringLiteral("Fields"));
    outer->addWidget(fieldsPanel_);
    auto* box = new QVBoxLayout(fieldsPanel_);
    auto* fields = new QFormLayout;
    box->addLayout(fields);

    cbBank = new QComboBox(fieldsPanel_);
    cbBank->setObjectName(QStringLiteral("cbBank"));
    cbBank->setEditable(true);
    // Typed text never becomes an item, so the indices keep standing for the values of TBankItem.
    cbBank->setInsertPolicy(QComboBox::NoInsert);
    cbBank->lineEdit()->setMaxLength(kBankLength);
    cbBank->setValidator(new vx::UpperCaseValidator(cbBank));
    cbBank->addItems(BankItems());
    cbBank->lineEdit()->installEventFilter(new ListOnClick(cbBank));
    // Connected after the items are added, so filling the list does not trigger it. Until elPath
    // exists, followBank returns at once.
    connect(cbBank, &QComboBox::currentTextChanged, this, [this] { followBank(); });
    fields->addRow(QStringLiteral("Bankas"), cbBank);

    auto codeEdit = [this](const char* aName, const QString& aHint) {
        auto* e = new TLookupEdit(fieldsPanel_);
        e->setObjectName(QLatin1String(aName));
        e->setMaxLength(kCodeLength);
        e->setValidator(new vx::UpperCaseValidator(e));
        e->setToolTip(aHint);
        e->LeftButton()->setVisible(false);
        e->RightButton()->setProperty("ImageIndex", 0);
        connect(e->RightButton(), &QAction::triggered, this, [this, e] { sbMPClick(e); });
        // textEdited comes from typing and not from setText, so a code placed by setBoundCode
        // keeps its stored form until the user changes the field.
        connect(e, &QLineEdit::textEdited, this, [this, e] { keptCodes_.erase(e); });
        return e;
    };
    elFrMP = codeEdit("elFrMP", QStringLiteral("Nuo mokėjimo nurodymo"));
    // Only the first bound is followed, because its code is part of the SEPA file name.
    // textChanged also covers codes set by the program.
    connect(elFrMP, &QLineEdit::textChanged, this, [this] { followBank(); });
    elToMP = codeEdit("elToMP", QStringLiteral("Iki mokėjimo nurodymo"));
    fields->addRow(QStringLiteral("Nuo"), elFrMP);
    fields->addRow(QStringLiteral("Iki"), elToMP);

    elPath = new TLookupEdit(fieldsPanel_);
    elPath->setObjectName(QStringLiteral("elPath"));
    elPath->setToolTip(QStringLiteral("Patalpinti atsarginę kopiją į"));
    elPath->LeftButton()->setVisible(false);
    elPath->RightButton()->setProperty("ImageIndex", 0);
    connect(elPath->RightButton(), &QAction::triggered, this, [this] { sbPathClick(); });
    fields->addRow(QStringLiteral("Į failą"), elPath);

    tvXML = new QTreeWidget(fieldsPanel_);
    tvXML->setObjectName(QStringLiteral("tvXML"));
    tvXML->setHeaderHidden(true);
    tvXML->hide();  // shown once a document is in it
    box->addWidget(tvXML, 1);

    LookupMP = vx::makeRecordBrowser(GroupBox1, "LookupMP");

    const int navHeight = NavPanel ? NavPanel->height() : 0;
    // Only the width is fixed. The height must stay free, because ShowXmlDocument later enlarges
    // the window by the tree.
    setFixedWidth(kFormWidth);
    resize(kFormWidth, GroupBox1->sizeHint().height() + navHeight + 8);
}

void TMPSendForm::loadDefaults()
{
    const QString bank = Kbl2String(vx::countedTextAt(DefaultMP2, vx::gnrl::BankFileBankAt, vx::gnrl::BankFileBankMax));
    // A stored bank that is not in the list gives -1 and no selection; its text is still shown by
    // the next line, and OKClick then refuses it.
    cbBank->setCurrentIndex(BankItems().indexOf(bank));
    cbBank->setEditText(bank);
    settingsPath_ = LocalPath(Kbl2String(vx::countedTextAt(DefaultMP2, vx::gnrl::BankFilePathAt, vx::gnrl::BankFilePathMax)));
    elPath->setText(settingsPath_);
    // Needed although changing the bank may already have called followBank: at that moment the
    // stored path was not yet in the field, so a SEPA name would have been made in the spool
    // folder instead of the settings' folder.
    followBank();
}

QString TMPSendForm::SepaFileName(const QString& aFromCode, int32_t aDate)
{
    const QString code = aFromCode.trimmed();
    // The second underscore belongs to the code, so an empty code leaves no doubled one. The code
    // passes through DocumentFileNamePart because it becomes part of a file name.
    return QStringLiteral("SEPA_") + (code.isEmpty() ? QString() : DocumentFileNamePart(code) + u'_') +
           QString::number(aDate) + QStringLiteral(".XML");
}

void TMPSendForm::followBank()
{
    if (!elPath || !elFrMP)
        return;  // still being built
    const QString path = elPath->text();
    if (path != settingsPath_ && path != madePath_)
        return;
    if (BankIndex() != biSEPA) {
        if (!madePath_.isEmpty() && path == madePath_)
            elPath->setText(settingsPath_);
        return;
    }
    // The made name goes into the folder of the path now shown, so only the file name changes; an
    // empty path falls back to the spool folder.
    const QString folder = path.isEmpty() ? SpoolFolder : QFileInfo(path).path();
    // Remembered as well as shown, so the next change of bank or first code recognises the path as
    // its own and may replace it.
    madePath_ = QDir(folder).filePath(SepaFileName(elFrMP->text(), TodayIntDate()));
    elPath->setText(madePath_);
}

QString TMPSendForm::LocalPath(const QString& aStored)
{
    QString path = aStored.trimmed();
    if (path.isEmpty())
        return {};
    // The settings' own default and files of an old installation name another system's
    // folders ("\VEXADOR\VILN.TXT", "C:\..."): the file goes to the program's spool folder.
    const bool drive = path.size() > 1 && path[1] == u':';
    // Tested before the separators are converted, so only a leading backslash counts. A path that
    // starts with a forward slash is not foreign and stays where it points.
    const bool foreign = drive || path.startsWith(QLatin1Char('\\'));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The drive's two characters are cut first, so C:\OUT\A.TXT and C:A.TXT both end as A.TXT in
    // the spool folder.
    if (foreign)
        return QDir(SpoolFolder).absoluteFilePath(QFileInfo(path.mid(drive ? 2 : 0)).fileName());
    // An absolute path comes back unchanged; a relative one such as OUT\A.TXT, by now OUT/A.TXT,
    // lands below the spool folder.
    return QDir(SpoolFolder).absoluteFilePath(path);
}

// ---- The export ----------------------------------------------------------------------------

int TMPSendForm::BankIndex() const
{
    // An editable list can keep its index while its text is typed over, so the index counts only
    // if its item still reads as shown. Otherwise the text is looked up, with case respected.
    const QString text = cbBank->currentText();
    const int picked = cbBank->currentIndex();
    if (picked >= 0 && cbBank->itemText(picked) == text)
        return picked;
    return int(BankItems().indexOf(text));
}

QString TMPSendForm::MokesisPath(const QString& aPath) { return vx::withExtension(aPath, kMokesisExt); }

void TMPSendForm::CopyStart() { OKClick(); }

void TMPSendForm::OKClick()
{
    // A second trigger during a run, or one while the lookup covers the fields, is ignored without
    // a message.
    if (LookupOpen() || inProgress)
        return;
    vx::BankOrderRange range;
    boundKey(elFrMP, range.From);
    boundKey(elToMP, range.To);
    QString path = elPath->text().trimmed();
    const int bank = BankIndex();
    if (bank < 0)
        throw EVexadorException(1133, QStringLiteral("Banko \"") + cbBank->currentText() +
                                          QStringLiteral("\" sąraše nėra: pasirinkite banką iš sąrašo."));
    if (path.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Į failą"));
    // The extension is settled before the existence check, so the question names the very file
    // that will be replaced.
    if (bank == biLITAS) {
        path = MokesisPath(path);
        if (QFileInfo::exists(path) &&
            ConfirmYesNo(QStringLiteral("Failas ") + path + QStringLiteral(" jau yra. Pakeisti jį nauju?")) !=
                vx::mrYes)
            return;
    }
    // Every failure in a writer arrives as an exception, so the completion text and mrOk are
    // reached only after a finished run.
    const Written written = runWriter(bank, path, range);
    showCompletion(written);
    done(vx::mrOk);
}

vx::BankFileOptions TMPSendForm::fileOptions()
{
    // The bar moves in hundredths of the range: a step per order would repaint per order.
    auto pending = std::make_shared<int>(0);
    // Both counters are shared pointers because the hooks are used after this method has returned,
    // and the start and step hooks must work on the same two numbers.
    auto chunk = std::make_shared<int>(1);
    vx::BankFileOptions options;
    options.Open = OpenOutput;
    // A range of 1000 orders gives a chunk of 10; one of 40 would give 0 and is raised to 1, so
    // each order then moves the bar.
    options.Hooks.progressStart = [this, chunk, pending](int aMax, const QString& aTitle) {
        *chunk = std::max(1, aMax / 100);
        *pending = 0;
        ProgressStart(aTitle, aMax);
    };
    options.Hooks.progressStep = [this, chunk, pending] {
        // Steps collect until a chunk is full and are passed on as one: with a chunk of 10, nine
        // calls only count and the tenth moves the bar by 10.
        if (++*pending >= *chunk) {
            ProgressStep(*pending);
            *pending = 0;
        }
    };
    options.Hooks.progressStop = [this] { ProgressStop(); };
    return options;
}

TMPSendForm::Written TMPSendForm::runWriter(int aBank, const QString& aPath, const vx::BankOrderRange& aRange)
{
    const vx::BankOrderSource source{Btr(dbMPTH), Btr(dbCUST), mpType};
    const vx::BankFileOptions options = fileOptions();
    // The guard below clears the flag on every way out, a writer's exception included. Left set,
    // it would block the export, the lookup and the folder choice for as long as the dialog lives.
    inProgress = true;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{inProgress};
    switch (aBank) {
    case biVB:
    case biNORD_LB:
    case biSAMPO:
    case biSB:
    case biPAREX:
    case biHANSA: {
        // These six banks share one writer and differ by variant: SAMPO takes 1, ŠB 3, PAREX and
        // HANSA 4, and VB and NORD/LB 0.
        const int variant = aBank == biSAMPO ? 1 : aBank == biSB ? 3 : aBank == biPAREX || aBank == biHANSA ? 4 : 0;
        try {
            return {aPath, WriteCsvOrders(variant, aPath, aRange, source, options)};
        } catch (const EVexadorException& e) {
            // Error codes 3 and 5 send the user to the path field. The exception is raised again,
            // so the dialog is not closed as if the run had succeeded.
            if (e.ErrorCode() == 3 || e.ErrorCode() == 5)
                elPath->setFocus();
            throw;
        }
    }
    case biSNORAS: return {aPath, WriteFixedBankOrders(aPath, aRange, source, options)};
    case biLITAS: return {aPath, WriteTabBankOrders(aPath, aRange, source, options)};
    case biSEPA: return WriteSepaOrders(aPath, aRange);
    // OKClick has already refused an index of -1, so a bank from the list does not get here.
    default: return {};
    }
}

TMPSendForm::Written TMPSendForm::WriteSepaOrders(const QString& aPath, const vx::BankOrderRange& aRange)
{
    // Nothing of an earlier run stays in view.
    tvXML->clear();
    // Replaced only after the tree was emptied, because the tree items carry nodes of the old
    // document.
    XMLDocument = QDomDocument();
    vx::SepaFileResult written;
    try {
        written = vx::WriteSepaFile(aPath, aRange, {Btr(dbMPTH), Btr(dbCUST), mpType}, fileOptions());
    } catch (const EVexadorException& e) {
        if (e.ErrorCode() == 3 || e.ErrorCode() == 5)
            elPath->setFocus();
        throw;
    }
    // Uses the path the writer reports, not aPath, since the two can differ. It stands outside the
    // try, so a failed reading back raises its error without moving the focus to the path.
    showSepaDocument(written.Path);
    return {written.Path, written.Orders};
}

namespace {

// A node holding only text (and at least some) is captioned with it.
bool holdsOnlyText(const QDomNode& aNode)
{
    // An element without children keeps its bare name. One whose children are all text, such as a
    // node Ccy containing EUR, is captioned Ccy = "EUR" by captionTree.
    if (!aNode.isElement() || !aNode.hasChildNodes())
        return false;
    for (QDomNode child = aNode.firstChild(); !child.isNull(); child = child.nextSibling())
        if (!child.isText())
            return false;
    return true;
}

// Works on the finished tree: removes the comment items below aItem at every depth and then
// extends the caption of aItem itself. aItem is never deleted here, so the caller's pointer stays
// valid.
void captionTree(const QDomDocument& aDocument, QTreeWidgetItem* aItem)
{
    // Runs backwards because deleting a child moves the later ones down by one index; a forward
    // loop would skip the item after each deleted comment.
    for (int i = aItem->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = aItem->child(i);
        if (vx::TreeNodeXml(aDocument, child).isComment())
            delete child;
        else
            captionTree(aDocument, child);
    }
    const QDomNode node = vx::TreeNodeXml(aDocument, aItem);
    if (holdsOnlyText(node))
        aItem->setText(0, node.nodeName() + QStringLiteral(" = \"") + node.toElement().text() + u'"');
}

}  // namespace

void TMPSendForm::showSepaDocument(const QString& aPath)
{
    QFile file(aPath);
    QString error;
    // Shows what is on disk, not what the writer held in memory. A file that cannot be opened and
    // one that is not well-formed XML both raise code 5 with the path.
    if (!file.open(QIODevice::ReadOnly) || !XMLDocument.setContent(&file, true, &error))
        throw EVexadorException(5, aPath);
    // This is the member function, which first makes the hidden tree visible and enlarges the
    // window.
    ShowXmlDocument(XMLDocument, tvXML);
    tvXML->setFocus();
    for (int i = tvXML->topLevelItemCount() - 1; i >= 0; --i)
        captionTree(XMLDocument, tvXML->topLevelItem(i));
    tvXML->expandAll();
    // Brings the view back to the top after expanding; an empty tree has no item to scroll to.
    if (tvXML->topLevelItemCount() > 0)
        tvXML->scrollToItem(tvXML->topLevelItem(0));
}

QString TMPSendForm::CompletionText(char aKind, const Written& aWritten)
{
    const bool debits = aKind == motDIRECT_DEBIT;
    return (debits ? QStringLiteral("Debeto pavedimai perlkelti sėkmingai.")
                   : QStringLiteral("Mokėjimo nurodymai perlkelti sėkmingai.")) +
           (debits ? QStringLiteral("\nDebeto pavedimų įrašyta: ") : QStringLiteral("\nMokėjimo nurodymų įrašyta: ")) +
           QString::number(aWritten.Orders) + QStringLiteral("\nFailas: ") + QDir::toNativeSeparators(aWritten.Path);
}

void TMPSendForm::showCompletion(const Written& aWritten)
{
    // The same sentence opens CompletionText, so a change of wording has to be made in both
    // places.
    const QString text = mpType == motDIRECT_DEBIT ? QStringLiteral("Debeto pavedimai perlkelti sėkmingai.")
                                                   : QStringLiteral("Mokėjimo nurodymai perlkelti sėkmingai.");
    if (StatusBar1)
        StatusBar1->showMessage(text);
    // Only direct children are searched: this dialog is itself a child of the owner, and a deeper
    // search could find its own bar of the same name.
    if (QWidget* owner = parentWidget())
        if (auto* bar = owner->findChild<QStatusBar*>(QStringLiteral("StatusBar1"), Qt::FindDirectChildrenOnly))
            bar->showMessage(text);
    // The dialog closes at once: the status bars alone would leave the user guessing.
    ShowInfo(CompletionText(mpType, aWritten));
}

// ---- The code lookup -----------------------------------------------------------------------

bool TMPSendForm::LookupOpen() const { return LookupMP && orderPicker_.Open(); }

void TMPSendForm::sbMPClick(TLookupEdit* aEdit)
{
    if (LookupOpen() || inProgress || !aEdit)
        return;
    // Remembered before the list opens, because orderPicked gets only a record position and must
    // know which of the two fields to fill.
    lookupEdit_ = aEdit;
    LookupStart(keys::MPTH::CodeOrderType, aEdit->text().left(kCodeLength));
}

void TMPSendForm::LookupStart(TKeyNumber aKeyNum, const QString& aKey)
{
    if (LookupOpen())
        return;
    vx::PickRequest r;
    r.File = ldBtr;
    r.Key = aKeyNum;
    r.Start = aKey;
    r.Columns = vx::orderListColumns({110, 80, 90, 160});
    // Offers only orders of the dialog's own kind, the same kind that boundKey puts into the range
    // keys.
    r.Accept = [this](const void* aRecord) {
        return static_cast<const mp_trans_header_record_type*>(aRecord)->OrderType == mpType;
    };
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) { orderPicked(aPosition); };
    r.Cancelled = [this] { LookupMPEnd(); };
    // The list stands in place of the fields; the window may take any size meanwhile.
    vx::PickPlace place = vx::overBox(GroupBox1);
    place.Covered = {fieldsPanel_};
    // The capture copies the standard placing before this assignment overwrites it. The size
    // limits go first, since the width fixed in buildControls would otherwise still hold when the
    // list is laid out.
    place.Lay = [this, over = place.Lay](TLookupListView* aList) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        over(aList);
    };
    orderPicker_.Start(place, "LookupMP", r);
}

void TMPSendForm::LookupMPDblClick() { orderPicker_.DblClick(); }

void TMPSendForm::orderPicked(int32_t position)
{
    mp_trans_header_record_type mp{};
    bool found = false;
    // Position 0 stands for no choice. It is handled like a record that cannot be read: the field
    // is emptied.
    if (position != 0) {
        TKeyBuff key{};
        int32_t at = position;
        ldBtr->xGetRecord(keys::MPTH::CodeOrderType, key, at, &mp);
        found = ldBtr->IsamOK;
    }
    if (lookupEdit_) {
        if (found) {
            setBoundCode(lookupEdit_, mp.Code);
        } else {
            // setText does not fire textEdited, so the kept code must be dropped by hand;
            // otherwise boundKey would go on using the old order behind an empty field.
            keptCodes_.erase(lookupEdit_);
            lookupEdit_->setText(QString());
        }
    }
    LookupMPEnd();
    SetNavButtons();
}

void TMPSendForm::setBoundCode(TLookupEdit* aBound, const long_code_type& aStored)
{
    aBound->setText(aStored.text().trimmed());
    // The stored form is kept beside the trimmed text, blanks included, for boundKey to build the
    // key from.
    keptCodes_[aBound] = aStored;
}

void TMPSendForm::boundKey(const TLookupEdit* aBound, TKeyBuff& aKey) const
{
    const auto kept = keptCodes_.find(aBound);
    if (kept == keptCodes_.end()) {
        // Typed text has no stored form behind it, so its key is made from the text and the order
        // kind.
        vx::MpCodeToKey(aBound->text(), mpType, aKey);
        return;
    }
    // The key is drawn from a record, so an otherwise zeroed one is given the kept code and the
    // kind.
    mp_trans_header_record_type mp{};
    mp.Code = kept->second;
    mp.OrderType = mpType;
    Record2Key(dbMPTH, &mp, keys::MPTH::CodeOrderType, aKey);
}

void TMPSendForm::LookupMPCancelClick() { orderPicker_.End(); }

void TMPSendForm::LookupMPEnd()
{
    RereadPosition();
    if (lookupEdit_)
        lookupEdit_->setFocus();
}

// ---- The folder ----------------------------------------------------------------------------

void TMPSendForm::sbPathClick()
{
    if (LookupOpen() || inProgress || choosingFolder_)
        return;
    const QString current = elPath->text().trimmed();
    const QString folder = folderOf(current);
    QString chosen;
    {
        // The inner block ends the scope object as soon as the folder dialog returns, before the
        // path is changed.
        vx::FolderChoiceScope scope(this, GroupBox1, choosingFolder_);
        chosen = SelectFolder(QStringLiteral("e-") + cbBank->currentText() + QStringLiteral(" katalogas"), folder);
    }
    // Cancelling or choosing the same folder leaves the text exactly as it was, so followBank
    // still recognises an automatic path.
    if (chosen.isEmpty() || QDir::cleanPath(chosen) == QDir::cleanPath(folder))
        return;
    // Only the folder changes: /a/X.TXT with /b chosen becomes /b/X.TXT. As this differs from both
    // remembered paths, followBank then leaves it alone.
    elPath->setText(QDir::cleanPath(chosen) + QLatin1Char('/') + fileNameOf(current));
}

bool TMPSendForm::FormClose()
{
    // The folder dialog belongs to this window while it is open.
    if (choosingFolder_)
        return false;
    return TMpLowForm::FormClose();
}

// ---- The document tree ---------------------------------------------------------------------

void TMPSendForm::ShowXmlDocument(const QDomDocument& aDocument, QTreeWidget* aTree)
{
    // isHidden is true only before the first show, so the window grows once and not again on a
    // later document.
    if (aTree && aTree->isHidden()) {
        // The window grows by the tree: within its old height the fields' rows were crushed.
        aTree->setMinimumHeight(kTreeHeight);
        aTree->show();
        resize(width(), height() + kTreeHeight);
    }
    vx::ShowXmlDocument(aDocument, aTree);
}

QTreeWidgetItem* TMPSendForm::AddXmlNode(const QDomNode& aNode, QTreeWidgetItem* aParent)
{
    return vx::AddXmlNode(aNode, tvXML, aParent);
}

QDomNode TMPSendForm::TreeNodeXml(const QTreeWidgetItem* aNode) const { return vx::TreeNodeXml(XMLDocument, aNode); }
