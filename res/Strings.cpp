/*
 * Holds the program's fixed wording and tool bar layouts as constant tables and hands them out by
 * id. String ids go through a map whose text is copied into a QString, while command ids are
 * searched for in one list that joins a written-out table to rows made from the pane tables of
 * res/Menus.h. The tables behind the public functions are built on first use and not changed
 * afterwards, so the references and pointers given out stay usable until static objects are
 * destroyed. Tool bar rows carry command ids only, so their wording has to be looked up in the
 * command list.
 */
#include "res/Strings.h"

#include <iterator>
#include <map>

#include "res/CommandIds.h"
#include "res/Menus.h"

// Gives the whole resource text with its embedded newlines; splitting it into parts is left to the
// caller. For example, 33772 gives "Reset Viewer", while 32943 gives a prompt and the tip
// "Rendering Mode" in one string with a newline between them. The wording of menu commands is kept
// apart from this table, in the list behind qbCommandText.
QString qbString(int id)
{
    // Several values are lists packed with newlines, and the order of their parts matters.
    // StrExtraPatterns and StrExtraNames both hold six parts that match by position: the fourth
    // pattern, *.COB, belongs to the fourth name. A file type therefore has to be added to or
    // taken from both at the same place. The keys mix named constants and plain numbers, and a map
    // keeps one entry per key, so a repeated number would drop a text without a compile error.
    // Check a new id against the whole list.
    static const std::map<int, const char *> table = {
        {StrDocTemplate, "\nVRML\nVRML\nVRML Files (*.wrl)\n.WRL\nQbBuild.Document\nVRML Document"},
        {StrExtraPatterns, "*.wrl.gz\n*.wrz\n*.RAW\n*.COB\n*.OBJ\n*.3DS"},
        {StrExtraNames, "Gzip(*.wrl.gz)\nGzip(.wrz)\nRAW Object(*.raw)\nTruespace Obj. (*.cob)\n"
                        "Wavefront Object(*.obj)\n3D Studio (*.3ds)"},
        {StrOpenTitle, "Open"},
        {StrAllFilter, "All Files (*.*)"},
        {StrIdleMessage, "Press F1 for Help"},
        {128, "Quorbel Builder 2.0"},
        {PaneManipulator, "Rotation:  X: 00.000000  Y: 00.000000  Z: 00.000000  R: 00.000000"},
        {PaneMode, "PICK"},
        {PaneSpeed, "Speed: 1"},
        {PaneClock, "00:00 AM"},
        // The pane bars' Rendering Mode buttons (main, top/bottom, right/left, front/back).
        {32943, "Set the current rendering modes.\nRendering Mode"},
        {32928, "Set the current rendering modes.\nRendering Mode"},
        {32934, "Set the current rendering modes.\nRendering Mode"},
        {32939, "Set the current rendering modes.\nRendering Mode"},
        // Tool tips of the IndexedFaceSet editor's face page.
        {33761, "Select"},
        {33762, "Model"},
        {33763, "Zoom"},
        {33764, "Cut"},
        {33765, "Triangle"},
        {33766, "Circle"},
        {33767, "Square"},
        {33768, "Cone"},
        {33769, "Box"},
        {33770, "Sphere"},
        {33771, "Cylinder"},
        {33772, "Reset Viewer"},
        {33773, "Undo"},
        {33774, "Redo"},
        // Tool tips of the ElevationGrid editor's pages.
        {33779, "Select"},
        {33780, "Model"},
        {33781, "Zoom"},
        {33782, "Reset Viewer"},
        {33783, "Undo"},
        {33784, "Redo"},
        {33785, "Paint Vertex"},
        {33786, "Paint Face"},
        {33787, "Eyedropper"},
        {33788, "Model"},
        {33789, "Zoom"},
        {33790, "Reset Viewer"},
        {33791, "Undo"},
        {33792, "Redo"},
        // The Extrusion editor's page captions and tool tips.
        {57361, "Cross Section"},
        {57362, "Spine"},
        {57363, "Extrusion Editor"},
        {57393, "Select vertices"},
        {57394, "Model"},
        {57395, "Zoom In/Out"},
        {57396, "Reset Viewer"},
        {57397, "Select vertices"},
        {57398, "Zoom In/Out"},
        {57399, "Creates a triangle"},
        {57400, "Creates a circle"},
        {57401, "Creates a square"},
        {57402, "Insert a vertex"},
        {57403, "Remove every other vertex"},
        {57404, "Reset Viewer"},
        {57405, "Remove selected vertex"},
        {57406, "Undo changes"},
        {57407, "Select vertices"},
        {57408, "Model"},
        {57409, "Zoom In/Out"},
        {57410, "Creates a triangle"},
        {57411, "Creates a circle"},
        {57412, "Creates a square"},
        {57413, "Creates a semi-circle"},
        {57414, "Creates a line segment"},
        {57415, "Connect two vertices"},
        {57416, "Insert a vertex"},
        {57417, "Remove every other vertex"},
        {57418, "Reset Viewer"},
        {57419, "Remove selected vertex"},
        {57420, "Undo changes"},
    };
    // The map is const, so the lookup has to be find; operator[] would not compile, as it inserts
    // an entry for an unknown key.
    auto it = table.find(id);
    // The null QString returned for an unknown id also counts as empty, so isEmpty is enough to
    // test for it. fromLatin1 turns each byte into one character. A letter outside ASCII typed
    // into a UTF-8 source would come out as two or more wrong characters, so keep the texts in
    // ASCII or change this conversion together with them.
    return it == table.end() ? QString() : QString::fromLatin1(it->second);
}

namespace {

// The commands of the menus and tool bars.
const CommandText kCommandTexts[] = {
    {CmdFileNew, "&New\tCtrl+N", "Create a new world\nNew"},
    {CmdFileOpen, "&Open...\tCtrl+O", "Open an existing world\nOpen"},
    {CmdFileClose, "&Close", "Close the active world\nClose"},
    {CmdFileSave, "&Save\tCtrl+S", "Save the active world\nSave"},
    {CmdFileSaveAs, "Save &As...", "Save the active world with a new name\nSave As"},
    {CmdFilePrintSetup, "P&rint Setup...", "Change the printer and printing options\nPrint Setup"},
    {CmdFileSaveAsGzip, "Save As &Gzip....", "Save the active world compressed with gzip\nSave As Gzip"},
    {CmdFilePrint, "&Print...\tCtrl+P", "Print the active pane\nPrint"},
    {CmdFilePrintDirect, "&Print", "Print the active pane on the current printer\nPrint"},
    {CmdFilePrintPreview, "Print Pre&view", "Display the active pane as it will be printed\nPrint Preview"},
    {CmdEditUndo, "&Undo\tCtrl+Z", "Undo the last action\nUndo"},
    {CmdEditDelete, "&Delete", "Delete the selected node\nDelete"},
    {CmdEditItem, "&Edit", "Edit the selected item\nEdit"},
    {CmdHideItem, "&Hide", "Hide the selected node\nHide"},
    {CmdShowItem, "&Show", "Show the selected node again\nShow"},
    {CmdAddToMaterialLibrary, "&Material", "Add the selected material to the material library\nAdd To Material Library"},
    {CmdAddToObjectLibrary, "&Object", "Add the selected node to the object library\nAdd To Object Library"},
    {CmdAddToTextureLibrary, "&Texture", "Add the selected texture to the texture library\nAdd To Texture Library"},
    {CmdInsertIS, "&Is", "Connect the selected field to a PROTO interface field\nIS"},
    {CmdShowProtoChildren, "Show &Proto Children", "Show or hide the body of the selected PROTO\nProto Children"},
    {CmdExpandAllChildren, "E&xpand All Children", "Expand every branch below the selection\nExpand All"},
    {CmdCollapseAllChildren, "&Collapse All Children", "Collapse every branch below the selection\nCollapse All"},
    {CmdOpenMaterialLibrary, "&Material Library", "Open a material library\nOpen Material Library"},
    {CmdOpenObjectLibrary, "&Object Library", "Open an object library\nOpen Object Library"},
    {CmdOpenTextureLibrary, "&Texture Library", "Open a texture library\nOpen Texture Library"},
    {CmdMovementSpeed, "M&ovement Speed", "Set the movement speed\nMovement Speed"},
    {CmdIncreaseSpeed, "Inc Movement Speed", "Increase the movement speed\nInc Movement Speed"},
    {CmdDecreaseSpeed, "Dec Movement Speed", "Decrease the movement speed\nDec Movement Speed"},
    {CmdManipBoundingBox, "&Bounding Box", "Set the manipulator to a bounding box manipulator\nBounding Box"},
    {CmdManipHandleBox, "&Handle Box", "Set the manipulator to a handle box manipulator. (translation, and non uniform scaling)\nHandle Box"},
    {CmdManipPositionBall, "&Position Ball", "Set the manipulator to a position ball manipulator\nPosition Ball"},
    {CmdManipTrackBall, "&Track Ball", "Set the manipulator to a track ball manipulator\nTrack Ball"},
    {CmdManipTabBox, "&Tab Box", "Set the manipulator to a tab box manipulator\nTab Box"},
    {CmdViewpoints, "&Viewpoints...", "Access/Edit the viewer position list.\nViewer Position List"},
    {CmdWindowCascade, "&Cascade", "Arrange the world windows so they overlap\nCascade Windows"},
    {CmdWindowTileHorz, "&Tile Horizontally", "Arrange the world windows as non-overlapping tiles\nTile Windows"},
    {CmdWindowTileVert, "Tile &Vertically", "Arrange the world windows side by side\nTile Windows"},
    {CmdWindowArrange, "&Arrange Icons", "Arrange the icons of minimised world windows\nArrange Icons"},
    {CmdAppExit, "E&xit", "Quit the application; prompts to save worlds\nExit"},
    {CmdAppAbout, "&About Quorbel Builder...", "Display program information, version number and copyright\nAbout"},
    {CmdEditCut, "Cu&t\tCtrl+X", "Cut the selection and put it on the Clipboard\nCut"},
    {CmdEditCopy, "&Copy\tCtrl+C", "Copy the selection and put it on the Clipboard\nCopy"},
    {CmdEditPaste, "&Paste\tCtrl+V", "Insert Clipboard contents\nPaste"},
    {CmdHelpTopics, "&Help Topics\tF1", "List Help topics\nHelp Topics"},
    {CmdHelpIndex, "Help &Index", "Open the Help index\nHelp Index"},
    {CmdHelpFinder, "&Find Help", "Search the Help\nFind Help"},
    {CmdContextHelp, "&What's This?\tShift+F1", "Display help for clicked buttons, menus and windows\nHelp"},
    {CmdDefaultHelp, "Help", "Display help for the current task\nHelp"},
    {CmdModePick, "P&ick", "Pick objects in the scene\nPick"},
    {CmdModeModel, "&Model", "Examine the model\nModel"},
    {CmdModePan, "P&an", "Pan the view\nPan"},
    {CmdModeNavigation, "&Navigation", "Walk through the world\nNavigation"},
    {CmdModeColor, "&Color", "Paint materials onto shapes\nColor Mode"},
    {CmdKeyFrameMode, "&KeyFrame Mode", "Animate fields by key frames\nKeyFrame Mode"},
    {CmdTestMode, "&Test", "Run the world\nTest Mode"},
    {CmdMaterialLibrary, "&Material Library", "Show the material library\nMaterial Library"},
    {CmdObjectLibrary, "&Object Library", "Show the object library\nObject Library"},
    {CmdTextureLibrary, "&Texture Library", "Show the texture library\nTexture Library"},
    {CmdManipUniversal, "&Universal", "Universal manipulator\nUniversal Manipulator"},
    {CmdManipCenterBall, "&Center Ball", "Centre-ball manipulator\nCenter Ball Manipulator"},
    {CmdLightManipulators, "&Light Manipulators", "Show manipulators on lights\nLight Manipulators"},
    {CmdHeadlight, "&Headlight", "Toggle the headlight on or off.\nToggle Headlight"},
    {CmdNodeTreeView, "&Node Tree View", "Show or hide the node tree\nNode Tree"},
    {CmdEqualizeViews, "&Equalize Views", "Give the four panes equal size\nEqualize Views"},
    {CmdMainView, "&Main View", "Enlarge the main pane\nMain View"},
    {CmdTopBottomView, "Top/&Bottom View", "Enlarge the top/bottom pane\nTop/Bottom View"},
    {CmdLeftRightView, "&Left/Right View", "Enlarge the left/right pane\nLeft/Right View"},
    {CmdFrontBackView, "&Front/Back View", "Enlarge the front/back pane\nFront/Back View"},
    {CmdInsertAudioClip, "&Audio Clip", "Insert an AudioClip node\nAudioClip"},
    {CmdInsertSound, "S&ound", "Insert a Sound node\nSound"},
    {CmdInsertScript, "&Script", "Insert a Script node\nScript"},
    {CmdInsertWorldInfo, "&World Info", "Insert a WorldInfo node\nWorldInfo"},
    {CmdInsertDirectionalLight, "&Directional Light", "Insert a DirectionalLight node\nDirectionalLight"},
    {CmdInsertPointLight, "&Point Light", "Insert a PointLight node\nPointLight"},
    {CmdInsertSpotLight, "&Spot Light", "Insert a SpotLight node\nSpotLight"},
    {CmdInsertBackground, "&Background", "Insert a Background node\nBackground"},
    {CmdInsertFog, "&Fog", "Insert a Fog node\nFog"},
    {CmdInsertNavigationInfo, "&Navigation Info", "Insert a NavigationInfo node\nNavigationInfo"},
    {CmdInsertViewpoint, "&Viewpoint", "Insert a Viewpoint node\nViewpoint"},
    {CmdInsertRoute, "&Route", "Insert a ROUTE\nRoute"},
    {CmdInsertUse, "&Use", "Insert a USE of a node\nUSE"},
    {CmdInsertProto, "&Prototype", "Insert a PROTO\nPROTO"},
    {CmdInsertProtoInstance, "Prototype &Instance", "Insert a PROTO instance\nPROTO Instance"},
    {CmdInsertShape, "S&hape", "Insert a Shape node\nShape"},
    {CmdInsertAppearance, "&Appearance", "Insert an Appearance node\nAppearance"},
    {CmdInsertFontStyle, "&Font Style", "Insert a FontStyle node\nFontStyle"},
    {CmdInsertMaterial, "&Material", "Insert a Material node\nMaterial"},
    {CmdInsertTextureTransform, "&Texture Transform", "Insert a TextureTransform node\nTextureTransform"},
    {CmdInsertImageTexture, "&Image Texture", "Insert an ImageTexture node\nImageTexture"},
    {CmdInsertMovieTexture, "Mo&vie Texture", "Insert a MovieTexture node\nMovieTexture"},
    {CmdInsertPixelTexture, "&Pixel Texture", "Insert a PixelTexture node\nPixelTexture"},
    {CmdInsertBox, "&Box", "Insert a Box\nBox"},
    {CmdInsertCone, "&Cone", "Insert a Cone\nCone"},
    {CmdInsertCylinder, "C&ylinder", "Insert a Cylinder\nCylinder"},
    {CmdInsertSphere, "&Sphere", "Insert a Sphere\nSphere"},
    {CmdInsertText, "&Text", "Insert a Text node\nText"},
    {CmdInsertElevationGrid, "&Elevation Grid", "Insert an ElevationGrid\nElevationGrid"},
    {CmdInsertExtrusion, "E&xtrusion", "Insert an Extrusion\nExtrusion"},
    {CmdInsertIndexedFaceSet, "Indexed &Face Set", "Insert an IndexedFaceSet\nIndexedFaceSet"},
    {CmdInsertIndexedLineSet, "Indexed &Line Set", "Insert Indexed Line Set\nIndexedLineSet"},
    {CmdInsertPointSet, "&Point Set", "Insert Point Set\nPointSet"},
    {CmdInsertColorInterpolator, "Color Interpolator", "Inserts ColorInterpolator\nColorInterpolator"},
    {CmdInsertCoordinateInterpolator, "Coordinate Interpolator",
     "Inserts CoordinateInterpolator\nCoordinateInterpolator"},
    {CmdInsertNormalInterpolator, "Normal Interpolator", "Inserts NormalInterpolator\nNormalInterpolator"},
    {CmdInsertOrientationInterpolator, "Orientation Interpolator",
     "Inserts OrientationInterpolator\nOrientationInterpolator"},
    {CmdInsertPositionInterpolator, "Position Interpolator",
     "Inserts PositionInterpolator\nPositionInterpolator"},
    {CmdInsertScalarInterpolator, "Scalar Interpolator", "Inserts ScalarInterpolator\nScalarInterpolator"},
    {CmdInsertAnchor, "&Anchor", "Insert an Anchor group\nAnchor"},
    {CmdInsertBillboard, "&Billboard", "Insert a Billboard group\nBillboard"},
    {CmdInsertCollision, "&Collision", "Insert a Collision group\nCollision"},
    {CmdInsertGroup, "&Group", "Insert a Group\nGroup"},
    {CmdInsertTransform, "&Transform", "Insert a Transform\nTransform"},
    {CmdInsertInline, "&Inline", "Insert an Inline\nInline"},
    {CmdInsertLOD, "&LOD", "Insert a LOD\nLOD"},
    {CmdInsertSwitch, "&Switch", "Insert a Switch\nSwitch"},
    {CmdInsertCylinderSensor, "&Cylinder Sensor", "Insert a CylinderSensor\nCylinderSensor"},
    {CmdInsertPlaneSensor, "&Plane Sensor", "Insert a PlaneSensor\nPlaneSensor"},
    {CmdInsertProximitySensor, "P&roximity Sensor", "Insert a ProximitySensor\nProximitySensor"},
    {CmdInsertSphereSensor, "&Sphere Sensor", "Insert a SphereSensor\nSphereSensor"},
    {CmdInsertTimeSensor, "&Time Sensor", "Insert a TimeSensor\nTimeSensor"},
    {CmdInsertTouchSensor, "T&ouch Sensor", "Insert a TouchSensor\nTouchSensor"},
    {CmdInsertVisibilitySensor, "&Visibility Sensor", "Insert a VisibilitySensor\nVisibilitySensor"},
    {CmdKeyEditWindow, "&Edit Window", "Show or hide the key value editor\nEdit Window"},
    {CmdKeyFrameOptions, "KeyFrame &Options...", "Change the key-frame options\nKeyFrame Options"},
    {CmdAnimationTrigger, "Animation &Trigger...", "Insert a trigger for the animation\nAnimation Trigger"},
    {CmdToggleTimeBar, "&Time Bar", "Show or hide the Time Bar\nTime Bar"},
    {CmdBarStandard, "Sta&ndard", "Show or hide the Standard bar\nStandard Bar"},
    {CmdBarMode, "M&ode View Bar", "Show or hide the Mode View bar\nMode View Bar"},
    {CmdBarCommon, "&Common Node", "Show or hide the Common Node bar\nCommon Node Bar"},
    {CmdBarGeometry, "&Geometry", "Show or hide the Geometry bar\nGeometry Bar"},
    {CmdBarGroup, "G&roup Node", "Show or hide the Group Node bar\nGroup Node Bar"},
    {CmdBarSensors, "S&ensors", "Show or hide the Sensors bar\nSensors Bar"},
    {CmdBarKeyFrame, "&KeyFrame Bar", "Show or hide the KeyFrame bar\nKeyFrame Bar"},
    {CmdBarStatus, "&Status Bar", "Show or hide the status bar\nStatus Bar"},
    {CmdToolBarsDialog, "&Toolbars...", "Choose the tool bars to show\nToolbars"},
};

// The panes' own commands: rendering styles, headlights, viewer resets and
// view switches.
void appendPaneCommandTexts(QVector<CommandText> &t)
{
    // Adds one row per entry of the style table, with the menu text taken from the entry and the
    // same prompt for all of them. Only the pointer c.text is copied, so its characters must live
    // as long as the command list does, as those of a string literal do.
    for (const PaneStyleCommand &c : qbPaneStyleCommands())
        t.append({c.id, c.text, "Set the pane's rendering style\nRendering Mode"});
    // Indexed directly by pane number, so the order has to follow the numbering in res/Menus.h: 1
    // top/bottom, 2 right/left, 3 front/back. Slot 0 is a null filler for the main pane, which
    // saves subtracting one at the lookup. The rows copy the pointers from this array, and the
    // literals they point to last for the whole run.
    static const char *const switchPrompts[4] = {
        nullptr, "Switch between top and bottom views.\nToggle Top/Bottom Views",
        "Switch between the left and right views.\nToggle Left/Right View",
        "Switch between the front and back views.\nToggle Front/Back Views"};
    // Pane 0 adds just its reset row, since its switchView is 0. Panes 1 to 3 each add a headlight
    // row, a reset row and, when they have a switch id, a switch row, which makes at most 1 + 3 *
    // 3 = 10 rows. The viewpoints id is not read here; the text for that command stands in
    // kCommandTexts under CmdViewpoints.
    for (int pane = 0; pane < 4; ++pane) {
        const PaneCommandIds &p = qbPaneCommands(pane);
        // A second row for the main headlight would not change a lookup, because qbCommandText
        // stops at the first match, but code that walks the whole list would meet the same command
        // twice.
        if (pane != 0)   // the main pane's headlight is the command above
            t.append({p.headlight, "&Headlight", "Toggle the headlight on and off.\nToggle Headlight"});
        // Added without a test, so qbPaneCommands has to give every pane a reset id. A 0 here
        // would become a command row with the number that the tool bars use for a separator.
        t.append({p.resetViewer, "R&eset Viewer", "Reset the viewer position.\nReset Viewer"});
        // The test keeps a row with id 0 out of the list and also keeps the null prompt in slot 0
        // from being used. Giving the main pane a switch id would therefore need a text in that
        // slot as well.
        if (p.switchView)
            t.append({p.switchView, "&Switch View", switchPrompts[pane]});
    }
}

}  // namespace

// The order is fixed: the rows of kCommandTexts, then the pane styles, then the headlight, reset
// and switch rows pane by pane. A new general command needs a row in kCommandTexts. A new pane
// style only needs an entry in qbPaneStyleCommands and appears here by itself.
const QVector<CommandText> &qbCommandTexts()
{
    // The lambda runs once, on the first call, and lets the finished list be const. C++ makes
    // other threads wait until that first run is over. The pane functions it calls must not call
    // qbCommandTexts or qbCommandText in turn: entering the initialisation of a static again while
    // it is still running is undefined behaviour.
    static const QVector<CommandText> texts = [] {
        // The length comes from the array itself, so adding a row needs no count to be updated.
        // The copy holds the same text pointers as the array, not new texts.
        QVector<CommandText> t(std::begin(kCommandTexts), std::end(kCommandTexts));
        // Appending can move the rows to new memory. That does no harm at this point, because no
        // pointer into the list is given out before the lambda has returned; appending later would
        // break pointers that qbCommandText has handed out.
        appendPaneCommandTexts(t);
        return t;
    }();
    return texts;
}

// Walks the list from the start, so if two rows share an id the earlier one wins and a row of
// kCommandTexts hides a pane row. CmdFileOpen, for example, leads to the menu text
// "&Open...\tCtrl+O", where the tab divides label and shortcut, and to a prompt whose part after
// the newline, "Open", is the tool tip. The returned row belongs to the list and must not be
// deleted.
const CommandText *qbCommandText(int id)
{
    // The loop variable has to be a reference. With a copy, &t would point to a local object that
    // is gone once the function returns.
    for (const CommandText &t : qbCommandTexts())
        if (t.id == id)
            return &t;
    // An unknown id ends here, so a caller has to test for null before it reads the row. The 0
    // entries of a tool bar are not commands and should be handled before a lookup.
    return nullptr;
}

// Each non-zero entry in the button lists, and each bar id, has a row in kCommandTexts, which is
// where its menu text and tool tip come from. Keep that so when adding a button, or qbCommandText
// gives null for it. The reverse is not required: CmdInsertPointSet has a text but stands on no
// bar.
const QVector<ToolBarDef> &qbToolBars()
{
    // The rows are filled by position in the member order of ToolBarDef. Title and dialog name are
    // both strings, and bar id and bitmap resource are both numbers, so swapping either pair would
    // still compile. The bar id doubles as the command that shows or hides the bar: the prompt of
    // CmdBarStandard is "Show or hide the Standard bar". Buttons are listed in the order they take
    // on the bar. Standard has nine entries, seven commands and two zeros, which form the groups
    // New, Open, Save, then Cut, Copy, Paste, then Help Topics.
    static const QVector<ToolBarDef> bars = {
        {"Standard", "Standard ToolBar", CmdBarStandard, 128,
         {CmdFileNew, CmdFileOpen, CmdFileSave, 0, CmdEditCut, CmdEditCopy, CmdEditPaste, 0,
          CmdHelpTopics}},
        {"Mode", "Mode View ToolBar", CmdBarMode, 382,
         {CmdModePick, CmdModeModel, CmdModePan, CmdModeNavigation, CmdModeColor, 0,
          CmdKeyFrameMode, CmdTestMode, 0, CmdMaterialLibrary, CmdObjectLibrary,
          CmdTextureLibrary, 0, CmdManipUniversal, CmdManipCenterBall, 0, CmdLightManipulators, 0,
          CmdNodeTreeView, 0, CmdEqualizeViews, CmdMainView, CmdTopBottomView, CmdLeftRightView,
          CmdFrontBackView}},
        {"Common", "Common Node ToolBar", CmdBarCommon, 3436,
         {CmdInsertAudioClip, CmdInsertSound, 0, CmdInsertScript, CmdInsertWorldInfo, 0,
          CmdInsertDirectionalLight, CmdInsertPointLight, CmdInsertSpotLight, 0,
          CmdInsertBackground, CmdInsertFog, CmdInsertNavigationInfo, CmdInsertViewpoint, 0,
          CmdInsertRoute, CmdInsertUse, CmdInsertProto, CmdInsertProtoInstance}},
        {"Geometry", "Geometry Node ToolBar", CmdBarGeometry, 3440,
         {CmdInsertShape, CmdInsertAppearance, 0, CmdInsertFontStyle, CmdInsertMaterial,
          CmdInsertTextureTransform, CmdInsertImageTexture, CmdInsertMovieTexture,
          CmdInsertPixelTexture, 0, CmdInsertBox, CmdInsertCone, CmdInsertCylinder,
          CmdInsertSphere, CmdInsertText, CmdInsertElevationGrid, CmdInsertExtrusion,
          CmdInsertIndexedFaceSet}},
        {"Group", "Group Node ToolBar", CmdBarGroup, 3434,
         {CmdInsertAnchor, CmdInsertBillboard, CmdInsertCollision, CmdInsertGroup,
          CmdInsertTransform, 0, CmdInsertInline, CmdInsertLOD, CmdInsertSwitch}},
        {"Sensors", "Sensor Node ToolBar", CmdBarSensors, 3438,
         {CmdInsertCylinderSensor, CmdInsertPlaneSensor, CmdInsertProximitySensor,
          CmdInsertSphereSensor, CmdInsertTimeSensor, CmdInsertTouchSensor,
          CmdInsertVisibilitySensor}},
        {"KeyFrame", "KeyFrame ToolBar", CmdBarKeyFrame, 17200,
         {CmdKeyEditWindow, 0, CmdKeyFrameOptions, CmdAnimationTrigger}},
    };
    return bars;
}
