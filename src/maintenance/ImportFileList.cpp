/*
 * Fills a file list for the dialogs that choose an import file or archive, and builds their radio
 * button groups. What it creates is owned by the widgets passed in or by the new box, so callers
 * delete nothing.
 */
#include "maintenance/ImportFileList.h"

#include "data/DUtils.h"
#include "data/FolderList.h"

#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTreeWidget>

namespace vx {

void listImportFiles(QTreeWidget& aList, const QString& aFolder, const QString& aMask, FileSizeUnit aUnit)
{
    aList.clear();
    const QDir folder(aFolder);
    for (const TFolderEntry& e : ListFolder(aFolder, aMask)) {
        if (!e.ArchiveOnly())
            continue;
        auto* item = new QTreeWidgetItem(&aList);
        // The full path is stored as the row's text, so a chosen row names its file without the
        // folder.
        item->setText(0, folder.filePath(e.Name));
        item->setText(1, fileListDate(e.Date));
        // The shift divides by 1024 and drops the rest: 2500 bytes show as 2, 1023 as 0.
        item->setText(2, QString::number(aUnit == FileSizeUnit::Kilobytes ? e.Size >> 10 : e.Size));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

QGroupBox* radioGroupBox(QWidget* aParent, const QString& aTitle, const char* aName, QButtonGroup*& aItems,
                         std::initializer_list<const char*> aTexts)
{
    auto* box = new QGroupBox(aTitle, aParent);
    box->setObjectName(QLatin1String(aName));
    auto* row = new QHBoxLayout(box);
    aItems = new QButtonGroup(box);
    int id = 0;
    for (const char* text : aTexts) {
        auto* b = new QRadioButton(QString::fromUtf8(text), box);
        // Ids follow the order of aTexts, so reordering the texts changes what a stored or
        // compared id means. No button starts checked.
        aItems->addButton(b, id++);
        row->addWidget(b);
    }
    return box;
}

}  // namespace vx
