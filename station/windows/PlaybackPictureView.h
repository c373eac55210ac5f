// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QWidget>

// The built-in player's picture: the recorded picture as large as fits, its shape kept, on
// black.
class PlaybackPictureView : public QWidget
{
    Q_OBJECT
public:
    explicit PlaybackPictureView(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    QImage picture() const { return m_picture; }
    // Where the picture is painted, in the view's coordinates.
    QRect pictureRect() const;

signals:
    // The view's size changed, in device pixels: pictures need not be decoded larger.
    void sizeChanged(QSize devicePixels);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_picture;
};
