/*
 * Edits one colour key through a wheel, four slider rows and two swatches that all show the same
 * state. A wheel or slider action changes m_new, updateControls refreshes every control from it,
 * and write stores it in the interpolator's current key. In the other direction, ShowKeyValue
 * loads the key through SetColor, which stores nothing. m_previous keeps the colour that OnReset
 * goes back to.
 */
#include "dialogs/ColorKeyEditorDlg.h"

#include "kit/SoMfcColorEditor.h"
#include "kit/SoMfcFullSlider.h"
#include "nodes/MwColorInterpolator.h"

#include <QLabel>
#include <QHBoxLayout>

#include <algorithm>

namespace {

const QRect kWheelFrame(12, 12, 200, 200);
const QRect kPreviousFrame(228, 30, 70, 40);
const QRect kNewFrame(310, 30, 70, 40);
const int kRowTop = 90, kRowHeight = 30, kRowLeft = 224, kRowWidth = 240;
const char *const kRowLabels[4] = {"Red:", "Green:", "Blue:", "Value:"};
// The GDI colour 65793: red, green and blue 1/255 each.
const SbColor kStartColor(1.0f / 255, 1.0f / 255, 1.0f / 255);

QColor qcolor(const SoMfcColorValue &c)
{
    const SbColor &rgb = c.GetColor();
    return QColor::fromRgbF(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

ColorKeyEditorDlg::ColorKeyEditorDlg(QWidget *parent) : KeyValueEditorDlg(308, parent)
{
    m_new.SetColor(kStartColor);
    m_previous.SetColor(kStartColor);
    m_colors = SoMfcColorEditor::wheelColorTable();
    m_wheel = new SoMfcWheelBox(this, 1020);
    // The box asks for the marker through this callback, so changing m_marker needs only a repaint
    // to show.
    m_wheel->marker = [this] { return m_marker; };
    m_wheel->pressed = [this](const QPoint &p) { OnWheelPress(p); };
    m_wheel->moved = [this](const QPoint &p) { OnWheelMove(p); };
    m_wheel->released = [this] { OnWheelRelease(); };
    m_wheel->setGeometry(kWheelFrame);
    auto swatch = [this](int id, const QRect &r, const char *label) {
        auto *l = new QLabel(QLatin1String(label), this);
        l->setGeometry(r.left(), r.top() - 18, 90, 16);
        auto *w = new QWidget(this);
        w->setObjectName(QString::number(id));
        w->setGeometry(r);
        w->setAutoFillBackground(true);
        return w;
    };
    m_previousSwatch = swatch(1018, kPreviousFrame, "Previous Color");
    m_newSwatch = swatch(1019, kNewFrame, "New Color");
    // The ids follow the order of m_rows, not the order on screen; OnSliderChanged relies on id -
    // 600 being the row's index.
    static const int rowIds[4] = {600, 601, 602, 603};
    for (int i = 0; i < 4; i++) {
        m_rows[i] = new SoMfcFullSlider(this);
        // Value first, then red, green and blue, from the top.
        const int slot = i == 3 ? 0 : i + 1;
        // Value (i = 3) gets slot 0 and top 90, red (i = 0) slot 1 and top 120, and blue (i = 2)
        // slot 3 and top 180.
        m_rows[i]->Create(QString::fromLatin1(kRowLabels[i]),
                          QRect(kRowLeft, kRowTop + slot * kRowHeight, kRowWidth, kRowHeight), 0x800000, this,
                          rowIds[i]);
        connect(m_rows[i], &SoMfcFullSlider::colorRowChanged, this, [this](int id) { OnSliderChanged(id); });
    }
    auto *buttons = new QWidget(this);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    addResetHide(row, [this] { OnReset(); });
    // Reset and Hide take the height their font asks for, under the rows,
    // and the editor grows to hold them.
    const QSize wanted = buttons->sizeHint();
    const int width = std::max(kRowWidth, wanted.width());
    buttons->setGeometry(kRowLeft, kRowTop + 4 * kRowHeight + 8, width, wanted.height());
    // With buttons 24 high and no wider than a row, their top is 90 + 120 + 8 = 218 and their
    // bottom 241. The size is then 224 + 240 + 12 = 476 by max(235, 254) = 254.
    setFixedSize(kRowLeft + width + 12, std::max(kWheelFrame.bottom() + 24, buttons->geometry().bottom() + 13));
}

MwColorInterpolator *ColorKeyEditorDlg::interpolator() const
{
    return static_cast<MwColorInterpolator *>(m_interpolator);
}

SoType ColorKeyEditorDlg::interpolatorType() const { return MwColorInterpolator::getClassTypeId(); }

MwInterpolator *ColorKeyEditorDlg::newInterpolator() const { return new MwColorInterpolator; }

bool ColorKeyEditorDlg::OnInitDialog()
{
    setWindowTitle(QStringLiteral("Color Editor"));
    const int w = kWheelFrame.width(), h = kWheelFrame.height();
    // Radius and centre must be set before updateControls, which places the marker with them. For
    // the 200 by 200 box the centre is (100, 100).
    m_radius = SoMfcColorEditor::wheelRadius(w, h);
    m_centre = QPoint(w / 2, h / 2);
    m_points = SoMfcColorEditor::wheelPointTable(w, h);
    // The shared picture is drawn once a run.
    if (SoMfcColorEditor::wheelDrawn) {
        // wheelDrawn is true while the picture still has to be drawn; it is cleared here so that
        // later editors reuse the shared bitmap.
        SoMfcColorEditor::wheelBitmap = SoMfcColorEditor::renderWheel(m_points, m_colors, 1.0f, 200);
        SoMfcColorEditor::wheelDrawn = false;
    }
    updateControls();
    m_ready = true;
    return true;
}

// Derives every control from m_new and m_previous, so callers change those first and then call
// this.
void ColorKeyEditorDlg::updateControls()
{
    const SbColor &rgb = m_new.GetColor();
    // The Value track runs from black to the current colour at its normalized brightness, so its
    // end has to be set again whenever the colour changes.
    m_rows[3]->track()->SetColorRange(0x000000u, m_new.GetNormalizedColorRef());
    m_rows[3]->SetValue(m_new.GetIntensity());
    // GDI colour order, with red in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
    static const uint32_t pure[3] = {0x0000FFu, 0x00FF00u, 0xFF0000u};
    for (int i = 0; i < 3; i++) {
        m_rows[i]->track()->SetColorRange(0x000000u, pure[i]);
        m_rows[i]->SetValue(rgb[i]);
    }
    float hue, sat, value;
    m_new.GetHSV(hue, sat, value);
    m_marker = SoMfcColorEditor::wheelPoint(hue, sat, m_centre, m_radius);
    for (auto [w, c] : {std::pair<QWidget *, QColor>{m_newSwatch, qcolor(m_new)},
                        std::pair<QWidget *, QColor>{m_previousSwatch, qcolor(m_previous)}}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, c);
        w->setPalette(pal);
    }
    m_wheel->update();
}

void ColorKeyEditorDlg::SetColor(const SbColor &color)
{
    // Leaving early also protects m_previous. If a colour just written from the wheel comes back
    // through ShowKeyValue unchanged, the previous colour survives and Reset can still return to
    // it.
    if (color == m_new.GetColor())
        return;
    m_new.SetColor(color);
    m_previous.SetColor(color);
    updateControls();
}

void ColorKeyEditorDlg::enableValueControls(bool on)
{
    m_wheel->setEnabled(on);
    for (SoMfcFullSlider *row : m_rows)
        row->setEnabled(on);
}

void ColorKeyEditorDlg::ShowKeyValue()
{
    if (hasCurrentValue())
        SetColor(interpolator()->keyValue[m_interpolator->currentKey]);
}

void ColorKeyEditorDlg::write()
{
    if (!canWrite() || !hasCurrentValue())
        return;
    interpolator()->setCurrentKeyValue(m_new.GetColor());
    keyValueWritten();
}

void ColorKeyEditorDlg::setFromWheel(const QPoint &p)
{
    float hue, sat;
    SoMfcColorEditor::wheelHueSat(p, m_centre, m_radius, hue, sat);
    // A pick on the wheel sets the value to 1, so a colour darkened to 0.4 with the Value row
    // becomes fully bright again. Saturation is capped at 1.
    m_new.SetHSV(hue, std::min(sat, 1.0f), 1.0f);
    updateControls();
    // updateControls has just computed the marker from hue and saturation; this puts it back
    // exactly under the mouse. It has to come after that call.
    m_marker = p;
    write();
}

void ColorKeyEditorDlg::OnWheelPress(const QPoint &p)
{
    if (!SoMfcColorEditor::inWheel(p, m_centre, m_radius))
        return;
    setFromWheel(p);
    // Only a press inside the wheel starts a drag.
    m_capture = true;
}

// Points outside the wheel are skipped without ending the drag, so picking resumes when the mouse
// comes back in.
void ColorKeyEditorDlg::OnWheelMove(const QPoint &p)
{
    if (m_capture && SoMfcColorEditor::inWheel(p, m_centre, m_radius))
        setFromWheel(p);
}

void ColorKeyEditorDlg::OnSliderChanged(int id)
{
    if (id < 600 || id > 603)
        return;
    // Id 601, for example, changes row 1, the green part. The refresh that follows also moves the
    // other rows and the wheel marker to fit.
    m_new.SetRow(id - 600, m_rows[id - 600]->value());
    updateControls();
    write();
}

void ColorKeyEditorDlg::OnReset()
{
    // Makes new and previous equal again. The write follows even when SetColor found nothing to
    // change.
    SetColor(m_previous.GetColor());
    write();
}
