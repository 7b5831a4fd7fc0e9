#include "shell/FileList.h"

#include "data/DUtils.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace vx {

QTreeWidget* makeFileList(QWidget* aParent, FileSizeUnit aUnit, FileListWidth aWidth)
{
    auto* list = new QTreeWidget(aParent);
    list->setObjectName(QStringLiteral("lvFiles"));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels({QStringLiteral("Failas"), QStringLiteral("Data"),
                           aUnit == FileSizeUnit::Kilobytes ? QStringLiteral("Dydis,kB") : QStringLiteral("Dydis")});
    // A path too long for its column loses its start: the file's name stays readable.
    list->setTextElideMode(Qt::ElideLeft);
    if (aWidth == FileListWidth::NameStretched) {
        list->header()->setStretchLastSection(false);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        // The date and the size take their own width alone, so that the name keeps the rest.
        list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    }
    return list;
}

QString fileListDate(int32_t aDate) { return IntDate2Str4(aDate); }

}  // namespace vx
