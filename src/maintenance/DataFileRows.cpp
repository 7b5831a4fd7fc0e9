#include "maintenance/DataFileRows.h"

#include "data/SysUtils.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>

namespace vx {

namespace {

constexpr DataFileKind kStatusKinds[] = {
    {dbOPF, "General", "DB"},
    {dbACCT, "Data", "ORŽ sąskaitos"},
    {dbRATE, "General", "Valiutų kursai"},
    {dbGLTH, "Data", "ORŽ įrašai"},
    {dbGLTD, "Data", "ORŽ įrašai"},
    {dbGLJL, "Data", "Žurnalai"},
    {dbRPHD, "Data", "Ataskaitos"},
    {dbRPLN, "Data", "Ataskaitos"},
    {dbTRAN, "Data", "Stand.operacijos"},
    {dbPDHD, "Data", "Atsargos"},
    {dbPDLN, "Data", "Atsargos"},
    {dbBANK, "Data", "Bankai"},
    {dbFAHD, "Data", "Ilgalaikis turtas"},
    {dbFALN, "Data", "Ilgalaikis turtas"},
    {dbCUST, "Data", "Klientai"},
    {dbINVC, "Data", "Sąskaitos"},
    {dbINLN, "Data", "Sąskaitos"},
    {dbMPTH, "Data", "Banko/kasos dok."},
    {dbOAHD, "Data", "Atsiskaitymai"},
    {dbOALN, "Data", "Atsiskaitymai"},
    {dbWAYB, "Data", "Gabenimo važt."},
    {dbDCHD, "Data", "Skolos"},
    {dbDCLN, "Data", "Skolos"},
    {dbMSG, "Data", "Užrašai"},
    {dbPCHD, "Data", "Įsigijimo sąsk."},
    {dbPCLN, "Data", "Įsigijimo sąsk."},
    {dbWDED, "Data", "Atskaitymai"},
    {dbPERS, "Data", "Darbuotojai"},
    {dbJOB, "Data", "Pareigybės"},
    {dbAVHD, "Data", "Avansų žiniar."},
    {dbAVLN, "Data", "Avansų žiniar."},
    {dbWPHD, "Data", "Atlyginimų žin."},
    {dbWPLN, "Data", "Atlyginimų žin."},
    {dbWEXT, "Data", "Išmokos"},
};

QLineEdit* figureField(QWidget* aParent, int aWidth)
{
    auto* e = new QLineEdit(aParent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(aWidth);
    return e;
}

}  // namespace

std::span<const DataFileKind> StatusFileKinds() { return kStatusKinds; }

DataFileKind DataFileKindOf(db_type aDb)
{
    if (aDb == dbGNRL)
        return {aDb, "Data", "Nuostatos"};
    if (aDb == dbOPF)
        return {aDb, "General", "Įmonės"};
    for (const DataFileKind& k : kStatusKinds)
        if (k.Db == aDb)
            return k;
    return {aDb, "", DbFileCode[aDb]};
}

QGridLayout* DataFileGrid(QWidget* aForm)
{
    auto* scroll = new QScrollArea(aForm);
    scroll->setObjectName(QStringLiteral("GroupBox1"));
    scroll->setWidgetResizable(true);
    auto* box = new QWidget(scroll);
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(1, 1);
    scroll->setWidget(box);
    return grid;
}

DataFileRow DataFileRow::add(QGridLayout* aGrid, int aRow, const QString& aGroup, const QString& aLabel)
{
    QWidget* parent = aGrid->parentWidget();
    DataFileRow r;
    r.Group = new QLabel(aGroup, parent);
    r.Label = new QLabel(aLabel, parent);
    r.Count = figureField(parent, 80);
    r.Version = figureField(parent, 40);
    aGrid->addWidget(r.Group, aRow, 0);
    aGrid->addWidget(r.Label, aRow, 1);
    aGrid->addWidget(r.Count, aRow, 2);
    aGrid->addWidget(r.Version, aRow, 3);
    return r;
}

void DataFileRow::show(int32_t aRecords, uint8_t aVersion) const
{
    showCount(aRecords);
    showVersion(aVersion);
}

void DataFileRow::showCount(int32_t aRecords) const { Count->setText(QString::number(aRecords)); }

void DataFileRow::showVersion(uint8_t aVersion) const { Version->setText(VersionByte2Str(aVersion)); }

bool DataFileRow::empty() const { return Count->text().isEmpty() && Version->text().isEmpty(); }

QString MemoryText(quint64 aBytes) { return QLocale().toString(qulonglong(aBytes >> 20)) + QStringLiteral(" MB"); }

}  // namespace vx
