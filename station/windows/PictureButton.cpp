// SPDX-License-Identifier: MIT
#include "PictureButton.h"

#include "ImageNS.h"
#include "LangStrNS.h"

#include <QMouseEvent>
#include <QPainter>

// Scaled contents make whatever picture the skin shows fill the control's rectangle.
PictureButton::PictureButton(const QString &controlKey, QWidget *parent) : QLabel(parent)
{
    setObjectName(controlKey);
    setScaledContents(true);
}

void PictureButton::setMarked(bool on)
{
    // Setting the current value again does nothing and costs no repaint.
    if (m_marked == on)
        return;
    m_marked = on;
    update();
}

void PictureButton::paintEvent(QPaintEvent *event)
{
    // The base class paints the picture first, so the frame is drawn on top of it.
    QLabel::paintEvent(event);
    if (!m_marked)
        return;
    constexpr int kFramePx = 3;
    QPainter painter(this);
    // The square cap and miter join give the frame sharp corners instead of rounded ones.
    painter.setPen(QPen(Qt::red, kFramePx, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the path: inset by half of it so the whole frame is inside.
    painter.drawRect(
        QRectF(rect()).adjusted(kFramePx / 2.0, kFramePx / 2.0, -kFramePx / 2.0, -kFramePx / 2.0));
}

void PictureButton::setLook(const QString &look)
{
    // The stored look is what look() reports. The pressed picture shown during a click does not
    // change it.
    m_look = look;
    showPicture(look);
}

// This only changes the picture, leaving m_look as it was.
void PictureButton::showPicture(const QString &look)
{
    ImageNS::showImage(this, look);
}

void PictureButton::mousePressEvent(QMouseEvent *event)
{
    // Clicks on a control that is not clickable, and other mouse buttons, go to QLabel's own
    // handling.
    if (!m_clickable || event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    // m_pressed records that the press began on this control. A release only counts after such a
    // press.
    m_pressed = true;
    if (m_pressFeedback)
        showPicture(QStringLiteral("_click"));
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_clickable || !m_pressed || event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    if (m_pressFeedback)
        showPicture(QString());
    event->accept();
    // The press ends either way, but clicked is emitted only when the pointer is released inside
    // the control. Dragging off first cancels the click.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureButton::enterEvent(QEnterEvent *event)
{
    // The text is looked up each time the pointer enters, so it follows the language file's
    // current text. Number 0 leaves the tool tip untouched.
    if (m_toolTipNumber != 0)
        setToolTip(LangStrNS::getString(m_toolTipNumber));
    QLabel::enterEvent(event);
}
