// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QWidget>

#include <deque>
#include <functional>

class QPlainTextEdit;

// The window that collects motion alarms, newest first, keeping as many as the event list does
// (MaxNumEvent). It is created by the first alarm and lives until the operator closes it, which
// discards its text; the next alarm starts a new one.
class AlarmMsgForm : public QWidget
{
    Q_OBJECT
public:
    // Adds a line to the alarm window (creating it if needed), shows it and sounds the bell. It
    // takes the keyboard focus unless the operator is typing in another window (a text field
    // has the focus there) or a modal window is up: an alarm never steals half a password.
    static void addMsg(const QString &message);
    // The window while it exists, or nullptr.
    static AlarmMsgForm *instance();
    // Closes the window (the main window closing).
    static void closeWindow();

    // Tests set a clock and a bell of their own; empty restores the real ones.
    static void setClock(std::function<QDateTime()> clock);
    static void setBell(std::function<void()> bell);

    // The alarm text: one "<date time>: <message>" line per alarm, newest first, each ending in
    // CR LF; the oldest lines beyond MaxNumEvent (at least one) are dropped.
    QString text() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    AlarmMsgForm();
    // Puts the line on top of the box and drops the oldest lines beyond `capacity`, without
    // rebuilding the rest of the text.
    void prepend(const QString &line, int capacity);
    void centreOnScreen();

    QPlainTextEdit *m_msgBox;
    std::deque<QString> m_lines; // newest first
};
