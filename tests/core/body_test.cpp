/*
 * Checks how node bodies are read from VRML text and written back. Most tests parse a small text
 * through parseAs, look at the fields of the resulting node, then release it; the writing tests
 * mostly build nodes by hand and compare the text that comes out. TestNode supplies the value
 * types that the program's own nodes used here lack. The node a test gets from parseAs carries a
 * reference that the test has to give back with unref.
 */
#include "TestNodes.h"
#include "core/MwCurrentFolder.h"
#include "core/MwOutput.h"
#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwTextureCoordinate.h"
#include "nodes/MwWorldInfo.h"
#include "tests/support/QbTest.h"

#include <Inventor/fields/SoSFLong.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Reads one node and hands it over only if its type is exactly T, so the downcast at the end is
// sound. A node of another type is released here and gives null, as a failed read does; callers
// therefore need a single ASSERT_NE.
template <class T>
T *parseAs(const std::string &body)
{
    // The text may name TestNode, which the reader can find only once the class is registered.
    TestNode::registerOnce();
    SoNode *n = qbtest::parseOne("#VRML V2.0 utf8\n" + body);
    if (n && n->getTypeId() != T::getClassTypeId()) {
        n->unref();
        return nullptr;
    }
    return static_cast<T *>(n);
}

// Writes a table's body alone, as a PROTO interface or Script writes it.
std::string writeInterface(MwDataLink *link, SbBool nodeSyntax)
{
    MwOutput out;
    // The output may outgrow 1024 bytes, in which case realloc can move the block. The pointer to
    // read and free is therefore asked for after writing, not kept from here.
    out.setBuffer(std::malloc(1024), 1024, [](void *p, size_t n) { return std::realloc(p, n); });
    // A write normally has a counting pass before the writing one; writeFields is called directly
    // here, so the stage is set by hand.
    out.setStage(SoOutput::WRITE);
    link->writeFields(&out, nodeSyntax);
    void *buf;
    size_t size;
    out.getBuffer(buf, size);
    // The size is passed on because the text is taken by length, not up to a closing zero.
    std::string text(static_cast<const char *>(buf), size);
    std::free(buf);
    return text;
}

}  // namespace

TEST(Body, FieldOrderIsFreeAndTheLastValueWins)
{
    MwWorldInfo *w = parseAs<MwWorldInfo>("WorldInfo { title \"a\" info [ \"x\" \"y\" ] title \"b\" }");
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->title.getValue().getString(), "b");
    EXPECT_EQ(w->info.getNum(), 2);
    // Three values were given but there are two entries: the second title replaces the value of
    // the first and adds no entry.
    ASSERT_EQ(w->entries.size(), 2u);
    // The table keeps the order of the class, so info comes first although the text starts with
    // title.
    EXPECT_EQ(w->entries[0]->name, SbName("info"));
    EXPECT_EQ(w->entries[1]->kind, MW_FIELD);
    w->unref();
}

TEST(Body, ColorFillsRgbAndKeepsItInStep)
{
    MwColor *c = parseAs<MwColor>("Color { color [ 1 0 0, 0 1 0 ] }");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->color.getNum(), 2);
    ASSERT_EQ(c->rgb.getNum(), 2);
    EXPECT_EQ(c->rgb[1], SbColor(0, 1, 0));
    // A change made in code, not by the reader, must reach rgb too: two colours shrink to one, and
    // the old first colour is replaced.
    c->color.setValue(0, 0, 1);
    EXPECT_EQ(c->rgb.getNum(), 1);
    EXPECT_EQ(c->rgb[0], SbColor(0, 0, 1));
    c->unref();
}

TEST(Body, LibraryFieldsReadVrmlSyntax)
{
    MwCoordinate *empty = parseAs<MwCoordinate>("Coordinate { point [] }");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->point.getNum(), 0);
    empty->unref();

    // The comma after the last point must not start a third one.
    MwCoordinate *two = parseAs<MwCoordinate>("Coordinate { point [ 0 0 0, 1 0 0, ] }");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->point.getNum(), 2);
    two->unref();

    // No blank stands between the field name and its bracket, so the name has to end at the
    // bracket.
    MwWorldInfo *w = parseAs<MwWorldInfo>("WorldInfo { info[\"u\" \"v\"] }");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->info.getNum(), 2);
    EXPECT_STREQ(w->info[1].getString(), "v");
    w->unref();
}

TEST(Body, IsBindingIsKeptAndWrittenBack)
{
    MwTextureCoordinate *t = parseAs<MwTextureCoordinate>("TextureCoordinate { point IS pts }");
    ASSERT_NE(t, nullptr);
    // point is the first entry of the table; the binding is kept there by name, though no PROTO
    // around the node declares pts.
    EXPECT_EQ(t->entries[0]->isName(), SbName("pts"));
    EXPECT_NE(qbtest::write(t).find("point IS pts\n"), std::string::npos) << qbtest::write(t);
    t->unref();
}

TEST(Body, SingleNodeFieldsReadNull)
{
    // The NULL has to clear the WorldInfo read just before it. The floats after it show that the
    // reader took exactly the one word and went on with the next field.
    TestNode *n = parseAs<TestNode>("TestNode { link WorldInfo { } link NULL floats 1 }");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->link.getValue(), nullptr);
    EXPECT_EQ(n->floats.getNum(), 1);
    n->unref();
}

TEST(Body, GluedClosingBracesEndTheBody)
{
    // No blank separates the closing brackets, so the list must leave the brace for the body to
    // end on.
    TestNode *n = parseAs<TestNode>("TestNode { children [WorldInfo {}]}");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->children.getNum(), 1);
    n->unref();
}

// --- multiple values --------------------------------------------------------------

struct ListCase {
    const char *text;
    int count;
};

TEST(MultipleValues, ListSyntaxes)
{
    // Commas count as blanks: \"[ 1 2, 3 4 ]\" holds four values, not two pairs. A value without
    // brackets is a list of one, and a comma before the closing bracket adds nothing.
    const ListCase cases[] = {{"[ 1 2 3 ]", 3}, {"[1, 2, 3]", 3}, {"[ 1, 2, 3, ]", 3}, {"[1 2 3]", 3},
                              {"1", 1},         {"[ ]", 0},       {"[]", 0},           {"[ 1 2, 3 4 ]", 4}};
    for (const ListCase &c : cases) {
        TestNode *n = parseAs<TestNode>(std::string("TestNode { floats ") + c.text + " }");
        ASSERT_NE(n, nullptr) << c.text;
        EXPECT_EQ(n->floats.getNum(), c.count) << c.text;
        n->unref();
    }
    // A longer list, 0 to 39, shows that values keep their places as the list grows: index 39 must
    // hold 39.
    std::string forty = "TestNode { floats [";
    for (int i = 0; i < 40; i++)
        forty += " " + std::to_string(i);
    TestNode *n = parseAs<TestNode>(forty + " ] }");
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->floats.getNum(), 40);
    EXPECT_EQ(n->floats[39], 39.0f);
    n->unref();
}

TEST(MultipleValues, EveryTypeReadsItsValueShape)
{
    // The type decides how many numbers make a value: four numbers give two entries in vec2s,
    // three without brackets give one in vec3s, and four give one rotation.
    TestNode *n = parseAs<TestNode>("TestNode { ints [ 1 -2 ] vec2s [ 1 2 3 4 ] vec3s 1 2 3 "
                                    "colors [ 1 0 0 0 1 0 ] rotations [ 0 1 0 1.5 ] "
                                    "strings [ \"a b\" \"c\" ] }");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->ints.getNum(), 2);
    EXPECT_EQ(n->ints[1], -2);
    EXPECT_EQ(n->vec2s.getNum(), 2);
    EXPECT_EQ(n->vec3s.getNum(), 1);
    EXPECT_EQ(n->colors[1], SbColor(0, 1, 0));
    SbVec3f axis;
    float angle;
    n->rotations[0].getValue(axis, angle);
    // SbRotation holds a quaternion, so the angle is worked out again from it and can differ from
    // 1.5 in the last digits.
    EXPECT_NEAR(angle, 1.5f, 1e-5);
    EXPECT_STREQ(n->strings[0].getString(), "a b");
    n->unref();
}

TEST(MultipleValues, NodeListsKeepNullEntriesButDoNotWriteThem)
{
    TestNode *n = parseAs<TestNode>("TestNode { children [ NULL WorldInfo { } ] }");
    ASSERT_NE(n, nullptr);
    // The NULL takes index 0 and the WorldInfo index 1, so dropping it while reading would shift
    // the nodes behind it.
    ASSERT_EQ(n->children.getNum(), 2);
    EXPECT_EQ(n->children[0], nullptr);
    const std::string text = qbtest::write(n);
    EXPECT_EQ(text.find("NULL"), std::string::npos) << text;
    EXPECT_NE(text.find("WorldInfo {"), std::string::npos) << text;
    n->unref();
}

TEST(MultipleValues, BadValueFailsTheReadWithItsNumber)
{
    TestNode::registerOnce();
    const std::string saved = MwCurrentFolder::get();
    const std::string folder = qbtest::makeTempFolder();
    // The read reports to error.log in the current folder. A fresh folder makes sure that the
    // message found below comes from this read.
    MwCurrentFolder::set(folder);
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\nTestNode { floats [ 1 2 x ] }\n");
    // Put back before any check, so that later tests do not run in the temporary folder.
    MwCurrentFolder::set(saved);
    // Either result is accepted: no root at all, or a root without the broken node.
    if (root) {
        EXPECT_EQ(root->getNumChildren(), 0);
        root->unref();
    }
    // Values are counted from one: 1 and 2 are read, and x is the third.
    EXPECT_NE(qbtest::readFile(folder + "/error.log").find("Couldn't read value 3 of field"), std::string::npos);
}

// --- writing ----------------------------------------------------------------------

TEST(Writing, DefaultsAreNotWrittenAndSetFieldsAre)
{
    MwWorldInfo *w = new MwWorldInfo;
    w->ref();
    EXPECT_EQ(qbtest::write(w), "WorldInfo {\n}\n\n");
    w->title.setValue("t");
    EXPECT_EQ(qbtest::write(w), "WorldInfo {\n\ttitle \"t\"\n}\n\n");
    w->unref();

    MwColor *c = new MwColor;
    c->ref();
    EXPECT_EQ(qbtest::write(c), "Color {\n}\n\n");
    c->unref();
}

TEST(Writing, NestedListsAreIndentedATabForEveryTwoLevels)
{
    TestNode *n = parseAs<TestNode>("TestNode { children [ TestNode { floats [ 0.8 1.5 ] "
                                    "children [ WorldInfo { title \"x\" } WorldInfo { } ] } "
                                    "WorldInfo { } ] rotations 0 1 0 1.57 }");
    ASSERT_NE(n, nullptr);
    // Fields come in table order, so rotations precedes children although the text had them the
    // other way round. Taking a level as four columns, a tab stands for two: the outer fields are
    // at level 2, the listed TestNode at 3 (a tab and four blanks), its fields at 5, the inner
    // WorldInfo at 6 and its title at 8.
    EXPECT_EQ(qbtest::write(n), "TestNode {\n"
                                "\trotations 0 1 0  1.57\n"
                                "\tchildren [ \n"
                                "\t    TestNode {\n"
                                "\t\t    floats [ 0.8, 1.5 ]\n"
                                "\t\t    children [ \n"
                                "\t\t\tWorldInfo {\n"
                                "\t\t\t\ttitle \"x\"\n"
                                "\t\t\t}\n"
                                "\t\t\tWorldInfo {\n"
                                "\t\t\t}\n"
                                "\t\t    ]\n"
                                "\t    }\n"
                                "\t    WorldInfo {\n"
                                "\t    }\n"
                                "\t]\n"
                                "}\n\n");
    n->unref();
}

TEST(Writing, EmptyAndSingleNodeLists)
{
    TestNode *n = new TestNode;
    n->ref();
    n->children.setValue(static_cast<SoNode *>(nullptr));
    // With the default flag off the list is written even though it has no node to show.
    n->children.setDefault(FALSE);
    EXPECT_NE(qbtest::write(n).find("\tchildren []\n"), std::string::npos) << qbtest::write(n);
    // A single node goes without brackets.
    n->children.setValue(new MwWorldInfo);
    EXPECT_NE(qbtest::write(n).find("\tchildren WorldInfo {\n"), std::string::npos) << qbtest::write(n);
    n->unref();
}

TEST(Writing, SharedNodesUseDefOnceNamedOnly)
{
    TestNode *n = new TestNode;
    n->ref();
    MwWorldInfo *w = new MwWorldInfo;
    n->children.set1Value(0, w);
    n->children.set1Value(1, w);
    // Without a name there is nothing for USE to refer to, so the shared node is written out
    // twice.
    std::string text = qbtest::write(n);
    EXPECT_EQ(text.find("USE"), std::string::npos);
    // The inner find gives the first occurrence; searching on from one place past it proves a
    // second.
    EXPECT_NE(text.find("WorldInfo", text.find("WorldInfo") + 1), std::string::npos);

    w->setName("Info");
    text = qbtest::write(n);
    EXPECT_NE(text.find("DEF Info WorldInfo {"), std::string::npos) << text;
    EXPECT_NE(text.find("USE Info\n"), std::string::npos) << text;
    // Every write starts a new list: the first use is a DEF again.
    EXPECT_EQ(qbtest::write(n), text);
    n->unref();
}

TEST(Writing, DeclarationsCarryKeywordTypeAndValue)
{
    MwWorldInfo *w = new MwWorldInfo;
    w->ref();
    w->addField(new SoSFFloat, "set_x", MW_EVENT_IN, FALSE);
    SoSFLong *count = new SoSFLong;
    // A field is written with its value, so it needs a known one; the eventIn above is written by
    // name alone.
    count->setValue(0);
    w->addField(count, "count", MW_FIELD, FALSE);
    w->addField(new MwMFFloat, "weights", MW_EXPOSED_FIELD, FALSE);
    const std::string text = writeInterface(w, FALSE);
    EXPECT_NE(text.find("eventIn  SFFloat set_x\n"), std::string::npos) << text;
    EXPECT_NE(text.find("field  SFInt32 count 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("exposedField  MFFloat weights [  ]\n"), std::string::npos) << text;
    w->unref();
}
