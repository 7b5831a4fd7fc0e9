#pragma once
// The page settings of one report (printer, paper, font, margins), kept per report
// number as a settings record of exactly 329 bytes under "wReport" and the number.
// A stored record of another length is not these settings and is ignored. The margin
// and page-range rules of the viewer's toolbar live here, free of widgets.
#include "data/Fld_Dat.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#pragma pack(push, 1)
struct [[gnu::packed]] TPrntFont {
    vx::CountedText<63> _Name;  // legacy 8-bit code page
    int32_t Size;               // points
    uint8_t Style;              // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    uint8_t BalticFlag;
};

struct [[gnu::packed]] TPrntSettings {
    general_record_type FixedPart;  // VarLen 311
    int32_t PrinterIndex;           // -1: the default printer
    vx::CountedText<63> FormName;   // paper form, legacy 8-bit code page
    int32_t PaperSize;              // printer paper code; 256 = user-defined
    uint8_t Orient;                 // 0 portrait, 1 landscape
    TPrntFont Font;
    int32_t mmPaperLength;
    int32_t mmPaperWidth;
    float mmTop;
    float mmBottom;
    float mmLeft;
    float mmRight;
    float mmSplitter;               // not used by the viewer
    int32_t NCps[2];
    uint16_t PrintPages[2];
    uint8_t Pad[128];
};
#pragma pack(pop)
static_assert(sizeof(TPrntSettings) == 329);
static_assert(offsetof(TPrntSettings, PrinterIndex) == 18 && offsetof(TPrntSettings, FormName) == 22);
static_assert(offsetof(TPrntSettings, PaperSize) == 86 && offsetof(TPrntSettings, Orient) == 90);
static_assert(offsetof(TPrntSettings, Font) == 91 && offsetof(TPrntSettings, mmPaperLength) == 161);
static_assert(offsetof(TPrntSettings, mmTop) == 169 && offsetof(TPrntSettings, NCps) == 189);
static_assert(offsetof(TPrntSettings, PrintPages) == 197 && offsetof(TPrntSettings, Pad) == 201);

// "wReport 1049"; the number right-aligned in four characters, a fifth digit lengthens it.
QByteArray PrntSettingsKeyword(int reportNo);

struct TPrinterDefaults {
    int32_t printerIndex = -1;
    QString formName;
    int32_t paperSize = 9;   // A4
    bool landscape = false;
    float minLeft = 0, minTop = 0, minRight = 0, minBottom = 0;  // unprintable margins, mm
};

// The least margin a report starts with: a printer that prints to the paper's edge (a PDF
// file's) would otherwise put the text there.
inline constexpr float kLeastDefaultMarginMm = 10;
// The page number's least distance from the paper's top and right edges, above the text.
inline constexpr int kLeastPageNumberEdgeMm = 5;

// Defaults when no record is stored: the printer's, Arial 8, each margin the printer's
// minimum but at least kLeastDefaultMarginMm.
TPrntSettings DefaultPrntSettings(int reportNo, const TPrinterDefaults& printer);
// Takes a stored record when it is exactly these settings; false leaves `settings` as it was.
bool ApplyStoredPrntSettings(TPrntSettings& settings, const QByteArray& stored);
QByteArray PrntSettingsImage(const TPrntSettings& settings);

struct TMarginsMm {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TMarginsMm&) const = default;
};

// Each margin raised to at least the printer's minimum.
TMarginsMm ClampToPrinterMargins(const TMarginsMm& margins, const TMarginsMm& minimum);
// The four margin edits as typed: only when all four read as whole numbers above 0, the
// clamped margins when they differ from the current ones; otherwise nothing changes.
std::optional<TMarginsMm> MarginsFromEdits(const std::array<QString, 4>& leftTopRightBottom,
                                           const TMarginsMm& minimum, const TMarginsMm& current);
// Print from..to: only when from is not 0 and from <= to <= the page count.
bool PrintRangeIsValid(int from, int to, int totalPages);
