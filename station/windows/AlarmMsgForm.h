// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

class QPlainTextEdit;

// The window that collects motion alarms, newest first. It is created by the first alarm and
// lives until the operator closes it, which discards its text; the next alarm starts a new one.
class AlarmMsgForm : public QWidget
{
    Q_OBJECT
public:
    // Adds a line to the alarm window (creating it if needed), shows it, gives it the focus and
    // sounds the bell.
    static void addMsg(const QString &message);
    // The window while it exists, or nullptr.
    static AlarmMsgForm *instance();
    // Closes the window (the main window closing).
    static void closeWindow();

    // Tests set a clock and a bell of their own; empty restores the real ones.
    static void setClock(std::function<QDateTime()> clock);
    static void setBell(std::function<void()> bell);

    // The alarm text: one "<date time>: <message>" line per alarm, newest first, each ending in
    // CR LF.
    QString text() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    AlarmMsgForm();
    void prepend(const QString &line);
    void centreOnScreen();

    QPlainTextEdit *m_msgBox;
    QString m_text;
};
