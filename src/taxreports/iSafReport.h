#pragma once
// The summary report of an i.SAF run ("i.SAF ataskaita"): one row per written document,
// received ones first and issued ones after a new page, with a column pair (taxable value,
// VAT) for each VAT classifier code that some document taxes. Built from the writer's rows;
// reads no file. The viewer's own title rows come first (the company).
#include "taxreports/iSafWriter.h"

struct TReportGrids;

inline constexpr uint16_t kiSafReportNo = 1082;

struct iSafReportRequest {
    bool Received = false, Issued = false;  // sides written
    int32_t From = 0, To = 0;               // the file's selection period
};

// Fills the grids; answers the documents listed.
int fillISafReport(TReportGrids& aGrids, const TiSafPrchRows& aPurchases, const TiSafInvcRows& aInvoices,
                   const iSafReportRequest& aRequest);
