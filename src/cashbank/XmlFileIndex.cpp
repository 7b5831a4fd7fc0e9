#include "cashbank/XmlFileIndex.h"

#include "cashbank/StatementXml.h"
#include "cashbank/XmlStreamFault.h"
#include "data/LtPlural.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>

namespace vx {

namespace {

const QString kIndexXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

}  // namespace

// Fills the index's arrays from a file streamed or from the loader's element tree: an element's
// entry is made at its start, where its descendants end and its text (when nothing came below
// it) are taken at its end.
class XmlFileIndexReader {
public:
    XmlFileIndexReader(const QString& aName, const statement::XmlFileRules& aRules, XmlFileIndex& aIndex)
        : name_(aName), rules_(aRules), index_(aIndex)
    {
    }

    void read(QIODevice& aIn, const std::function<void(qint64, qint64)>& aProgress)
    {
        // Sized for the most elements the bytes can hold; the texts are shorter than the bytes
        // they are written in (but in an 8-bit encoding).
        reserve(std::size_t(aIn.size() / 4 + 1), std::size_t(aIn.size()));
        QXmlStreamReader xml(&aIn);
        xml.setNamespaceProcessing(true);
        std::vector<std::uint32_t> open;
        QString text;
        while (!xml.atEnd()) {
            xml.readNext();
            if (const QString fault = statement::untrustedXmlFault(xml); !fault.isEmpty())
                refuse(fault);
            switch (xml.tokenType()) {
            case QXmlStreamReader::StartElement: {
                if (open.size() >= std::size_t(statement::kMaxDepth))
                    refuse(QStringLiteral("elementai įdėti vienas į kitą giliau nei %1.")
                               .arg(LtCount(statement::kMaxDepth, u"lygis", u"lygiai", u"lygių")));
                // From the first element on, so that a stop is heard in a small file too.
                if (aProgress && index_.parent_.size() % kElementsPerReport == 0)
                    aProgress(aIn.pos(), aIn.size());
                start(xml.name(), xml.attributes().value(kIndexXsiNamespace, QStringLiteral("nil")) == u"true", open);
                text.clear();
                break;
            }
            case QXmlStreamReader::Characters:
                if (!open.empty() && !(text.isEmpty() && xml.isWhitespace()))
                    text += xml.text();
                break;
            case QXmlStreamReader::EndElement:
                if (!open.empty()) {
                    end(open.back(), text);
                    open.pop_back();
                    text.clear();
                }
                break;
            default:
                break;
            }
        }
        if (xml.hasError()) {
            if (index_.parent_.empty() && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
                onlyBlanks(aIn))
                refuse(QStringLiteral("failas tuščias."));
            statement::refuseBroken(name_, xml);
        }
        if (index_.parent_.empty())
            refuse(QStringLiteral("failas tuščias."));
    }

    // The loader's tree, walked in the file's order without recursion (it is as deep as the
    // loader let it be); its text is the loader's, trimmed, as the stream's is.
    void take(const statement::Element& aRoot, const std::function<void(qint64, qint64)>& aProgress)
    {
        std::size_t elements = 0, textBytes = 0;
        for (std::vector<const statement::Element*> pending{&aRoot}; !pending.empty();) {
            const statement::Element* e = pending.back();
            pending.pop_back();
            ++elements;
            textBytes += std::size_t(e->Text.size());
            for (const auto& c : e->Children)
                pending.push_back(c.get());
        }
        reserve(elements, textBytes);
        std::vector<std::pair<const statement::Element*, std::size_t>> walk;  // an element, its next child
        walk.reserve(std::size_t(statement::kMaxDepth) + 1);
        std::vector<std::uint32_t> open;
        const auto enter = [&](const statement::Element& aElement) {
            if (aProgress && index_.parent_.size() % kElementsPerReport == 0)
                aProgress(qint64(index_.parent_.size()), qint64(elements));
            start(aElement.Name, nil(aElement), open);
            walk.emplace_back(&aElement, 0);
        };
        enter(aRoot);
        while (!walk.empty()) {
            auto& [element, next] = walk.back();
            if (next < element->Children.size()) {
                enter(*element->Children[next++]);
                continue;
            }
            end(open.back(), element->Text);
            open.pop_back();
            walk.pop_back();
        }
    }

    [[noreturn]] void refuse(const QString& aFault) const { statement::refuse(rules_, name_, aFault); }

private:
    // A file that ended before its first element: nothing but blanks in it is an empty file.
    static bool onlyBlanks(QIODevice& aIn)
    {
        if (!aIn.seek(0))
            return false;
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (!aIn.atEnd()) {
            const QByteArray piece = aIn.read(1 << 16);
            if (!std::all_of(piece.begin(), piece.end(), blank))
                return false;
        }
        return true;
    }

    // Often enough for a bar that moves and a stop that is felt at once, seldom enough to cost nothing.
    static constexpr std::size_t kElementsPerReport = 4096;

    // The arrays sized for aElements, touched only as far as they are filled, so that they
    // never move while they grow.
    void reserve(std::size_t aElements, std::size_t aTextBytes)
    {
        index_.name_.reserve(aElements);
        for (auto* v : {&index_.parent_, &index_.textAt_, &index_.end_})
            v->reserve(aElements);
        index_.texts_.reserve(qsizetype(std::min<std::size_t>(aTextBytes + 1, std::numeric_limits<qsizetype>::max())));
        index_.texts_.append('\0');
        recent_.assign(kRecentTexts, 0);
    }

    static bool nil(const statement::Element& aElement)
    {
        for (const statement::Attribute& a : aElement.Attributes)
            if (a.Name == u"nil" && a.NamespaceUri == kIndexXsiNamespace && a.Value == u"true")
                return true;
        return false;
    }

    void start(QStringView aName, bool aNil, std::vector<std::uint32_t>& aOpen)
    {
        const std::uint32_t element = std::uint32_t(index_.parent_.size());
        const std::uint32_t parent = aOpen.empty() ? XmlFileIndex::kNone : aOpen.back();
        std::uint16_t name = nameOf(aName);
        if (aNil)
            name |= XmlFileIndex::kNilFlag;
        index_.name_.push_back(name);
        index_.parent_.push_back(parent);
        index_.textAt_.push_back(0);
        index_.end_.push_back(0);
        const std::size_t depth = aOpen.size();
        if (index_.levels_.size() <= depth)
            index_.levels_.resize(depth + 1);
        ++index_.levels_[depth];
        aOpen.push_back(element);
    }

    // The text of an element with nothing below it; an element with children shows its name only.
    void end(std::uint32_t aElement, const QString& aText)
    {
        index_.end_[aElement] = std::uint32_t(index_.parent_.size());
        if (aElement + 1 != index_.parent_.size())
            return;
        const QByteArray text = aText.trimmed().toUtf8();
        if (text.isEmpty())
            return;
        std::uint32_t& recent = recent_[qHash(text) % kRecentTexts];
        if (recent != 0 && XmlFileIndex::textAt(index_.texts_, recent) == text) {
            index_.textAt_[aElement] = recent;
            return;
        }
        if (std::size_t(index_.texts_.size()) + std::size_t(text.size()) + 5 > std::numeric_limits<std::uint32_t>::max())
            refuse(QStringLiteral("failas per didelis jo medžiui parodyti."));
        recent = index_.textAt_[aElement] = std::uint32_t(index_.texts_.size());
        for (std::uint32_t length = std::uint32_t(text.size());; length >>= 7) {
            if (length < 0x80) {
                index_.texts_.append(char(length));
                break;
            }
            index_.texts_.append(char(0x80 | (length & 0x7F)));
        }
        index_.texts_.append(text);
    }

    std::uint16_t nameOf(QStringView aName)
    {
        const QString probe = QString::fromRawData(aName.data(), aName.size());
        if (const auto found = names_.constFind(probe); found != names_.cend())
            return *found;
        if (index_.names_.size() >= XmlFileIndex::kNilFlag)
            refuse(QStringLiteral("per daug skirtingų elementų vardų."));
        const std::uint16_t id = std::uint16_t(index_.names_.size());
        index_.names_.push_back(aName.toString());
        names_.insert(index_.names_.back(), id);
        return id;
    }

    const QString name_;
    const statement::XmlFileRules& rules_;
    XmlFileIndex& index_;
    QHash<QString, std::uint16_t> names_;
    // The place of the last text of each hash, for the texts met again.
    static constexpr std::size_t kRecentTexts = 1 << 16;
    std::vector<std::uint32_t> recent_;
};

std::shared_ptr<const XmlFileIndex> XmlFileIndex::read(const QString& aPath, const statement::XmlFileRules& aRules,
                                                       const std::function<void(qint64, qint64)>& aProgress)
{
    const QString name = QFileInfo(aPath).fileName();
    auto index = std::make_shared<XmlFileIndex>();
    XmlFileIndexReader reader(name, aRules, *index);
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        reader.refuse(fileOpenFault(aPath));
    // Refused before anything is read.
    if (const QString fault = statement::oversizeFault(file.size(), aRules.Limit); !fault.isEmpty())
        reader.refuse(fault);
    reader.read(file, aProgress);
    if (file.error() != QFileDevice::NoError)
        reader.refuse(fileReadFault());
    return index;
}

std::shared_ptr<const XmlFileIndex> XmlFileIndex::of(const statement::Element& aRoot, const QString& aName,
                                                     const statement::XmlFileRules& aRules,
                                                     const std::function<void(qint64, qint64)>& aProgress)
{
    auto index = std::make_shared<XmlFileIndex>();
    XmlFileIndexReader(aName, aRules, *index).take(aRoot, aProgress);
    return index;
}

QString XmlFileIndex::caption(std::uint32_t aElement) const
{
    const QString& name = names_[name_[aElement] & ~kNilFlag];
    if (name_[aElement] & kNilFlag)
        return name + QStringLiteral(" = \"xsi:nil=\"true\"\"");
    if (textAt_[aElement] != 0)
        return name + QStringLiteral(" = \"") + QString::fromUtf8(textAt(texts_, textAt_[aElement])) + QLatin1Char('"');
    return name;
}

QByteArrayView XmlFileIndex::textAt(const QByteArray& aTexts, std::uint32_t aAt)
{
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = std::uint8_t(aTexts[qsizetype(aAt++)]);
        length |= std::uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    return QByteArrayView(aTexts.constData() + aAt, qsizetype(length));
}

std::size_t XmlFileIndex::heldBytes() const
{
    std::size_t held = std::size_t(texts_.size()) + name_.size() * sizeof(std::uint16_t);
    for (const auto* v : {&parent_, &end_, &textAt_, &levels_})
        held += v->size() * sizeof(std::uint32_t);
    return held;
}

}  // namespace vx
