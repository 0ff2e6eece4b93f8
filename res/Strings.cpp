#include "res/Strings.h"

#include <map>

#include "res/CommandIds.h"

QString qbString(int id)
{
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
    };
    auto it = table.find(id);
    return it == table.end() ? QString() : QString::fromLatin1(it->second);
}

const QVector<CommandText> &qbCommandTexts()
{
    static const QVector<CommandText> texts = {
        {CmdFileNew, "&New\tCtrl+N", "Create a new world\nNew"},
        {CmdFileOpen, "&Open...\tCtrl+O", "Open an existing world\nOpen"},
        {CmdFileClose, "&Close", "Close the active world\nClose"},
        {CmdFileSave, "&Save\tCtrl+S", "Save the active world\nSave"},
        {CmdFileSaveAs, "Save &As...", "Save the active world with a new name\nSave As"},
        {CmdFilePrintSetup, "P&rint Setup...", "Change the printer and printing options\nPrint Setup"},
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
        {CmdModePick, "&Pick", "Pick objects in the scene\nPick"},
        {CmdModeModel, "&Model", "Examine the model\nModel"},
        {CmdModePan, "P&an", "Pan the view\nPan"},
        {CmdModeNavigation, "&Navigation", "Walk through the world\nNavigation"},
        {CmdModeColor, "&Color", "Paint materials onto shapes\nColor Mode"},
        {CmdKeyFrameMode, "&KeyFrame Mode", "Animate fields by key frames\nKeyFrame Mode"},
        {CmdTestMode, "&Test Mode", "Run the world\nTest Mode"},
        {CmdMaterialLibrary, "&Material Library", "Show the material library\nMaterial Library"},
        {CmdObjectLibrary, "&Object Library", "Show the object library\nObject Library"},
        {CmdTextureLibrary, "&Texture Library", "Show the texture library\nTexture Library"},
        {CmdManipUniversal, "&Universal", "Universal manipulator\nUniversal Manipulator"},
        {CmdManipCenterBall, "&Center Ball", "Centre-ball manipulator\nCenter Ball Manipulator"},
        {CmdLightManipulators, "&Light Manipulators", "Show manipulators on lights\nLight Manipulators"},
        {CmdHeadlight, "&Headlight", "Switch the headlight\nHeadlight"},
        {CmdNodeTreeView, "&Node Tree View", "Show or hide the node tree\nNode Tree"},
        {CmdEqualizeViews, "&Equalize Views", "Give the four panes equal size\nEqualize Views"},
        {CmdMainView, "&Main View", "Enlarge the main pane\nMain View"},
        {CmdTopBottomView, "Top/&Bottom View", "Enlarge the top/bottom pane\nTop/Bottom View"},
        {CmdLeftRightView, "&Left/Right View", "Enlarge the left/right pane\nLeft/Right View"},
        {CmdFrontBackView, "&Front/Back View", "Enlarge the front/back pane\nFront/Back View"},
        {CmdInsertAudioClip, "&AudioClip", "Insert an AudioClip node\nAudioClip"},
        {CmdInsertSound, "&Sound", "Insert a Sound node\nSound"},
        {CmdInsertScript, "S&cript", "Insert a Script node\nScript"},
        {CmdInsertWorldInfo, "&WorldInfo", "Insert a WorldInfo node\nWorldInfo"},
        {CmdInsertDirectionalLight, "&DirectionalLight", "Insert a DirectionalLight node\nDirectionalLight"},
        {CmdInsertPointLight, "&PointLight", "Insert a PointLight node\nPointLight"},
        {CmdInsertSpotLight, "S&potLight", "Insert a SpotLight node\nSpotLight"},
        {CmdInsertBackground, "&Background", "Insert a Background node\nBackground"},
        {CmdInsertFog, "&Fog", "Insert a Fog node\nFog"},
        {CmdInsertNavigationInfo, "&NavigationInfo", "Insert a NavigationInfo node\nNavigationInfo"},
        {CmdInsertViewpoint, "&Viewpoint", "Insert a Viewpoint node\nViewpoint"},
        {CmdInsertRoute, "&Route", "Insert a ROUTE\nRoute"},
        {CmdInsertUse, "&USE", "Insert a USE of a node\nUSE"},
        {CmdInsertProto, "P&ROTO", "Insert a PROTO\nPROTO"},
        {CmdInsertProtoInstance, "PROTO &Instance", "Insert a PROTO instance\nPROTO Instance"},
        {CmdInsertShape, "&Shape", "Insert a Shape node\nShape"},
        {CmdInsertAppearance, "&Appearance", "Insert an Appearance node\nAppearance"},
        {CmdInsertFontStyle, "&FontStyle", "Insert a FontStyle node\nFontStyle"},
        {CmdInsertMaterial, "&Material", "Insert a Material node\nMaterial"},
        {CmdInsertTextureTransform, "&TextureTransform", "Insert a TextureTransform node\nTextureTransform"},
        {CmdInsertImageTexture, "&ImageTexture", "Insert an ImageTexture node\nImageTexture"},
        {CmdInsertMovieTexture, "Mo&vieTexture", "Insert a MovieTexture node\nMovieTexture"},
        {CmdInsertPixelTexture, "&PixelTexture", "Insert a PixelTexture node\nPixelTexture"},
        {CmdInsertBox, "&Box", "Insert a Box\nBox"},
        {CmdInsertCone, "&Cone", "Insert a Cone\nCone"},
        {CmdInsertCylinder, "C&ylinder", "Insert a Cylinder\nCylinder"},
        {CmdInsertSphere, "S&phere", "Insert a Sphere\nSphere"},
        {CmdInsertText, "&Text", "Insert a Text node\nText"},
        {CmdInsertElevationGrid, "&ElevationGrid", "Insert an ElevationGrid\nElevationGrid"},
        {CmdInsertExtrusion, "E&xtrusion", "Insert an Extrusion\nExtrusion"},
        {CmdInsertIndexedFaceSet, "&IndexedFaceSet", "Insert an IndexedFaceSet\nIndexedFaceSet"},
        {CmdInsertAnchor, "&Anchor", "Insert an Anchor group\nAnchor"},
        {CmdInsertBillboard, "&Billboard", "Insert a Billboard group\nBillboard"},
        {CmdInsertCollision, "&Collision", "Insert a Collision group\nCollision"},
        {CmdInsertGroup, "&Group", "Insert a Group\nGroup"},
        {CmdInsertTransform, "&Transform", "Insert a Transform\nTransform"},
        {CmdInsertInline, "&Inline", "Insert an Inline\nInline"},
        {CmdInsertLOD, "&LOD", "Insert a LOD\nLOD"},
        {CmdInsertSwitch, "&Switch", "Insert a Switch\nSwitch"},
        {CmdInsertCylinderSensor, "&CylinderSensor", "Insert a CylinderSensor\nCylinderSensor"},
        {CmdInsertPlaneSensor, "&PlaneSensor", "Insert a PlaneSensor\nPlaneSensor"},
        {CmdInsertProximitySensor, "P&roximitySensor", "Insert a ProximitySensor\nProximitySensor"},
        {CmdInsertSphereSensor, "&SphereSensor", "Insert a SphereSensor\nSphereSensor"},
        {CmdInsertTimeSensor, "&TimeSensor", "Insert a TimeSensor\nTimeSensor"},
        {CmdInsertTouchSensor, "T&ouchSensor", "Insert a TouchSensor\nTouchSensor"},
        {CmdInsertVisibilitySensor, "&VisibilitySensor", "Insert a VisibilitySensor\nVisibilitySensor"},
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
    return texts;
}

const CommandText *qbCommandText(int id)
{
    for (const CommandText &t : qbCommandTexts())
        if (t.id == id)
            return &t;
    return nullptr;
}

const QVector<ToolBarDef> &qbToolBars()
{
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
