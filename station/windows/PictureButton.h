// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

// A skinned picture control of the main window: a background piece or a button that shows one
// of its three looks ("" normal, "_click" pressed or selected, "_on" active). A button with
// press feedback shows "_click" while the mouse button is held on it; toggles show their state
// instead. The tool tip is a short text of the language file, looked up when the pointer comes.
class PictureButton : public QLabel
{
    Q_OBJECT
public:
    // The control key is the object name the skin knows the control by (ImageNS).
    PictureButton(const QString &controlKey, QWidget *parent = nullptr);

    void setPressFeedback(bool on) { m_pressFeedback = on; }
    void setToolTipNumber(qint16 number) { m_toolTipNumber = number; }
    void setClickable(bool on) { m_clickable = on; }

    void setLook(const QString &look);
    const QString &look() const { return m_look; }
    // A red frame drawn over whatever look the button shows (a camera without pictures); the
    // look itself goes on changing as before.
    void setMarked(bool on);
    bool isMarked() const { return m_marked; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showPicture(const QString &look);

    QString m_look;
    bool m_pressFeedback = false;
    bool m_clickable = false;
    bool m_pressed = false;
    bool m_marked = false;
    qint16 m_toolTipNumber = 0;
};
