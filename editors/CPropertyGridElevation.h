// The "Elevation" page of the ElevationGrid editor: dimensions, spacings,
// crease angle and solid flag of the grid, the stretch parameters (radius and
// tolerance) and the Select, Model, Zoom, Reset Viewer, Undo and Redo tools of
// the editing window (sub-mode 0). Its handlers ignore the edit notifications
// its own reads and writes of the controls cause.
#pragma once

#include <QString>

#include "editors/EditorShapePage.h"
#include "editors/ElevationGridWindow.h"

class QLineEdit;
class SpinButton;

class CPropertyGridElevation : public EditorShapePage<ElevationGridWindow> {
    Q_OBJECT
public:
    explicit CPropertyGridElevation(QWidget *parent = nullptr);

    void OnInitDialog() override;
    void ActivateTools() override;
    void RefreshFromWindow() override;

    void OnCommand(int id);
    void OnXDimensionChanged() { dimensionChanged(true); }
    void OnZDimensionChanged() { dimensionChanged(false); }
    void OnXSpacingChanged() { spacingChanged(true); }
    void OnZSpacingChanged() { spacingChanged(false); }
    void OnCreaseAngleChanged();
    void OnSolidClicked();
    void OnFrameClicked();
    void OnStretchChanged();

    // The controls' values (the page's data).
    QString xDimension, zDimension, xSpacing, zSpacing, creaseAngle;
    QString radius = QStringLiteral("0");
    QString tolerance = QStringLiteral("0.5");
    bool solid = false;
    bool frameShown = true;

    QLineEdit *edit(int id) const;
    SpinButton *spin(int id) const;

private:
    void UpdateData(bool read) override;
    void dimensionChanged(bool x);
    void spacingChanged(bool x);
    void send(const struct GridChangeRequest &request);
    struct GridChangeRequest request() const;
};
