/*
 * Exports one invoice as an XML document into a folder the user chooses, showing the document as a
 * tree. The Kind given at construction supplies the captions, the send button, the file extension
 * and the settings key, while BuildDocument supplies the content. A click on the send button runs
 * OKClick, which builds the document, fills the tree, saves the file and only then remembers the
 * folder. The folder starts as the given default or the one stored in the settings, and can be
 * typed or picked in between.
 */
#include "sales/InvcEdi.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QToolButton>
#include <QTreeWidget>

#include "data/MyErrors.h"
#include "data/WaitCursor.h"
#include "sales/InvcEdiXml.h"
#include "shell/Comps.h"
#include "shell/MyDlgs.h"

namespace {

const QString kDone = QStringLiteral("Sąskaita perlkelta sėkmingai.");
const QString kNoFolder = QStringLiteral("Failas neįrašytas: nenurodytas katalogas.");

// The folder part of a folder text: up to and with its last separator.
int nameStart(const QString& aText)
{
    // Either kind of slash counts. In "C:\out\a" the name starts at 7; without a separator
    // lastIndexOf gives -1 and the result is 0, meaning no folder part.
    return int(std::max(aText.lastIndexOf(u'/'), aText.lastIndexOf(u'\\'))) + 1;
}

// Gives a dialog back what a folder choice took from it, on every way out.
class PickerLock {
public:
    // The window flags and the state of the buttons are read here, before the body changes them,
    // so that the destructor can put them back.
    PickerLock(QWidget& aForm, QWidget& aGroup, QWidget* aButtons)
        : form_(aForm), group_(aGroup), buttons_(aButtons), flags_(aForm.windowFlags()),
          buttonsOn_(aButtons && aButtons->isEnabled())
    {
        group_.setEnabled(false);
        if (buttons_)
            buttons_->setEnabled(false);
        // Without its close button the dialog cannot be closed from the title bar while the folder
        // choice is still running on top of it.
        setFlags(flags_ & ~Qt::WindowCloseButtonHint);
        form_.setWindowOpacity(0.7);
    }
    // Undoes the constructor's steps. The button panel returns to its former state, whereas the
    // group is simply enabled.
    ~PickerLock()
    {
        form_.setWindowOpacity(1.0);
        setFlags(flags_);
        if (buttons_)
            buttons_->setEnabled(buttonsOn_);
        group_.setEnabled(true);
    }
    // A copy would restore the dialog a second time, possibly in the middle of another choice.
    PickerLock(const PickerLock&) = delete;
    PickerLock& operator=(const PickerLock&) = delete;

private:
    void setFlags(Qt::WindowFlags aFlags)
    {
        // Changing the flags hides a shown window; it comes back where it was.
        const bool shown = form_.isVisible();
        form_.setWindowFlags(aFlags);
        if (shown)
            form_.show();
    }
    // Held by reference, so the form and the group must outlive the lock.
    QWidget& form_;
    QWidget& group_;
    QWidget* buttons_;
    Qt::WindowFlags flags_;
    bool buttonsOn_;
};

// Items of one element's children; text nodes are left out and comments dropped.
void addChildren(QTreeWidgetItem* aItem, const QDomNode& aNode, int& aCount)
{
    // Walks the elements depth first and in document order, each item being created under its
    // parent's item before its own children are added.
    for (QDomNode child = aNode.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QDomElement e = child.toElement();
        auto* item = new QTreeWidgetItem(aItem);
        item->setData(0, Qt::UserRole, int(child.nodeType()));
        // Only a leaf shows its value, as in Qty = "5". For an element with child elements text()
        // would run together the texts of all its descendants, so the tag name stands alone.
        if (e.firstChildElement().isNull())
            item->setText(0, e.tagName() + QStringLiteral(" = \"") + e.text() + u'"');
        else
            item->setText(0, e.tagName());
        // Long documents leave the window alive, but no click may start another run.
        if (++aCount % 256 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        addChildren(item, child, aCount);
    }
}

}  // namespace

TInvoiceEdiForm::TInvoiceEdiForm(QWidget* aOwner, const Kind& aKind, const QString& aDefaultFolder)
    : TCustForm(aOwner, QString::fromLatin1(aKind.Name), {bbiPREV, bbiSAVE, aKind.SendButton, bbiCANCEL}),
      kind_(aKind)
{
    setWindowTitle(QString::fromUtf8(aKind.Caption));
    // The tables are opened before anything asks for them: Btr is used on the next line, and
    // OKClick later hands all five to BuildDocument.
    OpenBtrs({dbINVC, dbCUST, dbPDHD, dbWDED, dbINLN});
    ldBtr = Btr(dbINVC);

    GroupBox1 = new QWidget(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(6, 6, 6, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(7);
    lInvoice = new QLabel(QStringLiteral("Sąskaita"), GroupBox1);
    lInvoice->setObjectName(QStringLiteral("lInvoice"));
    elInvoice = new QLineEdit(GroupBox1);
    elInvoice->setObjectName(QStringLiteral("elInvoice"));
    // The number is shown but cannot be typed over; OKClick and TargetFileName read it from here.
    elInvoice->setEnabled(false);
    elInvoice->setToolTip(QStringLiteral("Perkelti sąskaitą"));
    elInvoice->setMaxLength(21);
    elInvoice->setFixedWidth(elInvoice->fontMetrics().horizontalAdvance(u'W') * 12);
    // setText fires textChanged again, but the second pass finds the text already in upper case
    // and stops there.
    connect(elInvoice, &QLineEdit::textChanged, elInvoice, [this](const QString& t) {
        const QString upper = t.toUpper();
        if (upper != t)
            elInvoice->setText(upper);
    });
    tvXML = new QTreeWidget(GroupBox1);
    tvXML->setObjectName(QStringLiteral("tvXML"));
    tvXML->setHeaderHidden(true);
    tvXML->setMinimumSize(320, 220);
    lPath = new QLabel(QStringLiteral("Į aplanką"), GroupBox1);
    lPath->setObjectName(QStringLiteral("lPath"));
    elPath = new TLookupEdit(GroupBox1);
    elPath->setObjectName(QStringLiteral("elPath"));
    elPath->setToolTip(QString::fromUtf8(aKind.FolderTitle));
    elPath->searchOnRight();
    connect(elPath->RightButton(), &QAction::triggered, this, [this] { sbPathClick(); });
    statusLine = new QLabel(GroupBox1);
    statusLine->setObjectName(QStringLiteral("StatusPanel0"));
    statusLine->setFrameShape(QFrame::StyledPanel);
    statusLine->setFrameShadow(QFrame::Sunken);
    statusLine->setMinimumWidth(300);
    statusLine->setMinimumHeight(statusLine->fontMetrics().height() + 6);

    grid->addWidget(lInvoice, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(elInvoice, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(tvXML, 0, 2, 3, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);
    grid->addWidget(lPath, 3, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(elPath, 3, 1, 1, 2);
    grid->addWidget(statusLine, 4, 0, 1, 3);

    for (TsbName b : {bbiPREV, bbiSAVE})
        if (QToolButton* button = Button(b))
            button->setEnabled(false);
    if (QToolButton* send = Button(aKind.SendButton)) {
        send->setToolTip(QStringLiteral("Vykdyti"));
        send->setEnabled(true);
        // Drops the connections the button already has to this form, so that a click runs OKClick
        // alone and once.
        send->disconnect(this);
        connect(send, &QToolButton::clicked, this, [this] { OKClick(); });
    }

    // A folder that cannot be read leaves the default.
    ediPath_ = aDefaultFolder;
    // The stored folder wins over the default; an empty or absent entry leaves the default in
    // place.
    const auto settings = openSettings();
    const QString stored = settings->value(settingsPathKey()).toString();
    if (!stored.isEmpty())
        ediPath_ = stored;
    elPath->setText(ediPath_);

    ControlsBuilt();
    resize(640, 400);
    ldMode = ldLOOKUP;
}

QString TInvoiceEdiForm::DialogKey() const
{
    // The version goes in front only when there is one, which keeps the key from starting with a
    // slash.
    return fVersion.isEmpty() ? fSubKey : fVersion + u'/' + fSubKey;
}

QString TInvoiceEdiForm::settingsPathKey() const
{
    // The kind's own key is part of the path, so each kind of export remembers its folder
    // separately.
    return DialogKey() + u'/' + QString::fromLatin1(kind_.SettingsKey) + QStringLiteral("/Path");
}

QString TInvoiceEdiForm::StatusText() const { return statusLine->text(); }

void TInvoiceEdiForm::setStatus(const QString& aText) { statusLine->setText(aText); }

QString TInvoiceEdiForm::TargetFileName() const
{
    const QString folder = elPath->text();
    // An empty result is the sign for OKClick that no folder was given; no file name is made up
    // from the number alone.
    if (folder.isEmpty())
        return {};
    return vx::ediFileName(folder, elInvoice->text(), QString::fromLatin1(kind_.Extension));
}

void TInvoiceEdiForm::OKClick()
{
    QToolButton* send = Button(kind_.SendButton);
    if (send)
        send->setEnabled(false);
    // Enables the button again on every way out, including the early return and the exceptions.
    struct Reenable {
        QToolButton* b;
        ~Reenable()
        {
            if (b)
                b->setEnabled(true);
        }
    } reenable{send};
    // No word of an earlier run stays beside a run that fails without a numbered error.
    setStatus(QString());

    vx::EdiFiles files{*Btr(dbINVC), *Btr(dbCUST), *Btr(dbPDHD), *Btr(dbWDED), *Btr(dbINLN)};
    QDomDocument doc;
    // The callback lets BuildDocument show the document while it is still growing. On a program
    // error the message goes to the status line and the exception travels on, so nothing is saved
    // and XMLDocument keeps its former content.
    try {
        doc = BuildDocument(files, elInvoice->text(), [this](const QDomDocument& aRoot) {
            FillTree(*tvXML, aRoot, TreeShowsDeclaration());
        });
    } catch (const EVexadorException& e) {
        setStatus(e.message());
        throw;
    }
    XMLDocument = doc;
    {
        // The inner block ends the wait cursor before the focus moves and the file is written.
        const vx::WaitCursor hourglass;
        FillTree(*tvXML, XMLDocument, TreeShowsDeclaration());
    }
    tvXML->setFocus();

    const QString file = TargetFileName();
    // Checked after the tree is filled, so the document can be looked at even when there is
    // nowhere to write it.
    if (file.isEmpty()) {
        setStatus(kNoFolder);
        return;
    }
    vx::ediSave(XMLDocument, file);
    // Reached only if ediSave did not throw, so a folder where saving failed that way is neither
    // remembered nor reported as done.
    rememberFolder(file);
    setStatus(kDone);
}

void TInvoiceEdiForm::rememberFolder(const QString& aFile)
{
    // The folder is kept with its last separator: "C:\out\a.xml" gives "C:\out\". An unchanged
    // folder is not written to the settings again.
    const QString folder = aFile.left(nameStart(aFile));
    if (folder == ediPath_)
        return;
    openSettings()->setValue(settingsPathKey(), folder);
    ediPath_ = folder;
}

void TInvoiceEdiForm::sbPathClick()
{
    const QString text = elPath->text();
    // The text is split at its last separator, and only the part before the name is offered and
    // replaced.
    const QString folderPart = text.left(nameStart(text));
    const QString namePart = text.mid(nameStart(text));
    QString chosen;
    {
        // The lock lives in its own block, so the dialog is usable again before the choice is
        // looked at.
        PickerLock lock(*this, *GroupBox1, NavPanel);
        chosen = SelectFolder(QString::fromUtf8(kind_.FolderTitle), folderPart);
    }
    // An empty answer means no folder was chosen, and the field stays as it was.
    if (chosen.isEmpty())
        return;
    // A separator is added only where it lacks: "D:\" already ends in one and stays, while
    // "D:\edi" gets one.
    const QString folder = nameStart(chosen) == chosen.size() ? chosen : chosen + QDir::separator();
    if (folder == folderPart)
        return;
    elPath->setText(folder + namePart);
}

void TInvoiceEdiForm::FillTree(QTreeWidget& aTree, const QDomDocument& aDoc, bool aDeclaration)
{
    // Clearing first lets the tree be filled repeatedly during one run, each call replacing what
    // the former showed.
    aTree.clear();
    int count = 0;
    for (QDomNode node = aDoc.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Qt's DOM holds the XML declaration as a processing instruction, so it is shown or left
        // out here by aDeclaration.
        if (node.isProcessingInstruction()) {
            if (aDeclaration)
                (new QTreeWidgetItem(&aTree, {node.nodeName()}))->setData(0, Qt::UserRole, int(node.nodeType()));
            continue;
        }
        // Top-level comments and a document type are passed over.
        if (!node.isElement())
            continue;
        auto* root = new QTreeWidgetItem(&aTree, {node.toElement().tagName()});
        root->setData(0, Qt::UserRole, int(node.nodeType()));
        // The counter is shared by the whole recursion, so the pause for pending events comes
        // every 256 items of the document, not of one element.
        addChildren(root, node, count);
    }
    aTree.expandAll();
    // An empty document leaves no item to scroll to; otherwise the view is brought back to the top
    // after expanding.
    if (aTree.topLevelItemCount() > 0)
        aTree.scrollToItem(aTree.topLevelItem(0));
}
