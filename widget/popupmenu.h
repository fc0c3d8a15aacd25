// SPDX-License-Identifier: Apache-2.0
// The graph's object menu on a QMenu: the program builds the menu, the graph asks for it at a point.
#pragma once

#include <QMenu>
#include <QPointer>

#include "platform/menu.h"

class QtPopupMenu : public TPopupMenu
{
public:
    explicit QtPopupMenu(QMenu* menu) : fMenu(menu) {}
    void Popup(TPoint screenPt) override
    {
        if (fMenu)
            fMenu->popup(QPoint(screenPt.X, screenPt.Y));
    }
    QMenu* Menu() const { return fMenu; }

private:
    QPointer<QMenu> fMenu;
};
