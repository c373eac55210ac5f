// SPDX-License-Identifier: MIT
#include "PicturePane.h"

#include "OleColor.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace tavlin
{

PicturePane::PicturePane(int index, QWidget *parent)
    : QWidget(parent), m_index(index), m_background(OleColorToQColor(kOleDesktopColor))
{
    setObjectName(QStringLiteral("pane%1").arg(kFirstId + index));
    // The pane paints every pixel itself; Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_font.setFamily(QStringLiteral("Arial"));
    m_font.setStyleHint(QFont::SansSerif);
    m_font.setPixelSize(16);
    m_textLayout.setTextFormat(Qt::PlainText);
    setGeometry(0, 0, 100, 100);
}

bool PicturePane::ShowPicture(const QByteArray &jpeg, JpegDecoder &decoder)
{
    m_decoder = &decoder;
    if (!isVisible()) {
        // Decoding is most of a picture's cost: a hidden pane only keeps the newest bytes.
        m_pending = jpeg;
        return true;
    }
    m_pending.clear();
    return Decode(jpeg, decoder);
}

bool PicturePane::Decode(const QByteArray &jpeg, JpegDecoder &decoder)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(jpeg.constData());
    const auto size = static_cast<size_t>(jpeg.size());
    const DisplayTarget target = DecodeTarget();
    if (!decoder.Decode(bytes, size, m_picture, target.CoverWidth(), target.CoverHeight(),
                        target.PickWidth(), target.PickHeight()))
        return false;
    Present(m_picture);
    m_shared.reset();
    m_lastPicture = jpeg;
    update();
    return true;
}

void PicturePane::ShowDecoded(const QByteArray &jpeg, std::shared_ptr<const DecodedPicture> picture,
                              JpegDecoder &decoder)
{
    m_decoder = &decoder;
    m_pending.clear();
    Present(*picture);
    m_shared = std::move(picture);
    // The pane's own buffer waits unused while pictures come decoded.
    m_picture = {};
    m_lastPicture = jpeg;
    update();
}

void PicturePane::Present(const DecodedPicture &picture)
{
    if (picture.grey) {
        // Spread once per picture here rather than have the paint engine convert the grey
        // picture at every paint (which it does on its worker threads).
        const auto width = static_cast<size_t>(picture.width);
        m_greyPixels.resize(width * static_cast<size_t>(picture.height));
        for (int y = 0; y < picture.height; ++y) {
            const uint8_t *in = picture.pixels.data() +
                                static_cast<size_t>(y) * static_cast<size_t>(picture.bytesPerLine);
            uint32_t *out = m_greyPixels.data() + static_cast<size_t>(y) * width;
            for (size_t x = 0; x < width; ++x)
                out[x] = 0xFF000000u | (in[x] * 0x010101u);
        }
        m_image = QImage(reinterpret_cast<const uchar *>(m_greyPixels.data()), picture.width,
                         picture.height, static_cast<qsizetype>(width * 4), QImage::Format_RGB32);
    } else {
        m_image = QImage(picture.pixels.data(), picture.width, picture.height, picture.bytesPerLine,
                         QImage::Format_RGB32);
    }
}

DisplayTarget PicturePane::DecodeTarget() const
{
    if (!isVisible())
        return {};
    return {true, m_decodeAtShownSize, devicePixelRatioF() == 1.0, width(), height()};
}

void PicturePane::SetDecodeAtShownSize(bool on)
{
    m_decodeAtShownSize = on;
}

void PicturePane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The newest picture that arrived while hidden, at once.
    if (!m_pending.isEmpty() && m_decoder != nullptr) {
        const QByteArray pending = std::exchange(m_pending, {});
        Decode(pending, *m_decoder);
    }
    emit DisplayChanged();
}

void PicturePane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit DisplayChanged();
}

void PicturePane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A picture decoded small for a small pane would show blurred in a larger one until the
    // next picture, and one picked for the old size would be stretched twice: decode it again
    // for the new size.
    const DecodedPicture &shown = Shown();
    const bool grown = m_image.width() < width() || m_image.height() < height();
    const bool stale = shown.picked ? m_image.size() != size() : shown.scaleDenom > 1 && grown;
    if (stale && m_decoder != nullptr && isVisible() && !m_lastPicture.isEmpty())
        Decode(QByteArray(m_lastPicture), *m_decoder);
    emit DisplayChanged();
}

void PicturePane::SetOverlayText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // One line, every white space a blank, as a single-line text is drawn.
    QString line = text;
    for (QChar &c : line) {
        if (c.isSpace())
            c = QLatin1Char(' ');
    }
    m_textLayout.setText(line);
    update();
}

void PicturePane::SetTextColor(const QColor &color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    update();
}

void PicturePane::SetOrientation(int orientation)
{
    m_orientation = orientation >= Rotated180 && orientation <= Flipped ? orientation : Normal;
}

void PicturePane::SetBackground(const QColor &color)
{
    m_background = color;
    update();
}

void PicturePane::SetTextWeight(int weight)
{
    m_font.setWeight(static_cast<QFont::Weight>(weight));
    update();
}

void PicturePane::SetTextPixelSize(int pixels)
{
    m_font.setPixelSize(std::max(1, pixels));
    update();
}

void PicturePane::SetFitText(bool on)
{
    m_fitText = on;
    update();
}

qreal PicturePane::TextScale() const
{
    if (!m_fitText || m_text.isEmpty())
        return 1.0;
    // A few pixels short of the edge, so the text stays apart from the next pane's.
    constexpr int kEndGapPx = 6;
    const qreal room = std::max(1, width() - kEndGapPx);
    const qreal natural = QFontMetricsF(m_font).horizontalAdvance(m_textLayout.text());
    if (natural <= room)
        return 1.0;
    return room / natural;
}

void PicturePane::SetIndicator(int slot, const QImage &icon16, bool shown)
{
    if (slot < 0 || slot > 1)
        return;
    Indicator &indicator = m_indicators.at(static_cast<size_t>(slot));
    // A recording sets its indicator with every picture; repainting the pane for that would
    // paint it again between the pictures it shows.
    if (indicator.shown == shown && indicator.icon == icon16)
        return;
    indicator = Indicator{icon16, shown};
    update();
}

bool PicturePane::IndicatorShown(int slot) const
{
    return slot >= 0 && slot <= 1 && m_indicators.at(static_cast<size_t>(slot)).shown;
}

void PicturePane::PaintContent(QPainter &painter) const
{
    const int w = width();
    const int h = height();
    if (!m_image.isNull()) {
        painter.save();
        // Orientation as a mirror of the destination rectangle, as the picture is stretched.
        switch (m_orientation) {
        case Rotated180:
            painter.setTransform(QTransform(-1, 0, 0, -1, w, h), true);
            break;
        case Mirrored:
            painter.setTransform(QTransform(-1, 0, 0, 1, w, 0), true);
            break;
        case Flipped:
            painter.setTransform(QTransform(1, 0, 0, -1, 0, h), true);
            break;
        default:
            break;
        }
        // Opaque pixels copied as they are: no blending to work out per pixel.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (m_image.size() == QSize(w, h))
            painter.drawImage(0, 0, m_image);
        else
            painter.drawImage(QRect(0, 0, w, h), m_image);
        painter.restore();
    } else {
        painter.setPen(Qt::black);
        painter.setBrush(m_background);
        painter.drawRect(0, 0, w - 1, h - 1);
    }
    if (!m_text.isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(m_textColor);
        // A laid-out text: the clock changes the text once a second, the pane is painted for
        // every picture.
        painter.setClipRect(QRect(0, 0, w, h), Qt::IntersectClip);
        const qreal scale = TextScale();
        if (scale < 1.0) {
            painter.save();
            painter.scale(scale, scale);
            painter.drawStaticText(0, 0, m_textLayout);
            painter.restore();
        } else {
            painter.drawStaticText(0, 0, m_textLayout);
        }
    }
    for (int slot = 0; slot < 2; ++slot) {
        const Indicator &ind = m_indicators.at(static_cast<size_t>(slot));
        if (ind.shown && !ind.icon.isNull())
            painter.drawImage(QRect(w - (slot == 0 ? 28 : 48), h - 28, 16, 16), ind.icon);
    }
}

void PicturePane::paintEvent(QPaintEvent *)
{
    // The widget's backing store is the off-screen buffer: the pane reaches the screen in one
    // copy, so it never flickers.
    QPainter painter(this);
    PaintContent(painter);
}

void PicturePane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        emit LeftPressed(this, event->position().toPoint());
    } else if (event->button() == Qt::RightButton) {
        emit RightPressed(this, event->globalPosition().toPoint());
    }
    QWidget::mousePressEvent(event);
}

void PicturePane::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked(this);
}

void PicturePane::mouseMoveEvent(QMouseEvent *event)
{
    emit MouseMoved(this, event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

} // namespace tavlin
