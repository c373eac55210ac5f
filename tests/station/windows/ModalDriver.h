// SPDX-License-Identifier: MIT
#pragma once

#include "EventLoopWait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the modal windows a step opens while it runs: each time a modal window comes up, the
// next of the queued actions runs on it (on the GUI thread, inside the window's own loop). A
// message box without an action left is noted and closed, so a test never hangs on one.
class ModalDriver : public QObject
{
public:
    using Action = std::function<void(QWidget *)>;

    ModalDriver()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    void then(Action action) { m_actions.push_back(std::move(action)); }

    // Texts of the message boxes seen, in order.
    const QStringList &boxTexts() const { return m_boxTexts; }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == m_last || !modal->isVisible())
            return;
        m_last = modal;
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            m_boxTexts.append(box->text());
        // An action may open a modal window of its own; it runs outside this timer's handler,
        // which Qt does not enter again while it is running.
        Action action = [](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w))
                box->accept();
        };
        if (!m_actions.empty()) {
            action = std::move(m_actions.front());
            m_actions.erase(m_actions.begin());
        }
        QTimer::singleShot(0, modal, [this, modal, action] {
            m_last = nullptr;
            action(modal);
        });
    }

    QTimer m_timer;
    std::vector<Action> m_actions;
    QStringList m_boxTexts;
    QWidget *m_last = nullptr;
};

// Lets the GUI thread run until the condition holds or a generous deadline passes.
inline bool waitUntil(const std::function<bool()> &condition, int deadlineMs = 10000)
{
    return testsupport::waitUntil(condition, deadlineMs);
}
