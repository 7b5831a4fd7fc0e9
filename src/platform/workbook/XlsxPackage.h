#pragma once
// The zip package of an .xlsx file, held as its parts in their stored order. Reading
// refuses a package that could reach outside itself or exhaust memory: an entry with an
// absolute path, a ".." step, a link or encryption, a part over kMaxPartBytes, and an XML
// part that declares a DTD (so no entity is ever expanded). Writing goes beside the
// target and is renamed into place, so a failed save leaves no half file.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

namespace vx::xlsx {

constexpr qint64 kMaxPartBytes = 64ll << 20;
constexpr qint64 kMaxPackageBytes = 512ll << 20;
constexpr int kMaxParts = 10000;

class XlsxPackage {
public:
    // Raises EWorkbookError naming the file and the fault.
    static XlsxPackage read(const QString& fileName);

    const QStringList& names() const { return order_; }
    bool contains(const QString& name) const { return parts_.count(name) > 0; }
    const QByteArray& part(const QString& name) const;  // empty when missing
    void setPart(const QString& name, const QByteArray& bytes);
    void removePart(const QString& name);

    void write(const QString& fileName) const;

private:
    QStringList order_;
    std::map<QString, QByteArray> parts_;
};

}  // namespace vx::xlsx
