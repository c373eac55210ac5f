// SPDX-License-Identifier: MIT
#include "ViewerGrid.h"

#include "TwipRect.h"
#include "VistrelLoader.h"

#include <QWidget>

class ViewerGrid::EventSink : public tavlin::_IVistrelEvents
{
public:
    EventSink(ViewerGrid &grid, int index) : m_grid(grid), m_index(index) {}

    tavlin::VResult ClickImage(int32_t /*x*/, int32_t /*y*/) override
    {
        if (m_grid.m_onClickImage)
            m_grid.m_onClickImage(m_index);
        return tavlin::VResult::ok();
    }

    tavlin::VResult Status(int32_t open) override
    {
        if (m_grid.m_onStatus)
            m_grid.m_onStatus(m_index, open);
        return tavlin::VResult::ok();
    }

private:
    ViewerGrid &m_grid;
    int m_index;
};

ViewerGrid::ViewerGrid(QObject *parent) : QObject(parent) {}

ViewerGrid::~ViewerGrid()
{
    destroyAll();
}

bool ViewerGrid::create(QWidget *host, QString *error, const QString &libraryPath)
{
    if (isCreated())
        return true;
    tavlin::VistrelLoader loader(libraryPath);
    for (int i = 0; i < kViewers; ++i) {
        std::unique_ptr<tavlin::IVistrel> control(
            loader.create(QString::fromLatin1(tavlin::kVistrelProgId), host));
        if (!control) {
            if (error != nullptr)
                *error = loader.errorString();
            destroyAll();
            return false;
        }
        QWidget *widget = control->widget();
        widget->setObjectName(QStringLiteral("Viewers_%1").arg(i));
        widget->hide();
        m_sinks[i] = std::make_unique<EventSink>(*this, i);
        control->Advise(m_sinks[i].get(), &m_cookies[i]);
        m_viewers[i] = std::move(control);
        // The design grid until a viewer layout places them: 4 x 4 cells of 3150 x 2370 twips.
        m_rects[i] = QRect(3120 * (i % 4), 600 + 2400 * (i / 4), 3150, 2370);
    }
    return true;
}

tavlin::IVistrel *ViewerGrid::viewer(int index) const
{
    return index >= 0 && index < kViewers ? m_viewers[index].get() : nullptr;
}

QWidget *ViewerGrid::widget(int index) const
{
    tavlin::IVistrel *control = viewer(index);
    return control != nullptr ? control->widget() : nullptr;
}

void ViewerGrid::place(int index, const QRect &twips, bool visible)
{
    QWidget *target = widget(index);
    if (target == nullptr)
        return;
    m_rects[index] = twips;
    target->setGeometry(TwipRect{twips.x(), twips.y(), twips.width(), twips.height()}.toPixels());
    target->setVisible(visible);
}

bool ViewerGrid::isShown(int index) const
{
    const QWidget *target = widget(index);
    return target != nullptr && !target->isHidden();
}

int ViewerGrid::viewerAt(const QPoint &twips) const
{
    for (int i = 0; i < kViewers; ++i) {
        const QRect &r = m_rects[i];
        if (isShown(i) && twips.x() >= r.x() && twips.x() < r.x() + r.width() &&
            twips.y() >= r.y() && twips.y() < r.y() + r.height())
            return i;
    }
    return -1;
}

void ViewerGrid::destroyAll()
{
    for (int i = 0; i < kViewers; ++i) {
        if (m_viewers[i] && m_cookies[i] != 0)
            m_viewers[i]->Unadvise(m_cookies[i]);
        m_cookies[i] = 0;
    }
    for (auto &control : m_viewers)
        control.reset();
    for (auto &sink : m_sinks)
        sink.reset();
}

void ViewerGrid::setClickImageHandler(std::function<void(int)> handler)
{
    m_onClickImage = std::move(handler);
}

void ViewerGrid::setStatusHandler(std::function<void(int, int32_t)> handler)
{
    m_onStatus = std::move(handler);
}
