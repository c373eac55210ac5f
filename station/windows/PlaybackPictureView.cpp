// SPDX-License-Identifier: MIT
#include "PlaybackPictureView.h"

#include <QPainter>

PlaybackPictureView::PlaybackPictureView(QWidget *parent) : QWidget(parent)
{
    // Each paint fills the whole rectangle with black before drawing, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 120);
}

void PlaybackPictureView::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

QRect PlaybackPictureView::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    // The picture is centred: a 640x480 picture in a 400x400 view fits as 400x300 at (0, 50).
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PlaybackPictureView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At a pixel ratio of 2, a 400x300 view reports 800x600.
    emit sizeChanged(size() * devicePixelRatio());
}

void PlaybackPictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), m_picture);
}
