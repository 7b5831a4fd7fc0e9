/*
 * Turns report page settings into a fixed-size record and back, and checks the margins and page
 * range typed by the user. A caller starts from the printer's defaults, lets a stored image of the
 * right length replace them whole, and takes the bytes again to store them. The functions share no
 * state.
 */
#include "shell/PrntSettings.h"

#include "data/KBL.h"

#include <algorithm>
#include <cstring>

QByteArray PrntSettingsKeyword(int reportNo)
{
    return QByteArray("wReport ") + QByteArray::number(reportNo).rightJustified(4, ' ');
}

TPrntSettings DefaultPrntSettings(int reportNo, const TPrinterDefaults& printer)
{
    TPrntSettings s;
    // Clears the fields not set below and the padding too, since PrntSettingsImage copies every
    // byte of the record.
    std::memset(&s, 0, sizeof s);
    s.FixedPart.KeyWord.setRaw(PrntSettingsKeyword(reportNo));
    // Counts only the bytes after the common header: 329 - 18 = 311.
    s.FixedPart.VarLen = sizeof(TPrntSettings) - sizeof(general_record_type);
    s.PrinterIndex = printer.printerIndex;
    s.FormName.setRaw(String2Kbl(printer.formName).left(63));
    s.PaperSize = printer.paperSize;
    s.Orient = printer.landscape ? 1 : 0;
    s.Font._Name.setRaw(String2Kbl(QStringLiteral("Arial")));
    s.Font.Size = 8;
    // A printer minimum of 4.2 mm gives 10 here, while 12.5 stays 12.5.
    s.mmLeft = std::max(printer.minLeft, kLeastDefaultMarginMm);
    s.mmTop = std::max(printer.minTop, kLeastDefaultMarginMm);
    s.mmRight = std::max(printer.minRight, kLeastDefaultMarginMm);
    s.mmBottom = std::max(printer.minBottom, kLeastDefaultMarginMm);
    s.NCps[0] = s.NCps[1] = 1;
    s.PrintPages[0] = 1;
    s.PrintPages[1] = 65535;
    return s;
}

bool ApplyStoredPrntSettings(TPrntSettings& settings, const QByteArray& stored)
{
    if (stored.size() != static_cast<qsizetype>(sizeof(TPrntSettings)))
        return false;
    std::memcpy(&settings, stored.constData(), sizeof settings);
    return true;
}

QByteArray PrntSettingsImage(const TPrntSettings& settings)
{
    return QByteArray(reinterpret_cast<const char*>(&settings), sizeof settings);
}

TMarginsMm ClampToPrinterMargins(const TMarginsMm& m, const TMarginsMm& minimum)
{
    return {std::max(m.left, minimum.left), std::max(m.top, minimum.top), std::max(m.right, minimum.right),
            std::max(m.bottom, minimum.bottom)};
}

std::optional<TMarginsMm> MarginsFromEdits(const std::array<QString, 4>& texts, const TMarginsMm& minimum,
                                           const TMarginsMm& current)
{
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = texts[static_cast<size_t>(i)].trimmed().toInt(&ok);
        // One bad edit rejects all four: "12.5", an empty text or 0 ends here.
        if (!ok || values[i] <= 0)
            return std::nullopt;
    }
    const TMarginsMm clamped = ClampToPrinterMargins({values[0], values[1], values[2], values[3]}, minimum);
    // The comparison follows the clamping, so typing 3 where the minimum and the current margin
    // are both 5 counts as no change.
    if (clamped == current)
        return std::nullopt;
    return clamped;
}

bool PrintRangeIsValid(int from, int to, int totalPages) { return from != 0 && to >= from && to <= totalPages; }
