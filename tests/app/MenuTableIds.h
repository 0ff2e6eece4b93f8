// Every command id the menu table reaches, sub-menus included.
#pragma once

#include "res/Menus.h"

namespace qbtest {

inline void collectMenuCommandIds(const QVector<MenuItem> &items, QVector<int> &ids)
{
    for (const MenuItem &m : items) {
        if (m.kind == MenuItem::Command)
            ids << m.id;
        else if (m.kind == MenuItem::Popup)
            collectMenuCommandIds(m.items, ids);
    }
}

inline QVector<int> menuCommandIds()
{
    QVector<int> ids;
    collectMenuCommandIds(qbMenuBar(), ids);
    return ids;
}

}  // namespace qbtest
