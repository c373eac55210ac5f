// SPDX-License-Identifier: MIT
#include "InputForm.h"

#include "StationContext.h"
#include "WindowDesign.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace
{
// Design rectangles keyed by object name. WindowDesign uses them to size the form and place each
// child, and every child gets its name before its place call.
constexpr DesignControl kDesign[] = {
    {"InputForm", {0, 0, 4680, 1815}},
    {"PromptLbl", {120, 120, 4455, 975}},
    {"InputFld", {120, 1290, 3615, 285}},
    // The button's design height is too small for a Qt push button's text: taller than designed.
    {"OKBtn", {3840, 1260, 750, 345}},
};

// The window of the current station; it goes with the station.
struct Window : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::InputWindow;
    QPointer<InputForm> form;
    // The station's teardown deletes a form that is still alive. Once the form is gone the
    // QPointer is null and the delete does nothing.
    ~Window() override { delete form.data(); }
};

QPointer<InputForm> &theForm()
{
    return StationContext::currentPart<Window>().form;
}
} // namespace

// Private: only showForm creates the form, and it keeps one per station.
InputForm::InputForm()
    : m_prompt(new QLabel(this)), m_input(new QLineEdit(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("InputForm"));
    setWindowTitle(QStringLiteral("Input"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(WindowDesign::sizeOf(this, kDesign));
    m_prompt->setObjectName(QStringLiteral("PromptLbl"));
    WindowDesign::place(m_prompt, kDesign);
    m_prompt->setWordWrap(true);
    m_prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_input->setObjectName(QStringLiteral("InputFld"));
    WindowDesign::place(m_input, kDesign);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    WindowDesign::place(m_ok, kDesign);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    // OK accepts. The close box, Escape and closeWindow all go through reject, which marks the
    // answer cancelled.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

InputForm::Answer InputForm::showForm(const QString &prompt, const QString &title,
                                      const QString &defaultText, bool hidden)
{
    if (theForm().isNull())
        theForm() = new InputForm;
    InputForm *form = theForm().data();
    // The flag is reset on every call, because the same form serves every prompt.
    form->m_canceled = false;
    form->setWindowTitle(title);
    form->m_prompt->setText(prompt);
    form->m_input->setText(defaultText);
    // Masking is only ever switched on, never off, so it lasts for the life of this form.
    if (hidden)
        form->m_input->setEchoMode(QLineEdit::Password);
    // Blocks in a local event loop. closeWindow may clear the station's pointer meanwhile, and the
    // check below treats that as a cancel.
    form->exec();

    // When cancelled or closed from elsewhere, the form is dropped, so the next prompt builds a
    // new, unmasked one.
    if (theForm().isNull() || form->m_canceled) {
        // A cancelled window is gone, and with it its masking and anything typed into it.
        if (!theForm().isNull())
            theForm()->deleteLater();
        theForm().clear();
        return {QString(), true};
    }
    // After OK the hidden form is kept for reuse. Its field is emptied so the typed text does not
    // stay in it.
    const QString typed = form->m_input->text();
    form->m_input->clear();
    return {typed, false};
}

InputForm *InputForm::instance()
{
    return theForm().data();
}

// reject ends a running exec with m_canceled set. deleteLater is used rather than delete because
// exec may still be on the stack.
void InputForm::closeWindow()
{
    if (InputForm *form = theForm().data()) {
        form->reject();
        form->deleteLater();
        theForm().clear();
    }
}

// Centred on the screen it appears on, each time it is shown, with the caret in the field.
void InputForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *shown = screen()) {
        const QRect area = shown->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    m_input->setFocus();
}

// Every cancel path passes here, so showForm can tell a cancel from OK.
void InputForm::reject()
{
    m_canceled = true;
    QDialog::reject();
}
