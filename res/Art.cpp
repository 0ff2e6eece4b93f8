#include "res/Art.h"

#include <QCursor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <thread>
#include <vector>

#include "res/Strings.h"

static void initArtResources() { Q_INIT_RESOURCE(art); }

namespace {

// The Time Bar's own tool bar (bitmap 15200): zoom out, zoom in, first,
// previous, play/stop, next, last frame, ramp up, down, even, continuous play.
constexpr int kTimeBarFirst = 35002, kTimeBarLast = 35012;

// The geometry editors' tool bars: resource, first and last command.
struct EditorBar {
    int resource, first, last;
};
const EditorBar kEditorBars[] = {
    {3441, 33785, 33792},   // colour painter
    {3442, 33779, 33784},   // elevation grid
    {391, 33761, 33774},    // face set
    {3444, 57397, 57406},   // extrusion cross-section
    {3446, 57407, 57420},   // extrusion spine
    {3445, 57393, 57396},   // extrusion scale and rotation
};

struct CursorDef {
    int id;
    QPoint hotSpot;
};
// Pan, fly, zoom (side panes), spin, spin held, paint, take colour, zoom,
// eyedropper, library drags (material, texture, object), cut, cut held, paint
// vertex.
const CursorDef kCursors[] = {
    {228, {16, 16}}, {229, {16, 2}},  {230, {12, 12}}, {231, {16, 16}}, {234, {16, 16}},
    {286, {4, 25}},  {287, {6, 26}},  {367, {12, 12}}, {385, {6, 26}},  {388, {5, 2}},
    {389, {5, 2}},   {390, {5, 2}},   {407, {16, 16}}, {410, {16, 16}}, {408, {3, 27}},
};

struct BitmapDef {
    int id;
    int w, h;
};
const BitmapDef kBitmaps[] = {
    {105, 460, 260}, {277, 460, 260},                              // splash
    {216, 16, 10},   {217, 16, 10},   {218, 16, 10}, {219, 16, 10},  // spin halves
    {401, 16, 16},   {402, 16, 16},   {404, 16, 16}, {405, 16, 16},  // Time Bar scroll
    {240, 24, 21},   {241, 24, 21},   {243, 24, 21}, {244, 24, 21},  // pane buttons up
    {245, 24, 21},   {247, 24, 21},   {248, 24, 21}, {249, 24, 21},  // and down
    {250, 24, 21},   {251, 24, 21},
    {411, 16, 16},   {412, 16, 16},                                 // Tool Bars dialog
};

// Program, document, colour-wheel marker, slider thumb, script dialog.
const int kIcons[] = {128, 129, 130, 232, 415};

constexpr int kTreeImages = 81;
constexpr int kTreeStrip = 304;

const char *folderOf(ArtKind kind)
{
    switch (kind) {
    case ArtKind::Command: return "command";
    case ArtKind::Tree: return "tree";
    case ArtKind::Cursor: return "cursor";
    case ArtKind::Bitmap: return "bitmap";
    case ArtKind::Icon: return "icon";
    }
    return "";
}

QVector<ArtEntry> buildTable()
{
    QVector<ArtEntry> t;
    for (const ToolBarDef &bar : qbToolBars())
        for (int id : bar.buttons)
            if (id && !std::any_of(t.begin(), t.end(), [id](const ArtEntry &e) { return e.id == id; }))
                t.push_back({ArtKind::Command, id, QSize(16, 16)});
    for (int id = kTimeBarFirst; id <= kTimeBarLast; ++id)
        t.push_back({ArtKind::Command, id, QSize(16, 16)});
    for (const EditorBar &bar : kEditorBars)
        for (int id = bar.first; id <= bar.last; ++id)
            t.push_back({ArtKind::Command, id, QSize(16, 16), bar.resource});
    for (int code = 0; code < kTreeImages; ++code)
        t.push_back({ArtKind::Tree, code, QSize(16, 16)});
    for (const CursorDef &c : kCursors)
        t.push_back({ArtKind::Cursor, c.id, QSize(32, 32)});
    for (const BitmapDef &b : kBitmaps)
        t.push_back({ArtKind::Bitmap, b.id, QSize(b.w, b.h)});
    for (int id : kIcons)
        t.push_back({ArtKind::Icon, id, QSize(32, 32)});
    return t;
}

// Where an entry's drawing lies among the program's resources.
QString artPath(const ArtEntry &e)
{
    initArtResources();
    return QStringLiteral(":/art/%1/%2.svg").arg(QLatin1String(folderOf(e.kind))).arg(e.id);
}

QImage render(QSvgRenderer &svg, QSize pixels, double dpr)
{
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    svg.render(&p);
    p.end();
    img.setDevicePixelRatio(dpr);
    return img;
}

// The art's pictures at each scale, in order, its drawing read once for all;
// empty when it has none.
QVector<QImage> renderScales(ArtKind kind, int id, std::initializer_list<double> scales)
{
    const ArtEntry *e = qbArtEntry(kind, id);
    if (!e)
        return {};
    QSvgRenderer svg(artPath(*e));
    if (!svg.isValid())
        return {};
    QVector<QImage> images;
    for (double scale : scales)
        images.push_back(render(svg, (QSizeF(e->size) * scale).toSize(), scale));
    return images;
}

QImage renderAt(ArtKind kind, int id, double scale)
{
    const QVector<QImage> images = renderScales(kind, id, {scale});
    return images.isEmpty() ? QImage() : images.front();
}

// The checked state: the picture on a light plate with a strong border.
QImage onPlate(const QImage &picture)
{
    const double dpr = picture.devicePixelRatio();
    QImage plain = picture;
    plain.setDevicePixelRatio(1);
    QImage img(plain.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const QRectF plate(0.5 * dpr, 0.5 * dpr, img.width() - dpr, img.height() - dpr);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(31, 95, 184), dpr));
    p.setBrush(QColor(198, 222, 250));
    p.drawRoundedRect(plate, 2 * dpr, 2 * dpr);
    p.drawImage(0, 0, plain);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(plate, 2 * dpr, 2 * dpr);
    p.end();
    img.setDevicePixelRatio(dpr);
    return img;
}

// The pictures of an icon, drawn into images only (any thread may draw
// them): at 1x and 2x, and each on its plate for the checked state.
struct IconImages {
    QVector<QImage> plain, plated;
};

IconImages drawIcon(ArtKind kind, int id, bool checkedState)
{
    IconImages images;
    images.plain = renderScales(kind, id, {1.0, 2.0});
    if (checkedState)
        for (const QImage &img : images.plain)
            images.plated.push_back(onPlate(img));
    return images;
}

QIcon iconFrom(const IconImages &images)
{
    QIcon icon;
    for (int i = 0; i < images.plain.size(); ++i) {
        icon.addPixmap(QPixmap::fromImage(images.plain[i]), QIcon::Normal, QIcon::Off);
        if (i < images.plated.size())
            icon.addPixmap(QPixmap::fromImage(images.plated[i]), QIcon::Normal, QIcon::On);
    }
    return icon;
}

QIcon iconOf(ArtKind kind, int id, bool checkedState) { return iconFrom(drawIcon(kind, id, checkedState)); }

} // namespace

const QVector<ArtEntry> &qbArtTable()
{
    static const QVector<ArtEntry> table = buildTable();
    return table;
}

const ArtEntry *qbArtEntry(ArtKind kind, int id)
{
    for (const ArtEntry &e : qbArtTable())
        if (e.kind == kind && e.id == id)
            return &e;
    return nullptr;
}

QImage qbRenderArt(ArtKind kind, int id, double scale) { return renderAt(kind, id, scale); }

QIcon qbCommandIcon(int commandId) { return iconOf(ArtKind::Command, commandId, true); }

QVector<QIcon> qbCommandIcons(const QVector<int> &commandIds)
{
    // The drawing is shared out over the cores; the icons themselves (their
    // pixmaps) are made on this thread.
    initArtResources();
    qbArtTable();
    QVector<IconImages> images(commandIds.size());
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next++; i < commandIds.size(); i = next++)
            images[i] = drawIcon(ArtKind::Command, commandIds[i], true);
    };
    const int helpers = std::min<int>(std::max(1u, std::thread::hardware_concurrency()) - 1, commandIds.size() / 4);
    std::vector<std::thread> threads;
    for (int t = 0; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread &t : threads)
        t.join();
    QVector<QIcon> icons;
    for (const IconImages &i : images)
        icons.push_back(iconFrom(i));
    return icons;
}

QIcon qbTreeIcon(int typeCode)
{
    static QHash<int, QIcon> cache;
    auto it = cache.find(typeCode);
    if (it == cache.end())
        it = cache.insert(typeCode, iconOf(ArtKind::Tree, typeCode, false));
    return *it;
}

QPixmap qbBitmap(int id)
{
    if (id == kTreeStrip) {
        QPixmap strip(16 * kTreeImages, 16);
        strip.fill(Qt::transparent);
        QPainter p(&strip);
        for (int code = 0; code < kTreeImages; ++code)
            p.drawImage(16 * code, 0, renderAt(ArtKind::Tree, code, 1.0));
        return strip;
    }
    for (ArtKind kind : {ArtKind::Bitmap, ArtKind::Icon}) {
        const QImage img = renderAt(kind, id, 1.0);
        if (!img.isNull())
            return QPixmap::fromImage(img);
    }
    return QPixmap();
}

QCursor qbCursor(int id)
{
    for (const CursorDef &c : kCursors)
        if (c.id == id)
            return QCursor(QPixmap::fromImage(renderAt(ArtKind::Cursor, id, 1.0)), c.hotSpot.x(),
                           c.hotSpot.y());
    return QCursor(Qt::ArrowCursor);
}

QIcon qbAppIcon()
{
    // Drawn once: every window of the program carries it.
    static const QIcon icon = [] {
        QIcon all;
        for (QImage img : renderScales(ArtKind::Icon, 128, {0.5, 0.75, 1.0, 1.5, 2.0, 4.0, 8.0})) {
            img.setDevicePixelRatio(1);
            all.addPixmap(QPixmap::fromImage(img));
        }
        return all;
    }();
    return icon;
}
