// SPDX-License-Identifier: MIT
#include "AppCfgForm.h"
#include "AuthForm.h"
#include "CalendarForm.h"
#include "FirstStartFixture.h"
#include "LockForm.h"
#include "PlaybackForm.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

// Drops every '&', so a mnemonic marker adds no width to a measured caption: "&Save" is measured
// as "Save".
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Builds one failure line from the control's class name, its object name and the quoted text, so a
// report tells which control failed and what it was asked to show.
QString describe(const QWidget *widget, const QString &text)
{
    return widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName() +
           QStringLiteral(" \"") + text + QStringLiteral("\"");
}

// A control counts only if it shows a text of its own. Children of a combo box or spin box are
// left out, because the outer control is checked in their place.
bool isLabelled(const QWidget *w)
{
    if (qobject_cast<QComboBox *>(w->parentWidget()) ||
        qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
        return false;
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QGroupBox *>(w);
}

// Every labelled control of the window whose text the control cannot show whole, judged by the
// font's metrics against the room the control gives its text.
QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Inner parts of combo boxes and spin boxes are skipped in this pass too, so their texts
        // are not measured twice.
        if (qobject_cast<QComboBox *>(w->parentWidget()) ||
            qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            continue;
        const QFontMetrics fm = w->fontMetrics();
        const QWidget *parent = w->parentWidget();
        // Any labelled child that is not explicitly hidden and whose geometry reaches past its
        // parent's rectangle is clipped, whatever its text. This is reported before the text
        // itself is measured.
        if (isLabelled(w) && !w->isWindow() && parent != nullptr && !w->isHidden() &&
            !parent->rect().contains(w->geometry()))
            cut << describe(w, QStringLiteral("cut by the edge of its parent"));
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // Word-wrapped and empty labels are skipped. The advance of the one-line text is
            // compared with contentsRect, which leaves out the frame and margins.
            if (!label->text().isEmpty() && !label->wordWrap() &&
                fm.horizontalAdvance(label->text()) > label->contentsRect().width())
                cut << describe(w, label->text());
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            const auto *box = static_cast<QAbstractButton *>(w);
            // A check box or radio button's size hint covers its indicator and spacing as well as
            // the text. So a hint wider than the button means the text is cut.
            if (!box->text().isEmpty() && box->sizeHint().width() > box->width())
                cut << describe(w, box->text());
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            // The caption and at least the style's frame on either side.
            if (fm.horizontalAdvance(plain(button->text())) + 8 > button->width())
                cut << describe(w, button->text());
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            // The room is the style's edit-field rectangle for this combo box. Every item is
            // measured, not only the current one, since any item may be chosen.
            const int room = combo->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option,
                                                  QStyle::SC_ComboBoxEditField, combo)
                                 .width();
            for (int i = 0; i < combo->count(); ++i) {
                if (fm.horizontalAdvance(combo->itemText(i)) > room)
                    cut << describe(w, combo->itemText(i));
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            QStyleOptionFrame option;
            option.initFrom(edit);
            const QRect contents =
                edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            // The room is the contents width less the text margins and the fixed padding. For
            // example, contents 100 wide with margins 3 and 3 leave 100 - 6 - 4 = 90 pixels.
            const QMargins margins = edit->textMargins();
            // QLineEdit keeps 2 pixels either side of its text.
            const int room = contents.width() - margins.left() - margins.right() - 4;
            // The displayed text is measured, so a password field counts by the characters it
            // shows.
            if (!edit->text().isEmpty() && fm.horizontalAdvance(edit->displayText()) > room)
                cut << describe(w, edit->text());
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
            if (spin->sizeHint().width() > spin->width())
                cut << describe(w, spin->text());
        } else if (auto *frame = qobject_cast<QGroupBox *>(w)) {
            // The title is measured without its mnemonic against the whole box width.
            if (fm.horizontalAdvance(plain(frame->title())) > frame->width())
                cut << describe(w, frame->title());
        }
    }
    // A text under another control is not shown either. Design rectangles may touch by a
    // pixel and a label's box may reach under its field: only the text itself counts.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Second pass: the rectangle the text really covers, left null for every other control and
        // for empty texts.
        QRect text;
        // The text rectangle is sized by the text's advance and line height, then placed by the
        // label's alignment and direction inside its contentsRect.
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty())
            text = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                       QSize(label->fontMetrics().horizontalAdvance(label->text()),
                                             label->fontMetrics().height()),
                                       label->contentsRect());
        else if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !edit->text().isEmpty())
            text = QRect(edit->contentsRect().topLeft(),
                         QSize(edit->fontMetrics().horizontalAdvance(edit->displayText()) + 4,
                               edit->height()));
        if (text.isNull() || w->isHidden() || !isLabelled(w))
            continue;
        // Moved into parent coordinates, where the siblings' geometries are given.
        text.translate(w->pos());
        for (QWidget *other :
             w->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const QRect covered = other->geometry().intersected(text);
            // Group boxes frame other controls and are ignored. Only an overlap of more than 2
            // pixels in both directions is reported: a 2x40 overlap passes, a 3x3 one fails.
            if (other != w && !other->isHidden() && !other->isWindow() &&
                !qobject_cast<QGroupBox *>(other) && covered.width() > 2 && covered.height() > 2)
                cut << describe(w, QStringLiteral("under ") + other->objectName());
        }
    }
    return cut;
}

// Each case has a name, which becomes the test name's suffix, and a factory that builds a fresh
// window for that test.
struct WindowCase {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

class WholeText : public FirstStartFixture, public ::testing::WithParamInterface<WindowCase>
{
};

TEST_P(WholeText, every_labelled_control_shows_its_whole_text_at_the_design_size)
{
    // The window is shown before measuring, so its controls have their on-screen geometry and
    // style.
    const std::unique_ptr<QWidget> window = GetParam().make();
    window->show();
    const QStringList cut = cutTexts(window.get());
    // The message lists each cut control on a line of its own.
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WholeText,
    ::testing::Values(WindowCase{"configuration", [] { return std::make_unique<AppCfgForm>(); }},
                      WindowCase{"playback", [] { return std::make_unique<PlaybackForm>(); }},
                      WindowCase{"calendar", [] { return std::make_unique<CalendarForm>(); }},
                      WindowCase{"login", [] { return std::make_unique<AuthForm>(); }},
                      WindowCase{"lock", [] { return std::make_unique<LockForm>(); }}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
