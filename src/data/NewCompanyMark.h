#pragma once
// Which company folders may get new books: those of a company being created. The register marks
// the folder of an entry it makes, or moves to another folder; the opening that makes the books
// there takes the mark away, as does every opening that finds books. A registered company whose
// books are gone (its store file removed, its server schema dropped) carries no mark: its opening
// is refused (EBooksMissing), never made a new, empty company. The mark is a hidden ".LOC" file,
// which no backup carries.
#include "platform/error/Error.h"

#include <QString>

namespace vx {

// The books of the company in aFolder are gone: names the folder and what to do.
class EBooksMissing : public Error {
public:
    explicit EBooksMissing(const QString& aFolder);
};

// False when the mark cannot be written.
bool markNewCompany(const QString& aFolder);
bool newCompanyMarked(const QString& aFolder);
void unmarkNewCompany(const QString& aFolder);

}  // namespace vx
