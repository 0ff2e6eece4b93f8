/*
 * Keeps four lists of library files in the application profile and tells a library which file to
 * use. Constructing LibraryCategories loads all four lists, and Library::Read builds a new one on
 * each call, taking the path of the first entry in its category. One index from 0 to 3 selects the
 * profile key, default file, folder and list alike, so their orders must agree.
 */
#include "app/LibraryStandIn.h"

#include "app/QbBuildApp.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

QString LibraryItem::GetFileName(const QString &path)
{
    // A missing separator gives -1, so the larger index is the last separator of either kind:
    // "a/b\c.lib" gives 1 and 3, and the result is "c.lib".
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

void LibraryItemList::DeleteAll()
{
    // The list owns its items; qDeleteAll leaves dangling pointers behind, hence the clear.
    qDeleteAll(items);
    items.clear();
}

void Library::Read()
{
    ++readCount;
    LibraryCategories categories;
    fileName = categories.GetPreferred(categoryIndex).filePath;
}

namespace {
const char *const kCategorySection = "Lib_Categories";
const char *const kDefaultFiles[4] = {"MATERIAL.LIB", "OBJECT.LIB", "TEXTURE.LIB", "XFORM.LIB"};

QString typeFolder(int index)
{
    QbBuildApp *app = QbBuildApp::instance();
    if (!app)
        return QString();
    switch (index) {
    case 0: return app->materialFolder;
    case 1: return app->objectFolder;
    case 2: return app->textureFolder;
    default: return app->xformFolder;
    }
}
}

const char *LibraryCategories::kindKey(int index)
{
    static const char *const keys[4] = {"Material_Category", "Object_Category", "Texture_Category",
                                        "Transform_Category"};
    // Unchecked: index must be 0 to 3.
    return keys[index];
}

LibraryCategories::LibraryCategories()
{
    for (int i = 0; i < 4; ++i)
        LoadType(QLatin1String(kindKey(i)), i);
}

void LibraryCategories::LoadType(const QString &key, int index)
{
    Profile &p = Profile::app();
    const int count = p.getInt(QLatin1String(kCategorySection), key, 0);
    QVector<LibraryCategory> &list = m_lists[index];
    list.clear();
    if (count <= 0) {
        list.prepend(LibraryCategory{0, typeFolder(index) + QLatin1String(kDefaultFiles[index]),
                                     QStringLiteral("General Purpose")});
        return;
    }
    for (int n = 0; n < count; ++n) {
        // A count of 2 under Object_Category reads sections Object_Category0 and Object_Category1.
        const QString section = key + QString::number(n);
        LibraryCategory c{0, p.getString(section, QStringLiteral("Name")),
                          p.getString(section, QStringLiteral("Desc"))};
        // Incomplete entries are dropped, so the list can end up shorter than the count, or empty.
        if (!c.filePath.isEmpty() && !c.description.isEmpty())
            list.append(c);
    }
}

void LibraryCategories::Save()
{
    const int order[4] = {2, 0, 1, 3};
    for (int i : order)
        SaveType(QLatin1String(kindKey(i)), i);
}

void LibraryCategories::SaveType(const QString &key, int index)
{
    Profile &p = Profile::app();
    QVector<LibraryCategory> &list = m_lists[index];
    for (int n = 0; n < list.size(); ++n)
        p.deleteSection(key + QString::number(n));
    // Without a stored count the entries could not be found again, so none are written.
    if (!p.writeInt(QLatin1String(kCategorySection), key, list.size())) {
        showMessage(QStringLiteral("Could not record library category count in INI"));
        return;
    }
    for (int n = 0; n < list.size(); ++n) {
        const QString section = key + QString::number(n);
        p.writeString(section, QStringLiteral("Name"), list[n].filePath);
        p.writeString(section, QStringLiteral("Desc"), list[n].description);
    }
}

LibraryCategory LibraryCategories::GetPreferred(int index) const
{
    // first() needs a non-empty list.
    return m_lists[index].isEmpty() ? LibraryCategory() : m_lists[index].first();
}
