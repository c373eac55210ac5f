// SPDX-License-Identifier: MIT
#include "AlarmMsgForm.h"

#include "GeneralDate.h"
#include "TwipRect.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>

namespace
{

struct AlarmState {
    QPointer<AlarmMsgForm> window;
    std::function<QDateTime()> clock;
    std::function<void()> bell;
};

AlarmState &state()
{
    static AlarmState s;
    return s;
}

} // namespace

AlarmMsgForm::AlarmMsgForm() : m_msgBox(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("AlarmMsgForm"));
    setWindowTitle(QStringLiteral("Alarm Messages"));
    // A tool window stays out of the task bar and has no minimise or maximise box.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    m_msgBox->setObjectName(QStringLiteral("MsgBox"));
    m_msgBox->setReadOnly(true);
    m_msgBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    resize(TwipRect::sizeToPixels(4920, 3390));
}

void AlarmMsgForm::addMsg(const QString &message)
{
    AlarmState &s = state();
    if (s.window.isNull())
        s.window = new AlarmMsgForm;
    const QDateTime now = s.clock ? s.clock() : QDateTime::currentDateTime();
    s.window->prepend(GeneralDate::toText(now) + QStringLiteral(": ") + message);
    if (s.window->isHidden())
        s.window->show();
    s.window->raise();
    s.window->activateWindow();
    s.window->m_msgBox->setFocus();
    if (s.bell)
        s.bell();
    else
        QApplication::beep();
}

AlarmMsgForm *AlarmMsgForm::instance()
{
    return state().window.data();
}

void AlarmMsgForm::closeWindow()
{
    if (AlarmMsgForm *window = state().window.data())
        window->close();
}

void AlarmMsgForm::setClock(std::function<QDateTime()> clock)
{
    state().clock = std::move(clock);
}

void AlarmMsgForm::setBell(std::function<void()> bell)
{
    state().bell = std::move(bell);
}

QString AlarmMsgForm::text() const
{
    return m_text;
}

void AlarmMsgForm::prepend(const QString &line)
{
    m_text.prepend(line + QStringLiteral("\r\n"));
    m_msgBox->setPlainText(QString(m_text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_msgBox->moveCursor(QTextCursor::Start);
}

void AlarmMsgForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    centreOnScreen();
}

void AlarmMsgForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_msgBox->setGeometry(rect());
    if (isVisible())
        centreOnScreen();
}

void AlarmMsgForm::centreOnScreen()
{
    const QScreen *shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (shown == nullptr)
        return;
    const QRect area = shown->geometry();
    const QRect frame = frameGeometry();
    move(area.x() + (area.width() - frame.width()) / 2,
         area.y() + (area.height() - frame.height()) / 2);
}
