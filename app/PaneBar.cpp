/*
 * Runs a scene pane's top strip from one table: the pane kind picks a column of kButtons, and the
 * ids found there name the buttons, supply their prompts and decide in OnCommand what a click
 * does. A click acts on the view's viewer, then redraws the scene and the strip. The caption and
 * m_side describe the same facing, so they change together. Layout must run after a resize,
 * because the constructor only gives provisional positions. The view is held weakly, and the
 * actions on it do nothing once it is gone.
 */
#include "app/PaneBar.h"

#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>

#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "app/QbMainFrame.h"
#include "app/RenderingModeDlg.h"
#include "kit/SoMfcRenderArea.h"
#include "platform/Commands.h"
#include "res/Art.h"
#include "res/CommandIds.h"
#include "res/Strings.h"

namespace {

constexpr int kBarHeight = 24;

// Per button: the command id of each pane kind, the up and down pictures.
struct ButtonDef {
    int ids[4];
    int up, down;
};
// Rows follow the order of m_buttons and columns follow the pane kind, so m_buttons[1] must stay
// the Headlight row for Refresh to latch the right button.
const ButtonDef kButtons[4] = {
    {{CmdViewpoints, 32924, 32931, 32936}, 240, 251},   // main: Viewpoints (its own pictures)
    {{CmdHeadlight, 32927, 32933, 32938}, 243, 247},
    {{32943, 32928, 32934, 32939}, 244, 250},
    {{32944, 32929, 32935, 32940}, 245, 248},
};
// Creation x of buttons 1 to 4; at the right end they go to width - 96,
// - 48, - 72 and - 24 (Rendering Mode left of Headlight).
const int kCreateX[4] = {135, 160, 185, 210};
const int kRightX[4] = {96, 48, 72, 24};

const char *const kCaptions[4][2] = {{"Main", "Main"}, {"Top", "Bottom"}, {"Right", "Left"}, {"Front", "Back"}};

QbMainFrame *mainFrame()
{
    QbBuildApp *app = QbBuildApp::instance();
    return app ? app->mainFrame() : nullptr;
}

void setStatus(const QString &text)
{
    if (QbMainFrame *main = mainFrame())
        main->SetStatusPrompt(text);
}

// The buttons' pictures, drawn once and shared by every bar.
QPixmap sharedBitmap(int id)
{
    // A picture is made on the first request for its id; later bars get copies that share the same
    // pixel data.
    static QHash<int, QPixmap> cache;
    auto it = cache.find(id);
    if (it == cache.end())
        it = cache.insert(id, qbBitmap(id));
    return *it;
}

// The prompt of a control id: status line, a line break, then the tip.
QString promptOf(int id)
{
    if (id == 0)
        return QString();
    // A command without a prompt of its own falls through to the string table.
    if (const CommandText *t = qbCommandText(id))
        if (t->prompt)
            return QString::fromLatin1(t->prompt);
    return qbString(id);
}

}  // namespace

// --- image button ---------------------------------------------------------------------------------

ImageButton::ImageButton(int tag, const QPixmap &up, const QPixmap &down, QWidget *parent)
    : QAbstractButton(parent), m_tag(tag), m_up(up), m_down(down)
{
    // A click leaves the keyboard focus where it was instead of moving it to the button.
    setFocusPolicy(Qt::NoFocus);
}

void ImageButton::SetLatched(bool on)
{
    if (m_latched == on)
        return;
    m_latched = on;
    update();
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, showsDown() ? m_down : m_up);
}

// The prompt id comes from the controlId property that PaneBar's constructor sets. The event still
// goes on to the base class, which needs it for normal button behaviour.
bool ImageButton::event(QEvent *event)
{
    // Pointing at the button puts its prompt on the status line.
    if (event->type() == QEvent::Enter)
        if (auto *bar = qobject_cast<PaneBar *>(parentWidget()))
            bar->showPrompt(property("controlId").toInt());
    return QAbstractButton::event(event);
}

// --- bar -----------------------------------------------------------------------------------------

PaneBar::PaneBar(QbBuildView *view, int kind) : QWidget(view), m_view(view), m_kind(qBound(0, kind, 3))
{
    setObjectName(QString::number(24551 + m_kind));
    // Without tracking, moves would arrive only while a mouse button is held, and mouseMoveEvent
    // could not replace a button's prompt.
    setMouseTracking(true);
    // Qt skips erasing the background, so paintEvent has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(8);
    setFont(bold);
    setGeometry(0, 0, view ? view->width() : 0, kBarHeight - 1);
    for (int i = 0; i < 4; ++i) {
        const ButtonDef &def = kButtons[i];
        const int id = def.ids[m_kind];
        // The main pane's first button has pictures of its own.
        const int up = i == 0 && m_kind != 0 ? 241 : def.up;
        const int down = i == 0 && m_kind != 0 ? 249 : def.down;
        auto *b = new ImageButton(1, sharedBitmap(up), sharedBitmap(down), this);
        b->setObjectName(QString::number(id));
        b->setProperty("controlId", id);
        b->setGeometry(kCreateX[i], 1, 24, 21);
        b->setToolTip(TipText(id));
        // The id is captured by value because the loop variable is gone by the time of a click.
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        m_buttons[i] = b;
    }
    m_caption = CaptionOf(m_kind, false);
    // Must follow the loop, since it uses m_buttons[1].
    Refresh();
}

QString PaneBar::CaptionOf(int kind, bool side)
{
    return QLatin1String(kCaptions[qBound(0, kind, 3)][side ? 1 : 0]);
}

QString PaneBar::StatusText(int id) { return promptOf(id).section(QLatin1Char('\n'), 0, 0); }

// Only the first line break splits the text: "Toggle the light\nHeadlight" gives the tip
// "Headlight". Text without a break is all status line and leaves the tip empty.
QString PaneBar::TipText(int id)
{
    const QString prompt = promptOf(id);
    const int lf = prompt.indexOf(QLatin1Char('\n'));
    return lf < 0 ? QString() : prompt.mid(lf + 1);
}

void PaneBar::showPrompt(int id) { setStatus(StatusText(id)); }

bool PaneBar::FitToView()
{
    if (!m_view)
        return false;
    setGeometry(0, 0, m_view->width(), kBarHeight);
    return true;
}

void PaneBar::Layout()
{
    if (!FitToView())
        return;
    // Over the pane's picture.
    raise();
    Refresh();
    const int w = width();
    // At width 100 the leftmost button would start at x = 100 - 96 = 4, right on the caption, so
    // narrow bars keep the button positions they have. At width 400 the buttons go to x = 304,
    // 352, 328 and 376.
    if (w <= 100)
        return;
    for (int i = 0; i < 4; ++i)
        m_buttons[i]->setGeometry(w - kRightX[i], 1, 24, 21);
}

void PaneBar::Refresh()
{
    // Without a view or viewer the button shows as unlatched.
    QbBuildViewer *viewer = m_view ? m_view->viewer() : nullptr;
    m_buttons[1]->SetLatched(viewer && viewer->IsHeadlight());
    m_buttons[1]->update();
}

void PaneBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Active, QPalette::Highlight));
    p.setPen(pal.color(QPalette::Active, QPalette::HighlightedText));
    p.setFont(font());
    // For a height of 24 the text starts at y = 12 - 5 = 7. The rectangle runs past the bottom
    // edge, which is harmless because the text is aligned to its top.
    p.drawText(QRect(4, height() / 2 - 5, width() - 4, height()), Qt::AlignLeft | Qt::AlignTop, m_caption);
}

void PaneBar::mouseMoveEvent(QMouseEvent *event)
{
    setStatus(QStringLiteral("For Help, press F1"));
    QWidget::mouseMoveEvent(event);
}

void PaneBar::OnCommand(int id)
{
    // Ids are compared only with this pane kind's column, so 32931 switches the view in a kind 2
    // bar and is ignored in a kind 1 bar.
    if (id == kButtons[0].ids[m_kind]) {
        if (m_kind == 0) {
            // The document answers this command with the Viewpoints dialog.
            CommandRouter::instance().execute(CmdViewpoints);
        } else {
            SwitchView();
        }
    } else if (id == kButtons[1].ids[m_kind]) {
        ToggleHeadlight();
    } else if (id == kButtons[2].ids[m_kind]) {
        ShowRenderingMode();
    } else if (id == kButtons[3].ids[m_kind]) {
        ResetViewer();
    }
}

void PaneBar::ToggleHeadlight()
{
    if (!m_view)
        return;
    SoMfcRenderArea::RequestIdleProcessing();
    QbBuildViewer *viewer = m_view->viewer();
    viewer->SetHeadlight(!viewer->IsHeadlight());
    viewer->Redraw();
    // Comes after the change, because the latch is read back from the viewer.
    Refresh();
}

void PaneBar::ResetViewer()
{
    if (!m_view)
        return;
    SoMfcRenderArea::RequestIdleProcessing();
    // The main pane has no other side, so its caption and m_side never need resetting.
    if (m_kind != 0) {
        m_caption = CaptionOf(m_kind, false);
        m_side = false;
    }
    m_view->viewer()->ResetToHomePosition();
    m_view->viewer()->Redraw();
    update();
}

void PaneBar::SwitchView()
{
    if (!m_view || m_kind == 0)
        return;
    SoMfcRenderArea::RequestIdleProcessing();
    m_side = !m_side;
    m_caption = CaptionOf(m_kind, m_side);
    update();
    QbBuildViewer *viewer = m_view->viewer();
    SoCamera *camera = viewer->GetCamera();
    if (!camera)
        return;
    // Half a turn about the camera's own up axis looks at the other side;
    // the picture keeps its scale.
    const bool ortho = camera->isOfType(SoOrthographicCamera::getClassTypeId());
    // Saved before ViewAll, which may reframe the camera: a height for an orthographic camera, an
    // angle for a perspective one.
    const float height = ortho ? static_cast<SoOrthographicCamera *>(camera)->height.getValue()
                               : static_cast<SoPerspectiveCamera *>(camera)->heightAngle.getValue();
    // Passes through the focal point to the same distance beyond it. With focal distance 10, a
    // camera at z = 10 looking at the origin ends at z = -10, and the half turn makes it face the
    // origin again.
    viewer->MoveForward(2 * camera->focalDistance.getValue());
    viewer->Turn(3.14159f);
    viewer->ViewAll();
    // Has to come after ViewAll, or the saved scale could be overwritten.
    if (ortho)
        static_cast<SoOrthographicCamera *>(camera)->height = height;
    else if (camera->isOfType(SoPerspectiveCamera::getClassTypeId()))
        static_cast<SoPerspectiveCamera *>(camera)->heightAngle = height;
    viewer->Redraw();
}

void PaneBar::ShowRenderingMode()
{
    if (!m_view)
        return;
    QbBuildViewer *viewer = m_view->viewer();
    // Read before the dialog opens, so that both styles, still (0) and motion (1), can be put back
    // if it is not accepted.
    const int still = viewer->GetDrawStyle(0), motion = viewer->GetDrawStyle(1);
    RenderingModeDlg dlg(viewer, this);
    dlg.stillIndex = RenderingModeDlg::IndexOf(0, still);
    dlg.motionIndex = RenderingModeDlg::IndexOf(1, motion);
    if (dlg.DoModal() != QDialog::Accepted) {
        viewer->SetDrawStyle(0, still);
        viewer->SetDrawStyle(1, motion);
    }
    // Runs after acceptance and cancellation alike, since either may have set the draw styles.
    if (QbBuildDoc *doc = m_view->document())
        doc->InvalidateSceneViews();
}
