// SPDX-License-Identifier: MIT
#include "AlarmMsgForm.h"

#include "AppConfigNS.h"
#include "GeneralDate.h"
#include "StationContext.h"
#include "WindowDesign.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace
{
// The message box fills the window.
constexpr DesignControl kDesign[] = {{"AlarmMsgForm", {0, 0, 4920, 3390}}};

// The alarm window of the current station, and the clock and bell a test gives it; the window
// goes with the station.
struct AlarmState : StationContext::Part {
    // The state belongs to the current StationContext. Its destructor deletes the window the
    // QPointer still tracks, so the window ends with the station.
    static constexpr auto kSlot = StationContext::Slot::AlarmWindow;
    // A window the operator closed has deleted itself (WA_DeleteOnClose), so the QPointer is null
    // then, and deleting a null pointer does nothing.
    ~AlarmState() override { delete window.data(); }
    QPointer<AlarmMsgForm> window;
    std::function<QDateTime()> clock;
    std::function<void()> bell;
};

AlarmState &state()
{
    return StationContext::currentPart<AlarmState>();
}

// Only widgets that take typed characters count: line edits, spin boxes, editable combo boxes and
// writable text edits. Focus on a button or a list does not hold the alarm back.
bool takesTypedText(const QWidget *widget)
{
    if (qobject_cast<const QLineEdit *>(widget) != nullptr ||
        qobject_cast<const QAbstractSpinBox *>(widget) != nullptr)
        return true;
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return !edit->isReadOnly();
    if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
        return !edit->isReadOnly();
    return false;
}

// The operator is busy in another window: a login, a password prompt, the configuration.
bool operatorIsTypingElsewhere(const QWidget *alarmWindow)
{
    // Any modal widget counts, wherever the focus is, so a login or password dialog is not covered
    // by the alarm.
    if (QApplication::activeModalWidget() != nullptr)
        return true;
    const QWidget *focus = QApplication::focusWidget();
    // Focus inside the alarm window itself is not typing elsewhere.
    return focus != nullptr && focus->window() != alarmWindow && takesTypedText(focus);
}

} // namespace

AlarmMsgForm::AlarmMsgForm() : m_msgBox(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("AlarmMsgForm"));
    setWindowTitle(QStringLiteral("Alarm Messages"));
    // A tool window stays out of the task bar and has no minimise or maximise box.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Closing deletes the form and nulls the QPointer in AlarmState, so the next addMsg builds a
    // new, empty window.
    setAttribute(Qt::WA_DeleteOnClose);
    m_msgBox->setObjectName(QStringLiteral("MsgBox"));
    m_msgBox->setReadOnly(true);
    m_msgBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    resize(WindowDesign::sizeOf(this, kDesign));
}

void AlarmMsgForm::addMsg(const QString &message)
{
    AlarmState &s = state();
    // The window is created by the first alarm after none exists, and it is not yet shown at this
    // point.
    if (s.window.isNull())
        s.window = new AlarmMsgForm;
    AlarmMsgForm *window = s.window.data();
    // A test's clock replaces the real time; an empty function falls back on the system clock.
    const QDateTime now = s.clock ? s.clock() : QDateTime::currentDateTime();
    window->prepend(GeneralDate::toText(now) + QStringLiteral(": ") + message,
                    AppConfigNS::appConfig().MaxNumEvent);
    // The window the operator types in is remembered before the alarm is shown, so the focus can
    // be handed back to it.
    QWidget *typingWindow =
        operatorIsTypingElsewhere(window) ? QApplication::activeWindow() : nullptr;
    if (window->isHidden()) {
        // Set on every showing from hidden, so each show follows the typing check of its own alarm
        // rather than that of an earlier one.
        window->setAttribute(Qt::WA_ShowWithoutActivating, typingWindow != nullptr);
        window->show();
    }
    // Raised on every alarm, even when it does not take the focus, so the new line is in view.
    window->raise();
    if (typingWindow == nullptr) {
        window->activateWindow();
        window->m_msgBox->setFocus();
    } else {
        // Where the window system activates a new window all the same, the keys go back to
        // where the operator types.
        typingWindow->activateWindow();
    }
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
    QString text;
    // Each line gets CR LF, the last one too. A window with no lines gives an empty string.
    for (const QString &line : m_lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void AlarmMsgForm::prepend(const QString &line, int capacity)
{
    QTextDocument *document = m_msgBox->document();
    // Inserting at the start puts the new text before the old first line. The block break after it
    // then pushes the old text down: "B" becomes "AB", then "A\nB". With no lines yet there is no
    // break, so no empty trailing block is left.
    QTextCursor top(document);
    top.movePosition(QTextCursor::Start);
    top.insertText(line);
    if (!m_lines.empty())
        top.insertBlock();
    m_lines.push_front(line);
    // Like the event list: a capacity of 0 or less keeps the newest line only.
    const std::size_t keep = std::size_t(std::max(1, capacity));
    while (m_lines.size() > keep) {
        m_lines.pop_back();
        // The cursor goes from the start of the last block one character back, onto the separator
        // before it, and then selects to the end. That removes "\nB" from "A\nB", so the separator
        // and the oldest line go together.
        QTextCursor last(document->lastBlock());
        last.movePosition(QTextCursor::PreviousCharacter);
        last.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        last.removeSelectedText();
    }
    // The view goes back to the top, where the newest alarm is.
    m_msgBox->moveCursor(QTextCursor::Start);
}

void AlarmMsgForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centred at each showing, after Qt has placed the window.
    centreOnScreen();
}

void AlarmMsgForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The form has no layout, so the text box is stretched by hand over the whole client area.
    m_msgBox->setGeometry(rect());
    // While hidden there is nothing to centre; showEvent centres the window when it appears.
    if (isVisible())
        centreOnScreen();
}

void AlarmMsgForm::centreOnScreen()
{
    // screen() can be null before the window is placed, so the primary screen is used then. With
    // no screen at all the position is left as it is.
    const QScreen *shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (shown == nullptr)
        return;
    const QRect area = shown->geometry();
    const QRect frame = frameGeometry();
    // frameGeometry includes the title bar, so the decorated window is centred. Example: area at x
    // 0, 1920 wide, frame 600 wide gives x = 660.
    move(area.x() + (area.width() - frame.width()) / 2,
         area.y() + (area.height() - frame.height()) / 2);
}
