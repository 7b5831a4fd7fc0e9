/*
 * Exports stock balances to a text file for a CipherLab terminal, from ranges of account, product,
 * store and name. The constructor builds the page and fills the ranges from the ends of the card
 * file's keys; ePathChange then keeps the file list and the overwrite choice in step with the
 * path. F10Click takes a copy of the fields through Request, has vx::writeCipherLabStockFile do
 * the writing, and refreshes the list however the run ends. Folder, name and extension are three
 * separate fields that FileName joins.
 */
#include "maintenance/Ciph_Exp.h"

#include "maintenance/CipherLabTerminalFile.h"
#include "maintenance/OverwriteChoice.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "platform/files/FolderText.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/FileList.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/RangeEdits.h"
#include "shell/ToolFrame.h"
#include "stock/ProdReport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const bool cipherLabExportRegistered =
    registerDialogClass<TCipherLabExportForm>(QStringLiteral("TCipherLabExportForm"));

}  // namespace

TCipherLabExportForm::TCipherLabExportForm(QWidget* aOwner)
    : TProdForm(aOwner, QStringLiteral("TCipherLabExportForm"), {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Atsargų likučių eksportas į CipherLab"));
    OpenBtrs({dbCUST, dbACCT});
    TVexaBtrieve& cards = *Btr(dbPDHD);

    const vx::ToolFrame frame = vx::buildToolFrame(*this);
    GroupBox1 = frame.Box;
    page_ = frame.Page;
    QGridLayout* grid = vx::toolPageGrid(frame);

    // Makes the two edits of one range and gives both the same tag. The numbers 1 to 4 (account,
    // product, store, name) recur in BindProductEditsOverPage and in the ends calls below, so a
    // new or reordered range must be changed in all three places.
    const auto pair = [&](const QString& aCaption, const char* aFrom, const char* aTo, int aTag, int aLength) {
        const auto edits = vx::addRangeEdits(grid, page_, aCaption, aFrom, aTo, aLength);
        vx::setControlTag(edits.first, aTag);
        vx::setControlTag(edits.second, aTag);
        return edits;
    };
    std::tie(elFrCtrlAcct, elToCtrlAcct) = pair(QStringLiteral("Nuo sąskaitos"), "elFrCtrlAcct", "elToCtrlAcct", 1, 10);
    std::tie(elFrProdCode, elToProdCode) = pair(QStringLiteral("Nuo prekės"), "elFrProdCode", "elToProdCode", 2, 13);
    std::tie(elFrStore, elToStore) = pair(QStringLiteral("Nuo sandėlio"), "elFrStore", "elToStore", 3, 10);
    std::tie(elFrName, elToName) = pair(QStringLiteral("Nuo pavadinimo"), "elFrName", "elToName", 4, 53);

    rgNull = new QGroupBox(QStringLiteral("Nulinius kiekius"), page_);
    rgNull->setObjectName(QStringLiteral("rgNull"));
    auto* nullRow = new QHBoxLayout(rgNull);
    rbNullYes = new QRadioButton(QStringLiteral("Taip"), rgNull);
    rbNullNo = new QRadioButton(QStringLiteral("Ne"), rgNull);
    nullRow->addWidget(rbNullYes);
    nullRow->addWidget(rbNullNo);
    nullRow->addStretch(1);
    rbNullYes->setChecked(true);
    // The row is taken from rowCount() anew for each block, so blocks stack in the order they are
    // added; columns 0 to 3 are spanned to match the range rows.
    grid->addWidget(rgNull, grid->rowCount(), 0, 1, 4);

    int row = grid->rowCount();
    elPath = new TLookupEdit(page_);
    elPath->setObjectName(QStringLiteral("elPath"));
    elPath->LeftButton()->setVisible(false);
    connect(elPath->RightButton(), &QAction::triggered, this, [this] { sbPathClick(); });
    grid->addWidget(elPath, row, 0, 1, 4);
    row = grid->rowCount();
    auto* fileRow = new QHBoxLayout;
    eFile = new QLineEdit(page_);
    eFile->setObjectName(QStringLiteral("eFile"));
    eFile->setToolTip(QStringLiteral("Duomenų failo pavadinimo pradžia"));
    eProdName = new QLineEdit(page_);
    eProdName->setObjectName(QStringLiteral("eProdName"));
    eProdName->setToolTip(QStringLiteral("Atsargų likučių failas"));
    eProdName->setReadOnly(true);
    fileRow->addWidget(eFile, 1);
    fileRow->addWidget(eProdName);
    grid->addLayout(fileRow, row, 0, 1, 4);

    lvFiles = vx::makeFileList(page_, vx::FileSizeUnit::Kilobytes);
    grid->addWidget(lvFiles, grid->rowCount(), 0, 1, 4);

    const vx::OverwriteChoice overwrite = vx::makeOverwriteChoice(page_);
    gbOverwrite = overwrite.Box;
    rbOverwrite = overwrite.Overwrite;
    rbPadd = overwrite.Append;
    imOK = overwrite.Written;
    rbOverwrite->setChecked(true);
    grid->addLayout(overwrite.Row, grid->rowCount(), 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    BindProductEditsOverPage({elFrCtrlAcct, elToCtrlAcct}, 1, page_);
    BindProductEditsOverPage({elFrProdCode, elToProdCode}, 2, page_);
    BindProductEditsOverPage({elFrStore, elToStore}, 3, page_);
    BindProductEditsOverPage({elFrName, elToName}, 4, page_);
    // The pointer is ignored: the check reads the card from the buffer of dbPDHD, which must
    // therefore hold the card being judged.
    ProductAccept = [this](const void*) {
        bool accept = true;
        LookupFromProductCheckData(accept);
        return accept;
    };

    vx::setToolButtons(*this, true);

    // Must come before the ranges are filled, as an empty card file has no first or last key to
    // take them from. The throw leaves the constructor, so no dialog results.
    if (cards.RecordCount() == 0)
        throw EVexadorNotice(1020, QStringLiteral("Atsargų kortelės"));
    // Puts one end of the key into the "from" edit and the other into the "to" edit, so the
    // untouched dialog covers the whole span. Each range uses the key whose leading part is its
    // own field.
    const auto ends = [&](TLookupEdit* aFrom, TLookupEdit* aTo, TKeyNumber aKey, uint8_t aItem) {
        aFrom->setText(vx::keyEndText(cards, aKey, aItem, false));
        aTo->setText(vx::keyEndText(cards, aKey, aItem, true));
    };
    ends(elFrCtrlAcct, elToCtrlAcct, keys::PDHD::CtrlAcctProdCodeStore, 1);
    ends(elFrProdCode, elToProdCode, keys::PDHD::ProdCodeStoreCtrlAcct, 2);
    ends(elFrStore, elToStore, keys::PDHD::StoreProdCodeCtrlAcct, 3);
    ends(elFrName, elToName, keys::PDHD::Name, 4);

    elPath->setText(vx::withTrailingSeparator(ProgramRoot));
    eFile->setText(QStringLiteral("Likuciai"));
    eProdName->setText(QStringLiteral(".TXT"));
    // Called once by hand when all three parts of the name are set. The connections follow it, so
    // the file system is not queried for half-made names during construction.
    ePathChange();
    connect(elPath, &QLineEdit::textChanged, this, [this] { ePathChange(); });
    connect(eFile, &QLineEdit::textChanged, this, [this] { ePathChange(); });

    Active = nullptr;
    ldMode = ldLOOKUP;
    ControlsBuilt();
    resize(520, 420);
    PostAfterCreate();
}

TCipherLabExportForm::~TCipherLabExportForm() = default;

// Joined with no separator added, so elPath must end with one: a folder ending in "/" gives
// ".../Likuciai.TXT".
QString TCipherLabExportForm::FileName() const { return elPath->text() + eFile->text() + eProdName->text(); }

vx::CipherLabExportRequest TCipherLabExportForm::Request() const
{
    vx::CipherLabExportRequest r;
    r.FrCtrlAcct = elFrCtrlAcct->text();
    r.ToCtrlAcct = elToCtrlAcct->text();
    r.FrProdCode = elFrProdCode->text();
    r.ToProdCode = elToProdCode->text();
    r.FrStore = elFrStore->text();
    r.ToStore = elToStore->text();
    r.FrName = elFrName->text();
    r.ToName = elToName->text();
    r.ZeroUnits = rbNullYes->isChecked();
    // Append counts only while the choice is offered, that is, when the file exists. isHidden
    // tells whether the box itself was hidden, whereas isVisible would also depend on its parents
    // being shown.
    r.Append = !gbOverwrite->isHidden() && rbPadd->isChecked();
    r.Path = FileName();
    return r;
}

void TCipherLabExportForm::F10Click()
{
    QToolButton* run = Button(bbiCOPY);
    // F10 can arrive without the button, so the button's disabled state is checked here along with
    // a run in progress and an open product lookup.
    if (inProgress || ProductLookupOpen() || (run && !run->isEnabled()))
        return;
    imOK->setVisible(false);
    // A copy of the fields, so edits made after this point do not affect the run.
    const vx::CipherLabExportRequest request = Request();
    vx::CipherLabExportCount count;
    bool closeAsked = false;
    {
        // Declared before dialogRun and so destroyed after it: the file list is refreshed once the
        // run's own clean-up is over, also when writing throws.
        struct Refresh {
            TCipherLabExportForm* form;
            ~Refresh() { form->ePathChange(); }
        } refresh{this};
        vx::DialogRun dialogRun(*this, GroupBox1, {run});
        count = vx::writeCipherLabStockFile(*Btr(dbPDHD), request, dialogRun.hooks());
        closeAsked = dialogRun.end();
    }
    Written = count.Written;
    // A stopped run, or a true answer from end(), closes the window without showing the "written"
    // mark.
    if (count.Stopped || closeAsked) {
        close();
        return;
    }
    imOK->setVisible(true);
    // A run that finished but found nothing to write shows the mark and a message as well.
    if (count.Written == 0)
        ShowInfo(vx::numberedErrorMessage(1097, QString(), {}, {}, 0));
}

void TCipherLabExportForm::ePathChange()
{
    lvFiles->clear();
    const QFileInfo file(FileName());
    const bool exists = file.isFile() && file.isReadable();
    if (exists) {
        auto* item = new QTreeWidgetItem(lvFiles);
        item->setText(0, file.absoluteFilePath());
        item->setText(1, vx::fileListDate(DateTime2IntDate(file.lastModified())));
        // Whole kilobytes, rounded down: 1536 bytes show as 1, and anything under 1024 as 0.
        item->setText(2, QString::number(file.size() >> 10));
    } else {
        // With no file there is nothing to append to, so an earlier "append" is dropped and does
        // not carry over to the next existing file.
        rbOverwrite->setChecked(true);
    }
    gbOverwrite->setVisible(exists);
}

void TCipherLabExportForm::sbPathClick()
{
    if (inProgress)
        return;
    const QString chosen = SelectFolder(QStringLiteral("Eksporto katalogas"), elPath->text());
    // Empty means no folder was chosen. The separator is added before comparing, so choosing
    // "/data" when the field holds "/data/" changes nothing and sets off no new look at the file.
    if (!chosen.isEmpty() && vx::withTrailingSeparator(chosen) != elPath->text())
        elPath->setText(vx::withTrailingSeparator(chosen));
}

void TCipherLabExportForm::lOwerwriteClick() { rbOverwrite->setChecked(true); }

void TCipherLabExportForm::lPaddClick() { rbPadd->setChecked(true); }

void TCipherLabExportForm::LookupFromProductCheckData(bool& aAccept)
{
    // Kit cards that vx::kitCardHidden reports as hidden are refused. The buffer is read as a
    // product header without any check, so a card must have been read into it first.
    aAccept = !vx::kitCardHidden(*static_cast<const product_header_record_type*>(Btr(dbPDHD)->Data()));
}
