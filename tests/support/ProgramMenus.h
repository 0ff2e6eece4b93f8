// Menu commands chosen by their command ids, through the keys a user
// types: the program's own menu table says which keys reach them.
#pragma once

#include "res/Menus.h"
#include "res/Strings.h"
#include "tests/support/ProgramDriver.h"

namespace qbprogram {

class ProgramWithMenus : public Program {
protected:
    // Chooses a command of the menu bar's popup `popup` (0 File, 1 Edit, 2
    // View, ...) by its keys, as a user does: Alt and the popup's letter,
    // then the item's letter (as often as items before it share that letter,
    // and Return when the letter alone does not choose it). When such a walk
    // would pass a sub-menu (which opens when it is reached), the arrow keys
    // walk instead. FALSE when the menu did not open or close.
    bool chooseMenuCommand(int popup, int id)
    {
        const QVector<MenuItem> &bar = qbMenuBar();
        if (popup < 0 || popup >= bar.size())
            return false;
        struct Entry {
            QChar letter;
            bool separator, subMenu;
        };
        std::vector<Entry> items;
        int target = -1, first = -1;
        for (const MenuItem &m : bar[popup].items) {
            const char *text = nullptr;
            if (m.kind == MenuItem::Command)
                if (const CommandText *t = qbCommandText(m.id))
                    text = t->menuText;
            if (m.kind == MenuItem::Popup)
                text = m.text;
            if (m.kind == MenuItem::Command && m.id == id)
                target = int(items.size());
            if (first < 0 && m.kind != MenuItem::Separator)
                first = int(items.size());   // a menu opened by its key starts on its first item
            items.push_back({mnemonicOf(text), m.kind == MenuItem::Separator, m.kind == MenuItem::Popup});
        }
        if (target < 0)
            return false;
        const QChar letter = items[size_t(target)].letter;
        std::vector<int> same;
        for (size_t i = 0; i < items.size(); ++i)
            if (!items[i].separator && items[i].letter == letter)
                same.push_back(int(i));
        // Each press of a letter that several items share moves to the next
        // of them (from the first when none after the current one has it).
        std::vector<KeySym> keys;
        const KeySym letterKey = XStringToKeysym(QString(letter.toLower()).toLatin1().constData());
        if (same.size() == 1) {
            keys.push_back(letterKey);
        } else {
            bool passesSubMenu = false;
            int current = first;
            for (int presses = 0; current != target && presses < 16; ++presses) {
                const auto after = std::find_if(same.begin(), same.end(), [&](int i) { return i > current; });
                const bool onOne = std::find(same.begin(), same.end(), current) != same.end();
                current = onOne && after != same.end() ? *after : same.front();
                passesSubMenu = passesSubMenu || (current != target && items[size_t(current)].subMenu);
                keys.push_back(letterKey);
            }
            if (passesSubMenu) {
                // Down from the first item, or Up round to the last one.
                keys.clear();
                int downs = 0, ups = 1;
                for (int i = first; i < target; ++i)
                    downs += items[size_t(i)].separator ? 0 : 1;
                for (size_t i = size_t(target) + 1; i < items.size(); ++i)
                    ups += items[i].separator ? 0 : 1;
                keys.assign(size_t(std::min(downs, ups)), downs <= ups ? XK_Down : XK_Up);
            }
            keys.push_back(XK_Return);
        }
                if (!focusMain())
            return false;
        const KeySym popupKey = XStringToKeysym(QString(mnemonicOf(bar[popup].text).toLower()).toLatin1().constData());
        typeKeys(XK_Alt_L, {popupKey});
        if (!waitFor([&] { return windows().size() >= 2; }))
            return false;
        for (KeySym k : keys)
            typeKeys(0, {k});
        return onlyMainWindowLeft();
    }
};

}  // namespace qbprogram
