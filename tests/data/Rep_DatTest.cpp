/*
 * Checks that the views of a report line all begin at byte 25 of its 148-byte image. Each record
 * is filled for one line kind, and its bytes are compared at the offset where that kind's field
 * belongs.
 */
#include "data/Rep_Dat.h"

#include "support/RecordImage.h"

#include <gtest/gtest.h>

using vx::test::bytesOfValue;
using vx::test::imageOf;

TEST(RepDat, LineKindViewsStartAt25)
{
    struct Case {
        const char* name;
        report_line_record_type line;
        int offset;
        QByteArray bytes;
    };
    report_line_record_type formula{};
    formula.LType = ltFORMULA;
    formula.FormulaStr.setRaw("A+B");
    formula.rDescr.setRaw("Viso");
    report_line_record_type variable{};
    variable.LType = ltVARIABLE;
    variable.vName = varC;
    variable.vDescr.setRaw("Pelnas");
    report_line_record_type repeat{};
    repeat.LType = ltREPEAT;
    repeat.rChar = '=';
    repeat.rCount = 40;
    report_line_record_type page{};
    page.LType = ltNEW_PAGE;
    // The two bytes differ, so a swapped or shortened field would show.
    page.PageNo = 0x0203;
    // The literals are split because A would otherwise be read as part of the hex escape. The
    // leading 3 is the formula's length, while 0x28 is the repeat count 40.
    const Case cases[] = {
        {"formula text", formula, 25, QByteArray("\x03" "A+B")},
        {"formula description", formula, 94, QByteArray("Viso")},
        {"variable", variable, 25, QByteArray("\x02" "Pelnas")},
        {"repeat", repeat, 25, QByteArray("=\x28")},
        {"new page", page, 25, bytesOfValue<uint16_t>(0x0203)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray image = imageOf(c.line);
        ASSERT_EQ(image.size(), 148);
        EXPECT_EQ(image.mid(c.offset, c.bytes.size()), c.bytes);
    }
}
