#pragma once
// The i.SAF file identifier: the own company's code as an identifier, the period, the part
// (part number and number of parts) and a random tail; its split when the user types it, and
// the file name it gives. Pure functions, any thread.
#include <QString>
#include <cstdint>

struct TiSAF_unique_Id {
    QString Company, Period, Part, Rndm;
    QString joined() const { return Company + Period + Part + Rndm; }
};

inline constexpr int kiSafFileIdLength = 20;

// The first five characters of the date as the company writes it, digits only.
QString iSafPeriodOf(int32_t aDate);
// The last four digits of 10000 + aNumber (aNumber 0 to 9998).
QString iSafRandomPart(int aNumber);
// A typed identifier split from its end: up to four trailing digits, then up to two, then up
// to four, each run ending at a non-digit; the company is the rest.
TiSAF_unique_Id SplitTypedFileId(const QString& aText);
// An identifier the file takes: only A-Z and 0-9, no letter after a digit, 1 to 20 characters.
bool IsValidISafFileId(const QString& aText);
// aPath with everything after its first "iSAF_" replaced by aId + ".XML" (unchanged
// without one).
QString iSafPathWithId(const QString& aPath, const QString& aId);
// The file aId names in aFolder.
QString iSafDefaultPath(const QString& aFolder, const QString& aId);
