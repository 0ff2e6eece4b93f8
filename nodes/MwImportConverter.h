// Turns the library scene that the import filter reads (separators, property
// nodes that affect the shapes after them, transformations that affect the
// following siblings) into VRML 2.0 nodes of the program's classes.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class SoField;
class SoGroup;
class SoMFNode;
class SoNode;
class SoPath;
class SoTransform;
class SoType;

class MwImportConverter {
public:
    MwImportConverter();
    ~MwImportConverter();
    MwImportConverter(const MwImportConverter &) = delete;
    MwImportConverter &operator=(const MwImportConverter &) = delete;

    // A Group (or Transform) headed by a new NavigationInfo, or nullptr. The
    // result is referenced by the converter until it is destroyed.
    SoNode *convert(SoNode *scene);

    // Backslashes become forward slashes.
    static std::string convertPath(const char *path);

private:
    enum Stem { Mat, Tex, TexTrans, TexCoord, Coord, Norm, NumStems };

    SoNode *convertNode(SoNode *source);
    SoNode *makeNode(SoNode *source);
    void convertChildren(SoGroup *source, SoMFNode &target, SoNode *owner);
    SoNode *convertGroup(SoGroup *source);
    void collectLeakedTransforms(SoTransform *sum, SoNode *source);
    static void accumulateTransforms(SoTransform *sum, SoNode *node);
    SoPath *firstPath(SoNode *node);
    static SoNode *findProperty(SoPath *path, const SoType &type);
    SoNode *makeShape(SoNode *source, SoPath *path, SoNode *geometry);
    SoNode *buildAppearance(SoPath *path);
    SoNode *makeColor(SoNode *material);
    SoNode *convertCoordinate(SoNode *source);
    SoNode *convertTextureCoordinate(SoNode *source);
    SoNode *convertNormal(SoNode *source);
    template <class Made, class Source, class Field, class Finish>
    SoNode *convertData(SoNode *source, Field Source::*values, Stem stem, Finish finish);
    SoNode *makeGeometry(SoNode *source, SoPath *path);
    void nameNode(SoNode *made, SoNode *source, Stem stem);
    std::string makeDefName(Stem stem);
    SoNode *remembered(SoNode *source) const;
    void remember(SoNode *source, SoNode *made);

    SoNode *source_ = nullptr;
    std::unordered_map<SoNode *, SoNode *> memo_;
    std::vector<SoNode *> made_;    // every node made, referenced
    std::vector<SoNode *> owners_;  // grouping nodes whose library child lists follow their fields
    int counters_[NumStems];
};

// Installs the import filter and this converter as the world reader's hooks.
void mwInstallImporter();
