/*
 * Runs a colour dialog in which a hue and saturation wheel, up to six slider rows and two swatches
 * show one colour, m_current. Wheel and slider edits change m_current, refresh the other controls
 * and end in StoreColor, which writes the attached field and calls the callbacks. Changes from
 * outside come back through the node sensor to LoadColor, which stops when the colour is already
 * the current one, so a stored colour does not go round in circles. OnInitDialog must run before
 * the wheel is used, because it sets the radius, centre and point table.
 */
#include "kit/SoMfcColorEditor.h"

#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/nodes/SoNode.h>
#include <Inventor/sensors/SoNodeSensor.h>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "kit/SoMfcFullSlider.h"
#include "platform/DialogChecks.h"

QImage SoMfcColorEditor::wheelBitmap;
// True until DrawWheel has rendered the shared image, then false for all editors.
bool SoMfcColorEditor::wheelDrawn = true;

namespace {
// The dialog's template, in pixels.
const int kWidth = 420;
// The wheel's 200 pixels must match the image size DrawWheel passes to renderWheel, as paintWheel
// copies the image without scaling.
const QRect kWheelBox(12, 12, 200, 200);
const QRect kNewSwatch(232, 30, 76, 40);
const QRect kOldSwatch(320, 30, 76, 40);
// Row i starts at 224 + 30 * i, so the sixth row covers 374 to 402; with the 48 pixels below it
// the full dialog is 450 high.
const int kRowTop = 224, kRowPitch = 30, kRowHeight = 28, kRowLeft = 12, kRowWidth = 396;
const int kBelowRows = 48;   // below the last row: the buttons' strip
const int kButtonsFromBottom = 38;
const int kFrameBit = 0x800000;

QColor toQColor(const SbColor &c)
{
    // Clamps before rounding, so values outside 0 to 1 cannot leave the byte range; 0.5 gives
    // 127.5, which rounds to 128.
    auto byte = [](float f) { return int(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return QColor(byte(c[0]), byte(c[1]), byte(c[2]));
}

// One triangle with per-vertex colours, sampled at pixel centres.
void fillTriangle(QImage &img, const QPointF (&p)[3], const SbColor (&c)[3])
{
    const double x0 = p[0].x(), y0 = p[0].y(), x1 = p[1].x(), y1 = p[1].y(), x2 = p[2].x(),
                 y2 = p[2].y();
    // Twice the signed area. The weights are divided by it, so corners in either turning order
    // work, and a triangle with no area must be skipped.
    const double area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (area == 0)
        return;
    const int minX = std::max(0, int(std::floor(std::min({x0, x1, x2}))));
    const int maxX = std::min(img.width() - 1, int(std::ceil(std::max({x0, x1, x2}))));
    const int minY = std::max(0, int(std::floor(std::min({y0, y1, y2}))));
    const int maxY = std::min(img.height() - 1, int(std::ceil(std::max({y0, y1, y2}))));
    for (int y = minY; y <= maxY; ++y) {
        // Writing whole QRgb values needs a 32-bit image, which renderWheel creates.
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = minX; x <= maxX; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) / area;
            const double w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) / area;
            const double w2 = 1.0 - w0 - w1;
            // The small tolerance keeps pixel centres on an edge shared by two triangles from
            // being lost to rounding in both.
            const double eps = -1e-9;
            if (w0 < eps || w1 < eps || w2 < eps)
                continue;
            SbColor col;
            for (int k = 0; k < 3; ++k)
                col[k] = float(w0 * c[0][k] + w1 * c[1][k] + w2 * c[2][k]);
            line[x] = toQColor(col).rgb();
        }
    }
}
}  // namespace

SoMfcWheelBox::SoMfcWheelBox(QWidget *parent, int id) : QWidget(parent)
{
    setObjectName(QString::number(id));
}

void SoMfcWheelBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The editor's own darkened image wins while there is one; otherwise the shared wheel is
    // drawn.
    SoMfcColorEditor::paintWheel(p, darkened.isNull() ? SoMfcColorEditor::wheelBitmap : darkened, size(),
                                 marker ? marker() : QPoint());
}

void SoMfcWheelBox::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && pressed)
        pressed(e->position().toPoint());
}

void SoMfcWheelBox::mouseMoveEvent(QMouseEvent *e)
{
    if (moved)
        moved(e->position().toPoint());
}

void SoMfcWheelBox::mouseReleaseEvent(QMouseEvent *)
{
    if (released)
        released();
}

SoMfcColorEditor::SoMfcColorEditor(QWidget *parent, const QString &title,
                                   const SoMfcColorValue *initial)
    : QDialog(parent), m_sensor(new SoNodeSensor(&SoMfcColorEditor::OnNodeChanged, this))
{
    if (initial)
        m_current = m_initial = *initial;
    setObjectName(QStringLiteral("134"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Color Editor") : title);

    // The colour table does not depend on the wheel's size, so it can be built here; the point
    // table waits for OnInitDialog.
    m_colors = wheelColorTable();

    m_wheel = new SoMfcWheelBox(this, 1065);
    // The wheel box asks for the marker at each paint, so moving m_marker only needs an update of
    // the box.
    m_wheel->marker = [this] { return m_marker; };
    m_wheel->pressed = [this](const QPoint &p) { OnWheelPress(p); };
    m_wheel->moved = [this](const QPoint &p) { OnWheelMove(p); };
    m_wheel->released = [this] { OnWheelRelease(); };
    m_wheel->setGeometry(kWheelBox);
    auto swatch = [this](int id, const QRect &r, const char *label) {
        auto *l = new QLabel(QLatin1String(label), this);
        l->setGeometry(r.left(), 12, 90, 16);
        auto *w = new QWidget(this);
        w->setObjectName(QString::number(id));
        w->setGeometry(r);
        w->setAutoFillBackground(true);
        return w;
    };
    m_newSwatch = swatch(1042, kNewSwatch, "New Color");
    m_oldSwatch = swatch(1063, kOldSwatch, "Current Color");

    auto *group = new QGroupBox(QStringLiteral("Slider Display"), this);
    group->setGeometry(232, 80, 176, 110);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(0);
    static const int radioIds[5] = {1029, 1031, 1033, 1036, 1039};
    static const char *const radioTexts[5] = {"&Value", "&RGB", "&HSV", "R&GBV", "RG&BHSV"};
    auto *buttons = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        m_modeRadio[i] = new QRadioButton(QLatin1String(radioTexts[i]), group);
        m_modeRadio[i]->setObjectName(QString::number(radioIds[i]));
        buttons->addButton(m_modeRadio[i]);
        groupLayout->addWidget(m_modeRadio[i]);
        const int id = radioIds[i];
        // QRadioButton emits clicked for user clicks but not for setChecked, so OnDisplayMode can
        // check a button without calling itself again.
        connect(m_modeRadio[i], &QRadioButton::clicked, this, [this, id] { OnDisplayMode(id); });
    }
    m_wysiwygBox = new QCheckBox(QStringLiteral("&WYSIWYG"), this);
    m_wysiwygBox->setObjectName(QStringLiteral("1027"));
    m_wysiwygBox->setGeometry(232, 194, 176, 22);
    connect(m_wysiwygBox, &QCheckBox::clicked, this, &SoMfcColorEditor::OnWysiwyg);

    static const char *const rowLabels[6] = {"Red:", "Green:", "Blue:", "Hue:", "Sat:", "Value:"};
    for (int i = 0; i < 6; ++i) {
        m_rowRects[i] = QRect(kRowLeft, kRowTop + i * kRowPitch, kRowWidth, kRowHeight);
        m_rows[i] = new SoMfcFullSlider(this);
        // Row ids run from 512 to 517: red, green, blue, hue, saturation, value. OnSliderChanged
        // works out the row and the colour component from this order.
        m_rows[i]->Create(QLatin1String(rowLabels[i]), m_rowRects[i], kFrameBit, this, 512 + i);
        m_rows[i]->hide();
        // Posted, as the row's change message is.
        connect(m_rows[i], &SoMfcFullSlider::colorRowChanged, this,
                &SoMfcColorEditor::OnSliderChanged, Qt::QueuedConnection);
    }
    m_belowRows = kBelowRows;

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("2"));
    connect(m_ok, &QPushButton::clicked, this, &SoMfcColorEditor::accept);
    connect(m_cancel, &QPushButton::clicked, this, &SoMfcColorEditor::reject);
    const int fullHeight = m_rowRects[5].top() + m_rowRects[5].height() + m_belowRows;
    m_ok->setGeometry(232, fullHeight - kButtonsFromBottom, 80, 26);
    m_cancel->setGeometry(320, fullHeight - kButtonsFromBottom, 80, 26);
    setFixedSize(kWidth, fullHeight);
}

// Delegates with no initial value, then sets both the current colour and the one Cancel goes back
// to.
SoMfcColorEditor::SoMfcColorEditor(QWidget *parent, const QString &title, const SbColor &initial)
    : SoMfcColorEditor(parent, title, nullptr)
{
    m_current.SetColor(initial);
    m_initial = m_current;
}

SoMfcColorEditor::~SoMfcColorEditor()
{
    // Detach uses the sensor and releases the node, so it has to come before the delete.
    Detach();
    delete m_sensor;
}

int SoMfcColorEditor::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

// Resets the mode and WYSIWYG at each start. The radius, point table and centre come first because
// DrawWheel and UpdateMarker read them, and the rows are laid out before FitToSliders sets the
// height.
void SoMfcColorEditor::OnInitDialog()
{
    displayMode = ModeValue;
    m_modeRadio[0]->setChecked(true);
    wysiwyg = false;
    m_wysiwygBox->setChecked(false);

    const int w = kWheelBox.width(), h = kWheelBox.height();
    m_R = wheelRadius(w, h);
    m_points = wheelPointTable(w, h);
    m_centre = QPoint(w / 2, h / 2);

    DrawWheel(1.0f);
    LayoutSliders();
    UpdateSliders();
    UpdateMarker();
    FitToSliders();
    Repaint();

    // Beside the owner window, on the side with more room.
    if (QWidget *owner = parentWidget()) {
        const QRect pr = owner->window()->frameGeometry();
        const QScreen *screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        const QRect sr = screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
        int x;
        // With a screen 1280 wide and an owner 400 wide at 700, the centre is 899, past 640, so
        // the dialog goes to the left at 700 - 420 = 280. The limits keep it from crossing the
        // screen edge on that side.
        if (pr.center().x() >= sr.width() / 2)
            x = std::max(0, pr.left() - width());
        else
            x = std::min(pr.right() + 1, sr.width() - width());
        move(x, pr.top());
    }
    // Set last: until now LoadColor stores a colour without touching the controls.
    m_inited = true;
}

void SoMfcColorEditor::paintWheel(QPainter &p, const QImage &wheel, const QSize &box, const QPoint &m)
{
    if (!wheel.isNull())
        p.drawImage(QPoint(0, 0), wheel, QRect(QPoint(0, 0), box));
    // The marker: a small ring with its box's corner at marker - (6, 6).
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // A black ring with a white one inside it stays visible on both light and dark parts of the
    // wheel.
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QRect(m.x() - 6, m.y() - 6, 12, 12));
    p.setPen(QPen(Qt::white, 1));
    p.drawEllipse(QRect(m.x() - 5, m.y() - 5, 10, 10));
}

QVector<SbColor> SoMfcColorEditor::wheelColorTable()
{
    // White at the centre, then five rings of 33 (the last of each ring
    // repeats its first).
    QVector<SbColor> colors;
    colors.push_back(SbColor(1, 1, 1));
    for (int j = 1; j <= 5; ++j) {
        // Ring j, step k lands at index 1 + (j - 1) * 33 + k, 166 entries in all. wheelPointTable
        // must keep the same order, since renderWheel pairs the two tables by index.
        for (int k = 0; k <= 32; ++k) {
            SbColor c;
            // The hue step is 1/32, so k = 8 gives 0.25. The last step uses hue 0 again, which
            // closes the ring on exactly its first colour.
            c.setHSVValue(k == 32 ? 0.0f : k * 0.03125f, j * 0.2f, 1.0f);
            colors.push_back(c);
        }
    }
    return colors;
}

QVector<QPointF> SoMfcColorEditor::wheelPointTable(int w, int h)
{
    // The rings lie a fifth of the radius apart, matching the saturation steps of 0.2 in the
    // colour table.
    const double d = 0.2 * wheelRadius(w, h);
    QPointF offsets[33];
    // The first and last offsets are the same value, not computed twice, so the ring closes
    // without a gap from rounding.
    offsets[0] = offsets[32] = QPointF(d, 0);
    // The angle step is a full turn divided by 32. Screen y grows downwards, so hue runs
    // clockwise, as wheelHueSat also measures it.
    for (int i = 1; i < 32; ++i)
        offsets[i] = QPointF(d * std::cos(i * 0.19634955), d * std::sin(i * 0.19634955));
    const QPointF c(0.5 * w, 0.5 * h);
    QVector<QPointF> points;
    points.push_back(c);
    for (int j = 1; j <= 5; ++j)
        for (const QPointF &u : offsets)
            points.push_back(c + j * u);
    return points;
}

bool SoMfcColorEditor::inWheel(const QPoint &p, const QPoint &centre, int radius)
{
    const int dx = p.x() - centre.x(), dy = p.y() - centre.y();
    // Compares squares in integers, and the rim counts as inside: with radius 100, an offset of
    // (60, 80) gives 10000 on both sides.
    return radius * radius >= dx * dx + dy * dy;
}

void SoMfcColorEditor::wheelHueSat(const QPoint &p, const QPoint &centre, int radius, float &hue, float &sat)
{
    const double dx = p.x() - centre.x(), dy = p.y() - centre.y();
    double angle = std::atan2(dy, dx);
    // atan2 returns negative angles for the upper half; adding a turn brings hue into 0 to 1.
    // Straight up is -90 degrees, becomes 270 and gives hue 0.75.
    if (angle < 0)
        angle += 2 * M_PI;
    hue = float(angle * (1.0 / (2 * M_PI)));
    // Saturation is not capped here and passes 1 outside the wheel; a radius of zero gives 0 and
    // avoids the division.
    sat = radius > 0 ? float(std::sqrt(dx * dx + dy * dy) / radius) : 0.0f;
}

// The inverse of wheelHueSat, except that the result is cut to whole pixels. Hue 0.5 and
// saturation 0.5 with radius 90 and centre (100, 100) give (55, 100).
QPoint SoMfcColorEditor::wheelPoint(float hue, float sat, const QPoint &centre, int radius)
{
    const double a = 2 * M_PI * hue;
    return QPoint(int(radius * sat * std::cos(a) + centre.x()), int(radius * sat * std::sin(a) + centre.y()));
}

void SoMfcColorEditor::DrawWheel(float value)
{
    // The shared image is drawn once, at full value; the WYSIWYG wheel at a
    // lower value is this editor's own.
    if (wheelDrawn && m_points.size() == 166) {
        wheelBitmap = renderWheel(m_points, m_colors, 1.0f, 200);
        wheelDrawn = false;
    }
    if (wysiwyg && value < 1.0f && m_points.size() == 166)
        m_wheel->darkened = renderWheel(m_points, m_colors, value, 200);
    else
        m_wheel->darkened = QImage();
    m_wheel->update();
}

QImage SoMfcColorEditor::renderWheel(const QVector<QPointF> &points,
                                     const QVector<SbColor> &colors, float value, int size)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(toQColor(SbColor(0.753f, 0.753f, 0.753f)));
    // Tables that are too short would be read past their end below, so they give the plain grey
    // square.
    if (points.size() < 166 || colors.size() < 166)
        return img;
    // The table's colours have full value, so scaling the channels lowers the value and leaves hue
    // and saturation alone.
    auto col = [&](int i) { return colors[i] * value; };
    // The centre fan over ring 1, then a strip between each ring and the next.
    for (int k = 1; k < 33; ++k) {
        const QPointF p[3] = {points[0], points[k], points[k + 1]};
        const SbColor c[3] = {col(0), col(k), col(k + 1)};
        fillTriangle(img, p, c);
    }
    for (int j = 1; j <= 4; ++j) {
        // The starts of the inner and outer ring. For j = 4 they are 100 and 133, and b + k + 1
        // reaches at most 165, the last entry.
        const int a = 1 + (j - 1) * 33, b = a + 33;
        for (int k = 0; k < 32; ++k) {
            // Each cell between two rings is split along the diagonal from a + k to b + k + 1,
            // which both triangles share.
            const QPointF p1[3] = {points[a + k], points[b + k], points[b + k + 1]};
            const SbColor c1[3] = {col(a + k), col(b + k), col(b + k + 1)};
            fillTriangle(img, p1, c1);
            const QPointF p2[3] = {points[a + k], points[b + k + 1], points[a + k + 1]};
            const SbColor c2[3] = {col(a + k), col(b + k + 1), col(a + k + 1)};
            fillTriangle(img, p2, c2);
        }
    }
    return img;
}

void SoMfcColorEditor::UpdateMarker()
{
    float h, s, v;
    m_current.GetHSV(h, s, v);
    m_marker = wheelPoint(h, s, m_centre, m_R);
}

bool SoMfcColorEditor::IsInWheel(const QPoint &p) const { return inWheel(p, m_centre, m_R); }

void SoMfcColorEditor::PointToHueSat(const QPoint &p, float &hue, float &sat) const
{
    wheelHueSat(p, m_centre, m_R, hue, sat);
}

void SoMfcColorEditor::OnWheelPress(const QPoint &p)
{
    if (!IsInWheel(p))
        return;
    // Picks the colour under the press at once, so a plain click works without any move.
    OnWheelMove(p);
    m_dragging = true;
    // Qt can grab the mouse only for a visible widget. The grab keeps moves and the release coming
    // here when the pointer leaves the wheel box.
    if (m_wheel->isVisible())
        m_wheel->grabMouse();
}

void SoMfcColorEditor::OnWheelMove(const QPoint &p)
{
    // Positions outside the wheel are ignored, so a drag past the rim leaves the colour at the
    // last point inside.
    if (!IsInWheel(p))
        return;
    float hue, sat, h, s, v;
    PointToHueSat(p, hue, sat);
    m_current.GetHSV(h, s, v);
    // Only hue and saturation come from the wheel; the value is carried over, so the wheel image
    // need not be drawn again.
    m_current.SetHSV(hue, std::min(sat, 1.0f), v);
    // Takes the pointer's own position; UpdateMarker would compute it back from the colour and
    // could land a pixel off.
    m_marker = p;
    UpdateSliders();
    Repaint();
    StoreColor();
}

void SoMfcColorEditor::OnWheelRelease()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // OnWheelPress may have set m_dragging without grabbing, so the grab is checked before it is
    // released.
    if (QWidget::mouseGrabber() == m_wheel)
        m_wheel->releaseMouse();
}

void SoMfcColorEditor::LayoutSliders()
{
    // displayMode indexes the tables here and in FitToSliders, so a value out of range is brought
    // back first.
    if (displayMode < ModeValue || displayMode > ModeRGBHSV)
        displayMode = ModeValue;
    static const QVector<int> shown[6] = {{}, {5}, {0, 1, 2}, {0, 1, 2, 5}, {3, 4, 5},
                                          {0, 1, 2, 3, 4, 5}};
    for (SoMfcFullSlider *row : m_rows)
        row->hide();
    int place = 0;
    for (int r : shown[displayMode]) {
        // Shown rows are packed from the top: in HSV mode rows 3, 4 and 5 take places 0, 1 and 2.
        m_rows[r]->move(m_rowRects[place++].topLeft());
        m_rows[r]->show();
    }
}

void SoMfcColorEditor::FitToSliders()
{
    // The last place in use for each mode, not the row number. RGBV shows four rows, so place 3
    // gives 314 + 28 + 48 = 390 pixels.
    static const int lastRow[6] = {0, 0, 2, 3, 2, 5};
    const QRect &r = m_rowRects[lastRow[displayMode]];
    const int h = r.top() + r.height() + m_belowRows;
    m_ok->hide();
    m_cancel->hide();
    setFixedSize(width(), h);
    m_ok->move(m_ok->x(), h - kButtonsFromBottom);
    m_cancel->move(m_cancel->x(), h - kButtonsFromBottom);
    m_ok->show();
    m_cancel->show();
}

// Sets only the tracks and values of the current mode's rows, so a mode change has to call it
// again for the rows that appear.
void SoMfcColorEditor::UpdateSliders()
{
    const SbColor &rgb = m_current.GetColor();
    if (displayMode != ModeRGB) {
        m_rows[5]->track()->SetColorRange(0x000000u, m_current.GetNormalizedColorRef());
        m_rows[5]->SetValue(m_current.GetIntensity());
    }
    if (displayMode == ModeHSV || displayMode == ModeRGBHSV) {
        float h, s, v;
        m_current.GetHSV(h, s, v);
        // Colours here keep red in the low byte, then green, then blue. With c = 255 the stops run
        // red, yellow, green, cyan, blue, magenta and red again; in WYSIWYG a value of 0.5 lowers
        // c to 127.
        const uint32_t c = wysiwyg ? uint32_t(v * 255) : 255u;
        const uint32_t stops[7] = {c, c + 256 * c, 256 * c, 256 * c + 65536 * c, 65536 * c,
                                   c + 65536 * c, c};
        m_rows[3]->track()->SetColorStops(stops, 7);
        m_rows[4]->track()->SetColorRange(0xFFFFFFu, wysiwyg ? m_current.GetColorRef()
                                                             : m_current.GetNormalizedColorRef());
        m_rows[3]->SetValue(h);
        m_rows[4]->SetValue(s);
        m_rows[5]->SetValue(v);
    }
    if (displayMode == ModeRGB || displayMode == ModeRGBV || displayMode == ModeRGBHSV) {
        if (!wysiwyg) {
            m_rows[0]->track()->SetColorRange(0x000000u, 0x0000FFu);
            m_rows[1]->track()->SetColorRange(0x000000u, 0x00FF00u);
            m_rows[2]->track()->SetColorRange(0x000000u, 0xFF0000u);
        } else {
            const uint32_t ref = m_current.GetColorRef();
            // In WYSIWYG each track varies its own channel and keeps the other two. For 0x204060
            // the green track runs from 0x200060 to 0x20FF60.
            for (int k = 0; k < 3; ++k) {
                const uint32_t mask = 0xFFu << (8 * k);
                m_rows[k]->track()->SetColorRange(ref & ~mask, (ref & ~mask) | mask);
            }
        }
        for (int k = 0; k < 3; ++k)
            m_rows[k]->SetValue(rgb[k]);
    }
}

void SoMfcColorEditor::OnSliderChanged(int rowId)
{
    if (rowId < 512 || rowId > 517)
        return;
    const float v = m_rows[rowId - 512]->value();
    // Ids 512 to 514 change one RGB component; 515 to 517 change one of HSV. Id 516 reads row 4
    // and sets hsv[1], the saturation.
    if (rowId <= 514) {
        SbColor c = m_current.GetColor();
        c[rowId - 512] = v;
        m_current.SetColor(c);
    } else {
        float hsv[3];
        m_current.GetHSV(hsv[0], hsv[1], hsv[2]);
        hsv[rowId - 515] = v;
        m_current.SetHSV(hsv[0], hsv[1], hsv[2]);
    }
    UpdateSliders();
    UpdateMarker();
    if (wysiwyg && rowId == 517)
        DrawWheel(m_current.GetIntensity());
    Repaint();
    StoreColor();
}

void SoMfcColorEditor::OnDisplayMode(int radioId)
{
    // Id 1029 and ids not listed below select the value mode.
    int mode = ModeValue;
    switch (radioId) {
    case 1031: mode = ModeRGB; break;
    case 1036: mode = ModeRGBV; break;
    case 1033: mode = ModeHSV; break;
    case 1039: mode = ModeRGBHSV; break;
    default: break;
    }
    // Done before the early return, so the buttons match even when the mode stays the same.
    for (QRadioButton *r : m_modeRadio)
        if (r->objectName() == QString::number(radioId))
            r->setChecked(true);
    if (mode == displayMode)
        return;
    displayMode = mode;
    LayoutSliders();
    UpdateSliders();
    FitToSliders();
}

void SoMfcColorEditor::OnWysiwyg(bool on)
{
    wysiwyg = on;
    m_wysiwygBox->setChecked(on);
    UpdateSliders();
    UpdateMarker();
    // Passing 1.0 when the option goes off drops the darkened image.
    DrawWheel(on ? m_current.GetIntensity() : 1.0f);
    Repaint();
}

void SoMfcColorEditor::Repaint()
{
    QPalette p = m_newSwatch->palette();
    // The swatches fill their background from this palette colour, which works because the
    // constructor turned on auto-fill.
    p.setColor(QPalette::Window, toQColor(m_current.GetColor()));
    m_newSwatch->setPalette(p);
    p.setColor(QPalette::Window, toQColor(m_initial.GetColor()));
    m_oldSwatch->setPalette(p);
    m_wheel->update();
    update();
}

void SoMfcColorEditor::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    const QWidget *boxes[3] = {m_wheel, m_newSwatch, m_oldSwatch};
    // Child widgets paint over the dialog, so the edge is drawn just outside each box, where it
    // stays visible.
    for (const QWidget *w : boxes)
        drawSunkenEdge(p, w->geometry().adjusted(-2, -2, 1, 1));
}

void SoMfcColorEditor::LoadColor(const SoMfcColorValue &color)
{
    // StoreColor changes the node, the sensor fires and the same colour arrives here again; this
    // return ends that loop.
    if (color == m_current)
        return;
    m_current = color;
    if (m_inited) {
        UpdateSliders();
        UpdateMarker();
        if (wysiwyg)
            DrawWheel(m_current.GetIntensity());
        Repaint();
    }
    StoreColor();
}

SbColor SoMfcColorEditor::fieldValue() const
{
    if (!m_field)
        return m_current.GetColor();
    if (m_field->isOfType(SoSFColor::getClassTypeId()))
        return static_cast<SoSFColor *>(m_field)->getValue();
    auto *mf = static_cast<SoMFColor *>(m_field);
    // The field may have shrunk since Attach; the current colour is returned then, which LoadColor
    // ignores.
    return m_index < mf->getNum() ? (*mf)[m_index] : m_current.GetColor();
}

void SoMfcColorEditor::Attach(SoSFColor *field, SoNode *node)
{
    Detach();
    if (!field || !node)
        return;
    // Runs while m_field is still null after Detach, so the StoreColor inside it reaches the
    // callbacks but does not write to a field.
    LoadColor(SoMfcColorValue(field->getValue()));
    m_field = field;
    m_index = -1;
    m_node = node;
    // Keeps the node alive until Detach. Only the node is held, so the caller must make sure the
    // field lives as long.
    m_node->ref();
    m_sensor->attach(node);
}

void SoMfcColorEditor::Attach(SoMFColor *field, int index, SoNode *node)
{
    Attach(field, index, node, nullptr);
}

void SoMfcColorEditor::Attach(SoMFColor *field, int index, SoNode *node, SoMFColor *mirror)
{
    Detach();
    // An index past the values names no colour to read.
    if (!field || !node || index < 0 || index >= field->getNum())
        return;
    LoadColor(SoMfcColorValue((*field)[index]));
    m_field = field;
    m_index = index;
    // StoreColor writes the mirror at the same index, but its value is not read and its owner gets
    // no reference here.
    m_mirror = mirror;
    m_node = node;
    m_node->ref();
    m_sensor->attach(node);
}

void SoMfcColorEditor::Detach()
{
    // The sensor lets go first, because the unref may delete the node. With nothing attached,
    // Detach does no harm, and both Attach forms rely on that.
    m_sensor->detach();
    if (m_node)
        m_node->unref();
    m_node = nullptr;
    m_field = nullptr;
    m_mirror = nullptr;
    m_index = -1;
}

void SoMfcColorEditor::StoreColor()
{
    const SbColor &c = m_current.GetColor();
    if (m_field) {
        if (m_field->isOfType(SoSFColor::getClassTypeId())) {
            static_cast<SoSFColor *>(m_field)->setValue(c);
        } else {
            static_cast<SoMFColor *>(m_field)->set1Value(m_index, c);
            if (m_mirror)
                m_mirror->set1Value(m_index, c);
        }
        // Inventor skips a field flagged as ignored, so the flag is cleared for the new colour to
        // take effect.
        if (m_field->isIgnored())
            m_field->setIgnored(FALSE);
    }
    for (const auto &cb : callbacks)
        cb(c);
}

void SoMfcColorEditor::OnNodeChanged(void *data, SoSensor *)
{
    // The data pointer is the editor the constructor handed to the sensor.
    auto *self = static_cast<SoMfcColorEditor *>(data);
    if (self->m_field)
        self->LoadColor(SoMfcColorValue(self->fieldValue()));
}

// Nothing is written on OK, as each edit has already gone through StoreColor.
void SoMfcColorEditor::accept()
{
    // Enter while a row's number is being typed applies it and stays open.
    if (!soMfcCommitTypedRow(m_rows, 6))
        QDialog::accept();
}

void SoMfcColorEditor::reject()
{
    // Edits were stored as they were made, so Cancel has to store the initial colour to undo them
    // in the field, the mirror and the callbacks' users.
    m_current = m_initial;
    StoreColor();
    QDialog::reject();
}
