#pragma once
// The tree view of an XML file (a tax file, a bank statement): a model over its XmlFileIndex, one
// row per element with its caption, the element's icon and node type (XmlTree.h), nothing kept
// per row: a branch's list of rows is made when the view first asks for them (it opens the
// branch). ShowXmlIndex puts a file in a view opened as far as asked and as kXmlRowsOpenedAtOnce
// rows go (a file within them is opened whole), so that neither the show nor the close waits on
// millions of rows. UI thread only.
#include <QAbstractItemModel>
#include <QIcon>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class QTreeView;

namespace vx {

class XmlFileIndex;

// The most rows a shown file is opened to at once.
inline constexpr std::uint32_t kXmlRowsOpenedAtOnce = 20000;

class XmlFileModel : public QAbstractItemModel {
public:
    explicit XmlFileModel(std::shared_ptr<const XmlFileIndex> aIndex, QObject* aParent = nullptr);

    QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override;
    QModelIndex parent(const QModelIndex& aChild) const override;
    int rowCount(const QModelIndex& aParent = {}) const override;
    int columnCount(const QModelIndex& aParent = {}) const override;
    bool hasChildren(const QModelIndex& aParent = {}) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;

    const XmlFileIndex& fileIndex() const { return *index_; }

private:
    std::uint32_t elementOf(const QModelIndex& aIndex) const { return std::uint32_t(aIndex.internalId()); }
    // aElement's children in the file's order, listed once.
    const std::vector<std::uint32_t>& childrenOf(std::uint32_t aElement) const;
    // aElement's row among its parent's children.
    int rowOf(std::uint32_t aElement) const;

    std::shared_ptr<const XmlFileIndex> index_;
    QIcon icon_;
    mutable std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> children_;
};

// How far a shown file is opened: the "Atvaizduoti XML" choices ("Ne", "iki 1-o lygio", "iki 2-o
// lygio", "Visą"), the document element being level 0 and a level's rows open to show the next.
enum class XmlTreeExpand { None, Level1, Level2, All };

// aView shows aIndex (nothing for none) with its first row current, opened to aExpand but never
// to more than kXmlRowsOpenedAtOnce rows; the model it showed before goes.
void ShowXmlIndex(QTreeView* aView, std::shared_ptr<const XmlFileIndex> aIndex,
                  XmlTreeExpand aExpand = XmlTreeExpand::All);
// The rows aView shows (tree of a file or none): 0 or 1.
int XmlViewTopRows(const QTreeView* aView);

}  // namespace vx
