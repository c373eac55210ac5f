// SPDX-License-Identifier: MIT
#include "AuthForm.h"

#include "Authority.h"
#include "LangIds.h"
#include "LangStrNS.h"
#include "PasswordTryGate.h"
#include "StationMessage.h"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

AuthForm::AuthForm(QWidget *parent)
    : QDialog(parent), m_loginId(new QLineEdit(this)), m_password(new QLineEdit(this)),
      m_loginButton(new QPushButton(LangStrNS::getString(LangText::kLogin), this)),
      m_waitLabel(new QLabel(this)), m_gate(new PasswordTryGate(m_loginButton, m_waitLabel, this))
{
    setObjectName(QStringLiteral("AuthForm"));
    setWindowTitle(QStringLiteral("Login Authentication"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    m_loginId->setObjectName(QStringLiteral("LoginIdFld"));
    m_password->setObjectName(QStringLiteral("PasswordFld"));
    m_password->setEchoMode(QLineEdit::Password);
    m_loginButton->setObjectName(QStringLiteral("LoginBtn"));
    m_loginButton->setDefault(true);
    m_loginButton->setAutoDefault(true);

    auto *fields = new QFormLayout;
    fields->addRow(LangStrNS::getString(LangText::kLoginId), m_loginId);
    fields->addRow(LangStrNS::getString(LangText::kPassword), m_password);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    m_waitLabel->setObjectName(QStringLiteral("WaitLbl"));
    m_waitLabel->setWordWrap(true);
    layout->addWidget(m_waitLabel);
    layout->addWidget(m_loginButton, 0, Qt::AlignRight);
    setMinimumWidth(320);

    connect(m_loginButton, &QPushButton::clicked, this, &AuthForm::onLogin);
    connect(m_gate, &PasswordTryGate::checked, this,
            [this](bool matches) { onChecked(std::exchange(m_attempt, {}), matches); });
}

void AuthForm::closeAfterLogin()
{
    m_loginInProgress = true;
    close();
}

void AuthForm::onLogin()
{
    if (m_gate->isChecking())
        return;
    const Authority::Attempt attempt = Authority::beginLogin(m_loginId->text());
    if (attempt.waitMs > 0) {
        m_gate->refreshWait();
        return;
    }
    if (attempt.loginId.isEmpty()) {
        onChecked(attempt, false);
        return;
    }
    m_attempt = attempt;
    m_gate->check(attempt.check, m_password->text());
}

void AuthForm::onChecked(const Authority::Attempt &attempt, bool passwordMatches)
{
    m_loginInProgress = true;
    if (Authority::finishLogin(attempt, passwordMatches)) {
        emit tryFinished(true);
        return; // the success handler has closed this window
    }
    m_loginInProgress = false;
    showFailure();
    m_gate->refreshWait();
    emit tryFinished(false);
}

void AuthForm::showFailure()
{
    m_password->clear();
    // The error box must be able to come to the front of a window that stays on top.
    m_showingError = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
    StationMessage::showError(this, LangMessage::kLoginFailed);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    m_showingError = false;
    m_password->setFocus();
}

void AuthForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_showingError)
        centreOnScreen();
}

void AuthForm::centreOnScreen()
{
    const QScreen *shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (shown == nullptr)
        return;
    const QRect area = shown->geometry();
    const QSize size = frameGeometry().size().expandedTo(sizeHint());
    move(area.x() + (area.width() - size.width()) / 2,
         area.y() + (area.height() - size.height()) / 2);
}

void AuthForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The login window takes the focus back, unless its own error box has it.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() &&
        !m_showingError && !m_loginInProgress)
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !m_showingError && QApplication::activeModalWidget() == nullptr)
                activateWindow();
        });
}

void AuthForm::keyPressEvent(QKeyEvent *event)
{
    // A dialog takes Escape for its close box, which here would end the station: a key
    // pressed by mistake must not. Escape starts the typing over instead.
    if (event->matches(QKeySequence::Cancel)) {
        m_loginId->clear();
        m_password->clear();
        m_loginId->setFocus();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AuthForm::reject()
{
    // The close box ends up here. A check still running is dropped: its answer must not log in
    // a station that is ending.
    m_gate->cancel();
    m_attempt = {};
    QDialog::reject();
    if (!m_loginInProgress)
        emit abandoned();
}
