/*
 * Builds tool bar buttons from a counted table and sends each click on as a command number. Create
 * reads groups, firstCommand and imageCount once, so they must be set before it is called.
 */
#include "dialogs/GroupToolBarCtrl.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

#include "res/Art.h"

GroupToolBarCtrl::GroupToolBarCtrl() = default;

GroupToolBarCtrl::~GroupToolBarCtrl() = default;

bool GroupToolBarCtrl::Create(int style, const QRect &rect, QWidget *parent, int id)
{
    setParent(parent);
    setObjectName(QString::number(id));
    setGeometry(rect);
    setIconSize(QSize(16, 16));
    const QPixmap strip = qbBitmap(id);
    if (!groups)
        return true;
    // With {2, 3, 1, 0, 2} there are two groups: three plain buttons, then one check button, whose
    // style is groups[4]. k runs on across groups, so that last button sends firstCommand + 3.
    const uint32_t n = groups[0];
    int k = 0;
    for (uint32_t g = 1; g <= n; ++g) {
        const uint32_t buttons = groups[g];
        const bool check = (groups[n + g] & 0xff) == 2;
        for (uint32_t b = 0; b < buttons; ++b, ++k) {
            QAction *a = addAction(QString());
            const int cmd = firstCommand + k;
            a->setData(cmd);
            a->setCheckable(check);
            if (!strip.isNull() && k < imageCount)
                a->setIcon(QIcon(strip.copy(k * 16, 0, 16, strip.height())));
            connect(a, &QAction::triggered, this, [this, cmd] { emit command(cmd); });
        }
        addSeparator();
    }
    return true;
}
