// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class QMessageBox;
class QWidget;

namespace tavlin
{

// The control's about box: its class name and version.
class AboutBox
{
public:
    // The box, not yet shown (tests read it; Show runs it).
    static std::unique_ptr<QMessageBox> Create(QWidget *owner);
    // Modal, owned by the active window (or `fallback` when no window is active).
    static void Show(QWidget *fallback);
};

} // namespace tavlin
