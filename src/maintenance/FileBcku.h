#pragma once
// TFileBackupForm, "Atsarginė kopija": saves the open company's data folder into the next
// numbered zip archive of the folder in elPath (maintenance/BackupArchive.h), then tests the
// archive and shows im_OK, or message 1002 when it is no valid zip. The archive kind "DOS" (an
// archiver command from the settings) is never offered: that command arrives with restored
// and copied companies, and running it would let a company's data run programs. Modeless; its
// run waits on the UI thread with the window's events running, and a close request during a
// run stops it with nothing written.
#include "maintenance/ArchiveFolder.h"
#include "shell/Lookup.h"

#include <QString>
#include <atomic>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QProgressBar;

class TFileBackupForm : public TPookupForm {
    Q_OBJECT
public:
    // Raises error 1025 when the right to add is refused.
    explicit TFileBackupForm(QWidget* aOwner);

    void F10Click();
    void ePathChange();
    void sbPathClick();
    void rgDOSClick();
    void ResetProgress();

    // rgDOS's item indexes.
    static constexpr int kDOS = vx::kArchiveDos;
    static constexpr int kWindows = vx::kArchiveWindows;

    TLookupEdit* elPath = nullptr;
    QGroupBox* rgDOS = nullptr;
    QButtonGroup* rgDOSItems = nullptr;
    QLabel* im_OK = nullptr;
    QLabel* lFileBeingZipped = nullptr;
    QLabel* lStatus = nullptr;  // the written archive's whole note, wrapped
    QProgressBar* ProgressBar1 = nullptr;

protected:
    bool FormCloseQuery() override;
    bool FormClose() override;

private:
    std::atomic<bool> stop_{false};
    bool choosingFolder_ = false;
};
