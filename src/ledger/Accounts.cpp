/*
 * Shows the chart of accounts as a tree beside the fields of the selected account, where the user
 * browses, searches, adds, edits and deletes. A node holds a caption and a record position; when
 * the selection changes, the record is reread through chart_ and ldBtr, the file a save writes to,
 * is set on it. CreateForm has to open the files and build the tree before the rest can work.
 * refreshing_ mutes the tree's change signal while code alters the tree, and tmpAdd is the
 * provisional node of an add. Other windows exchange locate and pick messages with the chart.
 */
#include "ledger/Accounts.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/SystemClock.h"
#include "ledger/CardRecords.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/ExceptionReport.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/RegisterInFront.h"
#include "shell/main.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>

namespace {


// Background of a node by its account's group (radio order).
QColor groupColour(int aIndex)
{
    static const QColor moneyGreen(0xC0, 0xDC, 0xC0), cream(0xFF, 0xFB, 0xF0), infoBk(0xFF, 0xFF, 0xE1),
        menuBar(0xF0, 0xF0, 0xF0);
    // An index outside the listed ones, -1 included, falls to the default colour, so a node whose
    // group has no radio button is still painted.
    switch (aIndex) {
    case 0: case 3: case 6: return moneyGreen;
    case 1: return cream;
    case 2: return infoBk;
    default: return menuBar;
    }
}

QString moneyCell(int64_t aAmount, bool aZeroShown)
{
    // Zero gives an empty cell unless the row asks for it: 0 with aZeroShown false is blank, with
    // true it is formatted like another amount.
    return aAmount == 0 && !aZeroShown ? QString() : Money2Str(0, aAmount);
}

// The variable exists for its initialiser, which registers the class during static initialisation,
// before a window can ask for it by name.
const bool acctFormRegistered = registerDialogClass<TAcctForm>(QStringLiteral("TAcctForm"), {.SingleInstance = true});

}  // namespace

// ---------------------------------------------------------------- TRzComboBox

TRzComboBox::TRzComboBox(QWidget* parent) : QComboBox(parent)
{
    setMaxVisibleItems(20);
    view()->installEventFilter(this);
}

void TRzComboBox::SetItems(const std::vector<TSaftComboItem>& aItems)
{
    // Refilling would otherwise emit index changes for the cleared and the newly added entries.
    // The block lasts to the end of the method, so the final setCurrentIndex is silent too.
    const QSignalBlocker block(this);
    // items_ runs parallel to the combo's rows: row i shows items_[i]. Selectable, showPopup and
    // hidePopup rely on that order.
    items_ = aItems;
    clear();
    for (const TSaftComboItem& item : items_) {
        addItem(item.Text, item.Selectable ? 1 : 0);
        if (!item.Selectable) {
            // An entry that cannot be chosen stays in the list as a greyed row; the refusal itself
            // happens in hidePopup and in the key handler.
            const int i = count() - 1;
            setItemData(i, QApplication::palette().color(QPalette::Active, QPalette::Window).darker(130),
                        Qt::ForegroundRole);
            setItemData(i, QApplication::palette().color(QPalette::Light), Qt::BackgroundRole);
        }
    }
    setCurrentIndex(items_.empty() ? -1 : 0);
}

bool TRzComboBox::Selectable(int aIndex) const
{
    // A row that was added to the combo directly lies past the end of items_ and so counts as not
    // selectable, as does index -1.
    return aIndex >= 0 && aIndex < int(items_.size()) && items_[size_t(aIndex)].Selectable;
}

void TRzComboBox::showPopup()
{
    // Tells hidePopup that a list was really opened. Qt may also call hidePopup on a combo whose
    // list is closed, and then neither the texts nor the choice may be touched.
    dFlag = true;
    // The open list names each entry; the closed combo shows the code alone.
    const QSignalBlocker block(this);
    // Both bounds are needed: SetData can append a stored code that has no partner in items_,
    // which makes count() one larger than the vector.
    for (int i = 0; i < count() && i < int(items_.size()); ++i)
        setItemText(i, vx::saftItemListText(items_[size_t(i)]));
    QComboBox::showPopup();
}

void TRzComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (!dFlag)
        return;  // not opened by the user (a hide while the window goes)
    {
        // The closed texts go back before the choice is examined, and silently, so that
        // currentText again gives the bare code that GetData stores and refillSaft searches for.
        const QSignalBlocker block(this);
        for (int i = 0; i < count() && i < int(items_.size()); ++i)
            setItemText(i, items_[size_t(i)].Text);
    }
    dFlag = false;
    // Row 0 is accepted whatever its flag, being the fallback itself. With row 3 chosen and not
    // selectable, the combo beeps and returns to row 0; this applies to an appended stored code as
    // well.
    if (currentIndex() > 0 && !Selectable(currentIndex())) {
        beep();
        setCurrentIndex(0);
    }
}

void TRzComboBox::beep()
{
    QApplication::beep();
    emit Beeped();
}

void TRzComboBox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        const int current = currentIndex();
        // The step functions work on items_ and know which entries may be chosen. A negative
        // answer means there is nowhere to go: beep and stay. The current index as answer leaves
        // the key to QComboBox.
        const int target = e->key() == Qt::Key_Up ? vx::saftStepUp(items_, current) : vx::saftStepDown(items_, current);
        if (target != current) {
            if (target < 0)
                beep();
            else
                setCurrentIndex(target);
            // Accepting and returning keeps QComboBox from making a second step of its own for the
            // same key press.
            e->accept();
            return;
        }
    }
    QComboBox::keyPressEvent(e);
}

// ---------------------------------------------------------------- TAcctForm

TAcctForm::TAcctForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("AcctForm"), {bbiADD, bbiCHILD, bbiEDIT, bbiSAVE, bbiDELETE, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Sąskaitų planas"));
    buildControls();
    ControlsBuilt();
    if (QToolButton* child = Button(bbiCHILD)) {
        child->setToolTip(QStringLiteral("Nauja subsąskaita"));
        connect(child, &QToolButton::clicked, this, [this] { AddChildButtonClick(); });
    }
    // Posted rather than sent, so it is delivered from the event loop after the constructor has
    // finished. Qt deletes a posted event, hence the heap allocation.
    QCoreApplication::postEvent(this, new TWindowMessage(WM_AFTERCREATE, 0, 0));
}

TAcctForm::~TAcctForm() = default;

void TAcctForm::buildControls()
{
    resize(760, 520);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 48);
    gbOuter = new QWidget(this);
    gbOuter->setObjectName(QStringLiteral("gbOuter"));
    outer->addWidget(gbOuter);
    auto* inner = new QVBoxLayout(gbOuter);
    inner->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, gbOuter);
    inner->addWidget(Splitter1);

    TreeView1 = new QTreeWidget(Splitter1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);  // captions are never edited in place
    TreeView1->setSortingEnabled(false);
    TreeView1->setToolTip(vx::acctCaptionMarkHint());

    auto* details = new QWidget(Splitter1);
    auto* grid = new QGridLayout(details);
    int row = 0;
    // Both field lambdas take the next grid row and advance it, so the order of the calls is the
    // order on the screen.
    const auto field = [&](const QString& label, QLineEdit*& edit, bool readOnly) {
        grid->addWidget(new QLabel(label, details), row, 0);
        edit = new QLineEdit(details);
        edit->setReadOnly(readOnly);
        grid->addWidget(edit, row++, 1, 1, 2);
    };
    const auto searchField = [&](const QString& label, TLookupEdit*& edit, int maxLength) {
        grid->addWidget(new QLabel(label, details), row, 0);
        edit = new TLookupEdit(details);
        edit->setMaxLength(maxLength);
        vx::setControlTag(edit, vx::tagSearch);
        edit->searchOnRight();
        grid->addWidget(edit, row++, 1, 1, 2);
    };
    searchField(QStringLiteral("Kodas"), eCode, 10);
    searchField(QStringLiteral("Pavadinimas"), eName, 53);
    connect(eCode->RightButton(), &QAction::triggered, this, [this] { sbCodeClick(); });
    connect(eName->RightButton(), &QAction::triggered, this, [this] { sbNameClick(); });
    // The search hands back a record position, and this finds the node that carries it. False
    // means that no node stands for the record, and the selection is left as it was.
    search_.Show = [this](int32_t aPosition) {
        for (QTreeWidgetItem* item : TreeItems())
            if (NodePosition(item) == aPosition) {
                TreeView1->setCurrentItem(item);
                TreeView1->scrollToItem(item);
                return true;
            }
        return false;
    };
    field(QStringLiteral("Tėvinė sąskaita"), sParent, true);
    field(QStringLiteral("Aukštesnė sąskaita"), sParentParent, true);
    field(QStringLiteral("Lygis"), sLevel, true);
    for (QLineEdit* e : {sParent, sParentParent, sLevel})
        vx::setControlTag(e, vx::tagFixed);

    gbType = new QGroupBox(QStringLiteral("Tipas"), details);
    trgType = new QButtonGroup(this);
    auto* typeBox = new QHBoxLayout(gbType);
    // The button ids are the type index used throughout: 0 for 'D' and 1 for 'm'. GetData, SetData
    // and the SAF-T list depend on these numbers.
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(vx::acctTypeName(i == 0 ? 'D' : 'm'), gbType);
        trgType->addButton(r, i);
        typeBox->addWidget(r);
    }
    grid->addWidget(gbType, row++, 0, 1, 3);

    gbGroup = new QGroupBox(QStringLiteral("Grupė"), details);
    trgGroup = new QButtonGroup(this);
    auto* groupBox = new QGridLayout(gbGroup);
    // Ids follow the order of vx::acctGroupIndex, and the buttons fill two columns: index 3 lands
    // in row 1, column 1.
    for (int i = 0; i < vx::AcctGroupCount; ++i) {
        auto* r = new QRadioButton(vx::acctGroupCaption(i), gbGroup);
        trgGroup->addButton(r, i);
        groupBox->addWidget(r, i / 2, i % 2);
    }
    grid->addWidget(gbGroup, row++, 0, 1, 3);

    lSaftHint = new QLabel(QStringLiteral("SAF-T pagal grupę"), details);
    lSaftHint->setObjectName(QStringLiteral("lSaftHint"));
    grid->addWidget(lSaftHint, row, 0);
    rzcbSAFTAccount = new TRzComboBox(details);
    rzcbSAFTAccount->setObjectName(QStringLiteral("rzcbSAFTAccount"));
    grid->addWidget(rzcbSAFTAccount, row++, 1, 1, 2);

    gbBalance = new QGroupBox(QStringLiteral("Likutis"), details);
    auto* balance = new QGridLayout(gbBalance);
    balance->addWidget(new QLabel(QStringLiteral("Pradinis"), gbBalance), 0, 0);
    sBegBal = new QLineEdit(gbBalance);
    sBegBal->setReadOnly(true);
    balance->addWidget(sBegBal, 0, 1);
    balance->addWidget(new QLabel(QStringLiteral("Dabartinis"), gbBalance), 1, 0);
    sCurrentBal = new QLineEdit(gbBalance);
    sCurrentBal->setReadOnly(true);
    balance->addWidget(sCurrentBal, 1, 1);
    for (QLineEdit* e : {sBegBal, sCurrentBal})
        vx::setControlTag(e, vx::tagFixed);
    sbBal = new QToolButton(gbBalance);
    sbBal->setText(QStringLiteral("..."));
    balance->addWidget(sbBal, 1, 2);
    sbBalCancel = new QToolButton(gbBalance);
    sbBalCancel->setText(QStringLiteral("X"));
    sbBalCancel->hide();
    balance->addWidget(sbBalCancel, 1, 3);
    grid->addWidget(gbBalance, row++, 0, 1, 3);

    ListView1 = new QTreeWidget(details);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("Laikotarpis"), QStringLiteral("Debetas"), QStringLiteral("Kreditas")});
    ListView1->hide();
    grid->addWidget(ListView1, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);

    // Rebuilding, adding and deleting nodes move the current item too; those changes are filtered
    // here, and the code that made them calls TreeView1Change itself where the fields must follow.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] {
        if (!refreshing_)
            TreeView1Change();
    });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1DblClick(); });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { StoreSplitterPlace(Splitter1); });
    // idClicked comes from a click and not from setChecked, so filling the radios in SetData does
    // not count as a change by the user.
    connect(trgGroup, &QButtonGroup::idClicked, this, [this] { trgGroupClick(); });
    connect(trgType, &QButtonGroup::idClicked, this, [this] { trgTypeClick(); });
    connect(sbBal, &QToolButton::clicked, this, [this] { sbBalClick(); });
    connect(sbBalCancel, &QToolButton::clicked, this, [this] { sbBalCancelClick(); });
    // textEdited is emitted for typing and not for setText, so loading a record does not run
    // eCodeChange.
    connect(eCode, &QLineEdit::textEdited, this, [this] { eCodeChange(); });
    connect(eName, &QLineEdit::textEdited, this, [this] { eCodeChange(); });
    vx::upperCaseAsTyped(eCode);
}

bool TAcctForm::event(QEvent* e)
{
    const int type = int(e->type());
    if (type == WM_DBLOCATE) {
        WMLocateAccount(static_cast<const TWindowMessage&>(*e));
        return true;
    }
    if (type == WM_DBPICKED)
        return true;  // the chart's own answer
    return TLookupForm::event(e);
}

void TAcctForm::CreateForm()
{
    // Guards against a second run, which would open the files again and append the whole tree once
    // more.
    if (treeBuilt || TreeView1->topLevelItemCount() > 0)
        return;
    OpenBtrs({dbACCT, dbGLTH, dbGLTD, dbDCHD});
    ldBtr = Btr(dbACCT);
    // A second handle on the accounts file with a cursor of its own. The tree scan and the chart's
    // lookups get this one, so that ldBtr can stay on the record being shown or edited.
    scanAcct_ = std::make_unique<TVexaBtrieve>(dbACCT);
    scanAcct_->Open();
    chart_ = std::make_unique<vx::TAcctChart>(*scanAcct_, *Btr(dbGLTH), *Btr(dbGLTD), *Btr(dbDCHD));
    rzcbSAFTAccount->SetItems({TSaftComboItem{}});
    sbBal->setEnabled(false);
    buildTree();
    TLookupForm::CreateForm();
}

void TAcctForm::buildTree()
{
    // While this is set, WMLocateAccount stores its request in Act without searching a tree that
    // is still being read. It must be cleared on failure too, or later requests would wait for
    // good.
    inProgress = true;
    std::vector<vx::AcctTreeNode> tree;
    try {
        tree = vx::buildAcctTree(*scanAcct_);
    } catch (...) {
        inProgress = false;
        throw;
    }
    inProgress = false;
    // Lives to the end of the method, so the selection made below raises no signal; that is why
    // TreeView1Change is called by hand.
    const QSignalBlocker block(TreeView1);
    refreshing_ = true;
    // Recursive: a node is filled first and then its children in their order, each child item
    // being created under its parent, which owns it.
    const std::function<void(QTreeWidgetItem*, const vx::AcctTreeNode&)> fill = [&](QTreeWidgetItem* item,
                                                                                  const vx::AcctTreeNode& n) {
        item->setText(0, n.Caption);
        item->setData(0, Qt::UserRole, n.Position);
        account_record_type a{};
        // The node has no group of its own, so each record is read once for its colour; a node
        // whose record cannot be read keeps the default background.
        if (chart_->readAt(n.Position, a))
            item->setBackground(0, groupColour(vx::acctGroupIndex(a.Group)));
        for (const vx::AcctTreeNode& c : n.Children)
            fill(new QTreeWidgetItem(item), c);
    };
    for (const vx::AcctTreeNode& n : tree)
        fill(new QTreeWidgetItem(TreeView1), n);
    refreshing_ = false;
    treeBuilt = true;

    // The splitter as the user left it.
    RestoreSplitterPlace(Splitter1);

    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    ldBtr->ldPosition = TreeView1->topLevelItemCount() > 0 ? ldpMIDDLE : ldpEMPTY;
    SetMode(ldLOOKUP);
    TreeView1Change();
    // A locate request that arrived before the tree existed is still waiting in Act and is served
    // now.
    if (!Act.isEmpty())
        LocateAccount();
}

void TAcctForm::Size()
{
    TLookupForm::Size();
}

QList<QTreeWidgetItem*> TAcctForm::TreeItems() const
{
    QList<QTreeWidgetItem*> out;
    // Walks depth first, a parent before its children, which is the order seen on a fully expanded
    // tree.
    const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        out << item;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        walk(TreeView1->topLevelItem(i));
    return out;
}

int32_t TAcctForm::NodePosition(const QTreeWidgetItem* aNode) const
{
    // Zero stands for no record: a null node gives it, and so does the node of an unfinished add,
    // whose user data is not set yet.
    return aNode ? aNode->data(0, Qt::UserRole).toInt() : 0;
}

QTreeWidgetItem* TAcctForm::SelectedNode() const { return TreeView1->currentItem(); }

void TAcctForm::WMLocateAccount(const TWindowMessage& m)
{
    // Cleared first, so a message for another file leaves nothing to find, and LocateAccount then
    // merely puts the focus in the tree.
    Act.clear();
    if (m.WParam == dbACCT)
        Act = m.Text;
    if (treeBuilt && !inProgress)
        LocateAccount();
}

void TAcctForm::LocateAccount()
{
    if (TreeView1->topLevelItemCount() == 0)
        return;
    TreeView1->setFocus();
    if (Act.isEmpty())
        return;
    const QList<QTreeWidgetItem*> items = TreeItems();
    QStringList captions;
    for (const QTreeWidgetItem* item : items)
        captions << item->text(0);
    // The answer is an index into captions, which was built in step with items, so it serves for
    // both lists. Without a match the first node is selected, but not expanded.
    const int found = vx::locateAcctCaption(captions, Act);
    QTreeWidgetItem* target = found >= 0 ? items[found] : items.first();
    TreeView1->setCurrentItem(target);
    if (found >= 0)
        target->setExpanded(true);
    TreeView1->scrollToItem(target);
    // The request is used up; if it stayed, a later call would jump back to the same account.
    Act.clear();
}

// The search list over the tree and the fields, on the code or the name key.
void TAcctForm::searchAccounts(TKeyNumber aKey, const QString& aStart)
{
    vx::RecordSearchColumns c;
    const int width = Splitter1->width();
    c.Captions = {QStringLiteral("Kodas"), QStringLiteral("Pavadinimas")};
    // The two columns share the splitter's width 90 to 300. At a width of 780 they get 180 and
    // 600. Multiplying before dividing keeps the integer division from dropping everything to
    // zero.
    c.Widths = {width * 90 / 390, width * 300 / 390};
    c.Row = [](const void* aRecord, TLookupItem& aItem) {
        const auto& a = *static_cast<const account_record_type*>(aRecord);
        aItem.Caption = a.Code.text().trimmed();
        aItem.SubItems << a.Name.text().trimmed();
    };
    search_.Start(gbOuter, "LookupAcct", aKey, aStart, c);
}

void TAcctForm::sbCodeClick() { searchAccounts(keys::ACCT::Code, eCode->text().left(10)); }

void TAcctForm::sbNameClick() { searchAccounts(keys::ACCT::Name, eName->text().left(53)); }

void TAcctForm::LookupAcctDblClick() { search_.DblClick(); }

void TAcctForm::LookupAcctCancelClick() { search_.End(); }

void TAcctForm::TreeView1DblClick()
{
    const std::intptr_t position = NodePosition(SelectedNode());
    if (!parentWidget())
        return;
    // The pick goes to each window that is a direct child of the owner, and each decides for
    // itself whether to take it. sendEvent returns after the receiver has handled the event, so a
    // local object is enough.
    for (QObject* child : parentWidget()->children()) {
        auto* form = qobject_cast<QWidget*>(child);
        if (!form || !form->isWindow() || form == this)
            continue;  // the chart ignores its own answer
        TWindowMessage picked(WM_DBPICKED, dbACCT, position);
        QCoreApplication::sendEvent(form, &picked);
    }
}

void TAcctForm::Clear()
{
    TLookupForm::Clear();
    const auto uncheck = [](QButtonGroup* g) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // the moment. setGroupIndex and setTypeIndex do the same for an index without a button.
        g->setExclusive(false);
        for (QAbstractButton* b : g->buttons())
            b->setChecked(false);
        g->setExclusive(true);
    };
    uncheck(trgGroup);
    uncheck(trgType);
}

void TAcctForm::setGroupIndex(int aIndex)
{
    // An index that no button carries, such as -1, gives null here and leads to a group with
    // nothing checked, in place of the previous account's choice.
    if (QAbstractButton* b = trgGroup->button(aIndex)) {
        b->setChecked(true);
        return;
    }
    trgGroup->setExclusive(false);
    for (QAbstractButton* b : trgGroup->buttons())
        b->setChecked(false);
    trgGroup->setExclusive(true);
}

void TAcctForm::setTypeIndex(int aIndex)
{
    if (QAbstractButton* b = trgType->button(aIndex)) {
        b->setChecked(true);
        return;
    }
    trgType->setExclusive(false);
    for (QAbstractButton* b : trgType->buttons())
        b->setChecked(false);
    trgType->setExclusive(true);
}

void TAcctForm::setRadiosEnabled(bool aGroup, bool aType)
{
    for (QAbstractButton* b : trgGroup->buttons())
        b->setEnabled(aGroup);
    for (QAbstractButton* b : trgType->buttons())
        b->setEnabled(aType);
}

void TAcctForm::SetMode(ld_mode_type aMode)
{
    // The base goes first because showCommands below looks at ldMode and not at aMode.
    TLookupForm::SetMode(aMode);
    const bool browsing = aMode == ldLOOKUP;
    // The tree is locked outside browsing, since choosing another node would replace the fields in
    // the middle of an edit.
    TreeView1->setEnabled(browsing);
    if (browsing) {
        setRadiosEnabled(false, false);
        eCode->setReadOnly(false);
    }
    if (QToolButton* edit = Button(bbiEDIT))
        edit->setEnabled(browsing && NodePosition(SelectedNode()) != 0);
    if (browsing)
        showCommands(nullptr, SelectedNode());
}

void TAcctForm::refillSaft()
{
    const bool detail = trgType->checkedId() == 0;
    // The code is remembered by text, because its row can differ in the new list or be gone; if it
    // is gone, row 0 is chosen.
    const QString keep = rzcbSAFTAccount->currentText();
    rzcbSAFTAccount->SetItems(vx::saftGroupItems(trgGroup->checkedId(), detail));
    const int at = rzcbSAFTAccount->findText(keep);
    rzcbSAFTAccount->setCurrentIndex(at >= 0 ? at : 0);
    saftColour();
}

void TAcctForm::saftColour()
{
    const int group = trgGroup->checkedId();
    const QString hint =
        vx::saftGroupHint(group, trgType->checkedId() == 0, group >= 0 ? vx::acctGroupCaption(group) : QString());
    lSaftHint->setToolTip(hint);
    rzcbSAFTAccount->setToolTip(hint);
    const QString code = rzcbSAFTAccount->currentText();
    // An empty choice is not marked as an error. Another code must be in the list for the current
    // group and type and be selectable there, otherwise the combo takes the error colour.
    bool known = code.isEmpty();
    for (const TSaftComboItem& item : vx::saftGroupItems(trgGroup->checkedId(), trgType->checkedId() == 0))
        known = known || (item.Text == code && item.Selectable);
    QPalette pal = rzcbSAFTAccount->palette();
    pal.setColor(QPalette::Base, known ? QApplication::palette().color(QPalette::Base) : vx::kErrorColour);
    pal.setColor(QPalette::Button, known ? QApplication::palette().color(QPalette::Button) : vx::kErrorColour);
    rzcbSAFTAccount->setPalette(pal);
}

void TAcctForm::trgGroupClick()
{
    // While browsing there is nothing to change; in an add or edit the list depends on both group
    // and type, so either click refills it.
    if (ldMode == ldLOOKUP)
        return;
    vx::markCardChanged(*this);
    refillSaft();
}

void TAcctForm::trgTypeClick() { trgGroupClick(); }

void TAcctForm::SetData()
{
    QTreeWidgetItem* node = SelectedNode();
    const int32_t position = NodePosition(node);
    account_record_type a{};
    // A node without a record, or a record that is gone, leaves the fields and ldBtr as they were.
    if (position == 0 || !chart_ || !chart_->readAt(position, a))
        return;
    ldBtr->GetDirect(position);  // the dialog's record: what a save updates
    ldDataRef = position;
    eCode->setText(a.Code.text());
    eName->setText(a.Name.text());
    sParent->setText(a.Parent.text());
    account_record_type parent{};
    // The record names its direct parent alone, so the level above it takes a second lookup. It
    // stays blank for a top account or when the parent is not found.
    sParentParent->setText(!a.Parent.isEmpty() && chart_->find(a.Parent.raw(), parent) ? parent.Parent.text()
                                                                                      : QString());
    sBegBal->setText(Money2Str(0, a.BegBal));
    sCurrentBal->setText(Money2Str(0, a.CurrentBal));
    sLevel->setText(QString(QLatin1Char(a.Level)));
    setTypeIndex(a.AccType == 'D' ? 0 : a.AccType == 'm' ? 1 : -1);
    setGroupIndex(vx::acctGroupIndex(a.Group));

    // Filling the controls may count as a change, so the flag is kept aside and put back at the
    // end; loading by itself must not make the record look edited.
    const bool pending = ChangesPending;
    const QString code = a.SAFTAccount.text();
    if (ldMode == ldLOOKUP) {
        // Browsing needs just the stored code. In an edit the list offers the choices for the
        // account's group and type, which is why the radios are set before this.
        rzcbSAFTAccount->SetItems({TSaftComboItem{code, true, 0}});
    } else {
        rzcbSAFTAccount->SetItems(vx::saftGroupItems(trgGroup->checkedId(), trgType->checkedId() == 0));
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(true);
    }
    const int at = rzcbSAFTAccount->findText(code);
    if (at >= 0) {
        rzcbSAFTAccount->setCurrentIndex(at);
    } else {
        // A stored code outside the list stays visible, marked.
        rzcbSAFTAccount->addItem(code, 0);
        rzcbSAFTAccount->setCurrentIndex(rzcbSAFTAccount->count() - 1);
    }
    saftColour();
    ChangesPending = pending;
}

void TAcctForm::showCommands(const account_record_type* aRec, QTreeWidgetItem* aNode)
{
    const bool browsing = ldMode == ldLOOKUP;
    account_record_type a{};
    const int32_t position = NodePosition(aNode);
    // Takes the caller's record if there is one and otherwise reads the node's. Without either,
    // have is false and the commands that need an account are switched off.
    const bool have = aRec ? (a = *aRec, true) : (position != 0 && chart_ && chart_->readAt(position, a));
    vx::AcctCommands c;
    if (have && browsing)
        c = chart_->commands(a, aNode && aNode->childCount() > 0);
    if (QToolButton* child = Button(bbiCHILD))
        child->setEnabled(c.Child);
    if (QToolButton* del = Button(bbiDELETE))
        del->setEnabled(have && c.Delete);
    if (QToolButton* edit = Button(bbiEDIT))
        edit->setEnabled(browsing && have);
    // In an add or edit c keeps its initial values, because the commands are asked for in browsing
    // alone.
    sbBal->setEnabled(have && c.Balance);
    ListView1->setEnabled(have && c.Balance);
}

void TAcctForm::TreeView1Change()
{
    if (!chart_)
        return;
    SetData();
    showCommands(nullptr, SelectedNode());
    // The cancel button is visible exactly while a breakdown is open, so it serves as the flag;
    // the rows belong to the previous account and have to go.
    if (sbBalCancel->isVisible())
        sbBalCancelClick();
}

void TAcctForm::AddChildButtonClick()
{
    // Tells AddStart to put the new node under the selection. It must not outlive a failed start,
    // or the next plain add would be taken for a subaccount.
    subFlag = true;
    try {
        AddStart();
    } catch (...) {
        subFlag = false;
        throw;
    }
}

void TAcctForm::AddStart()
{
    oldCode.clear();
    if (sbBalCancel->isVisible())
        sbBalCancelClick();
    QTreeWidgetItem* selected = SelectedNode();
    QTreeWidgetItem* node = nullptr;
    QString parentText, grandParentText;
    int group = 0, type = 0;
    refreshing_ = true;
    if (TreeView1->topLevelItemCount() == 0) {
        node = new QTreeWidgetItem(TreeView1);
    } else {
        if (!selected) {
            TreeView1->setFocus();
            selected = SelectedNode();
        }
        if (!selected) {
            refreshing_ = false;
            subFlag = false;
            return;
        }
        account_record_type sel{};
        chart_->readAt(NodePosition(selected), sel);
        // A new node goes inside the selection only for a subaccount under a node without
        // children; otherwise it becomes a sibling and takes over the parent shown in the fields.
        if (selected->childCount() > 0 || !subFlag) {
            QTreeWidgetItem* parent = selected->parent();
            node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
            parentText = sParent->text();
            grandParentText = sParentParent->text();
            type = std::max(0, trgType->checkedId());
            // Below the top a sibling shares the group of its branch; at the top the choice begins
            // with the first group.
            group = parent ? trgGroup->checkedId() : 0;
        } else {
            node = new QTreeWidgetItem();
            selected->insertChild(0, node);
            selected->setExpanded(true);
            parentText = vx::acctCaptionCode(selected->text(0));
            grandParentText = sel.Parent.text();
            group = vx::acctGroupIndex(sel.Group);
            type = 0;
        }
    }
    oldSel = selected;
    tmpAdd = node;
    // The parent, group and type were gathered before this call and are written after it, so they
    // do not depend on what the base does to the fields.
    try {
        TLookupForm::AddStart();
    } catch (...) {
        // Deleting the item also takes it out of the tree, so a refused add leaves no empty node.
        delete node;
        tmpAdd = nullptr;
        refreshing_ = false;
        subFlag = false;
        throw;
    }
    TreeView1->setCurrentItem(node);
    refreshing_ = false;
    TreeView1->setEnabled(false);
    sParent->setText(parentText);
    sParentParent->setText(grandParentText);
    setGroupIndex(group);
    setTypeIndex(type);
    int depth = 0;
    // Counts the ancestors: a top node has none and gets level 1, a child of a top account gets
    // level 2.
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++depth;
    sLevel->setText(QString::number(depth + 1));
    eCode->setReadOnly(false);
    // The group can be chosen for a top account only; further down it comes from the branch and
    // stays fixed.
    setRadiosEnabled(node->parent() == nullptr, true);
    rzcbSAFTAccount->SetItems(vx::saftGroupItems(trgGroup->checkedId(), trgType->checkedId() == 0));
    saftColour();
    sbBal->setEnabled(false);
    eCode->setFocus();
}

void TAcctForm::eCodeChange()
{
    if (ldMode == ldLOOKUP)
        return;
    // The caption follows the typing, on the provisional node in an add and on the selected one in
    // an edit whose code is open. EditCancel writes the stored caption back.
    QTreeWidgetItem* node = tmpAdd ? tmpAdd : (!eCode->isReadOnly() ? SelectedNode() : nullptr);
    if (node)
        node->setText(0, vx::acctCaption(eCode->text(), eName->text()));
}

void TAcctForm::EditStart()
{
    QTreeWidgetItem* node = SelectedNode();
    if (NodePosition(node) == 0)
        return;
    TLookupForm::EditStart();
    // The base may decline the edit, and then the locks must not be set.
    if (ldMode != ldEDIT)
        return;
    // Kept for GetData, which hands it to checkCode so that the account's previous code is known
    // when the new one is checked.
    oldCode = String2Kbl(eCode->text());
    account_record_type a{};
    chart_->readAt(NodePosition(node), a);
    const vx::AcctEditLocks locks = chart_->editLocks(a, node->childCount() > 0, node->parent() == nullptr);
    setRadiosEnabled(!locks.GroupLocked, !locks.TypeLocked);
    eCode->setReadOnly(locks.CodeReadOnly);
    TreeView1->setEnabled(false);
}

void TAcctForm::EditCancel()
{
    const bool adding = ldMode == ldADD;
    refreshing_ = true;
    TLookupForm::EditCancel();
    refreshing_ = false;
    if (ldMode != ldLOOKUP)
        return;  // the user went back to the edit
    setRadiosEnabled(false, false);
    TreeView1->setEnabled(true);
    // The provisional node is deleted with the signal muted and the earlier selection restored;
    // TreeView1Change at the end then reloads the fields once.
    if (adding && tmpAdd) {
        refreshing_ = true;
        delete tmpAdd;
        tmpAdd = nullptr;
        if (oldSel)
            TreeView1->setCurrentItem(oldSel);
        refreshing_ = false;
    } else if (QTreeWidgetItem* node = SelectedNode()) {
        account_record_type a{};
        if (chart_->readAt(NodePosition(node), a))
            node->setText(0, vx::acctCaption(a.Code.text(), a.Name.text()));
    }
    TreeView1->setFocus();
    subFlag = false;
    TreeView1Change();
}

void TAcctForm::GetData()
{
    ldError = 0;
    account_record_type a{};
    const bool adding = ldMode == ldADD;
    // An edit starts from the stored record, so balances and other members without a field survive
    // the save. An add starts from zeros.
    if (!adding)
        chart_->readAt(ldDataRef, a);

    const QByteArray code = String2Kbl(LtUpperCase(eCode->text().trimmed()).left(10));
    // The focus moves ahead of each check, so when one throws, the cursor already stands in the
    // field at fault.
    eCode->setFocus();
    try {
        chart_->checkCode(code, adding ? QByteArray() : oldCode);
        rzcbSAFTAccount->setFocus();
        vx::checkSaftChoice(rzcbSAFTAccount->Items(), rzcbSAFTAccount->currentText());
    } catch (const EVexadorException& e) {
        // The code is kept in ldError as well as being rethrown, so it can still be read after the
        // exception has been handled.
        ldError = e.ErrorCode();
        throw;
    }
    a.Code.setRaw(code);
    a.SAFTAccount.setText(rzcbSAFTAccount->currentText());
    a.Name.setText(eName->text().left(53));
    const QString level = sLevel->text();
    a.Level = level.isEmpty() ? '1' : char(level.at(0).toLatin1());
    a.Parent.setText(sParent->text());
    a.Group = vx::acctGroupLetter(trgGroup->checkedId());
    a.AccType = trgType->checkedId() == 1 ? 'm' : 'D';
    if (adding) {
        a.Reconcilable = 'N';
        a.BalanceYTD = a.BegBal = a.BegBalLY = a.CurrentBal = a.ThisPerLY = a.ThisPeriod = a.TotalLY = 0;
        std::memset(a.PeriodAmounts, 0, sizeof a.PeriodAmounts);
    }
    // The finished record goes into the file's buffer, from which the save takes it; nothing is
    // written to it if a check above has thrown.
    std::memcpy(ldBtr->Data(), &a, sizeof a);
}

void TAcctForm::EditSave()
{
    if (ldMode == ldLOOKUP)
        return;
    const bool adding = ldMode == ldADD;
    if (!ChangesPending && adding) {
        EditCancel();  // an add left as it began leaves no node without an account
        return;
    }
    // Fixed before the save, because the tree's selection could change while it runs.
    QTreeWidgetItem* node = adding ? tmpAdd : SelectedNode();
    refreshing_ = true;
    try {
        vx::saveMovingCode(*this);  // a changed code moves the record
    } catch (...) {
        refreshing_ = false;
        throw;
    }
    refreshing_ = false;
    if (ldMode != ldLOOKUP)
        return;  // a check refused the input
    if (node && ldDataRef != 0) {
        const auto& a = *Cur<account_record_type>(dbACCT);
        refreshing_ = true;
        // An added node gets its position here for the first time, and a changed code can leave
        // the record at a new one; with the old number the node would point to the wrong place.
        node->setData(0, Qt::UserRole, ldDataRef);
        node->setText(0, vx::acctCaption(a.Code.text(), a.Name.text()));
        node->setBackground(0, groupColour(vx::acctGroupIndex(a.Group)));
        TreeView1->setCurrentItem(node);
        refreshing_ = false;
    }
    tmpAdd = nullptr;
    subFlag = false;
    oldCode.clear();
    SetMode(ldLOOKUP);
    TreeView1Change();
    TreeView1->setFocus();
}

void TAcctForm::Delete()
{
    QTreeWidgetItem* node = SelectedNode();
    const int32_t position = NodePosition(node);
    if (ldMode != ldLOOKUP || position == 0)
        return;
    account_record_type a{};
    if (!chart_->readAt(position, a))
        return;
    // It returns nothing, so a refusal can reach us as an exception only, and the deletion below
    // is then not started.
    chart_->checkDelete(a);
    ldDataRef = position;
    TLookupForm::Delete();
}

void TAcctForm::NextAfterDelete()
{
    QTreeWidgetItem* node = SelectedNode();
    refreshing_ = true;
    // Destroys the node together with any items under it. Muted, because the tree picks a new
    // current item during the deletion.
    delete node;
    refreshing_ = false;
    if (!SelectedNode() && TreeView1->topLevelItemCount() > 0)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    if (!SelectedNode()) {
        ldDataRef = 0;
        ldBtr->ldPosition = ldpEMPTY;
        // With no account left the buffer is zeroed, so that nothing of the deleted record remains
        // in it.
        std::memset(ldBtr->Data(), 0, ldBtr->RecSize());
    }
    SetNavButtons();
    SetMode(ldLOOKUP);
    TreeView1Change();
}

void TAcctForm::sbBalClick()
{
    account_record_type a{};
    if (!chart_->readAt(NodePosition(SelectedNode()), a))
        return;
    const std::vector<vx::AcctBalanceRow> rows = chart_->balanceBreakdown(a, PeriodDates);
    ListView1->clear();
    for (const vx::AcctBalanceRow& r : rows) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, IntDate2Str(r.Date));
        item->setText(1, moneyCell(r.Amount.Dr, r.ZeroShown));
        item->setText(2, moneyCell(r.Amount.Cr, r.ZeroShown));
        item->setTextAlignment(1, Qt::AlignRight);
        item->setTextAlignment(2, Qt::AlignRight);
    }
    // Limits the list to its rows: 13 of them give 18 * 13 + 20 = 254 pixels plus the header.
    ListView1->setMaximumHeight(18 * int(rows.size()) + 20 + ListView1->header()->height());
    ListView1->show();
    // The two buttons swap places, so one of them is offered at a time; sbBalCancelClick swaps
    // them back.
    sbBal->hide();
    sbBalCancel->show();
}

void TAcctForm::sbBalCancelClick()
{
    ListView1->hide();
    ListView1->clear();
    sbBalCancel->hide();
    sbBal->show();
}

namespace vx {

TAcctForm* AskChartForAccount(QWidget* aMainForm, const QString& aText)
{
    TAcctForm* chart = registerInFront<TAcctForm>(aMainForm, QStringLiteral("ChartOfAccounts"));
    if (!chart)
        return nullptr;
    TWindowMessage locate(WM_DBLOCATE, dbACCT, 0, aText);
    // Handled before the call returns. If the chart has not built its tree yet, it keeps the text
    // and looks for the account once the tree is there.
    QCoreApplication::sendEvent(chart, &locate);
    return chart;
}

bool TakePickedAccount(TVexaBtrieve& aAccounts, QLineEdit* aEdit, const TWindowMessage& aMessage,
                       const std::function<bool(const account_record_type&)>& aAccept)
{
    if (aMessage.WParam != dbACCT || !aEdit)
        return false;
    // A pick without a position is still a pick message and counts as handled, but the edit keeps
    // its text.
    if (aMessage.LParam == 0)
        return true;
    aEdit->setEnabled(false);
    if (aAccounts.GetDirect(int32_t(aMessage.LParam))) {
        const auto& a = *static_cast<const account_record_type*>(aAccounts.Data());
        // An empty aAccept takes any account. A refused or unreadable one leaves the text alone,
        // and the result is true all the same, since it tells that the message was ours.
        if (!aAccept || aAccept(a))
            aEdit->setText(a.Code.text().trimmed());
    }
    aEdit->setEnabled(true);
    return true;
}

}  // namespace vx
