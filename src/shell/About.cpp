/*
 * Gathers the version, memory and operating-system texts and shows them in a small modal box. The
 * memory functions return plain byte counts from sysconf, getrlimit and /proc, with 0 for unknown,
 * and the text functions only format what they are given, so each can be used without the box.
 */
#include "shell/About.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSysInfo>
#include <sys/resource.h>
#include <unistd.h>

QString OperatingSystemLine(const QString& caption, const QString& servicePack, const QString& version)
{
    QString line = caption.trimmed();
    // Tested after trimming, so a service pack of blanks adds nothing: "Linux", " " and "6.1" give
    // "Linux, version 6.1".
    if (!servicePack.trimmed().isEmpty())
        line += QLatin1Char(' ') + servicePack.trimmed();
    return line + QStringLiteral(", version ") + version.trimmed();
}

// The shift drops a partial KB: 16777216 bytes give 16384, and 1023 bytes give 0.
QString PhysicalMemoryText(quint64 bytes, const QLocale& locale)
{
    return locale.toString(static_cast<qulonglong>(bytes >> 10)) + QStringLiteral(" KB");
}

quint64 TotalPhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 for a value it cannot tell, hence the sign tests before the casts to
    // unsigned.
    return pages > 0 && pageSize > 0 ? static_cast<quint64>(pages) * static_cast<quint64>(pageSize) : 0;
}

namespace {

// A "Name:   1234 kB" line of a /proc file, in bytes; 0 when it is not there.
quint64 procKilobytes(const char* aFile, const QByteArray& aName)
{
    QFile f(QString::fromLatin1(aFile));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // Files of /proc report no size: read to the end, whatever it says.
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The colon is part of the match, so a longer name that merely begins with aName is passed
        // over.
        if (!line.startsWith(aName + ':'))
            continue;
        bool ok = false;
        // "MemAvailable:    1234 kB" is cut to "1234 kB" and then to "1234", which makes 1234 *
        // 1024 = 1263616 bytes. Text that is no number gives 0.
        const quint64 kb = line.mid(aName.size() + 1).trimmed().split(' ').value(0).toULongLong(&ok);
        return ok ? kb << 10 : 0;
    }
    return 0;
}

}  // namespace

quint64 AvailablePhysicalMemory() { return procKilobytes("/proc/meminfo", "MemAvailable"); }

quint64 AvailableVirtualMemory()
{
    quint64 limit = quint64(1) << 47;
    rlimit rl{};
    if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        limit = rl.rlim_cur;
    const quint64 mapped = procKilobytes("/proc/self/status", "VmSize");
    // A failed read gives mapped = 0 and so an unknown result. The second test keeps the unsigned
    // subtraction from wrapping when the limit is already reached.
    return mapped > 0 && mapped < limit ? limit - mapped : 0;
}

QString ProgramVersionText() { return QStringLiteral("Programos versija 12.220 (2025.01.13)"); }

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Apie"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setFixedSize(472, 211);
    QPalette info = palette();
    // Borrows the tooltip background, so the box follows the user's colour scheme.
    info.setColor(QPalette::Window, info.color(QPalette::ToolTipBase));
    setPalette(info);
    setAutoFillBackground(true);

    Version = new QLabel(ProgramVersionText(), this);
    auto* memoryCaption = new QLabel(QStringLiteral("Kompiuterio atmintis:"), this);
    PhysMem = new QLabel(PhysicalMemoryText(TotalPhysicalMemory(), QLocale()), this);
    // No service pack on this system: the product name and the kernel version.
    OS = new QLabel(OperatingSystemLine(QSysInfo::prettyProductName(), QString(), QSysInfo::kernelVersion()), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Version, 0, 0, 1, 2);
    grid->addWidget(memoryCaption, 1, 0);
    grid->addWidget(PhysMem, 1, 1);
    grid->addWidget(OS, 2, 0, 1, 2);
    grid->addWidget(ok, 3, 1, Qt::AlignRight);
}

void ShowAboutBox(QWidget* mainForm)
{
    // Lives on the stack and takes its labels and button with it, so it must not be set to delete
    // itself on close.
    TAboutBox box(mainForm);
    box.exec();  // Escape rejects, Enter presses OK: both close it
}
