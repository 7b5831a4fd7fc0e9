#pragma once
// A large XML file from outside held for its tree view in a few flat arrays: each element's
// local name, its parent, where its descendants end, and the trimmed text of an element without
// children, so that a file of millions of elements costs some fifteen bytes each and nothing is
// allocated per element (none freed one by one either). Read streamed, under the same rules as
// the loader of StatementXml.h (no DTD or entity, the size and depth bounds, the same refusals),
// or taken from a tree that loader made. Elements are numbered in the file's order, the document
// element 0; a text met again is kept once. Made on any thread, then only read.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vx::statement {
struct Element;
struct XmlFileRules;
}

namespace vx {

class XmlFileIndex {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // The file at aPath; a refused or broken file raises EXmlFileError in aRules' words. aProgress
    // is told now and then how far the reading got (bytes of the file's size); what it raises
    // ends the reading there.
    static std::shared_ptr<const XmlFileIndex> read(const QString& aPath, const statement::XmlFileRules& aRules,
                                                    const std::function<void(qint64, qint64)>& aProgress = {});
    // The same of a file already loaded into aRoot (named aName in aRules' refusals); aProgress
    // counts elements.
    static std::shared_ptr<const XmlFileIndex> of(const statement::Element& aRoot, const QString& aName,
                                                  const statement::XmlFileRules& aRules,
                                                  const std::function<void(qint64, qint64)>& aProgress = {});

    std::uint32_t size() const { return std::uint32_t(parent_.size()); }
    // kNone for the document element.
    std::uint32_t parent(std::uint32_t aElement) const { return parent_[aElement]; }
    bool hasChildren(std::uint32_t aElement) const { return end_[aElement] > aElement + 1; }
    // Its first child (the element after it) and the sibling after a child; kNone for none.
    std::uint32_t firstChild(std::uint32_t aElement) const { return hasChildren(aElement) ? aElement + 1 : kNone; }
    std::uint32_t nextSibling(std::uint32_t aElement) const
    {
        const std::uint32_t p = parent_[aElement];
        return p != kNone && end_[aElement] < end_[p] ? end_[aElement] : kNone;
    }
    // Its row's caption in a tree view: the name, with " = \"text\"" for an element of text only
    // and " = \"xsi:nil=\"true\"\"" for one marked nil.
    QString caption(std::uint32_t aElement) const;
    // The elements at each depth, the document element's first.
    const std::vector<std::uint32_t>& levels() const { return levels_; }
    // The bytes its arrays hold.
    std::size_t heldBytes() const;

private:
    // The text written at aAt of aTexts.
    static QByteArrayView textAt(const QByteArray& aTexts, std::uint32_t aAt);

    static constexpr std::uint16_t kNilFlag = 0x8000;  // the element is marked xsi:nil="true"

    std::vector<QString> names_;             // fewer than kNilFlag
    std::vector<std::uint16_t> name_;        // index into names_, with kNilFlag
    std::vector<std::uint32_t> parent_;      // kNone for the document element
    std::vector<std::uint32_t> end_;         // the element after its last descendant
    std::vector<std::uint32_t> textAt_;  // an element's text in texts_; 0 for none
    // Each text once as its length (7 bits a byte, the last byte's high bit clear) and its UTF-8,
    // after a first byte that stands for none: a text repeated nearby (a partner's name, a date,
    // a code) is kept once.
    QByteArray texts_;
    std::vector<std::uint32_t> levels_;

    friend class XmlFileIndexReader;
};

}  // namespace vx
