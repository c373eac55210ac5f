// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

class AppEvent;

// Tells the operator, once per outage, that the access log cannot be written: an event in the
// event list (eventAdded shows it in the event box) and an error box, which comes up after the
// step that found the outage (a login) has finished. While the outage lasts it writes the lines
// waiting every kRetryMs; when they are written, an event says so. It installs itself as the
// access log's writable handler for its lifetime: one at a time, GUI thread only.
class AccessLogWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryMs = 10000;

    explicit AccessLogWatch(QObject *parent = nullptr);
    ~AccessLogWatch() override;

    bool isRetrying() const { return m_retry.isActive(); }
    // What the retry timer does; tests call it instead of waiting.
    void retryNow();

signals:
    void eventAdded(const std::shared_ptr<AppEvent> &event);

private:
    void onWritableChange(bool writable);

    QTimer m_retry;
};
