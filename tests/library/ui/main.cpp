/*
 * Runs the GoogleTest suites inside one QApplication, with a message filter installed before it so
 * that start-up notes pass through the filter too.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/QbTest.h"

namespace {
QtMessageHandler g_previous = nullptr;

// The off-screen platform's notes on size hints and GL need no action here.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")) || message.contains(QLatin1String("QOpenGLWidget")) ||
        message.contains(QLatin1String("does not support raise")))
        return;
    g_previous(type, context, message);
}
}  // namespace

int main(int argc, char **argv)
{
    // A platform already chosen in the environment is kept; an empty value counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_previous = qInstallMessageHandler(quietHandler);
    // Qt needs this set before the QApplication is constructed.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    qbtest::startEngine();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
