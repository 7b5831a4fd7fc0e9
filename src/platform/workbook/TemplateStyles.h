#pragma once
// The cell styles of a template (styles.xml): reading a style and adding changed copies.
// A style in use is never edited; an added copy asked for twice is made once, so a
// thousand filled rows add one style, not a thousand.
#include "platform/workbook/TemplateWorkbook.h"

#include <QDomDocument>
#include <map>
#include <tuple>

namespace vx::xlsx {

class TemplateStyles {
public:
    TemplateStyles() = default;
    explicit TemplateStyles(QDomDocument doc);

    bool present() const { return !doc_.isNull(); }
    int count() const;
    CellStyle style(int index) const;
    CellFont font(int index) const;
    int add(int base, const CellStyle& changed);  // false present(): raises EWorkbookError

    bool dirty() const { return dirty_; }
    const QDomDocument& doc() const { return doc_; }

private:
    QString formatCode(int id) const;
    int formatId(const QString& code);

    QDomDocument doc_;
    QDomElement cellXfs_;
    std::map<int, QString> custom_;  // numFmtId -> code of the workbook's own formats
    std::map<std::tuple<int, QString, bool, bool, QString>, int> added_;
    bool dirty_ = false;
};

}  // namespace vx::xlsx
