/*
 * Lays out two labelled date fields and one run button, fills the fields from the caller's integer
 * pair and converts them back when the user runs the dialog. The pair is held by reference, so it
 * must outlive the form. AskDateRange wraps construction, modal run and result in one call.
 */
#include "shell/ftDate.h"

#include "data/DUtils.h"
#include "shell/MessageHook.h"
#include "shell/mmDropDownPanel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace {

constexpr int kHeight = 112;

}  // namespace

TftDateForm::TftDateForm(QWidget* aOwner, ft_date_ref_type aftDate, const QString& aCaption, const QIcon& aIcon)
    : TLookupForm(aOwner, QStringLiteral("TftDateForm"), {bbiCOPY}), ftDate(aftDate)
{
    setWindowTitle(aCaption);
    if (!aIcon.isNull())
        setWindowIcon(aIcon);
    // The caller reads the pair after the modal run and frees the dialog itself.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, 8, 8, 4);
    lFrDate = new QLabel(QStringLiteral("Nuo datos"), box);
    lFrDate->setObjectName(QStringLiteral("lFrDate"));
    lToDate = new QLabel(QStringLiteral("Iki datos"), box);
    lToDate->setObjectName(QStringLiteral("lToDate"));
    frImage = new QWidget(box);
    frImage->setObjectName(QStringLiteral("frImage"));
    toImage = new QWidget(box);
    toImage->setObjectName(QStringLiteral("toImage"));
    grid->addWidget(lFrDate, 0, 0);
    grid->addWidget(frImage, 0, 1);
    grid->addWidget(lToDate, 1, 0);
    grid->addWidget(toImage, 1, 1);
    grid->setColumnStretch(1, 1);
    dtFrDate = new TDemoDate(frImage);
    dtToDate = new TDemoDate(toImage);
    lFrDate->setBuddy(dtFrDate->GetControl());
    lToDate->setBuddy(dtToDate->GetControl());
    dtFrDate->setDate(IntDate2DateRaw(ftDate[0]));
    dtToDate->setDate(IntDate2DateRaw(ftDate[1]));

    if (QToolButton* run = Button(bbiCOPY)) {
        // Must come before the connect below: it drops every connection from the button to this
        // form, and the new one has this form as its context too.
        run->disconnect(this);
        run->setEnabled(true);
        run->setToolTip(QStringLiteral("Vykdyti"));
        connect(run, &QToolButton::clicked, this, [this] { F10Click(); });
    }
    resize(260, kHeight);
    // Equal minimum and maximum fix the height at 112, while the width can still change.
    setMinimumHeight(kHeight);
    setMaximumHeight(kHeight);
    ControlsBuilt();
}

void TftDateForm::F10Click()
{
    // The dates are stored without being compared; mrOk is what makes AskDateRange return true.
    ftDate[0] = DateTime2IntDate(dtFrDate->Date());
    ftDate[1] = DateTime2IntDate(dtToDate->Date());
    done(vx::mrOk);
}

void TftDateForm::EscClick() { done(vx::mrCancel); }

bool TftDateForm::FormKeyDown(QKeyEvent* e)
{
    // Escape is consumed here and never reaches the base; other keys go on to it.
    if (e->key() == Qt::Key_Escape) {
        EscClick();
        return true;
    }
    return TLookupForm::FormKeyDown(e);
}

namespace vx {

bool AskDateRange(QWidget* aOwner, ft_date_type& aRange, const QString& aCaption, const QIcon& aIcon)
{
    TftDateForm form(aOwner, aRange, aCaption, aIcon);
    return form.exec() == mrOk;
}

}  // namespace vx
