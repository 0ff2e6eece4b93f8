// The tree's 81 item icons, drawn here: a small tile in the colour of the
// item's kind with a short mark of its type.
#include <QIcon>

#include <cstring>
#include <QPainter>
#include <QPixmap>

#include <vector>

#include "tree/QtTreeControl.h"
#include "tree/TreeItem.h"

namespace {

struct IconDef {
    const char *mark;
    QRgb colour;
};

// The values are ARGB, and draw() reads them with QColor::fromRgba, which keeps the alpha byte:
// without the leading ff a tile would come out transparent.
constexpr QRgb kGroup = 0xff3b6fb6, kGeometry = 0xff3f9b4b, kProperty = 0xffb07a2a, kLeaf = 0xff8e4fa8,
               kSensor = 0xffc0392b, kInterp = 0xff16a085, kField = 0xff707070, kNodeField = 0xff505a8a,
               kSpecial = 0xff2c3e50;

// Picks the mark and colour by ranges of the type code: codes up to TypeUse index the first table,
// the simple field codes the second, and the rest are chosen one by one. Both tables therefore
// follow the order of the type codes, and an entry put in the middle shifts the marks of the codes
// after it.
IconDef defOf(int code)
{
    static const IconDef nodes[] = {
        {"W", kSpecial},  {"N", kSpecial},  {"Ap", kProperty}, {"Au", kLeaf},     {"An", kGroup},
        {"Bg", kLeaf},    {"Bb", kGroup},   {"Bx", kGeometry}, {"Co", kGroup},    {"C", kProperty},
        {"CI", kInterp},  {"Cn", kGeometry}, {"Cd", kProperty}, {"KI", kInterp},  {"Cy", kGeometry},
        {"CS", kSensor},  {"DL", kLeaf},    {"EG", kGeometry}, {"Ex", kGeometry}, {"Fg", kLeaf},
        {"FS", kProperty}, {"G", kGroup},   {"IT", kProperty}, {"IF", kGeometry}, {"IL", kGeometry},
        {"In", kGroup},   {"LD", kGroup},   {"M", kProperty},  {"MT", kProperty}, {"NI", kLeaf},
        {"No", kProperty}, {"NI", kInterp}, {"OI", kInterp},   {"PT", kProperty}, {"PS", kSensor},
        {"PL", kLeaf},    {"Pt", kGeometry}, {"PI", kInterp},  {"XS", kSensor},   {"SI", kInterp},
        {"Sc", kLeaf},    {"Sh", kGroup},   {"So", kLeaf},     {"Sp", kGeometry}, {"SS", kSensor},
        {"SL", kLeaf},    {"Sw", kGroup},   {"T", kGeometry},  {"TC", kProperty}, {"TT", kProperty},
        {"Ti", kSensor},  {"To", kSensor},  {"Tr", kGroup},    {"V", kLeaf},      {"VS", kSensor},
        {"WI", kLeaf},    {"U", kSpecial},
    };
    if (code >= 0 && code <= TypeUse)
        return nodes[code];
    if (code == TypeSFNode || code == TypeMFNode)
        return {code == TypeSFNode ? "n" : "nn", kNodeField};
    static const char *const fieldMarks[] = {"b", "c", "cc", "f", "ff", "im", "i", "ii", "r",
                                             "rr", "s", "ss", "t", "2", "22", "3", "33"};
    // The place in the table is the distance from TypeSFBool: that code itself gives 0 and "b",
    // the code two above it gives "cc".
    if (IsFieldTypeCode(code))
        return {fieldMarks[code - TypeSFBool], kField};
    switch (code) {
    case TypeRoute: return {"R", kSpecial};
    case TypeHiddenImage: return {"", 0xffc8c8c8};
    case TypeProto: return {"P", kSpecial};
    case TypeProtoInstance: return {"Pi", kSpecial};
    case TypeProtoBody: return {"PB", kSpecial};
    default: return {"?", kSpecial};
    }
}

QIcon draw(int code)
{
    const IconDef d = defOf(code);
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(d.colour));
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    // This code has an empty mark, so a cross is drawn on its tile instead of text.
    if (code == TypeHiddenImage) {
        p.setPen(QPen(QColor(120, 120, 120), 1.5));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    } else {
        QFont f;
        // A single letter such as "W" gets 10 pixels; "Ap" gets 8 to fit the tile's width.
        f.setPixelSize(std::strlen(d.mark) > 1 ? 8 : 10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(d.mark));
    }
    // The painter has to let go of the pixmap before the icon is made from it.
    p.end();
    return QIcon(pm);
}

}  // namespace

// The first call draws the whole set and later calls return references into it. QPixmap needs the
// GUI application, so that first call must come after it exists. A code outside the range gives an
// empty icon.
const QIcon &TreeItemIcon(int typeCode)
{
    static std::vector<QIcon> icons;
    if (icons.empty())
        for (int i = 0; i < TypeImageCount; i++)
            icons.push_back(draw(i));
    static const QIcon none;
    return typeCode >= 0 && typeCode < TypeImageCount ? icons[size_t(typeCode)] : none;
}
