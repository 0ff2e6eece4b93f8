/*
 * Holds the menu bar as a tree of MenuItem data, together with the tables of pane commands that
 * fill its four pane menus. Each table is a static built on first use and then handed out by
 * reference, so pointers into it stay good. The style ids are written down once, in
 * qbPaneStyleCommands(): paneMenu() turns them into menu items, and qbFindPaneCommand() goes the
 * other way, from an id to its pane and style.
 */
#include "res/Menus.h"

#include "res/CommandIds.h"

namespace {

MenuItem cmd(int id) { return MenuItem{MenuItem::Command, id, nullptr, {}}; }
MenuItem sep() { return MenuItem{MenuItem::Separator, 0, nullptr, {}}; }
MenuItem popup(const char *text, QVector<MenuItem> items)
{
    return MenuItem{MenuItem::Popup, 0, text, std::move(items)};
}
// An id of 0 stands for a separator: {CmdEditUndo, 0, CmdEditCut} gives a command, a separator and
// a command. No real command in these lists may therefore have the id 0.
QVector<MenuItem> cmds(std::initializer_list<int> ids)
{
    QVector<MenuItem> v;
    for (int id : ids)
        v << (id ? cmd(id) : sep());
    return v;
}

// Indexed by pane number, the same 0 to 3 that the id tables use. The ampersand marks the access
// key.
const char *const kPaneTitles[4] = {"&Main Pane", "&Top/Bottom Pane", "&Right/Left Pane", "&Front/Back Pane"};

QVector<MenuItem> paneMenu(int pane)
{
    // Splitting the shared table by `which` keeps its order. Each pane gets seven still items and
    // eight in-motion ones, the extra one being "Same as Still".
    QVector<MenuItem> still, motion;
    for (const PaneStyleCommand &c : qbPaneStyleCommands())
        if (c.pane == pane)
            (c.which == 0 ? still : motion) << cmd(c.id);
    const PaneCommandIds &p = qbPaneCommands(pane);
    // The last item differs by pane because the ids do: pane 0 has no switchView and the other
    // panes have no viewpoints. Using the wrong one would add a command with the id 0.
    QVector<MenuItem> items{popup("&Still", still), popup("&In Motion", motion), sep(), cmd(p.headlight),
                            cmd(p.resetViewer)};
    // The main pane's viewpoint list is listed here as "&Camera Positions".
    if (pane == 0)
        items << MenuItem{MenuItem::Command, p.viewpoints, "&Camera Positions", {}};
    else
        items << cmd(p.switchView);
    return items;
}

}  // namespace

const QVector<PaneStyleCommand> &qbPaneStyleCommands()
{
    // Per pane: the still list, then the in-motion list, in menu order.
    static const QVector<PaneStyleCommand> table = [] {
        // ids is indexed by pane, then by 0 for still or 1 for in motion. In the "Flat Shading"
        // row, ids[0][0] is 32968 and ids[1][1] is 32961. The ids follow no steady step, so they
        // must be looked up, not computed.
        struct Row { int style; const char *still; const char *motion; int ids[4][2]; };
        // Row order is menu order, while the style number is a value of its own: the first row has
        // style 6. Moving a row changes the submenus but not what its commands select.
        static const Row rows[] = {
            {6, "&Bounding Box", "&Bounding Box", {{32966, 32972}, {33005, 33011}, {32992, 32998}, {32979, 32985}}},
            {0, "&Default", "&Default", {{32967, 32973}, {33006, 33012}, {32993, 32999}, {32980, 32986}}},
            {3, "&Flat Shading", "&Flat Shading", {{32968, 32974}, {33007, 32961}, {32994, 33000}, {32981, 32987}}},
            {1, "&Hidden Line", "&Hidden Line", {{32969, 32975}, {33008, 32962}, {32995, 33001}, {32982, 32988}}},
            {2, "&Smooth Shading", "S&mooth Shading", {{32970, 32977}, {33009, 32963}, {32996, 33003}, {32983, 32990}}},
            {4, "&Wire Frame", "&Wire Frame", {{32971, 32978}, {33010, 32964}, {32997, 33004}, {32984, 32991}}},
            {5, "&Vertex", "&Vertex", {{33039, 33040}, {33043, 33036}, {33041, 33042}, {33037, 33038}}},
            {9, nullptr, "&Same as Still", {{0, 32976}, {0, 33013}, {0, 33002}, {0, 32989}}},
        };
        QVector<PaneStyleCommand> v;
        // The nesting puts a pane's entries side by side, still before in motion. The table starts
        // with {0, 0, 6, 32966}, and its eighth entry is {0, 1, 6, 32972}. A zero id is left out,
        // which makes 15 entries a pane and 60 in all.
        for (int pane = 0; pane < 4; ++pane)
            for (int which = 0; which < 2; ++which)
                for (const Row &r : rows)
                    if (r.ids[pane][which])
                        v << PaneStyleCommand{pane, which, r.style, r.ids[pane][which],
                                              which == 0 ? r.still : r.motion};
        return v;
    }();
    return table;
}

const PaneCommandIds &qbPaneCommands(int pane)
{
    // A 0 marks a command that the pane does not have; readers must test for it before comparing
    // or showing the id.
    static const PaneCommandIds ids[4] = {
        {CmdHeadlight, 32944, 0, CmdViewpoints},
        {32927, 32929, 32924, 0},
        {32933, 32935, 32931, 0},
        {32938, 32940, 32936, 0},
    };
    // A pane number outside 0 to 3, such as -1 or 4, gets the main pane's ids, so the index stays
    // within the array.
    return ids[pane < 0 || pane > 3 ? 0 : pane];
}

// `pane` must not be null, and it is written only when the id is found. `style` may be null;
// otherwise it ends up pointing into the static table, or at nullptr when the id is no style
// command.
bool qbFindPaneCommand(int id, int *pane, const PaneStyleCommand **style)
{
    if (style)
        *style = nullptr;
    for (const PaneStyleCommand &c : qbPaneStyleCommands())
        if (c.id == id) {
            *pane = c.pane;
            if (style)
                *style = &c;
            return true;
        }
    // Not a style command, so try the few others of each pane; *style stays null for these.
    for (int p = 0; p < 4; ++p) {
        const PaneCommandIds &c = qbPaneCommands(p);
        // Without the tests for non-zero, an id of 0 would match pane 0, whose switchView is 0.
        if (id == c.headlight || id == c.resetViewer || (c.switchView && id == c.switchView) ||
            (c.viewpoints && id == c.viewpoints)) {
            *pane = p;
            return true;
        }
    }
    return false;
}

const QVector<MenuItem> &qbMenuBar()
{
    static const QVector<MenuItem> bar = [] {
        // The 0 at the end closes the group, so that what is appended next stands below a
        // separator.
        QVector<MenuItem> file = cmds({CmdFileNew, CmdFileOpen, CmdFileClose, CmdFileSave, CmdFileSaveAs,
                                       CmdFileSaveAsGzip, 0, CmdFilePrint, CmdFilePrintPreview,
                                       CmdFilePrintSetup, 0});
        // The bar is built once and is const, so the recent files, which change, have only a
        // marker here and no entries. The window list below is handled alike.
        file << MenuItem{MenuItem::RecentFiles, 0, nullptr, {}} << sep() << cmd(CmdAppExit);

        QVector<MenuItem> edit = cmds({CmdEditUndo, 0, CmdEditCut, CmdEditCopy, CmdEditPaste, CmdEditDelete, 0,
                                       CmdEditItem, CmdHideItem, CmdShowItem, 0});
        edit << popup("Add To &Library", cmds({CmdAddToMaterialLibrary, CmdAddToObjectLibrary,
                                                CmdAddToTextureLibrary}))
             << sep();
        // Appending a vector adds its items one by one to this menu; only popup() makes a level
        // below.
        edit << cmds({CmdCollapseAllChildren, CmdExpandAllChildren, 0, CmdShowProtoChildren, 0, CmdInsertIS});

        QVector<MenuItem> view = cmds({CmdToolBarsDialog});
        view << popup("Tool &Bars", cmds({CmdBarStandard, CmdBarMode, CmdBarCommon, CmdBarGeometry, CmdBarGroup,
                                          CmdBarSensors, CmdBarKeyFrame}));
        view << cmds({CmdBarStatus, 0, CmdModePick, CmdModeModel, CmdModePan, CmdModeNavigation, CmdModeColor, 0,
                      CmdNodeTreeView, CmdEqualizeViews, CmdMainView, CmdTopBottomView, CmdLeftRightView,
                      CmdFrontBackView, 0});
        view << popup("M&anipulators", cmds({CmdManipUniversal, CmdManipCenterBall, CmdManipBoundingBox,
                                             CmdManipHandleBox, CmdManipPositionBall, CmdManipTrackBall,
                                             CmdManipTabBox, 0, CmdLightManipulators}));
        // Follows pane numbers, so titles and contents stay paired.
        for (int pane = 0; pane < 4; ++pane)
            view << popup(kPaneTitles[pane], paneMenu(pane));
        view << popup("Movement &Speed", cmds({CmdMovementSpeed, CmdIncreaseSpeed, CmdDecreaseSpeed}));
        view << sep()
             << popup("Key &Frames", cmds({CmdKeyEditWindow, CmdToggleTimeBar, CmdKeyFrameOptions,
                                           CmdAnimationTrigger}));
        // Test Mode stays the last item.
        view << cmds({CmdKeyFrameMode, CmdTestMode});

        QVector<MenuItem> insert;
        insert << popup("&Group Nodes", cmds({CmdInsertAnchor, CmdInsertBillboard, CmdInsertCollision,
                                              CmdInsertGroup, CmdInsertTransform, 0, CmdInsertInline,
                                              CmdInsertLOD, CmdInsertSwitch}));
        insert << popup("&Common Nodes", cmds({CmdInsertAudioClip, CmdInsertSound, 0, CmdInsertScript,
                                               CmdInsertWorldInfo, 0, CmdInsertDirectionalLight,
                                               CmdInsertPointLight, CmdInsertSpotLight, 0, CmdInsertBackground,
                                               CmdInsertFog, CmdInsertNavigationInfo, CmdInsertViewpoint}));
        insert << popup("G&eometry", cmds({CmdInsertShape, 0, CmdInsertBox, CmdInsertCone, CmdInsertCylinder,
                                           CmdInsertSphere, CmdInsertText, CmdInsertElevationGrid,
                                           CmdInsertExtrusion, CmdInsertIndexedFaceSet}));
        insert << popup("&Appearance", cmds({CmdInsertAppearance, 0, CmdInsertFontStyle, CmdInsertMaterial,
                                             CmdInsertTextureTransform, CmdInsertImageTexture,
                                             CmdInsertMovieTexture, CmdInsertPixelTexture}));
        insert << popup("&Sensors", cmds({CmdInsertCylinderSensor, CmdInsertPlaneSensor, CmdInsertProximitySensor,
                                          CmdInsertSphereSensor, CmdInsertTimeSensor, CmdInsertTouchSensor,
                                          CmdInsertVisibilitySensor}));
        insert << sep() << cmds({CmdInsertRoute, CmdInsertUse, CmdInsertProto, CmdInsertProtoInstance});

        QVector<MenuItem> libraries;
        libraries << popup("&Import From...", cmds({CmdMaterialLibrary, CmdObjectLibrary, CmdTextureLibrary}));
        libraries << popup("&Edit", cmds({CmdOpenMaterialLibrary, CmdOpenObjectLibrary, CmdOpenTextureLibrary}));

        QVector<MenuItem> window = cmds({CmdWindowCascade, CmdWindowTileHorz, CmdWindowTileVert, CmdWindowArrange});
        window << MenuItem{MenuItem::WindowList, 0, nullptr, {}};

        QVector<MenuItem> help = cmds({CmdHelpTopics, CmdContextHelp, 0, CmdAppAbout});

        // The order here is the order along the bar. Copying the local lists is cheap, since
        // QVector shares its data until a copy is changed.
        return QVector<MenuItem>{popup("&File", file),       popup("&Edit", edit),
                                 popup("&View", view),       popup("&Insert", insert),
                                 popup("&Libraries", libraries), popup("&Window", window),
                                 popup("&Help", help)};
    }();
    return bar;
}

