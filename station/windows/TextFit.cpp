// SPDX-License-Identifier: MIT
#include "TextFit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <vector>

namespace
{

constexpr int kButtonPadding = 4; // the style's frame either side of a caption
constexpr int kFramePadding = 6;  // room between a frame's border and what it holds
constexpr int kGap = 2;           // between controls a widened one has pushed along its row

QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QLatin1String("&"));
    return text;
}

// The width the control needs to show all of its text; 0 when it shows none.
int neededWidth(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
            return 0;
        const int chrome = label->width() - label->contentsRect().width() + 2 * label->margin();
        return label->fontMetrics().horizontalAdvance(label->text()) + chrome;
    }
    if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget))
        return static_cast<QAbstractButton *>(widget)->text().isEmpty()
                   ? 0
                   : widget->sizeHint().width();
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        if (button->text().isEmpty())
            return 0;
        return button->fontMetrics().horizontalAdvance(withoutMnemonic(button->text())) +
               2 * kButtonPadding;
    }
    if (qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget))
        return widget->sizeHint().width();
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        if (edit->text().isEmpty())
            return 0;
        QStyleOptionFrame option;
        option.initFrom(edit);
        const int chrome =
            edit->width() -
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width();
        const QMargins margins = edit->textMargins();
        return edit->fontMetrics().horizontalAdvance(edit->displayText()) + chrome +
               margins.left() + margins.right() + 4; // QLineEdit's 2 pixels either side
    }
    if (auto *frame = qobject_cast<QGroupBox *>(widget)) {
        if (frame->title().isEmpty())
            return 0;
        return frame->fontMetrics().horizontalAdvance(withoutMnemonic(frame->title())) +
               4 * kFramePadding;
    }
    return 0;
}

void setWidth(QWidget *widget, int width)
{
    if (widget->minimumWidth() == widget->maximumWidth())
        widget->setFixedWidth(width); // a fixed-size control keeps a fixed size
    else
        widget->resize(width, widget->height());
}

// Hidden by the window's code, not merely not shown yet.
bool explicitlyHidden(const QWidget *widget)
{
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
           widget->testAttribute(Qt::WA_WState_Hidden);
}

bool sameRow(const QWidget *a, const QWidget *b)
{
    return a->y() < b->y() + b->height() && b->y() < a->y() + a->height();
}

// The controls right of a widened one on its row move right as far as it now reaches, so that
// it covers none of them; the parent grows for them later.
void makeRoomToTheRight(QWidget *grown, int oldRight)
{
    QWidget *parent = grown->parentWidget();
    if (parent == nullptr || grown->isWindow())
        return;
    std::vector<QWidget *> row;
    for (QWidget *sibling : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (sibling != grown && !sibling->isWindow() && !explicitlyHidden(sibling) &&
            !qobject_cast<QGroupBox *>(sibling) && sibling->x() >= oldRight &&
            sameRow(sibling, grown))
            row.push_back(sibling);
    }
    std::sort(row.begin(), row.end(),
              [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
    int reach = grown->x() + grown->width();
    for (QWidget *sibling : row) {
        const int push = reach + kGap - sibling->x();
        if (push <= 0)
            break;
        sibling->move(sibling->x() + push, sibling->y());
        reach = sibling->x() + sibling->width();
    }
}

// Widens the control towards the right. A parent without the room grows with it, up to and
// including the window, unless the parent is a window that must not change: then a label that
// still cannot show its text is elided.
void widen(QWidget *widget, int needed)
{
    QWidget *parent = widget->isWindow() ? nullptr : widget->parentWidget();
    if (parent != nullptr && widget->x() + needed > parent->width())
        widen(parent, widget->x() + needed);
    const int room = parent != nullptr ? parent->width() - widget->x() : needed;
    const int width = std::min(needed, std::max(room, widget->width()));
    if (width > widget->width()) {
        const int oldRight = widget->x() + widget->width();
        setWidth(widget, width);
        makeRoomToTheRight(widget, oldRight);
    }
    auto *label = qobject_cast<QLabel *>(widget);
    if (label != nullptr && width < needed) {
        const QString whole = label->text();
        const int available = label->contentsRect().width() - 2 * label->margin();
        label->setToolTip(whole);
        label->setText(label->fontMetrics().elidedText(whole, Qt::ElideRight, available));
    }
}

// A frame holds the controls placed in it, with room inside its border.
void holdChildren(QGroupBox *frame)
{
    QRect needed = frame->rect();
    for (QWidget *child : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            needed = needed.united(child->geometry().adjusted(0, 0, kFramePadding, kFramePadding));
    }
    if (needed.size() != frame->size())
        frame->resize(needed.size());
}

} // namespace

namespace TextFit
{

void growToText(QWidget *window)
{
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    // Twice: a control pushed along its row by a later one may then stand past its parent.
    for (int pass = 0; pass < 2; ++pass) {
        for (QWidget *widget : children) {
            // A combo box's or spin box's own inner parts are the box's business.
            if (qobject_cast<QComboBox *>(widget->parentWidget()) ||
                qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
                continue;
            const int needed = std::max(neededWidth(widget), widget->width());
            const QWidget *parent = widget->parentWidget();
            const bool pastParent = neededWidth(widget) > 0 && parent != nullptr &&
                                    !widget->isWindow() && !explicitlyHidden(widget) &&
                                    widget->x() + needed > parent->width();
            if (needed > widget->width() || pastParent)
                widen(widget, needed);
        }
    }
    // Frames last: the controls in them may have grown.
    for (QGroupBox *frame : window->findChildren<QGroupBox *>())
        holdChildren(frame);
}

} // namespace TextFit
