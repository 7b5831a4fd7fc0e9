#pragma once
// The About box: program version, physical memory and the operating-system line.
// Modal, opened by the main window's About action.
#include <QDialog>

class QLabel;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* Version = nullptr;
    QLabel* PhysMem = nullptr;
    QLabel* OS = nullptr;
};

void ShowAboutBox(QWidget* mainForm);

// The version line the About box shows; the tax files take their software version from it.
QString ProgramVersionText();

// "caption[ service pack], version version", without a double blank.
QString OperatingSystemLine(const QString& caption, const QString& servicePack, const QString& version);
// Bytes as whole KB with thousands separators: "16 384 KB".
QString PhysicalMemoryText(quint64 bytes, const QLocale& locale);
// Total physical memory of this machine in bytes, 0 when unknown.
quint64 TotalPhysicalMemory();
// Physical memory the machine can give programs now without swapping (the kernel's estimate of
// available memory), 0 when unknown.
quint64 AvailablePhysicalMemory();
// Address space this program may still map: its address-space limit, or without one the user
// half of a 64-bit address space (128 TiB), less what it maps now; 0 when unknown.
quint64 AvailableVirtualMemory();
