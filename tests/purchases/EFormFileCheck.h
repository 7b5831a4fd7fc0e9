#pragma once
// Checks every tax e-form data file a test writes: the UTF-8 byte-order mark, CR LF after
// every line and no bare LF, valid UTF-8, well-formed XML by xmllint, and each Fields@Count
// equal to the number of its Field children. Also small readers of the written file.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace vxtest {

::testing::AssertionResult eformFileSound(const QString& aPath);
// The file's lines without BOM and CR LF.
QStringList eformLines(const QString& aPath);
// The text of the first element <Field Name="aName"> after the aPage-th "<Page " (1-based).
QString eformField(const QStringList& aLines, int aPage, const QString& aName);
// The value of attribute aAttr on the first line starting with "<" + aTag.
QString eformAttr(const QStringList& aLines, const QString& aTag, const QString& aAttr, int aNth = 1);

}  // namespace vxtest
