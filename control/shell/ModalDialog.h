// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>

#include <utility>

namespace tavlin
{

// A dialog run modally in a nested event loop. The host may destroy the control while the loop
// runs (a viewer closed from a timer), and Qt then deletes every dialog parented to it, so a
// dialog is never a stack object: it lives on the heap and is watched. After exec() the caller
// asks alive() before it touches the dialog or anything the dialog's parent owned.
template <typename Dialog> class ModalDialog
{
public:
    template <typename... Args>
    explicit ModalDialog(Args &&...args) : m_dialog(new Dialog(std::forward<Args>(args)...))
    {
    }
    ~ModalDialog() { delete m_dialog.data(); }
    ModalDialog(const ModalDialog &) = delete;
    ModalDialog &operator=(const ModalDialog &) = delete;

    Dialog *operator->() const { return m_dialog.data(); }
    Dialog &operator*() const { return *m_dialog; }

    // The dialog's result; 0 (rejected) when it went away with its parent.
    int Exec() { return m_dialog->exec(); }
    bool Alive() const { return !m_dialog.isNull(); }

private:
    QPointer<Dialog> m_dialog;
};

} // namespace tavlin
