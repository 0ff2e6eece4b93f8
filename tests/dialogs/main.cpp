#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "platform/Profile.h"

namespace {
QtMessageHandler g_previous = nullptr;

// The off-screen platform says for every fixed-size dialog that it cannot
// pass size hints on; nothing to act on.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    // The material dialogs' preview has no GL here; its scene is what is tested.
    if (message.startsWith(QLatin1String("QOpenGLWidget")))
        return;
    g_previous(type, context, message);
}
}  // namespace

int main(int argc, char **argv)
{
    MwRegistration::init();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_previous = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    // Dialog positions and increments go to a profile of this run only.
    QTemporaryDir dir;
    Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
