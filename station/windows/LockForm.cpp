// SPDX-License-Identifier: MIT
#include "LockForm.h"

#include "Authority.h"
#include "LangIds.h"
#include "LangStrNS.h"
#include "PasswordTryGate.h"
#include "StationMessage.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

// Members are built in declaration order, so the gate gets a button and wait label that already
// exist. It drives those two itself.
LockForm::LockForm(QWidget *parent)
    : QDialog(parent), m_password(new QLineEdit(this)),
      m_unlockButton(new QPushButton(LangStrNS::getString(LangText::kUnlock), this)),
      m_waitLabel(new QLabel(this)), m_gate(new PasswordTryGate(m_unlockButton, m_waitLabel, this))
{
    setObjectName(QStringLiteral("LockForm"));
    setWindowTitle(QStringLiteral("Application Locked"));
    // Frameless, on top and modal, so the panel behind it cannot be reached.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    m_password->setObjectName(QStringLiteral("PasswordFld"));
    m_password->setEchoMode(QLineEdit::Password);
    m_unlockButton->setObjectName(QStringLiteral("UnlockBtn"));
    m_unlockButton->setDefault(true);
    m_unlockButton->setAutoDefault(true);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(LangStrNS::getString(LangText::kPassword), this));
    row->addWidget(m_password, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->addWidget(new QLabel(QStringLiteral("<b>Application Locked</b>"), this));
    layout->addLayout(row);
    m_waitLabel->setObjectName(QStringLiteral("WaitLbl"));
    m_waitLabel->setWordWrap(true);
    layout->addWidget(m_waitLabel);
    layout->addWidget(m_unlockButton, 0, Qt::AlignRight);
    setMinimumWidth(320);
    // Without a title bar the window needs a border of its own to stand out.
    setStyleSheet(QStringLiteral("LockForm { border: 2px solid #4060a0; }"));

    connect(m_unlockButton, &QPushButton::clicked, this, &LockForm::onUnlock);
    // std::exchange hands the stored attempt to onChecked and empties m_attempt in one step, so
    // each attempt is finished once.
    connect(m_gate, &PasswordTryGate::checked, this,
            [this](bool matches) { onChecked(std::exchange(m_attempt, {}), matches); });
}

// m_unlocked is reset before exec so that closeEvent refuses a close during this lock. exec
// returns only through accept in closeUnlocked.
void LockForm::lock()
{
    m_unlocked = false;
    m_password->clear();
    m_gate->refreshWait(); // wrong passwords before this lock still count
    exec();
}

void LockForm::closeUnlocked()
{
    // After a right password, onChecked calls this, then emits unlocked. MainForm's unlockUI then
    // calls it again, and this guard makes that second call return.
    if (m_unlocked)
        return;
    m_unlocked = true;
    m_password->clear();
    accept();
}

void LockForm::onUnlock()
{
    // Clicks while a check runs are ignored, so only one attempt is open at a time.
    if (m_gate->isChecking())
        return;
    const Authority::Attempt attempt = Authority::beginUnlock();
    // When Authority asks for a wait, the password is not checked; the gate shows how long to
    // wait.
    if (attempt.waitMs > 0) {
        m_gate->refreshWait();
        return;
    }
    // Kept here because the gate's checked signal carries only the result.
    m_attempt = attempt;
    m_gate->check(attempt.check, m_password->text());
}

// On success the window closes before unlocked and tryFinished(true) are emitted. On failure the
// message box blocks until dismissed, then the wait is refreshed and the text selected for
// retyping.
void LockForm::onChecked(const Authority::Attempt &attempt, bool passwordMatches)
{
    if (Authority::finishUnlock(attempt, passwordMatches)) {
        closeUnlocked();
        emit unlocked();
        emit tryFinished(true);
        return;
    }
    StationMessage::showInfo(this, LangMessage::kWrongPassword);
    m_gate->refreshWait();
    m_password->selectAll();
    m_password->setFocus();
    emit tryFinished(false);
}

void LockForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Sized to its layout before centring, because the wait label's text can change its height.
    adjustSize();
    if (const QScreen *shown = screen()) {
        const QRect area = shown->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    m_password->setFocus();
}

void LockForm::closeEvent(QCloseEvent *event)
{
    // Only the unlock button opens the station (a window manager's close, Alt+F4, is refused).
    if (!m_unlocked)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Left empty, so accept in closeUnlocked is the only way out of exec.
void LockForm::reject()
{
    // Escape does not unlock.
}
