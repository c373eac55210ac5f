// SPDX-License-Identifier: MIT
#pragma once

#include "JpegDecoder.h"
#include "SessionHost.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QStaticText>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavlin
{

// One picture pane of the control: the last decoded picture stretched over the whole pane
// (aspect ratio not kept, nearest pixel) in the camera's orientation, the overlay text in the
// top-left corner and up to two indicator icons in the bottom-right corner.
// GUI thread only. Painting never decodes: it only stretches the stored picture.
class PicturePane : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFirstId = 53249; // pane i is window 53249 + i

    enum Orientation { Normal = 0, Rotated180 = 1, Mirrored = 2, Flipped = 3 };

    PicturePane(int index, QWidget *parent);

    int Index() const { return m_index; }

    // Decodes the JPEG; on success keeps the bytes as the pane's last picture and repaints.
    // On failure the pane keeps what it had. A pane that is not on screen decodes nothing: it
    // keeps the newest bytes and decodes them when it is shown (returns true then).
    bool ShowPicture(const QByteArray &jpeg, JpegDecoder &decoder);
    // Shows a picture decoded elsewhere (the stream worker) from `jpeg`, as a successful
    // ShowPicture would: the pane keeps the picture shared, without a copy. The caller has
    // checked that it was made for the pane's DecodeTarget.
    // `decoder` decodes the pane's picture again when the pane's size no longer suits it.
    void ShowDecoded(const QByteArray &jpeg, std::shared_ptr<const DecodedPicture> picture,
                     JpegDecoder &decoder);
    // What a decode of a picture for this pane is made for, here and on the stream worker: no
    // decode while the pane is hidden; DecodeAtShownSize's scale; only the pixels the pane's
    // stretch shows, except on a high-density screen, where the pane has more pixels than its
    // size says and the painter stretches the whole picture.
    DisplayTarget DecodeTarget() const;
    // A picture waits to be decoded until the pane is shown.
    bool HasPendingPicture() const { return !m_pending.isEmpty(); }

    // On: pictures are decoded at the smallest DCT scale that still covers the pane (see
    // JpegDecoder), and again from the last picture when the pane grows past it. Off (the
    // default): at full size.
    void SetDecodeAtShownSize(bool on);

    const QByteArray &LastPicture() const { return m_lastPicture; }
    // What the pane paints: the picture in 32-bit RGB (a grey picture spread over three
    // channels, as its 256-entry grey palette would show it).
    const QImage &Image() const { return m_image; }
    bool PictureIsGrey() const { return Shown().grey; }
    bool HasPicture() const { return !m_image.isNull(); }

    void SetOverlayText(const QString &text);
    QString OverlayText() const { return m_text; }
    void SetTextColor(const QColor &color);
    QColor TextColor() const { return m_textColor; }
    void SetOrientation(int orientation);
    int Orientation() const { return m_orientation; }
    void SetBackground(const QColor &color);

    QFont TextFont() const { return m_font; }
    void SetTextWeight(int weight);
    void SetTextPixelSize(int pixels);
    // On: a text wider than the pane is drawn scaled down to the pane's width. Off (default):
    // the pane's edge cuts it.
    void SetFitText(bool on);
    bool FitsText() const { return m_fitText; }

    // Indicator slot 0 sits at (width - 28, height - 28), slot 1 at (width - 48, height - 28).
    void SetIndicator(int slot, const QImage &icon16, bool shown);
    bool IndicatorShown(int slot) const;

    // Draws the pane as it appears on screen into `painter`, at (0, 0) with the pane's size.
    void PaintContent(QPainter &painter) const;

signals:
    // Shown, hidden or resized: what a decode for the pane must cover may have changed.
    void DisplayChanged();
    void LeftPressed(PicturePane *pane, QPoint posInPane);
    void RightPressed(PicturePane *pane, QPoint globalPos);
    void DoubleClicked(PicturePane *pane);
    void MouseMoved(PicturePane *pane, QPoint posInPane);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool Decode(const QByteArray &jpeg, JpegDecoder &decoder);
    // Makes `picture` the one painted.
    void Present(const DecodedPicture &picture);
    // How much the overlay text is shrunk to fit the pane: 1 when it fits or fitting is off.
    qreal TextScale() const;
    const DecodedPicture &Shown() const { return m_shared ? *m_shared : m_picture; }

    struct Indicator {
        QImage icon;
        bool shown = false;
    };

    int m_index;
    DecodedPicture m_picture;                       // decoded here
    std::shared_ptr<const DecodedPicture> m_shared; // decoded elsewhere; shown when set
    QImage m_image; // wraps the shown picture's pixels, or m_greyPixels for a grey picture
    std::vector<uint32_t> m_greyPixels;
    QByteArray m_lastPicture;
    QByteArray m_pending;               // arrived while the pane was hidden
    JpegDecoder *m_decoder = nullptr;   // the control's, which outlives its panes
    bool m_decodeAtShownSize = false;
    bool m_fitText = false;
    QString m_text;
    QStaticText m_textLayout; // m_text on one line, laid out again only when text or font change
    QColor m_textColor = Qt::black;
    QColor m_background;
    QFont m_font;
    int m_orientation = Normal;
    std::array<Indicator, 2> m_indicators;
};

} // namespace tavlin
