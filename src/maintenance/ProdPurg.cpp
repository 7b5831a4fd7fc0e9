/*
 * Collects the ranges and the delete choice for the stock clean-up and passes them to
 * purgeProductCards. The constructor builds three pairs of range edits and fills them with the
 * lowest and highest values found in the card file, so the untouched form covers all cards. A tag
 * on each edit ties it to a card field, which sbProductClick uses to browse and to write the pick
 * back. CountRemoved and RunTool both start from Request, so the counted figures and the real run
 * follow the same input.
 */
#include "maintenance/ProdPurg.h"
#include "shell/ButtonImages.h"

#include "data/Data_Utl.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/RangeEdits.h"
#include "stock/ProdForm.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

namespace {

const bool ProdPurgeRegistered = registerDialogClass<TProdPurgeForm>(QStringLiteral("TProdPurgeForm"), {.SingleInstance = true});

}  // namespace

TProdPurgeForm::TProdPurgeForm(QWidget* aOwner)
    : TMaintenanceToolForm(aOwner, {.Name = QStringLiteral("TProdPurgeForm"),
                                    .Caption = QStringLiteral("Atsargų likučių išvalymas"),
                                    .Buttons = {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL},
                                    .Files = {dbPDHD, dbACCT, dbPDLN},
                                    .MainFile = dbPDHD,
                                    .Word = QStringLiteral("Atsargų kortelės"),
                                    .Right = std::nullopt,
                                    .Backup = vx::BackupControl::RadioGroup,
                                    .LookupHints = true,
                                    .RunTitle = QString()})
{
    auto* grid = new QGridLayout;
    // Builds one "from" and "to" pair. The tag is 1 for account, 2 for code and 3 for store, and
    // sbProductClick uses it as both key number and field number, so it must match the card file's
    // keys.
    const auto pair = [&](const QString& aCaption, const char* aFrom, const char* aTo, int aTag) {
        const auto edits = vx::addRangeEdits(grid, GroupBox1, aCaption, aFrom, aTo, 10);
        for (TLookupEdit* e : {edits.first, edits.second}) {
            vx::setControlTag(e, aTag);
            e->LeftButton()->setVisible(false);
            connect(e->RightButton(), &QAction::triggered, this, [this, e] { sbProductClick(e); });
            connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
                // The test avoids resetting text that is already in capitals. Calling setText does
                // not emit textEdited, so the handler does not call itself.
                if (t != t.toUpper())
                    e->setText(t.toUpper());
            });
        }
        return edits;
    };
    // The calls set the order on screen, account, store, code, which differs from the order of the
    // tags.
    std::tie(elFrCtrlAcct, elToCtrlAcct) = pair(QStringLiteral("Nuo sąskaitos"), "elFrCtrlAcct", "elToCtrlAcct", 1);
    std::tie(elFrStore, elToStore) = pair(QStringLiteral("Nuo sandėlio"), "elFrStore", "elToStore", 3);
    std::tie(elFrCode, elToCode) = pair(QStringLiteral("Nuo kodo"), "elFrCode", "elToCode", 2);
    // Row 0 places the ranges above the fields the base form has already laid out.
    Fields->insertRow(0, grid);

    rgDel = new QGroupBox(QStringLiteral("Ištrinti nulines atsargas"), GroupBox1);
    rgDel->setObjectName(QStringLiteral("rgDel"));
    auto* row = new QHBoxLayout(rgDel);
    rbDelNo = new QRadioButton(QStringLiteral("Ne"), rgDel);
    rbDelYes = new QRadioButton(QStringLiteral("Taip"), rgDel);
    row->addWidget(rbDelNo);
    row->addWidget(rbDelYes);
    row->addStretch(1);
    auto* delRow = new QHBoxLayout;
    delRow->addWidget(rgDel, 1);
    auto* imErase = new QLabel(GroupBox1);
    imErase->setObjectName(QStringLiteral("imErase"));
    imErase->setPixmap(vx::standardIcon(QStyle::SP_TrashIcon).pixmap(16, 16));
    delRow->addWidget(imErase);
    Fields->addRow(delRow);

    TVexaBtrieve& cards = *Btr(dbPDHD);
    // Must come before the defaults below, which are read from the first and last card of each
    // key.
    if (cards.RecordCount() == 0)
        throw EVexadorNotice(1020, QStringLiteral("Atsargų kortelės"));
    // Each pair reads the two ends of a key that begins with its own field: false gives the low
    // end, true the high end. The texts are cut to 10 characters for account and store and to 13
    // for the code.
    elFrCtrlAcct->setText(vx::keyEndText(cards, keys::PDHD::CtrlAcctProdCodeStore, 1, false).left(10));
    elToCtrlAcct->setText(vx::keyEndText(cards, keys::PDHD::CtrlAcctProdCodeStore, 1, true).left(10));
    elFrStore->setText(vx::keyEndText(cards, keys::PDHD::StoreProdCodeCtrlAcct, 3, false).left(10));
    elToStore->setText(vx::keyEndText(cards, keys::PDHD::StoreProdCodeCtrlAcct, 3, true).left(10));
    elFrCode->setText(vx::keyEndText(cards, keys::PDHD::ProdCodeStoreCtrlAcct, 2, false).left(13));
    elToCode->setText(vx::keyEndText(cards, keys::PDHD::ProdCodeStoreCtrlAcct, 2, true).left(13));
    // Keeping emptied cards is the default; deleting them takes a deliberate choice.
    rbDelNo->setChecked(true);
    ToolReady(vx::ToolSizing::Resizable, true);
    const QSize fits = minimumSizeHint();
    // The layout's own minimum wins where it is larger: a hint of 500 by 240 gives 500 by 270.
    setMinimumSize(std::max(420, fits.width()), std::max(270, fits.height()));
}

void TProdPurgeForm::sbProductClick(TLookupEdit* aEdit)
{
    // The ranges must not be browsed during a run, which works on the same card file.
    if (inProgress)
        return;
    TVexaBtrieve* cards = Btr(dbPDHD);
    const int tag = vx::controlTag(aEdit);
    vx::PickRequest r;
    r.File = cards;
    r.Key = TKeyNumber(uint8_t(tag));
    r.Start = aEdit->text();
    // The callbacks hold the file pointer, the tag and the edit by value, so they do not depend on
    // this call's locals.
    r.Columns = {vx::productLookupCaptions(tag), vx::productLookupWidths(tag),
                 [cards, tag](const void* aCard, TLookupItem& aItem) { vx::productLookupRow(*cards, aCard, tag, aItem); }};
    r.Picked = [cards, tag, aEdit](const void* aCard) {
        QString text;
        Data2String(*cards, aCard, uint8_t(tag), text);
        aEdit->setText(text);
    };
    browser_.Start(GroupBox1, "LookupFromProduct", r);
}

// Reads the edits as they stand, without checking that "from" is below "to". The date comes from
// the base form's toDate, and CountOnly is left for CountRemoved to set.
vx::ProdPurgeRequest TProdPurgeForm::Request() const
{
    vx::ProdPurgeRequest r;
    r.FromCtrlAcct = elFrCtrlAcct->text();
    r.ToCtrlAcct = elToCtrlAcct->text();
    r.FromStore = elFrStore->text();
    r.ToStore = elToStore->text();
    r.FromCode = elFrCode->text();
    r.ToCode = elToCode->text();
    r.ToDate = toDate;
    r.DeleteEmpty = rbDelYes->isChecked();
    return r;
}

std::optional<vx::RemovalCount> TProdPurgeForm::CountRemoved(const vx::RunHooks& aHooks)
{
    vx::ProdPurgeRequest request = Request();
    // The same routine then walks the cards and decides as the real run does, but deletes and
    // inserts nothing. Its line and card counts become the two figures returned.
    request.CountOnly = true;
    const vx::ProdPurgeCount count = vx::purgeProductCards(*Btr(dbPDHD), *Btr(dbPDLN), request, aHooks);
    return vx::RemovalCount{.What = QStringLiteral("eilučių"),
                            .Count = count.Deleted,
                            .AlsoWhat = QStringLiteral("kortelių"),
                            .AlsoCount = count.CardsDeleted};
}

vx::ToolOutcome TProdPurgeForm::RunTool(const vx::RunHooks& aHooks)
{
    const vx::ProdPurgeCount count = vx::purgeProductCards(*Btr(dbPDHD), *Btr(dbPDLN), Request(), aHooks);
    // Skipped cards are named one by one, because the result text holds only counts and would not
    // show that some cards were left as they were.
    if (!count.Skipped.isEmpty())
        ShowInfo(QStringLiteral("Praleistos atsargų kortelės: ") + count.Skipped.join(QStringLiteral(", ")));
    return {.Result = vx::prodPurgeResult(count), .NothingMatched = {}, .Removed = std::nullopt};
}
