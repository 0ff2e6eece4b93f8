// The colour editor ("Edit Color"): an HSV wheel (drawn in software into a
// shared 200 x 200 image), slider rows for red, green, blue, hue, saturation
// and value, the initial and the new colour side by side.
//
// Calling protocol (every owner): construct with the owner window, a title and
// the field's current value; Attach to the field (an SFColor, or value `index`
// of an MFColor, optionally mirrored into a second MFColor) and its node;
// DoModal. Every change is written into the field at once; Cancel writes the
// initial colour back; OK keeps the last colour. The owner looks only at the
// result (IdOk or IdCancel).
#pragma once

#include <QDialog>
#include <QWidget>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QVector>
#include <algorithm>
#include <functional>

#include "kit/SoMfcColorValue.h"

class QCheckBox;
class QPainter;
class QPushButton;
class QRadioButton;
class SoField;
class SoMFColor;
class SoNode;
class SoNodeSensor;
class SoSensor;
class SoSFColor;
class SoMfcFullSlider;

// A wheel's box: shows the wheel picture (or a darkened one) and the marker,
// and passes the mouse on to its owner.
class SoMfcWheelBox : public QWidget {
public:
    SoMfcWheelBox(QWidget *parent, int id);
    QImage darkened;   // the wheel at a lower value, else null
    std::function<QPoint()> marker;
    std::function<void(const QPoint &)> pressed, moved;
    std::function<void()> released;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
};

class SoMfcColorEditor : public QDialog {
    Q_OBJECT
public:
    enum DisplayMode { ModeValue = 1, ModeRGB = 2, ModeRGBV = 3, ModeHSV = 4, ModeRGBHSV = 5 };

    // title empty: "Color Editor"; initial null: black.
    explicit SoMfcColorEditor(QWidget *parent = nullptr, const QString &title = QString(),
                              const SoMfcColorValue *initial = nullptr);
    SoMfcColorEditor(QWidget *parent, const QString &title, const SbColor &initial);
    ~SoMfcColorEditor() override;

    // A missing field or node, or a negative index, attaches nothing.
    void Attach(SoSFColor *field, SoNode *node);
    void Attach(SoMFColor *field, int index, SoNode *node);
    void Attach(SoMFColor *field, int index, SoNode *node, SoMFColor *mirror);
    void Detach();
    bool attached() const { return m_field != nullptr; }

    int DoModal();
    void OnInitDialog();

    int displayMode = ModeValue;
    bool wysiwyg = false;
    // Called with the colour after every write.
    QVector<std::function<void(const SbColor &)>> callbacks;

    const SoMfcColorValue &currentColor() const { return m_current; }
    const SoMfcColorValue &initialColor() const { return m_initial; }
    // Sets the current colour (as the node sensor and owners do).
    void LoadColor(const SoMfcColorValue &color);

    // Wheel geometry, in the wheel box's coordinates.
    int radius() const { return m_R; }
    QPoint centre() const { return m_centre; }
    QPoint marker() const { return m_marker; }
    bool IsInWheel(const QPoint &p) const;
    void PointToHueSat(const QPoint &p, float &hue, float &sat) const;
    const QVector<QPointF> &wheelPoints() const { return m_points; }
    const QVector<SbColor> &wheelColors() const { return m_colors; }

    // The user's actions.
    void OnWheelPress(const QPoint &p);
    void OnWheelMove(const QPoint &p);
    void OnWheelRelease();
    void OnDisplayMode(int radioId);
    void OnWysiwyg(bool on);
    void OnSliderChanged(int rowId);

    SoMfcFullSlider *row(int i) const { return m_rows[i]; }   // 0 red .. 5 value
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The shared wheel image, and whether it still has to be drawn.
    static QImage wheelBitmap;
    static bool wheelDrawn;
    // The wheel's geometry, shared with the key framer's colour editor: the
    // 166 vertex colours, the vertices for a w x h box, its radius, the point
    // test, hue and saturation of a point and the point of a hue and saturation.
    static QVector<SbColor> wheelColorTable();
    static QVector<QPointF> wheelPointTable(int w, int h);
    static int wheelRadius(int w, int h) { return std::min(w, h) / 2 - 8; }
    static bool inWheel(const QPoint &p, const QPoint &centre, int radius);
    static void wheelHueSat(const QPoint &p, const QPoint &centre, int radius, float &hue, float &sat);
    static QPoint wheelPoint(float hue, float sat, const QPoint &centre, int radius);
    // Paints a wheel box: the wheel picture and the marker ring.
    static void paintWheel(QPainter &p, const QImage &wheel, const QSize &box, const QPoint &marker);
    // Draws the wheel (colours times value) into an image of the given size.
    static QImage renderWheel(const QVector<QPointF> &points, const QVector<SbColor> &colors,
                              float value, int size = 200);

public slots:
    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void DrawWheel(float value);
    void UpdateMarker();
    void UpdateSliders();
    void LayoutSliders();
    void FitToSliders();
    void Repaint();
    void StoreColor();
    SbColor fieldValue() const;
    static void OnNodeChanged(void *data, SoSensor *sensor);

    SoMfcColorValue m_current, m_initial;
    SoField *m_field = nullptr;
    int m_index = -1;
    SoMFColor *m_mirror = nullptr;
    SoNode *m_node = nullptr;
    SoNodeSensor *m_sensor;
    SoMfcFullSlider *m_rows[6];
    QRect m_rowRects[6];
    int m_belowRows = 0;
    int m_R = 0;
    QPoint m_centre;
    QPoint m_marker;
    QVector<QPointF> m_points;
    QVector<SbColor> m_colors;
    bool m_dragging = false;
    bool m_inited = false;
    SoMfcWheelBox *m_wheel;
    QWidget *m_newSwatch, *m_oldSwatch;
    QRadioButton *m_modeRadio[5];
    QCheckBox *m_wysiwygBox;
    QPushButton *m_ok, *m_cancel;
};
