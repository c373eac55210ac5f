// SPDX-License-Identifier: MIT
#include "ViewerInputFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

ViewerInputFilter::ViewerInputFilter(QObject *parent) : QObject(parent) {}

ViewerInputFilter::~ViewerInputFilter()
{
    remove();
}

void ViewerInputFilter::install()
{
    if (m_installed || QCoreApplication::instance() == nullptr)
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void ViewerInputFilter::remove()
{
    if (!m_installed)
        return;
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
}

int ViewerInputFilter::takeMouseClick()
{
    const int state = m_clickState;
    m_clickState = NoClick;
    return state;
}

bool ViewerInputFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Input reaches a top-level window first and is then passed on to its widgets, each of which
    // may hand it to its parent: looking only at the window's copy sees each press once.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (m_clickState != NoClick)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The window sees the second press of a double click as a press marked as such, then
        // the double click itself; widgets see only the double click.
        const bool doubleClick = event->type() == QEvent::MouseButtonDblClick ||
                                 mouse->flags().testFlag(Qt::MouseEventCreatedDoubleClick);
        if (mouse->button() == Qt::LeftButton)
            m_clickState = doubleClick ? LeftDoubleClick : LeftPress;
        else if (mouse->button() == Qt::RightButton && !doubleClick)
            emit rightPressed(mouse->globalPosition().toPoint());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        // No viewer click follows a double click (the control zooms on it instead), so nothing
        // would ever take it: its release ends it, or it would swallow the next click on a viewer
        // and keep right clicks from counting until then.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_clickState == LeftDoubleClick && mouse->button() == Qt::LeftButton)
            m_clickState = NoClick;
        return false;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!m_escapeArmed || key->key() != Qt::Key_Escape || key->isAutoRepeat())
            return false;
        m_escapeArmed = false;
        emit escapePressed();
        return true;
    }
    default:
        return false;
    }
}
