#pragma once
// How the audit file's sections write their elements: straight to a device as UTF-8, the
// bytes gathered into pieces of about a megabyte, nothing else kept. A container that the
// schema wants to hold at least one child is opened lazily: its start tag goes out with its
// first child, and a container that nothing went into leaves no trace. Elements are
// unprefixed, in the root's default namespace; a nil element is marked with the root's "xsi"
// prefix. A year's file writes millions of elements: the text is escaped and encoded in one
// pass, without a general stream writer's namespace bookkeeping. Not shared between threads.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

class QIODevice;

namespace vx::saft {

class SaftXml {
public:
    explicit SaftXml(QIODevice& aOut);
    SaftXml(const SaftXml&) = delete;
    SaftXml& operator=(const SaftXml&) = delete;

    // The XML declaration and the root's start tag; closed by close().
    void startDocument(const QString& aRoot);
    // Closes whatever is open and ends the file with a line break.
    void endDocument();
    // A container written only when something goes into it; closed by close().
    void open(const QString& aName);
    // An element written now (with any containers still waiting above it); closed by close().
    void start(const QString& aName);
    // An attribute of the element start() or startDocument() began last, before its content.
    void attribute(const QString& aName, const QString& aValue);
    // Ends the innermost open() or start().
    void close();
    // An element holding aValue.
    void text(const QString& aName, const QString& aValue);
    // The same, left out when aValue is empty.
    void optionalText(const QString& aName, const QString& aValue);
    // An empty element marked xsi:nil="true".
    void nil(const QString& aName);
    // Writes the containers still waiting, ends the last start tag and passes everything on to
    // the device, so that bytes may be added to it directly. False when the device refused a
    // piece or a text held a character XML does not allow (invalidText()).
    bool flush();
    // The bytes written so far, passed on or not.
    qint64 written() const { return passed_ + buffer_.size(); }
    // A text held a character XML 1.0 does not allow (a control character, a lone surrogate):
    // the file is not well formed.
    bool invalidText() const { return invalidText_; }
    // How many open() and start() are not yet closed.
    int depth() const { return int(open_.size()); }

private:
    void materialize();
    void endStartTag();
    void beginElement(const QString& aName);
    void put(const char* aBytes, qsizetype aSize);
    void putName(QStringView aName);
    void putEscaped(QStringView aText, bool aAttribute);
    void pass();

    struct Level {
        QString Name;
        bool Written;
    };
    QIODevice& out_;
    QByteArray buffer_;
    qint64 passed_ = 0;
    bool startTagOpen_ = false;  // "<Name ..." written, its ">" or "/>" not yet
    bool refused_ = false;
    bool invalidText_ = false;
    std::vector<Level> open_;
};

}  // namespace vx::saft
