/*
 * Serves an XmlFileIndex to a Qt tree view as a one-column model and swaps such models in and out
 * of a view. Each model index carries its element's number as internal id, so calls go straight
 * back to the shared index. Row numbers are not in the index: childrenOf lists a parent's children
 * on first need, and rowCount, index and rowOf all work from that list. ShowXmlIndex installs a
 * new model, picks the opening depth from the count of elements per level, then frees what the
 * view held before.
 */
#include "cashbank/XmlFileModel.h"

#include "cashbank/XmlFileIndex.h"
#include "cashbank/XmlTree.h"
#include "shell/ButtonImages.h"

#include <QDomNode>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace vx {

XmlFileModel::XmlFileModel(std::shared_ptr<const XmlFileIndex> aIndex, QObject* aParent)
    : QAbstractItemModel(aParent), index_(std::move(aIndex)), icon_(vx::standardIcon(QStyle::SP_DirIcon))
{
}

const std::vector<std::uint32_t>& XmlFileModel::childrenOf(std::uint32_t aElement) const
{
    // Map nodes stay put when the table grows, so a reference handed out earlier survives later
    // insertions.
    const auto [at, made] = children_.try_emplace(aElement);
    if (made)
        for (std::uint32_t c = index_->firstChild(aElement); c != XmlFileIndex::kNone; c = index_->nextSibling(c))
            at->second.push_back(c);
    return at->second;
}

int XmlFileModel::rowOf(std::uint32_t aElement) const
{
    const std::uint32_t p = index_->parent(aElement);
    if (p == XmlFileIndex::kNone)
        return 0;
    const std::vector<std::uint32_t>& siblings = childrenOf(p);
    // Children are listed in file order, so their numbers ascend and a binary search finds the
    // row: among children 1, 4 and 9, element 4 is row 1.
    return int(std::lower_bound(siblings.begin(), siblings.end(), aElement) - siblings.begin());
}

QModelIndex XmlFileModel::index(int aRow, int aColumn, const QModelIndex& aParent) const
{
    // rowCount also bounds the list access below.
    if (aRow < 0 || aColumn != 0 || aRow >= rowCount(aParent))
        return {};
    const std::uint32_t element = aParent.isValid() ? childrenOf(elementOf(aParent))[std::size_t(aRow)] : 0;
    return createIndex(aRow, 0, quintptr(element));
}

QModelIndex XmlFileModel::parent(const QModelIndex& aChild) const
{
    if (!aChild.isValid())
        return {};
    const std::uint32_t p = index_->parent(elementOf(aChild));
    if (p == XmlFileIndex::kNone)
        return {};
    return createIndex(rowOf(p), 0, quintptr(p));
}

int XmlFileModel::rowCount(const QModelIndex& aParent) const
{
    if (!aParent.isValid())
        return index_->size() > 0 ? 1 : 0;
    // Asked before childrenOf, so that a leaf leaves no empty list in the map.
    if (aParent.column() != 0 || !index_->hasChildren(elementOf(aParent)))
        return 0;
    return int(childrenOf(elementOf(aParent)).size());
}

int XmlFileModel::columnCount(const QModelIndex&) const { return 1; }

// Asked of every row shown: answered without listing the rows below.
bool XmlFileModel::hasChildren(const QModelIndex& aParent) const
{
    if (!aParent.isValid())
        return index_->size() > 0;
    return aParent.column() == 0 && index_->hasChildren(elementOf(aParent));
}

QVariant XmlFileModel::data(const QModelIndex& aIndex, int aRole) const
{
    if (!aIndex.isValid())
        return {};
    switch (aRole) {
    case Qt::DisplayRole: return index_->caption(elementOf(aIndex));
    case Qt::DecorationRole: return icon_;
    case kXmlImageIndexRole: return int(QDomNode::ElementNode);
    default: return {};
    }
}

namespace {

// The deepest level whose rows and those above it stay within the rows opened at once; -1 for
// none but the document element, the whole depth when the file fits.
int openedDepth(const XmlFileIndex& aIndex)
{
    const std::vector<std::uint32_t>& levels = aIndex.levels();
    std::uint64_t shown = levels.empty() ? 0 : levels[0];
    // Opening depth d shows the rows of level d + 1, hence below - 1. With levels 1, 10, 500 and
    // 30000 the sums are 11, 511 and 30511; the last passes 20000, so the result is 1.
    int depth = -1;
    for (std::size_t below = 1; below < levels.size(); ++below) {
        shown += levels[below];
        if (shown > kXmlRowsOpenedAtOnce)
            break;
        depth = int(below) - 1;
    }
    return depth;
}

}  // namespace

void ShowXmlIndex(QTreeView* aView, std::shared_ptr<const XmlFileIndex> aIndex, XmlTreeExpand aExpand)
{
    if (!aView)
        return;
    QAbstractItemModel* before = aView->model();
    // Taken before setModel, which gives the view a new selection model.
    QItemSelectionModel* selection = aView->selectionModel();
    if (!aIndex) {
        aView->setModel(nullptr);
    } else {
        aView->setUniformRowHeights(true);
        auto* model = new XmlFileModel(aIndex, aView);
        aView->setModel(model);
        const int fits = openedDepth(*aIndex);
        const int asked = aExpand == XmlTreeExpand::None     ? -1
                          : aExpand == XmlTreeExpand::Level1 ? 1
                          : aExpand == XmlTreeExpand::Level2 ? 2
                                                             : fits;
        const int depth = std::min(asked, fits);
        // A file of four levels that fits has fits 2, and 2 + 2 reaches 4: nothing was cut off, so
        // everything may open.
        if (aExpand == XmlTreeExpand::All && fits + 2 >= int(aIndex->levels().size()))
            aView->expandAll();
        else if (depth >= 0)
            aView->expandToDepth(depth);
        const QModelIndex top = model->index(0, 0);
        aView->setCurrentIndex(top);
        aView->scrollTo(top, QAbstractItemView::PositionAtTop);
    }
    // A view keeps the selection of every model it was given until it is told otherwise.
    delete selection;
    // Only a model parented to the view is deleted, and only once the view has let go of it.
    if (before && before->parent() == aView)
        delete before;
}

int XmlViewTopRows(const QTreeView* aView) { return aView->model() ? aView->model()->rowCount() : 0; }

}  // namespace vx
