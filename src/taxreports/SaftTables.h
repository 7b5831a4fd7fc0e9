#pragma once
// Lookups of the audit file over the built-in SAF-T account list and its group ranges
// (ledger/SaftClassifier.h): where a classifier code stands in the list and which account type
// a list position gives. Positions are 1-based; the first of two equal codes wins. UI thread
// only (the list loads its names on first use).
#include <QString>

// The position of the first entry whose code is aCode, 0 when none is; with aKind ('m' or
// 'D') only entries of that kind count.
int SaftAccountPosition(const QString& aCode, char aKind = 0);
// The account type of list position aPosition: the type of the last group range holding it
// ("IT", "TT", "NK", "I", "P", "S", "KT"), "KT" when no range does.
QString SaftAccountType(int aPosition);
