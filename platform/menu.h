// SPDX-License-Identifier: Apache-2.0
// A pop-up menu as the engine sees it: something the window shows at a screen point. The program
// builds the menu with its toolkit; the graph only asks for it to be shown.
#pragma once

#include "platform/types.h"

class TPopupMenu
{
public:
    virtual ~TPopupMenu() = default;
    // Shows the menu with its top-left corner at the screen point; may return before the user chose.
    virtual void Popup(TPoint screenPt) = 0;
};
