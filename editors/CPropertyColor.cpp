/*
 * Keeps a new and a current colour and shows the new one through four sliders, a wheel marker and
 * a swatch. Input from a slider or the wheel is written to m_new, then colorChanged() refreshes
 * the sliders, asks for a repaint and calls ApplyColor. SetColor comes from outside and replaces
 * both colours. OnInitDialog builds the sliders, rectangles and wheel picture, and painting of
 * these waits until it has finished.
 */
#include "editors/CPropertyColor.h"

#include "kit/SoMfcColorEditor.h"
#include "kit/SoMfcFullSlider.h"
#include "dialogs/DialogParts.h"
#include "editors/EditorMessages.h"
#include "res/Art.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

const int kColorTools[] = {4, 3, 2, 1, 2, TBSTYLE_CHECK, TBSTYLE_CHECK, TBSTYLE_BUTTON, TBSTYLE_BUTTON};
const int kWheelSize = 200;

// Clamped because colour components are free floats, while an ordinary RGB QColor takes 0 to 1.
QColor toQColor(const SbColor &c)
{
    return QColor::fromRgbF(std::clamp(c[0], 0.0f, 1.0f), std::clamp(c[1], 0.0f, 1.0f), std::clamp(c[2], 0.0f, 1.0f));
}

}  // namespace

// Works in two coordinate systems: `centre` is in page coordinates for the mouse and marker, while
// `points` are relative to the picture's top left corner. A 170 x 160 box gives radius 80 - 8 =
// 72.
void ColorWheelGeometry::layout(int w, int h, QPoint wheelCentre)
{
    radius = std::min(w, h) / 2 - 8;
    centre = wheelCentre;
    colors.clear();
    colors.push_back(SbColor(1, 1, 1));
    // Colours and points are built in the same order, the centre and then 5 rings of 33, which
    // makes 166. Entry 32 of a ring repeats entry 0 so that the ring closes.
    for (int j = 1; j <= 5; j++)
        for (int k = 0; k <= 32; k++) {
            SbColor c;
            c.setHSVValue((k % 32) / 32.0f, 0.2f * j, 1.0f);
            colors.push_back(c);
        }
    // Ring j lies at j fifths of the radius and has saturation 0.2 * j, which matches the distance
    // rule in hueSat. The angle step 0.19634955 is 2 pi / 32.
    const double d = 0.2 * radius;
    QPointF o[33];
    for (int i = 0; i < 32; i++)
        o[i] = QPointF(d * std::cos(i * 0.19634955), d * std::sin(i * 0.19634955));
    o[32] = o[0];
    const QPointF c(w * 0.5, h * 0.5);
    points.clear();
    points.push_back(c);
    for (int j = 1; j <= 5; j++)
        for (const QPointF &u : o)
            points.push_back(c + j * u);
}

// Compares squares, so no root is needed; the rim itself counts as inside. Points that pass give a
// saturation of at most 1.
bool ColorWheelGeometry::contains(QPoint p) const
{
    const int dx = p.x() - centre.x(), dy = p.y() - centre.y();
    return radius * radius >= dx * dx + dy * dy;
}

// atan2 returns -pi to pi, so negative angles are moved up by a full turn to keep hue from 0 to 1.
// With radius 72, a point 36 pixels straight above the centre has dy = -36, which gives saturation
// 0.5 and hue 0.75.
void ColorWheelGeometry::hueSat(QPoint p, float &hue, float &sat) const
{
    const int dx = p.x() - centre.x(), dy = p.y() - centre.y();
    sat = radius > 0 ? float(std::sqrt(double(dx * dx + dy * dy)) / radius) : 0.0f;
    double a = std::atan2(double(dy), double(dx));
    if (a < 0)
        a += 2 * M_PI;
    hue = float(a / (2 * M_PI));
}

// The inverse of hueSat. The brightness plays no part, and int() cuts off fractions, so the result
// can be a pixel away from the point that was picked.
QPoint ColorWheelGeometry::markerFor(const SoMfcColorValue &c) const
{
    float h, s, v;
    c.GetHSV(h, s, v);
    const double d = radius * s, a = h * 2 * M_PI;
    return QPoint(centre.x() + int(d * std::cos(a)), centre.y() + int(d * std::sin(a)));
}

// ---------------------------------------------------------------------------

CPropertyColor::CPropertyColor(int templateId, QWidget *parent) : RenderingPropPage(templateId, parent)
{
    setWindowTitle(QStringLiteral("Color"));
}

CPropertyColor::~CPropertyColor() = default;

void CPropertyColor::OnInitDialog()
{
    // The template's controls.
    auto frame = [this](int id, const QRect &r) {
        auto *f = withId(new QLabel(this), id);
        f->setFrameStyle(QFrame::Box | QFrame::Plain);
        f->setGeometry(r);
        return f;
    };
    frame(placeholderId, dialogUnits(5, 25, 185, 160));
    auto *label = new QLabel(QStringLiteral("New Color"), this);
    label->move(dialogUnits(205, 5, 0, 0).topLeft());
    label = new QLabel(QStringLiteral("Current Color"), this);
    label->move(dialogUnits(250, 5, 0, 0).topLeft());
    label = new QLabel(QStringLiteral("RGB Values:"), this);
    label->move(dialogUnits(226, 103, 0, 0).topLeft());
    auto *frameBox = withId(new QCheckBox(QStringLiteral("&Frame"), this), 1453);
    frameBox->setGeometry(dialogUnits(160, 14, 35, 10));
    // These labels only mark places: 0 to 3 the sliders, 4 the wheel, 5 the current and 6 the new
    // colour. Their rectangles are copied below and the labels deleted at the end.
    QWidget *places[7] = {
        frame(1024, dialogUnits(195, 114, 105, 15)), frame(1025, dialogUnits(195, 133, 105, 15)),
        frame(1026, dialogUnits(195, 152, 105, 15)), frame(1027, dialogUnits(195, 171, 105, 15)),
        frame(1020, dialogUnits(205, 33, 85, 66)),   frame(1018, dialogUnits(250, 15, 40, 14)),
        frame(1019, dialogUnits(205, 15, 40, 14)),
    };

    m_toolBar.SetButtonRange(33785, 33792, kColorTools);
    m_toolBar.Create(kEditorToolBarStyle, QRect(8, 10, 230 - 8, 35 - 10), this, 3441);
    m_toolBar.CheckOnly(33788, TBSTATE_ENABLED);
    connect(&m_toolBar, &EditorToolBarCtrl::command, this, &CPropertyColor::OnCommand);

    for (int i = 0; i < 4; i++)
        m_sliderRects[i] = places[i]->geometry();
    m_wheelRect = places[4]->geometry();
    m_currentRect = places[5]->geometry();
    m_newRect = places[6]->geometry();

    static const char *const names[4] = {"Red:", "Green:", "Blue:", "Value:"};
    for (int i = 0; i < 4; i++) {
        m_sliders[i] = new SoMfcFullSlider(this);
        // The rows need the width up to the page's edge.
        QRect r = m_sliderRects[i];
        r.setRight(std::max(r.right(), dialogUnits(0, 0, 303, 0).width()));
        m_sliders[i]->Create(QLatin1String(names[i]), r, 0x800000, this, 512 + i);
        // Queued, so the handler, which writes values back into all rows, runs only after the
        // sending row has finished its own work.
        connect(m_sliders[i], &SoMfcFullSlider::colorRowChanged, this, &CPropertyColor::OnSliderChanged,
                Qt::QueuedConnection);
        m_sliders[i]->show();
    }

    m_wheel.layout(m_wheelRect.width(), m_wheelRect.height(),
                   QPoint(m_wheelRect.left() + m_wheelRect.width() / 2, m_wheelRect.top() + m_wheelRect.height() / 2));
    if (m_wheelNeedsDrawing) {
        m_wheelImage = SoMfcColorEditor::renderWheel(m_wheel.points, m_wheel.colors, 1.0f, kWheelSize);
        m_wheelNeedsDrawing = false;
    }
    // Shows a colour that SetColor may have stored before the controls existed. The marker needs
    // the wheel layout done above.
    UpdateSliders();
    UpdateMarker();
    for (int i = 0; i < 7; i++)
        delete places[i];
    initialised = true;
}

void CPropertyColor::OnCommand(int id)
{
    // The first five tools exclude each other; reset, undo and redo act once and leave the checked
    // tool alone.
    if (id >= 33785 && id <= 33789)
        m_toolBar.CheckOnly(id, TBSTATE_ENABLED);
    switch (id) {
    case 33785: OnPaintVertexTool(); break;
    case 33786: OnPaintFaceTool(); break;
    case 33787: OnEyedropperTool(); break;
    case 33788: OnModelTool(); break;
    case 33789: OnZoomTool(); break;
    case 33790: OnResetViewerTool(); break;
    case 33791: OnUndoTool(); break;
    case 33792: OnRedoTool(); break;
    default: break;
    }
}

// The four sliders are created together, so testing the first is enough to tell whether the page
// has been built.
void CPropertyColor::UpdateSliders()
{
    if (!m_sliders[0])
        return;
    // Red sits in the lowest byte here, the COLORREF order.
    const uint32_t pure[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    float rgb[3];
    m_new.GetRGB(rgb[0], rgb[1], rgb[2]);
    for (int i = 0; i < 3; i++) {
        m_sliders[i]->track()->SetColorRange(0, pure[i]);
        m_sliders[i]->SetValue(rgb[i]);
    }
    // The Value track ends at a colour derived from m_new, so it has to be set again whenever the
    // colour changes.
    m_sliders[3]->track()->SetColorRange(0, m_new.GetNormalizedColorRef());
    m_sliders[3]->SetValue(m_new.GetIntensity());
}

void CPropertyColor::UpdateMarker() { m_marker = m_wheel.markerFor(m_new); }

// Does not move the marker: callers place it first, because a wheel pick and a slider change find
// its position in different ways.
void CPropertyColor::colorChanged()
{
    UpdateSliders();
    update();
    ApplyColor();
}

// Setting the colour already shown does nothing, not even ApplyColor. Without an editor window the
// display is left alone, but the colour is still stored and handed on.
void CPropertyColor::SetColor(const SbColor &c)
{
    if (c == m_new.GetColor())
        return;
    m_new.SetColor(c);
    m_current.SetColor(c);
    if (GetEditorWindow()) {
        UpdateSliders();
        UpdateMarker();
        update();
    }
    ApplyColor();
}

// Row ids start at 512, so 514 is index 2, the blue row.
void CPropertyColor::OnSliderChanged(int id)
{
    const int i = id - 512;
    if (i < 0 || i > 3 || !m_sliders[i])
        return;
    m_new.SetRow(i, m_sliders[i]->value());
    UpdateMarker();
    colorChanged();
}

// A press outside the disc starts no drag.
void CPropertyColor::WheelPress(QPoint p)
{
    if (!m_wheel.contains(p))
        return;
    WheelMove(p);
    m_dragging = true;
}

// While a drag is outside the disc the last colour stays, and picking resumes when the mouse comes
// back in. A pick sets brightness to 1, so an earlier Value setting is lost. The marker takes the
// mouse point itself, free of markerFor's rounding.
void CPropertyColor::WheelMove(QPoint p)
{
    if (!m_wheel.contains(p))
        return;
    float h, s;
    m_wheel.hueSat(p, h, s);
    m_new.SetHSV(h, s, 1.0f);
    m_marker = p;
    colorChanged();
}

void CPropertyColor::WheelRelease() { m_dragging = false; }

void CPropertyColor::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        WheelPress(e->position().toPoint());
    RenderingPropPage::mousePressEvent(e);
}

void CPropertyColor::mouseMoveEvent(QMouseEvent *e)
{
    if (m_dragging)
        WheelMove(e->position().toPoint());
    RenderingPropPage::mouseMoveEvent(e);
}

void CPropertyColor::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_dragging)
        WheelRelease();
    RenderingPropPage::mouseReleaseEvent(e);
}

bool CPropertyColor::CommitTypedValue() { return soMfcCommitTypedRow(m_sliders, 4); }

void CPropertyColor::OnOK() { ApplyColor(); }

// Changes were sent out as they were made, so cancelling has to send the current colour again to
// undo them.
void CPropertyColor::OnCancel()
{
    m_new = m_current;
    ApplyColor();
}

void CPropertyColor::paintEvent(QPaintEvent *e)
{
    RenderingPropPage::paintEvent(e);
    if (!initialised)
        return;
    QPainter p(this);
    // Copied without scaling, so picture pixels and the mouse geometry in m_wheel line up.
    p.drawImage(m_wheelRect.topLeft(), m_wheelImage, QRect(0, 0, m_wheelRect.width(), m_wheelRect.height()));
    drawSunkenEdge(p, m_wheelRect.adjusted(-2, -2, 2, 2));
    const QImage marker = qbRenderArt(ArtKind::Icon, 130);
    // The 12 x 12 marker is drawn 6 pixels up and left to centre it on the point.
    if (!marker.isNull())
        p.drawImage(QRect(m_marker.x() - 6, m_marker.y() - 6, 12, 12), marker);
    p.fillRect(m_currentRect, toQColor(m_current.GetColor()));
    drawSunkenEdge(p, m_currentRect.adjusted(-2, -2, 2, 2));
    p.fillRect(m_newRect, toQColor(m_new.GetColor()));
    drawSunkenEdge(p, m_newRect.adjusted(-2, -2, 2, 2));
}
