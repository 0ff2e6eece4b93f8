#include "editors/ExtrusionSheet.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "dialogs/NumericEdit.h"
#include "editors/ExtrusionCurves.h"
#include "editors/ExtrusionValues.h"
#include "nodes/MwExtrusion.h"
#include "platform/DialogChecks.h"
#include "platform/Ui.h"

ExtrusionSheet *ExtrusionSheet::s_open = nullptr;

ExtrusionSheet *ExtrusionSheet::open(MwExtrusion *node, QWidget *parent)
{
    if (!node)
        return nullptr;
    // The open sheet goes without restoring its node: its edits stay.
    delete s_open;
    auto *sheet = new ExtrusionSheet(node, parent);
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
    return sheet;
}

ExtrusionSheet::ExtrusionSheet(MwExtrusion *node, QWidget *parent)
    : QDialog(parent), m_node(node), m_copy(std::make_unique<ExtrusionFieldCopy>(node)),
      m_crossSection(std::make_unique<CrossSectionCurve>(node)),
      m_spine(std::make_unique<SpineCurve>(node)),
      m_scaleRotate(std::make_unique<ExtrusionScaleRotate>(node, m_copy.get())),
      m_styles(std::make_unique<ExtrusionStyles>(node))
{
    s_open = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Extrusion Editor"));
    m_node->ref();

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildCurvePage(CrossSectionPage, m_crossSection.get()), QStringLiteral("Cross Section"));
    m_tabs->addTab(buildCurvePage(SpinePage, m_spine.get()), QStringLiteral("Spine"));
    m_tabs->addTab(buildScaleRotatePage(), QStringLiteral("Scale/Rotate"));
    m_tabs->addTab(buildStylesPage(), QStringLiteral("Styles"));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == ScaleRotatePage)
            showScaleRotate();
        else if (page == StylesPage)
            showStyles();
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ExtrusionSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExtrusionSheet::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

ExtrusionSheet::~ExtrusionSheet()
{
    if (s_open == this)
        s_open = nullptr;
    m_scaleRotate.reset();
    m_styles.reset();
    m_spine.reset();
    m_crossSection.reset();
    m_node->unref();
}

QWidget *ExtrusionSheet::buildCurvePage(Page page, ExtrusionCurve *curve)
{
    auto *w = new QWidget;
    auto *bar = new QToolBar(w);
    m_toolBars[page] = bar;
    auto add = [bar](const QString &tip, std::function<void()> run) {
        QAction *a = bar->addAction(tip);
        a->setToolTip(tip);
        QObject::connect(a, &QAction::triggered, bar, [run] { run(); });
    };
    add(QStringLiteral("Creates a triangle"), [curve] { curve->MakeTriangle(); });
    add(QStringLiteral("Creates a circle"), [curve] { curve->MakeDefaultCircle(); });
    add(QStringLiteral("Creates a square"), [curve] { curve->MakeSquare(); });
    if (page == SpinePage) {
        add(QStringLiteral("Creates a semi-circle"), [curve] { curve->MakeDefaultSemicircle(); });
        add(QStringLiteral("Creates a line segment"), [curve] { curve->MakeLine(); });
        add(QStringLiteral("Connect two vertices"), [curve] { curve->CloseCurve(); });
    }
    add(QStringLiteral("Insert a vertex"), [curve] { curve->InsertMidpoints(); });
    add(QStringLiteral("Remove every other vertex"), [curve] { curve->RemoveEveryOtherPoint(); });
    add(QStringLiteral("Remove selected vertex"), [curve] { curve->DeleteCurrentPoint(); });
    add(QStringLiteral("Undo changes"), [curve] { curve->UndoChanges(); });
    auto *layout = new QVBoxLayout(w);
    layout->addWidget(bar);
    layout->addStretch();
    return w;
}

QWidget *ExtrusionSheet::buildScaleRotatePage()
{
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    m_uniform = new QCheckBox(QStringLiteral("&Uniform Scale"), w);
    grid->addWidget(m_uniform, 0, 0, 1, 2);
    const char *labels[] = {"&x Axis:", "&y Axis:", "R&otation:"};
    QLineEdit *edits[3];
    for (int i = 0; i < 3; i++) {
        edits[i] = new QLineEdit(w);
        auto *label = new QLabel(QString::fromLatin1(labels[i]), w);
        label->setBuddy(edits[i]);
        grid->addWidget(label, i + 1, 0);
        grid->addWidget(edits[i], i + 1, 1);
    }
    m_scaleEdits[0] = edits[0];
    m_scaleEdits[1] = edits[1];
    m_rotationEdit = edits[2];
    m_scaleReset = new QPushButton(QStringLiteral("&Reset"), w);
    m_scaleReset->setEnabled(false);
    grid->addWidget(m_scaleReset, 4, 1);

    // A typed text goes into the point at once; a refused one is replaced
    // after its message.
    auto apply = [this](QLineEdit *edit, const ExtrusionEditOutcome &out) {
        if (!out.message.isEmpty())
            showMessage(out.message);
        if (!out.replacement.isNull())
            replaceEditText(edit, out.replacement);
        if (!out.otherScaleText.isNull())
            m_scaleEdits[1]->setText(out.otherScaleText);
        m_scaleReset->setEnabled(m_scaleRotate->resetEnabled);
    };
    connect(edits[0], &QLineEdit::textEdited, this,
            [this, apply](const QString &t) { apply(m_scaleEdits[0], m_scaleRotate->XChanged(t)); });
    connect(edits[1], &QLineEdit::textEdited, this,
            [this, apply](const QString &t) { apply(m_scaleEdits[1], m_scaleRotate->YChanged(t)); });
    connect(edits[2], &QLineEdit::textEdited, this,
            [this, apply](const QString &t) { apply(m_rotationEdit, m_scaleRotate->RotationChanged(t)); });
    connect(m_uniform, &QCheckBox::toggled, this, [this](bool on) {
        m_scaleRotate->SetUniform(on);
        m_scaleEdits[1]->setEnabled(m_scaleRotate->yEditEnabled());
    });
    connect(m_scaleReset, &QPushButton::clicked, this, [this] {
        m_scaleRotate->Reset();
        showScaleRotate();
    });
    return w;
}

void ExtrusionSheet::showScaleRotate()
{
    m_scaleRotate->Load();
    m_scaleEdits[0]->setText(FloatToText(m_scaleRotate->xScale, 2));
    m_scaleEdits[1]->setText(FloatToText(m_scaleRotate->yScale, 2));
    m_rotationEdit->setText(FloatToText(m_scaleRotate->angle, 2));
    m_scaleReset->setEnabled(m_scaleRotate->resetEnabled);
}

QWidget *ExtrusionSheet::buildStylesPage()
{
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    // In the order of ExtrusionStyles::Flag.
    const char *captions[] = {"Co&unter Clockwise", "&Convex", "&End Cap", "S&olid", "&Start Cap"};
    const int cells[][2] = {{1, 1}, {0, 1}, {1, 0}, {2, 0}, {0, 0}};
    for (int f = 0; f < 5; f++) {
        auto *box = new QCheckBox(QString::fromLatin1(captions[f]), w);
        grid->addWidget(box, cells[f][0], cells[f][1]);
        m_styleBoxes[f] = box;
        connect(box, &QCheckBox::toggled, this, [this, f](bool on) {
            if (!m_loading)
                m_styles->SetFlag(ExtrusionStyles::Flag(f), on);
        });
    }
    // Convex shows the node's value and is never changed here.
    m_styleBoxes[ExtrusionStyles::Convex]->setEnabled(false);

    auto *label = new QLabel(QStringLiteral("Crease &Angle:"), w);
    m_crease = new NumericEdit(w);
    label->setBuddy(m_crease);
    m_creaseReset = new QPushButton(QStringLiteral("&Reset"), w);
    m_creaseReset->setEnabled(false);
    grid->addWidget(label, 3, 0);
    grid->addWidget(m_crease, 3, 1);
    grid->addWidget(m_creaseReset, 3, 2);
    connect(m_crease, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString shown = m_styles->CreaseChanged(t);
        if (!shown.isNull())
            m_crease->setText(shown);
        m_creaseReset->setEnabled(true);
    });
    connect(m_creaseReset, &QPushButton::clicked, this, [this] {
        m_styles->ResetCrease(m_copy->creaseAngle);
        m_crease->setText(FloatToText(m_styles->creaseAngle, 2));
        m_creaseReset->setEnabled(false);
    });
    showStyles();
    return w;
}

void ExtrusionSheet::showStyles()
{
    m_styles->LoadFromNode();
    const bool values[] = {m_styles->ccw, m_styles->convex, m_styles->endCap, m_styles->solid,
                           m_styles->beginCap};
    m_loading = true;
    for (int f = 0; f < 5; f++)
        m_styleBoxes[f]->setChecked(values[f]);
    m_loading = false;
    m_crease->setText(FloatToText(m_styles->creaseAngle, 2));
}

QAction *ExtrusionSheet::command(Page page, const QString &toolTip) const
{
    if (page != CrossSectionPage && page != SpinePage)
        return nullptr;
    for (QAction *a : m_toolBars[page]->actions())
        if (a->toolTip() == toolTip)
            return a;
    return nullptr;
}

void ExtrusionSheet::finish(int result)
{
    if (m_finished)
        return;
    m_finished = true;
    if (s_open == this)
        s_open = nullptr;
    QDialog::done(result);
    close();
}

void ExtrusionSheet::accept()
{
    finish(Accepted);
}

void ExtrusionSheet::reject()
{
    if (!m_finished)
        m_copy->restore(m_node);
    finish(Rejected);
}

void ExtrusionSheet::closeEvent(QCloseEvent *e)
{
    // The close box ends the sheet as OK does (the dialog's own handling
    // would cancel).
    if (!m_finished) {
        m_finished = true;
        if (s_open == this)
            s_open = nullptr;
        setResult(Accepted);
    }
    e->accept();
}
