#pragma once
// The tax files (i.SAF, i.VAZ, SAF-T) are handed over only when their tax authority's schema
// accepts them: a writer streams the file to a temporary file beside its target, the whole
// temporary file is validated against the schema shipped in the resources (":/schemas/") as
// its bytes are written (on a thread of its own, in the file's order), and only a valid file
// takes the target's name. A refused or failed file leaves nothing
// behind, and an older file of the name stays as it was. The check loads nothing from the
// network or from outside the schema. UI thread or any one thread at a time.
#include "data/VxError.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <utility>

class QIODevice;

// A tax file that could not be written or that its schema refused.
class ETaxFileError : public vx::Error {
public:
    using vx::Error::Error;
};

namespace vx {

inline const QString iSafSchema = QStringLiteral("isaf_1_2.xsd");
inline const QString iVazSchema = QStringLiteral("ivaz_1_3_3.xsd");
inline const QString SaftSchema = QStringLiteral("SAFT_2_01.xsd");
// The schema-instance namespace (xsi) the files declare.
inline const QString kXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// The first complaint of the validator about a file.
struct TaxSchemaFault {
    int Line = 0;
    QString Element;   // local name, empty when the complaint names none
    QString Text;      // the reason in the user's words
    QString Document;  // the number of the invoice or waybill it is in, empty outside one
};

// How far a check got: aDone bytes of aTotal, now and then. What it raises (a stop) ends the
// check there and passes through.
using TaxCheckProgress = std::function<void(qint64 aDone, qint64 aTotal)>;

// One bar over a tax file's write and its check, in thousandths: the writer's documents
// (aDone of aTotal) fill its first nine tenths, the check's tail after the write the rest.
class TaxFileBar {
public:
    explicit TaxFileBar(TaxCheckProgress aBar) : bar_(std::move(aBar)) {}
    void written(qint64 aDone, qint64 aTotal) const
    {
        if (bar_ && aTotal > 0)
            bar_(kWritten * aDone / aTotal, kWhole);
    }
    TaxCheckProgress checking() const
    {
        return [bar = bar_](qint64 aDone, qint64 aTotal) {
            if (bar)
                bar(kWritten + (aTotal > 0 ? (kWhole - kWritten) * aDone / aTotal : 0), kWhole);
        };
    }

private:
    static constexpr qint64 kWhole = 1000;
    static constexpr qint64 kWritten = 900;
    TaxCheckProgress bar_;
};

// The schema's bytes from the resources; raises ETaxFileError for a name not shipped.
QByteArray taxFileSchema(const QString& aSchema);
// The first fault of the file at aPath under aSchema, none when the file is valid. The file is
// read in pieces, aProgress told after each.
std::optional<TaxSchemaFault> taxFileSchemaFault(const QString& aPath, const QString& aSchema,
                                                 const TaxCheckProgress& aProgress = {});

// "eilutė L, elementas E" and the document, as the refusals name where a fault is.
QString taxSchemaFaultPlace(const TaxSchemaFault& aFault);

// Writes the file at aPath whole and valid: aWrite streams it into the temporary file, which
// is then checked and renamed. Raises ETaxFileError naming the file and the first fault (line,
// element, the validator's text) or the failed write; whatever aWrite raises passes through.
// Either way no file of the run is left. aChecking hears, once aWrite is done, how far the check
// got of what was written while it finishes; aBeforeCommit runs once the file is checked, before
// it takes its name: what either raises (a stop) leaves no file either.
void writeCheckedTaxFile(const QString& aPath, const QString& aSchema,
                         const std::function<void(QIODevice&)>& aWrite,
                         const std::function<void()>& aBeforeCommit = {},
                         const TaxCheckProgress& aChecking = {});

}  // namespace vx
