// The import filter's reading proper, through Assimp: a module of its own
// that the filter loads on first use (see nodes/MwImportFilter.cpp), so that
// a program that imports nothing never maps the library.
#include "core/MwLocalFile.h"

#include <Inventor/SbLinear.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTextureCoordinate2.h>
#include <Inventor/nodes/SoTransform.h>

#include <assimp/DefaultIOSystem.h>
#include <assimp/IOStream.hpp>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// stat follows symbolic links, so a link to a regular file counts. A folder, a device or a missing
// path gives false.
bool isFile(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A model and the files it names (an OBJ's material library, say) are read
// only when they are regular files, opened without waiting: a FIFO would
// hold the import for good.
class RegularFileStream : public Assimp::IOStream {
public:
    // Takes over f, which must not be null, and closes it in the destructor.
    explicit RegularFileStream(FILE *f) : f_(f) {}
    ~RegularFileStream() override { std::fclose(f_); }
    size_t Read(void *buffer, size_t size, size_t count) override { return std::fread(buffer, size, count, f_); }
    // Reports nothing written, in keeping with Open, which refuses the writing modes.
    size_t Write(const void *, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override
    {
        // An origin other than set or current counts from the end.
        const int whence = origin == aiOrigin_SET ? SEEK_SET : origin == aiOrigin_CUR ? SEEK_CUR : SEEK_END;
        return std::fseek(f_, static_cast<long>(offset), whence) == 0 ? aiReturn_SUCCESS : aiReturn_FAILURE;
    }
    size_t Tell() const override { return static_cast<size_t>(std::ftell(f_)); }
    size_t FileSize() const override
    {
        // Asks the open descriptor, not the path, so the size belongs to the file being read, and
        // the read position stays where it is. A failure reads as size 0.
        struct stat st;
        return ::fstat(::fileno(f_), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    }
    void Flush() override {}

private:
    FILE *f_;
};

// The file access handed to the importer, so that the model and the files it names come through
// these overrides. The inherited Close deletes the stream, which closes the file.
class RegularFileSystem : public Assimp::DefaultIOSystem {
public:
    bool Exists(const char *file) const override { return isFile(file); }
    Assimp::IOStream *Open(const char *file, const char *mode) override
    {
        // Reading modes such as "rb" and "rt" pass; "wb", "ab" and "r+" get no stream.
        if (!file || !mode || std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'))
            return nullptr;
        const int fd = MwLocalFile::openRegular(file);
        if (fd < 0)
            return nullptr;
        // Once fdopen succeeds, fclose closes the descriptor as well. When it fails the descriptor
        // still belongs to this function and must be closed here.
        FILE *f = ::fdopen(fd, "rb");
        if (!f) {
            ::close(fd);
            return nullptr;
        }
        return new RegularFileStream(f);
    }
};

// A DEF name the scene library accepts: letters, digits and '_', not
// starting with a digit.
SbName safeName(const char *text)
{
    // Replaces byte by byte, so "1st-floor" becomes "_1st_floor". Different names can end up the
    // same: "a b" and "a-b" both give "a_b". A null text gives the empty name.
    std::string n;
    for (const char *p = text; p && *p; p++) {
        // isalnum is undefined for negative values, which a plain char above 127 may be.
        const unsigned char c = static_cast<unsigned char>(*p);
        n += (std::isalnum(c) || c == '_') ? static_cast<char>(c) : '_';
    }
    if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0])))
        n.insert(0, "_");
    return SbName(n.c_str());
}

// The AI_MATKEY_COLOR macros each expand to key, type and index, so a caller fills three
// parameters with one macro.
SbColor colorOf(const aiMaterial *m, const char *key, unsigned type, unsigned index, const SbColor &fallback)
{
    aiColor3D c;
    if (m->Get(key, type, index, c) == AI_SUCCESS)
        return SbColor(c.r, c.g, c.b);
    return fallback;
}

// Turns the imported scene into scene library nodes: node walks the tree and calls mesh, which
// calls material and texture. The scene is only borrowed, so the importer that owns it must
// outlive the builder. A mesh named by several nodes is built again for each of them.
class SceneBuilder {
public:
    SceneBuilder(const aiScene *scene, std::string folder) : scene(scene), folder(std::move(folder)) {}

    // The transform goes in first, so that it acts on the meshes and child nodes added after it,
    // and the separator keeps it from the siblings.
    SoSeparator *node(const aiNode *n)
    {
        SoSeparator *sep = new SoSeparator;
        if (n->mName.length > 0)
            sep->setName(safeName(n->mName.C_Str()));
        if (!n->mTransformation.IsIdentity()) {
            // Reading down the columns transposes the matrix: the translation a4, b4, c4 lands in
            // the first three places of the last row, where SbMatrix keeps it.
            const aiMatrix4x4 &a = n->mTransformation;
            // Column vectors there, row vectors here.
            const SbMatrix m(a.a1, a.b1, a.c1, a.d1, a.a2, a.b2, a.c2, a.d2, a.a3, a.b3, a.c3, a.d3, a.a4, a.b4,
                             a.c4, a.d4);
            SbVec3f t, s;
            SbRotation r, so;
            // SoTransform takes parts, not a matrix. The scale orientation holds the axes of a
            // scale that does not run along x, y and z; without it a skewed matrix would come out
            // wrong.
            m.getTransform(t, r, s, so);
            SoTransform *xf = new SoTransform;
            xf->translation = t;
            xf->rotation = r;
            xf->scaleFactor = s;
            xf->scaleOrientation = so;
            sep->addChild(xf);
        }
        // An index past the mesh list is skipped, and so is a mesh that yields no faces.
        for (unsigned i = 0; i < n->mNumMeshes; i++)
            if (n->mMeshes[i] < scene->mNumMeshes)
                if (SoNode *m = mesh(scene->mMeshes[n->mMeshes[i]]))
                    sep->addChild(m);
        for (unsigned i = 0; i < n->mNumChildren; i++)
            sep->addChild(node(n->mChildren[i]));
        return sep;
    }

private:
    // An index past the material list gives a material with the default values, so the mesh still
    // gets one.
    SoMaterial *material(unsigned index)
    {
        SoMaterial *mat = new SoMaterial;
        if (index >= scene->mNumMaterials)
            return mat;
        const aiMaterial *m = scene->mMaterials[index];
        aiString name;
        if (m->Get(AI_MATKEY_NAME, name) == AI_SUCCESS && name.length > 0)
            mat->setName(safeName(name.C_Str()));
        // Entry 0 of a fresh material is the library's default colour, which stays when the file
        // gives none.
        mat->diffuseColor = colorOf(m, AI_MATKEY_COLOR_DIFFUSE, mat->diffuseColor[0]);
        mat->ambientColor = colorOf(m, AI_MATKEY_COLOR_AMBIENT, mat->ambientColor[0]);
        mat->specularColor = colorOf(m, AI_MATKEY_COLOR_SPECULAR, mat->specularColor[0]);
        mat->emissiveColor = colorOf(m, AI_MATKEY_COLOR_EMISSIVE, mat->emissiveColor[0]);
        float v = 0;
        // Scales an exponent of 0 to 128 down to the field's 0 to 1: 32 gives 0.25, and 200 is
        // held at 1.
        if (m->Get(AI_MATKEY_SHININESS, v) == AI_SUCCESS)
            mat->shininess = std::min(1.0f, std::max(0.0f, v / 128.0f));
        // Opacity is the reverse of transparency: 0.75 gives 0.25.
        if (m->Get(AI_MATKEY_OPACITY, v) == AI_SUCCESS)
            mat->transparency = std::min(1.0f, std::max(0.0f, 1.0f - v));
        return mat;
    }

    SoTexture2 *texture(unsigned index)
    {
        if (index >= scene->mNumMaterials)
            return nullptr;
        aiString file;
        if (scene->mMaterials[index]->GetTexture(aiTextureType_DIFFUSE, 0, &file) != AI_SUCCESS ||
            file.length == 0 || file.C_Str()[0] == '*')   // embedded images are not carried
            return nullptr;
        // Not empty, as the length was checked above, so path[0] below is a real character. A
        // relative name with no such file in the model's folder is kept as it is.
        std::string path = file.C_Str();
        // Done before the file is looked for, so that "maps\wood.png" is found as "maps/wood.png".
        std::replace(path.begin(), path.end(), '\\', '/');
        // A name relative to the model file is made absolute, so that the
        // world finds it wherever it is read from.
        if (path[0] != '/' && isFile(folder + "/" + path))
            path = folder + "/" + path;
        SoTexture2 *tex = new SoTexture2;
        // The image is loaded by the texture node the world gets, not here.
        tex->filename.enableNotify(FALSE);
        tex->filename.setValue(path.c_str());
        tex->filename.enableNotify(TRUE);
        return tex;
    }

    // Builds one separator with the properties ahead of the shape that uses them, or returns
    // nullptr when there is nothing to draw. Points, normals and texture coordinates are parallel
    // arrays with one entry per vertex, so a single index list serves all three.
    SoNode *mesh(const aiMesh *m)
    {
        std::vector<int32_t> index;
        if (!m || !m->mFaces)
            return nullptr;
        // Room for three indices and the end mark of each triangle; a larger face only makes the
        // vector grow.
        index.reserve(m->mNumFaces * 4);
        for (unsigned f = 0; f < m->mNumFaces; f++) {
            const aiFace &face = m->mFaces[f];
            if (face.mNumIndices < 3)
                continue;   // points and lines are not carried
            for (unsigned k = 0; k < face.mNumIndices; k++)
                index.push_back(static_cast<int32_t>(face.mIndices[k]));
            // Triangles 0 1 2 and 2 1 3 become 0 1 2 -1 2 1 3 -1.
            index.push_back(-1);
        }
        // Indices past the points are left to the converter, which drops
        // the faces that hold them.
        if (index.empty() || m->mNumVertices == 0 || !m->mVertices)
            return nullptr;
        const int count = static_cast<int>(index.size());

        SoSeparator *sep = new SoSeparator;
        sep->addChild(material(m->mMaterialIndex));
        if (SoTexture2 *tex = texture(m->mMaterialIndex))
            sep->addChild(tex);
        SoShapeHints *hints = new SoShapeHints;
        // A known ordering with an unknown shape type has both sides lit and no back faces culled,
        // which suits models that are not closed.
        hints->vertexOrdering = SoShapeHints::COUNTERCLOCKWISE;
        hints->shapeType = SoShapeHints::UNKNOWN_SHAPE_TYPE;
        hints->faceType = SoShapeHints::CONVEX;
        // In radians, about 29 degrees. It matters only for a mesh without normals, whose edges
        // are smoothed up to this angle.
        hints->creaseAngle = 0.5f;
        sep->addChild(hints);

        SoCoordinate3 *coord = new SoCoordinate3;
        // The size is set first because startEditing returns a pointer into the field's own
        // storage; finishEditing then announces the change once for all points.
        coord->point.setNum(static_cast<int>(m->mNumVertices));
        SbVec3f *pts = coord->point.startEditing();
        for (unsigned i = 0; i < m->mNumVertices; i++)
            pts[i].setValue(m->mVertices[i].x, m->mVertices[i].y, m->mVertices[i].z);
        coord->point.finishEditing();
        sep->addChild(coord);

        SoIndexedFaceSet *fs = new SoIndexedFaceSet;
        fs->coordIndex.setValues(0, count, index.data());
        if (m->HasNormals()) {
            SoNormal *normal = new SoNormal;
            normal->vector.setNum(static_cast<int>(m->mNumVertices));
            SbVec3f *v = normal->vector.startEditing();
            for (unsigned i = 0; i < m->mNumVertices; i++)
                v[i].setValue(m->mNormals[i].x, m->mNormals[i].y, m->mNormals[i].z);
            normal->vector.finishEditing();
            sep->addChild(normal);
            fs->normalIndex.setValues(0, count, index.data());
        } else {
            // The field starts with a single -1. It is emptied because there is no normal to
            // index, and the normals are generated from the faces.
            fs->normalIndex.setNum(0);
        }
        // Only the first coordinate set is carried, and of it only the first two components.
        if (m->HasTextureCoords(0)) {
            SoTextureCoordinate2 *tc = new SoTextureCoordinate2;
            tc->point.setNum(static_cast<int>(m->mNumVertices));
            SbVec2f *v = tc->point.startEditing();
            for (unsigned i = 0; i < m->mNumVertices; i++)
                v[i].setValue(m->mTextureCoords[0][i].x, m->mTextureCoords[0][i].y);
            tc->point.finishEditing();
            sep->addChild(tc);
            fs->textureCoordIndex.setValues(0, count, index.data());
        } else {
            fs->textureCoordIndex.setNum(0);
        }
        if (m->mName.length > 0)
            fs->setName(safeName(m->mName.C_Str()));
        sep->addChild(fs);
        return sep;
    }

    const aiScene *scene;
    std::string folder;
};

}  // namespace

// The module's entry point: the library scene of the file at `path` (not
// referenced), or nullptr with the reason in `error`.
extern "C" SoNode *qbImportReadScene(const char *path, std::string *error)
{
    const std::string full = path;
    // Owns the scene it reads and frees it on return, so the builder has to copy everything into
    // fields before then.
    Assimp::Importer importer;
    // Must be set before ReadFile, which opens the model through it.
    importer.SetIOHandler(new RegularFileSystem);   // the importer owns it
    // The importer checks what it read (indices within their lists, counts
    // that match the arrays) before anything here walks it.
    const aiScene *scene =
        importer.ReadFile(full, aiProcess_ValidateDataStructure | aiProcess_Triangulate | aiProcess_JoinIdenticalVertices);
    // On failure the reason is written through error, which must then point to a string; on
    // success error is left alone.
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        *error = importer.GetErrorString();
        return nullptr;
    }
    // "/a/b/x.obj" gives "/a/b" and "x.obj" gives ".". "/x.obj" gives an empty folder, which still
    // works because texture adds the slash.
    const size_t slash = full.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : full.substr(0, slash);
    return SceneBuilder(scene, folder).node(scene->mRootNode);
}
