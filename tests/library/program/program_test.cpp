// The real program with a fresh profile and a fresh base folder: at start-up
// it writes the default library categories of a first run, and they are in
// the profile after it closes.
#include <QDir>

#include "tests/support/ProgramDriver.h"

namespace {

using LibraryProgram = qbprogram::Program;

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

TEST_F(LibraryProgram, FirstRunWritesTheDefaultCategories)
{
    const QString base = dir.filePath(QStringLiteral("data"));
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(base) && QDir().mkpath(work));
    const QString profile = dir.filePath(QStringLiteral("QBBUILD2.INI"));
    {
        QFile ini(profile);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[Application]\nDirectory=" + base + "\n").toUtf8());
    }
    p.setWorkingDirectory(work);
    ASSERT_TRUE(qbprogram::startProgram(p, dir.path(), {QStringLiteral("-nologo")}));
    waitFor([&] { return readAll(profile).contains(QStringLiteral("Lib_Categories")); });
    closeCleanly();

    const QString written = readAll(profile);
    ASSERT_TRUE(written.contains(QStringLiteral("[Lib_Categories]"))) << written.toStdString();
    const struct {
        const char *key, *file;
    } kinds[] = {{"Material_Category", "Material/MATERIAL.LIB"},
                 {"Object_Category", "Object/OBJECT.LIB"},
                 {"Texture_Category", "Texture/TEXTURE.LIB"},
                 {"Transform_Category", "XForm/XFORM.LIB"}};
    for (const auto &k : kinds) {
        const QString key = QLatin1String(k.key);
        EXPECT_TRUE(written.contains(key + QStringLiteral("=1\n"))) << k.key;
        const QString section = QStringLiteral("[") + key + QStringLiteral("0]\nName=") + base + QLatin1Char('/')
                                + QLatin1String(k.file) + QStringLiteral("\nDesc=General Purpose\n");
        EXPECT_TRUE(written.contains(section)) << section.toStdString() << "\n" << written.toStdString();
    }
}
