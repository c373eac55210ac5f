// SPDX-License-Identifier: MIT
#pragma once

#include "OperatorNotice.h"

// Shows what the operator must see as the station's message boxes, over the active window.
// Installed as the station's notice for as long as it lives.
class MessageBoxNotice final : public OperatorNotice
{
public:
    MessageBoxNotice();
    ~MessageBoxNotice() override;

    void showError(const QString &text) override;
    void showInfo(const QString &text) override;
};
