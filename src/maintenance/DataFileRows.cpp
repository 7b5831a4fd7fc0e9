/*
 * Supplies the labels of the data files and lays out their figures in a scrolled grid.
 * DataFileGrid makes the box with its heading row and hands back the layout; each added row goes
 * below the last one, into the box that layout belongs to. A row is only a set of pointers to
 * widgets the box owns, so it may be copied but must not be used once the box is gone. Its figures
 * start blank and are filled through the show methods.
 */
#include "maintenance/DataFileRows.h"

#include "data/SysUtils.h"
#include "data/Vexa_DB.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>

namespace vx {

namespace {

// A header file and its line file share their label; the part tells them apart.
constexpr const char* kHeaders = "antraštės";
constexpr const char* kLines = "eilutės";

// The settings file is absent here, and the register of companies has another label than the one
// DataFileKindOf gives it. Entries without a part keep the empty default that shownLabel tests.
constexpr DataFileKind kStatusKinds[] = {
    {dbOPF, "General", "DB"},
    {dbACCT, "Data", "ORŽ sąskaitos"},
    {dbRATE, "General", "Valiutų kursai"},
    {dbGLTH, "Data", "ORŽ įrašai", kHeaders},
    {dbGLTD, "Data", "ORŽ įrašai", kLines},
    {dbGLJL, "Data", "Žurnalai"},
    {dbRPHD, "Data", "Ataskaitos", kHeaders},
    {dbRPLN, "Data", "Ataskaitos", kLines},
    {dbTRAN, "Data", "Stand.operacijos"},
    {dbPDHD, "Data", "Atsargos", kHeaders},
    {dbPDLN, "Data", "Atsargos", kLines},
    {dbBANK, "Data", "Bankai"},
    {dbFAHD, "Data", "Ilgalaikis turtas", kHeaders},
    {dbFALN, "Data", "Ilgalaikis turtas", kLines},
    {dbCUST, "Data", "Klientai"},
    {dbINVC, "Data", "Sąskaitos", kHeaders},
    {dbINLN, "Data", "Sąskaitos", kLines},
    {dbMPTH, "Data", "Banko/kasos dok."},
    {dbOAHD, "Data", "Atsiskaitymai", kHeaders},
    {dbOALN, "Data", "Atsiskaitymai", kLines},
    {dbWAYB, "Data", "Gabenimo važt."},
    {dbDCHD, "Data", "Skolos", kHeaders},
    {dbDCLN, "Data", "Skolos", kLines},
    {dbMSG, "Data", "Užrašai"},
    {dbPCHD, "Data", "Įsigijimo sąsk.", kHeaders},
    {dbPCLN, "Data", "Įsigijimo sąsk.", kLines},
    {dbWDED, "Data", "Atskaitymai"},
    {dbPERS, "Data", "Darbuotojai"},
    {dbJOB, "Data", "Pareigybės"},
    {dbAVHD, "Data", "Avansų žiniar.", kHeaders},
    {dbAVLN, "Data", "Avansų žiniar.", kLines},
    {dbWPHD, "Data", "Atlyginimų žin.", kHeaders},
    {dbWPLN, "Data", "Atlyginimų žin.", kLines},
    {dbWEXT, "Data", "Išmokos"},
};

QLineEdit* figureField(QWidget* aParent, int aWidth)
{
    auto* e = new QLineEdit(aParent);
    e->setReadOnly(true);
    // Without focus the field is passed over when the user tabs through the dialog.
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
    // This has to come before the search: the table holds the register too, under the label "DB".
    if (aDb == dbOPF)
        return {aDb, "General", "Įmonės"};
    for (const DataFileKind& k : kStatusKinds)
        if (k.Db == aDb)
            return k;
    // A kind outside the table still gets a usable row, with no group and its file code as the
    // label.
    return {aDb, "", DbFileCode[aDb]};
}


DataFileRow addDataFileRow(QGridLayout* aGrid, const DataFileKind& aKind)
{
    // The group is read as Latin-1, so it must stay plain ASCII; labels and parts are UTF-8.
    return DataFileRow::add(aGrid, QLatin1String(aKind.Group), aKind.shownLabel(), dataFileName(aKind.Db));
}

QString DataFileKind::shownLabel() const
{
    const QString label = QString::fromUtf8(Label);
    // Part is dereferenced without a null test, so an entry without one needs an empty string.
    return *Part ? label + QStringLiteral(" (") + QString::fromUtf8(Part) + u')' : label;
}

QGridLayout* DataFileGrid(QWidget* aForm)
{
    auto* scroll = new QScrollArea(aForm);
    scroll->setObjectName(QStringLiteral("GroupBox1"));
    scroll->setWidgetResizable(true);
    auto* box = new QWidget(scroll);
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(1, 1);
    const QString heads[] = {QStringLiteral("Grupė"), QStringLiteral("Duomenys"), QStringLiteral("Įrašų"),
                             QStringLiteral("Versija")};
    for (int c = 0; c < 4; ++c) {
        auto* head = new QLabel(heads[c], box);
        head->setObjectName(QStringLiteral("lHead%1").arg(c));
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
        grid->addWidget(head, 0, c, c >= 2 ? Qt::AlignRight : Qt::Alignment());
    }
    // The scroll area now owns the box. It is put in no layout here: that is left to the form.
    scroll->setWidget(box);
    return grid;
}

DataFileRow DataFileRow::add(QGridLayout* aGrid, const QString& aGroup, const QString& aLabel, const QString& aFile)
{
    QWidget* parent = aGrid->parentWidget();
    // With the headings in row 0, rowCount gives 1 for the first file, 2 for the second, and so
    // on.
    const int aRow = aGrid->rowCount();
    DataFileRow r;
    r.Group = new QLabel(aGroup, parent);
    r.Label = new QLabel(aLabel, parent);
    r.Label->setToolTip(aFile);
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

// The shift drops the remainder: 1572864 bytes show as 1 MB, and less than 1048576 as 0 MB.
QString MemoryText(quint64 aBytes) { return QLocale().toString(qulonglong(aBytes >> 20)) + QStringLiteral(" MB"); }

}  // namespace vx
