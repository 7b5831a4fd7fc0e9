/*
 * Lets the user choose one file of a folder by mask. Each change of the mask's text clears the
 * list and reads the folder again, a click copies the row's path into sFileName, and OK closes the
 * dialog with mrOk. The path stays in the form after it closes, which is why PickFile and other
 * callers own the form and delete it themselves. ListFolderFiles does not depend on the form and
 * can fill another list.
 */
#include "shell/FileSelect.h"

#include "data/DUtils.h"
#include "data/FolderList.h"
#include "data/Globals.h"
#include "shell/FileList.h"
#include "shell/MessageHook.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

TFileSelectForm::TFileSelectForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("TFileSelectForm"), {bbiSAVE, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Pasirinkite"));
    setPersistent(false);
    // The caller reads sFileName after exec() and frees the picker itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* v = new QVBoxLayout(box);
    eName = new QLineEdit(box);
    eName->setObjectName(QStringLiteral("eName"));
    eName->setToolTip(QStringLiteral("Atsarginės kopijos katalogas"));
    lvFiles = vx::makeFileList(box, vx::FileSizeUnit::Kilobytes, vx::FileListWidth::NameStretched);
    sFileName = new QLineEdit(box);
    sFileName->setObjectName(QStringLiteral("sFileName"));
    sFileName->setReadOnly(true);
    v->addWidget(eName);
    v->addWidget(lvFiles, 1);
    v->addWidget(sFileName);
    // Must be set before the mask at the end of the constructor, whose change lists this folder.
    archStr = CompanyFolder;

    if (QToolButton* ok = Button(bbiSAVE)) {
        // Drops the button's existing connections to this form, so that a click runs OKClick
        // alone.
        ok->disconnect(this);
        ok->setEnabled(false);
        connect(ok, &QToolButton::clicked, this, [this] { OKClick(); });
    }
    if (QToolButton* cancel = Button(bbiCANCEL)) {
        cancel->disconnect(this);
        cancel->setEnabled(true);
        cancel->setToolTip(QStringLiteral("Grįžti"));
        connect(cancel, &QToolButton::clicked, this, [this] { reject(); });
    }
    connect(eName, &QLineEdit::textChanged, this, [this] { eNameChange(); });
    connect(lvFiles, &QTreeWidget::itemClicked, this, [this] { lvFilesClick(); });
    connect(lvFiles, &QTreeWidget::itemDoubleClicked, this, [this] { lvFilesDblClick(); });
    resize(520, 360);
    ControlsBuilt();
    // Comes after the connections, because the first filling of the list relies on textChanged
    // reaching eNameChange.
    eName->setText(ArchiveBaseName(CompanyFolder) + QStringLiteral(".*"));
}

void TFileSelectForm::eNameChange() { ListFolderFiles(lvFiles, archStr, eName->text()); }

void ListFolderFiles(QTreeWidget* aList, const QString& aFolder, const QString& aMask)
{
    // Cleared before the checks, so an empty folder name or a mask with a separator leaves an
    // empty list, not the previous rows.
    aList->clear();
    if (aFolder.isEmpty())
        return;
    // Only names are masks: a separator in the mask matches nothing.
    if (aMask.contains(u'/') || aMask.contains(u'\\'))
        return;
    QList<TFolderEntry> files;
    for (const TFolderEntry& f : ListFolder(aFolder, aMask))
        if (f.Ordinary() && !f.Hidden && !f.System)
            files.append(f);
    std::sort(files.begin(), files.end(), [&aFolder](const TFolderEntry& a, const TFolderEntry& b) {
        const int c = QString::compare(aFolder + a.Name, aFolder + b.Name, Qt::CaseInsensitive);
        // Names that differ only in case are ordered by their exact characters, "A.txt" before
        // "a.txt", so that the order does not depend on how the folder was read.
        return c != 0 ? c < 0 : a.Name < b.Name;
    });
    for (const TFolderEntry& f : files) {
        auto* row = new QTreeWidgetItem(aList);
        // The folder and the name are joined as they are, so aFolder must already end with a
        // separator.
        row->setText(0, aFolder + f.Name);
        row->setText(1, vx::fileListDate(f.Date));
        row->setText(2, QString::number(f.Size / 1024));
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TFileSelectForm::lvFilesClick()
{
    QToolButton* ok = Button(bbiSAVE);
    // OK is off until a row is known to be selected, and lvFilesDblClick relies on this state to
    // decide whether it may choose.
    if (ok)
        ok->setEnabled(false);
    const QList<QTreeWidgetItem*> selected = lvFiles->selectedItems();
    if (selected.isEmpty())
        return;
    sFileName->setText(selected.first()->text(0));
    if (ok)
        ok->setEnabled(true);
}

void TFileSelectForm::lvFilesDblClick()
{
    lvFilesClick();
    if (QToolButton* ok = Button(bbiSAVE); ok && ok->isEnabled())
        OKClick();
}

void TFileSelectForm::OKClick() { done(vx::mrOk); }

QString PickFile(QWidget* aOwner, const QString& aFolder, const QString& aMask, int aWidth)
{
    // The picker belongs to aOwner and can be destroyed with it while exec() runs. The guarded
    // pointer then becomes null, the name stays empty and the delete does nothing.
    QPointer<TFileSelectForm> picker = new TFileSelectForm(aOwner);
    picker->archStr = aFolder;
    picker->eName->setText(aMask);
    if (aWidth > 0)
        picker->resize(aWidth, picker->height());
    const int result = picker->exec();
    const QString chosen = picker ? picker->sFileName->text() : QString();
    delete picker.data();
    // A file clicked before cancelling is still in sFileName, so the result code decides whether
    // it counts.
    return result == vx::mrOk ? chosen : QString();
}
