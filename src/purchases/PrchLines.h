#pragma once
// The lines of a purchase in memory: one PCLN record per item, in line order.
#include "data/Collect.h"
#include "data/Prch_Dat.h"

class purchase_detail_class_type {
public:
    explicit purchase_detail_class_type(const purchase_detail_record_type& aLine) : Line(aLine) {}
    purchase_detail_record_type Line;
};
using TPrchCollection = TCollection<purchase_detail_class_type>;
