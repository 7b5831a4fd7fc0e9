#pragma once
// How the audit file's sections write their elements: straight to the file through a stream
// writer, nothing kept. A container that the schema wants to hold at least one child is
// opened lazily: its start tag goes out with its first child, and a container that nothing
// went into leaves no trace. Elements are unprefixed, in the root's default namespace; a nil
// element is marked with the root's "xsi" prefix. Not shared between threads.
#include <QString>
#include <QXmlStreamWriter>
#include <vector>

class QIODevice;

namespace vx::saft {

class SaftXml {
public:
    explicit SaftXml(QXmlStreamWriter& aWriter) : w_(aWriter) {}
    SaftXml(const SaftXml&) = delete;
    SaftXml& operator=(const SaftXml&) = delete;

    // A container written only when something goes into it; closed by close().
    void open(const QString& aName);
    // An element written now (with any containers still waiting above it); closed by close().
    void start(const QString& aName);
    // Ends the innermost open() or start().
    void close();
    // An element holding aValue.
    void text(const QString& aName, const QString& aValue);
    // The same, left out when aValue is empty.
    void optionalText(const QString& aName, const QString& aValue);
    // An empty element marked xsi:nil="true".
    void nil(const QString& aName);
    // Writes the containers still waiting and ends the last start tag, so that bytes may be
    // added to the device directly.
    void flush();
    // How many open() and start() are not yet closed.
    int depth() const { return int(open_.size()); }

private:
    void materialize();

    struct Level {
        QString Name;
        bool Written;
    };
    QXmlStreamWriter& w_;
    std::vector<Level> open_;
};

}  // namespace vx::saft
