/*
 * Checks PROTO definitions and their instances from text to scene. A definition (MwProto) keeps
 * its body apart from its children; an instance (MwProtoInstance) gets its own copies of the body,
 * bound to its fields by IS. The tests read a text into a World, take nodes by their position in
 * it, change fields and look at the copies or the written text. Definitions register their name as
 * a node type while they live, so the moment a World is released matters to several tests. Routes
 * need sensors drained before their effect shows, while IS bindings are checked straight after a
 * change.
 */
#include "core/MwProto.h"
#include "core/MwProtoInstance.h"
#include "core/MwRoute.h"
#include "core/MwScript.h"
#include "core/MwVrmlText.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/lists/SoNodeList.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

namespace {

using qbtest::flat;

// A parsed world, released at the end of the test.
struct World {
    // A text that cannot be read gives a null root, which some tests expect. The others have to
    // check root before they use child or as, since neither looks.
    explicit World(const std::string &text) : root(qbtest::parse(text)) {}
    ~World()
    {
        if (root)
            root->unref();
    }
    // Positions count every top-level statement in the order of the text, PROTOs and ROUTEs
    // included.
    SoNode *child(int i) const { return root->getChild(i); }
    template <class T>
    T *as(int i) const
    {
        // Unchecked: the caller must know from the text which type stands at i.
        return static_cast<T *>(root->getChild(i));
    }
    SoSeparator *root;
};

// open is bound twice, once to a node's own field and once to a field that a Script declares;
// panels stays unbound, which gives a field whose value reaches no body node.
const char *const kDoor =
    "PROTO Door [ exposedField SFBool open FALSE field SFInt32 panels 2 ] {\n"
    "  Collision { collide IS open }\n"
    "  Script { field SFBool on IS open }\n"
    "}\n";

SbBool boolOf(SoNode *node, const char *name)
{
    // Usable only on a program node that has an SFBool of this name; neither the lookup nor the
    // cast is checked.
    return static_cast<SoSFBool *>(MwRuntime::getDataLink(node)->findLinkByName(name)->field)->getValue();
}

}  // namespace

TEST(ProtoDefinition, ReadsRegistersAndWritesBack)
{
    // The second text has the bracket directly after the name, which must not become part of the
    // name.
    for (const char *text : {"PROTO Door [ exposedField SFBool open FALSE ] { Transform { } }",
                             "PROTO Door[ exposedField SFBool open FALSE ] { Transform { } }"}) {
        World w(text);
        ASSERT_NE(w.root, nullptr) << text;
        ASSERT_EQ(w.child(0)->getTypeId(), MwProto::getClassTypeId());
        MwProto *p = w.as<MwProto>(0);
        EXPECT_EQ(p->protoName, SbName("Door"));
        // A definition has four entries of its own, so declared fields start at index 4. The empty
        // PROTO below shows the four alone.
        ASSERT_EQ(p->entries.size(), 5u);
        EXPECT_EQ(p->entries[4]->name, SbName("open"));
        EXPECT_EQ(p->entries[4]->kind, MW_EXPOSED_FIELD);
        // The four class entries are members of the node; a declared field is not, and own tells
        // the two apart.
        EXPECT_EQ(p->entries[4]->own, 0);
        EXPECT_EQ(p->body.getLength(), 1);
        // The body node is in body but not among the children, so a definition draws nothing by
        // itself.
        EXPECT_EQ(p->getNumChildren(), 0);
        EXPECT_FALSE(p->bodyShown);
        EXPECT_GE(p->slot, 0);
        EXPECT_EQ(MwRuntime::typeFromVrmlName("Door"), p->nodeType);
        EXPECT_TRUE(p->nodeType.isDerivedFrom(MwProtoInstance::getClassTypeId()));
        // The body's part of the expected text is written from the body node itself, so the check
        // holds whatever a plain Transform writes. The next check makes sure that this part is not
        // empty.
        EXPECT_EQ(flat(qbtest::write(p)),
                  "PROTO Door [ exposedField SFBool open FALSE ] { " + flat(qbtest::write(p->body[0])) + " }");
        EXPECT_EQ(flat(qbtest::write(p->body[0])).rfind("Transform {", 0), 0u);
        // Checked again, since writing must not leave the body among the children.
        EXPECT_EQ(p->getNumChildren(), 0);
    }
    World empty("PROTO Empty [ ] { }");
    ASSERT_NE(empty.root, nullptr);
    MwProto *e = empty.as<MwProto>(0);
    EXPECT_EQ(e->protoName, SbName("Empty"));
    EXPECT_EQ(e->body.getLength(), 0);
    EXPECT_EQ(e->entries.size(), 4u);
}

TEST(ProtoDefinition, BodyNodesJoinTheChildrenOnlyWhileShown)
{
    World w("PROTO Lamp [ ] { WorldInfo { } }");
    MwProto *p = w.as<MwProto>(0);
    SoNode *hidden = new SoSeparator;
    p->addBodyNode(hidden);
    EXPECT_EQ(p->body.getLength(), 2);
    EXPECT_EQ(p->getNumChildren(), 0);
    // Takes over the WorldInfo and the separator added while hidden, so there are two children at
    // once.
    p->showBody();
    EXPECT_TRUE(p->bodyShown);
    EXPECT_EQ(p->getNumChildren(), 2);
    SoNode *shown = new SoSeparator;
    // While the body is shown, a new node has to go into both lists; otherwise it would appear
    // only after the next hide and show.
    p->addBodyNode(shown);
    EXPECT_EQ(p->body.getLength(), 3);
    EXPECT_EQ(p->getNumChildren(), 3);
    EXPECT_EQ(p->getChild(2), shown);
    p->hideBody();
    EXPECT_EQ(p->getNumChildren(), 0);
    // Hiding empties the children but keeps the body, including the node added while it was shown.
    EXPECT_EQ(p->body.getLength(), 3);
}

TEST(ProtoDefinition, CopyHasItsOwnBodyAndSlot)
{
    World w("PROTO Gate [ eventIn SFFloat set_f eventOut SFInt32 count exposedField MFString tags [ \"a\" \"b\" ]"
            " field SFInt32 width 7 ] { WorldInfo { title \"gate\" } }");
    MwProto *p = w.as<MwProto>(0);
    // Shown before the copy is made, so that the check of bodyShown on the copy means something.
    p->showBody();
    MwProto *c = static_cast<MwProto *>(MwRuntime::copyNode(p));
    ASSERT_NE(c, nullptr);
    c->ref();
    EXPECT_EQ(c->protoName, SbName("Gate"));
    ASSERT_EQ(c->entries.size(), p->entries.size());
    // The loop starts past the four class entries and compares the declared ones: set_f at 4,
    // count at 5, tags at 6 and width at 7.
    for (size_t i = 4; i < p->entries.size(); i++) {
        EXPECT_EQ(c->entries[i]->name, p->entries[i]->name);
        EXPECT_EQ(c->entries[i]->kind, p->entries[i]->kind);
        EXPECT_EQ(c->entries[i]->field->getTypeId(), p->entries[i]->field->getTypeId());
        EXPECT_EQ(c->entries[i]->own, 0);
    }
    // The declared defaults must come over with the fields: two tags, and 7 for width.
    EXPECT_EQ(static_cast<SoMFString *>(c->entries[6]->field)->getNum(), 2);
    EXPECT_EQ(static_cast<SoSFInt32 *>(c->entries[7]->field)->getValue(), 7);
    ASSERT_EQ(c->body.getLength(), 1);
    // A new node with the same text: editing the copy's body must leave the original alone.
    EXPECT_NE(c->body[0], p->body[0]);
    EXPECT_EQ(qbtest::write(c->body[0]), qbtest::write(p->body[0]));
    EXPECT_TRUE(c->bodyShown);
    // Two living definitions may not share a slot, even when they have the same name.
    EXPECT_NE(c->slot, p->slot);
    EXPECT_EQ(flat(qbtest::write(c)), flat(qbtest::write(p)));
    c->unref();
}

TEST(ProtoDeclarations, ReadIntoOneTable)
{
    // Two places are easy to misread: word has the unquoted string I, which must not be taken for
    // the start of IS, and the last name is glued to the closing bracket.
    World w("PROTO Decl [ field SFFloat f 2.5 exposedField MFString s [ \"x\" \"y\" ] eventOut SFRotation r "
            "eventIn SFBool b field SFString word I field SFInt32 k 3 eventIn SFFloat x] { }");
    ASSERT_NE(w.root, nullptr);
    MwProto *p = w.as<MwProto>(0);
    ASSERT_EQ(p->entries.size(), 11u);
    struct Expect {
        const char *name;
        int kind;
        const char *value;
    };
    // Events have no value in the text, so for r, b and x the table gives what the fresh field
    // holds: the rotation 0 0 1 0, FALSE and 0.
    const Expect table[] = {{"f", MW_FIELD, "2.5"},          {"s", MW_EXPOSED_FIELD, "[ \"x\", \"y\" ]"},
                            {"r", MW_EVENT_OUT, "0 0 1 0"}, {"b", MW_EVENT_IN, "FALSE"},
                            {"word", MW_FIELD, "\"I\""},    {"k", MW_FIELD, "3"},
                            {"x", MW_EVENT_IN, "0"}};
    for (size_t i = 0; i < 7; i++) {
        // Row i of the table belongs to entry 4 + i, past the class entries.
        MwFieldLink *e = p->entries[4 + i];
        EXPECT_EQ(e->name, SbName(table[i].name));
        EXPECT_EQ(e->kind, table[i].kind) << table[i].name;
        EXPECT_EQ(e->isName().getLength(), 0) << table[i].name;
        SbString v;
        e->field->get(v);
        EXPECT_EQ(flat(v.getString()), flat(table[i].value)) << table[i].name;
    }
    EXPECT_EQ(static_cast<SoMFString *>(p->entries[5]->field)->getNum(), 2);

    // IS inside a body Script binds and reads no default.
    World bound("PROTO Lit [ field SFBool active TRUE ] { Script { field SFBool on IS active field SFInt32 n 4 } }");
    // After IS active the reader must go straight on with the next declaration; n having 4 proves
    // that nothing was swallowed.
    ASSERT_NE(bound.root, nullptr);
    MwScript *s = static_cast<MwScript *>(bound.as<MwProto>(0)->body[0]);
    MwFieldLink *on = s->findLinkByName("on");
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->isName(), SbName("active"));
    EXPECT_EQ(on->kind, MW_FIELD);
    EXPECT_EQ(static_cast<SoSFInt32 *>(s->findLinkByName("n")->field)->getValue(), 4);

    // A declaration with an unknown field type fails the whole read, not just the one PROTO.
    World bad("PROTO Bad [ field SFNodeX n NULL ] { }");
    EXPECT_EQ(bad.root, nullptr);
}

TEST(ProtoInstance, CarriesInterfaceAndBoundBodyCopies)
{
    // Child 0 is the PROTO, child 1 the instance and child 2 a Group that uses the same instance
    // again, which is needed for the USE check below.
    World w(std::string(kDoor) + "DEF Front Door { open TRUE }\n Group { children [ USE Front ] }");
    ASSERT_NE(w.root, nullptr);
    MwProto *p = w.as<MwProto>(0);
    MwProtoInstance *d = w.as<MwProtoInstance>(1);
    ASSERT_TRUE(d->isOfType(MwProtoInstance::getClassTypeId()));
    EXPECT_EQ(d->getTypeId(), p->nodeType);
    EXPECT_EQ(MwRuntime::getDataLink(d), static_cast<MwDataLink *>(d));
    EXPECT_EQ(d->getProto(), p);
    EXPECT_TRUE(d->isListedIn(p));
    // Four internal entries, then open and panels in the order in which they are declared.
    ASSERT_EQ(d->entries.size(), 6u);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(d->entries[i]->kind, MW_INTERNAL);
    EXPECT_EQ(d->entries[4]->name, SbName("open"));

    // The body copies follow the instance's value.
    ASSERT_EQ(d->getNumChildren(), 2);
    EXPECT_NE(d->getChild(0), p->body[0]);
    // The declared default is FALSE, so TRUE in both copies can only have come from the instance's
    // own value.
    EXPECT_TRUE(boolOf(d->getChild(0), "collide"));
    EXPECT_TRUE(boolOf(d->getChild(1), "on"));
    // No sensors are drained before the checks: a binding has to carry the change at once.
    static_cast<SoSFBool *>(d->getField("open"))->setValue(FALSE);
    EXPECT_FALSE(boolOf(d->getChild(0), "collide"));
    EXPECT_FALSE(boolOf(d->getChild(1), "on"));
    // Put back, because the text expected below has open TRUE; at its default the field would be
    // left out.
    static_cast<SoSFBool *>(d->getField("open"))->setValue(TRUE);

    // Name and values only; met again, USE.
    EXPECT_EQ(flat(qbtest::write(d)), "DEF Front Door { open TRUE }");
    // mwWriteVrml takes an array of node pointers; the address of root serves as an array of one.
    const std::string all = flat(mwWriteVrml(reinterpret_cast<SoNode *const *>(&w.root), 1));
    EXPECT_NE(all.find("DEF Front Door { open TRUE }"), std::string::npos) << all;
    EXPECT_NE(all.find("USE Front"), std::string::npos) << all;
    // The first and the last occurrence are the same one, so neither the instance nor its USE
    // wrote out the body copies.
    EXPECT_EQ(all.find("collide"), all.rfind("collide")) << all;  // only in the PROTO

    // Unchanged values are not written.
    World plain(std::string(kDoor) + "Door { }");
    EXPECT_EQ(flat(qbtest::write(plain.child(1))), "Door { }");

    // Without its PROTO the instance writes nothing.
    w.root->removeChild(0);
    EXPECT_EQ(d->getProto(), nullptr);
    EXPECT_EQ(flat(qbtest::write(d)), "");
    EXPECT_EQ(d->getNumChildren(), 2);
}

TEST(ProtoInstance, RoutesSurviveRebuildsByFieldName)
{
    // Two routes lead into open, one leads out of it and one goes into panels, so that a rebuild
    // has both directions and a shared target to restore.
    World w(std::string(kDoor) +
            "DEF D Door { }\n"
            "DEF A Script { eventOut SFBool o eventOut SFBool p }\n"
            "DEF B Script { eventIn SFBool i }\n"
            "ROUTE A.o TO D.open\nROUTE A.p TO D.open\nROUTE D.open TO B.i\nROUTE A.p TO D.panels\n");
    ASSERT_NE(w.root, nullptr);
    MwProto *p = w.as<MwProto>(0);
    MwProtoInstance *d = w.as<MwProtoInstance>(1);
    std::vector<MwRoute *> routes;
    // Children 0 to 3 are the PROTO, D, A and B; the routes follow in the order of the text.
    for (int i = 4; i < w.root->getNumChildren(); i++)
        routes.push_back(w.as<MwRoute>(i));
    ASSERT_EQ(routes.size(), 4u);
    for (MwRoute *r : routes)
        ASSERT_NE(r->getToField(), nullptr);

    p->updateInstances();
    // Fetched after the rebuild, because a rebuild may replace the instance's fields and a pointer
    // from before could be stale.
    SoField *open = d->getField("open");
    EXPECT_EQ(routes[0]->getToField(), open);
    EXPECT_EQ(routes[1]->getToField(), open);
    EXPECT_EQ(routes[2]->getFromField(), open);
    EXPECT_EQ(routes[3]->getToField(), d->getField("panels"));
    // A.o and A.p come in and D.open to B.i goes out; a rebuild that joined a route twice or lost
    // one would change these counts.
    EXPECT_EQ(d->findLinkByName("open")->incoming().getNum(), 2);
    EXPECT_EQ(d->findLinkByName("open")->outgoing().getNum(), 1);

    // An edit that drops "panels" and keeps "open".
    p->clearDeclarations();
    p->addDeclaration(2, "SFBool", "open", "FALSE");
    p->updateInstances();
    EXPECT_EQ(routes[0]->getToField(), d->getField("open"));
    EXPECT_EQ(routes[2]->getFromField(), d->getField("open"));
    // No field has this name any more, so the route stays in the world but has no target.
    EXPECT_EQ(routes[3]->getToField(), nullptr);
}

// A body node whose text cannot be read back.
class ProtoUnreadable : public MwNode<ProtoUnreadable, SoNode> {
public:
    // The class adds no fields; only its write matters.
    ProtoUnreadable() { finishConstruction(); }
    void write(SoWriteAction *action) override
    {
        // A write goes over the node twice, and the first pass only counts; text belongs in the
        // second.
        if (countingPass(action))
            return;
        // Names a node type that does not exist, so the body reads well as part of the PROTO but
        // its written text cannot be read back for an instance.
        action->getOutput()->write("NoSuchNodeType { }\n");
    }
};

TEST(ProtoInstance, NoFixedLimitsAndFailedBodiesFailTheRead)
{
    // Sixty definitions, each with its own default, then sixty instances: instance i stands at
    // child 60 + i and must find definition i and the value i. A mix-up between definitions would
    // show in the number.
    std::string many;
    for (int i = 0; i < 60; i++)
        many += "PROTO P" + std::to_string(i) + " [ field SFInt32 n " + std::to_string(i) + " ] { WorldInfo { } }\n";
    for (int i = 0; i < 60; i++)
        many += "P" + std::to_string(i) + " { }\n";
    World w(many);
    ASSERT_NE(w.root, nullptr);
    ASSERT_EQ(w.root->getNumChildren(), 120);
    for (int i = 0; i < 60; i++) {
        MwProtoInstance *inst = w.as<MwProtoInstance>(60 + i);
        ASSERT_EQ(inst->getProto(), w.as<MwProto>(i)) << i;
        EXPECT_EQ(static_cast<SoSFInt32 *>(inst->getField("n"))->getValue(), i);
        EXPECT_EQ(inst->getNumChildren(), 1);
    }

    // A body text of more than 1 MB.
    std::string points;
    // A point takes about 27 characters once i has five digits, so 60000 of them make some 1.6
    // million, well over the 1 MB (1048576) asserted below.
    for (int i = 0; i < 60000; i++)
        points += std::to_string(i) + ".25 " + std::to_string(i) + ".5 -" + std::to_string(i) + ".75 ";
    World big("PROTO Big [ ] { Coordinate { point [ " + points + "] } }\nBig { }");
    ASSERT_NE(big.root, nullptr);
    const std::string bodyText = qbtest::write(big.as<MwProto>(0)->body[0]);
    ASSERT_GT(bodyText.size(), 1u << 20);
    MwProtoInstance *b = big.as<MwProtoInstance>(1);
    ASSERT_EQ(b->getNumChildren(), 1);
    // Comparing the whole text shows that the copy was not cut short anywhere.
    EXPECT_EQ(qbtest::write(b->getChild(0)), bodyText);

    // The class must be registered before the text that names it is read; otherwise the PROTO
    // itself would fail and the copy would not be tested.
    ProtoUnreadable::initClass("ProtoUnreadable", "ProtoUnreadable");
    qbtest::clearMessages();
    World failed("PROTO Broken [ ] { ProtoUnreadable { } }\nBroken { }");
    // The definition is readable, but the instance cannot get its body, and that fails the whole
    // world.
    EXPECT_EQ(failed.root, nullptr);
}

TEST(ProtoInstance, DefinitionsOfOneNameInTwoWorldsStayApart)
{
    // Made with new so that the second world can be deleted while the first is still in use. The
    // two definitions have different fields and titles, so any mix-up shows.
    auto *first = new World("PROTO Door [ field SFInt32 a 1 ] { WorldInfo { title \"A\" } }\nDoor { a 5 }");
    auto *second = new World("PROTO Door [ field SFInt32 b 2 ] { WorldInfo { title \"B\" } }\nDoor { b 6 }");
    ASSERT_NE(first->root, nullptr);
    ASSERT_NE(second->root, nullptr);
    MwProto *protoA = first->as<MwProto>(0);
    MwProtoInstance *a = first->as<MwProtoInstance>(1);
    MwProtoInstance *b = second->as<MwProtoInstance>(1);
    // Although the second world took over the name Door, the first instance must still belong to
    // its own definition.
    EXPECT_EQ(a->getProto(), protoA);
    EXPECT_EQ(b->getProto(), second->as<MwProto>(0));
    EXPECT_NE(a->getField("a"), nullptr);
    EXPECT_NE(b->getField("b"), nullptr);

    // A rebuild returns the values to the defaults.
    protoA->updateInstances();
    ASSERT_NE(a->getField("a"), nullptr);
    EXPECT_EQ(a->getField("b"), nullptr);
    EXPECT_EQ(static_cast<SoSFInt32 *>(a->getField("a"))->getValue(), 1);
    // Set away from the default, so the copy below shows that it takes the value and not just the
    // declaration.
    static_cast<SoSFInt32 *>(a->getField("a"))->setValue(5);
    MwProtoInstance *copy = static_cast<MwProtoInstance *>(MwRuntime::copyNode(a));
    ASSERT_NE(copy, nullptr);
    copy->ref();
    EXPECT_EQ(copy->getProto(), protoA);
    EXPECT_EQ(static_cast<SoSFInt32 *>(copy->getField("a"))->getValue(), 5);
    EXPECT_NE(flat(qbtest::write(copy->getChild(0))).find("\"A\""), std::string::npos);

    // The second world goes: the first one's instances keep working and the
    // name builds its definition again.
    delete second;
    // The value differs from the default of 1, so it is written; b from the deleted world must not
    // appear.
    EXPECT_EQ(flat(qbtest::write(a)), "Door { a 5 }");
    // While both worlds lived, the name stood for the later definition; now it has to lead back to
    // the first.
    SoNode *more = qbtest::parseOne("Door { a 9 }");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(static_cast<MwProtoInstance *>(more)->getProto(), protoA);
    // These nodes are instances of protoA, so they go before its world does. After that no
    // definition is left and the name must be unknown.
    more->unref();
    copy->unref();
    delete first;
    EXPECT_EQ(MwRuntime::typeFromVrmlName("Door"), SoType::badType());
}

TEST(ProtoInstance, ActionsTraverseTheBodyCopies)
{
    World w("PROTO Crate [ ] { Shape { geometry Box { size 2 4 6 } } }\nCrate { }");
    ASSERT_NE(w.root, nullptr);
    SoGetBoundingBoxAction bbox(SbViewportRegion(100, 100));
    // The definition does not count towards the box, as its body is not among its children; the
    // size comes from the body copy in the instance.
    bbox.apply(w.root);
    const SbBox3f box = bbox.getBoundingBox();
    ASSERT_FALSE(box.isEmpty());
    float dx, dy, dz;
    box.getSize(dx, dy, dz);
    // The Box is 2 by 4 by 6, so a height of 4 also shows that the values were not mixed up or
    // replaced by a default cube.
    EXPECT_NEAR(dy, 4.0f, 1e-4f);
}

TEST(ProtoInstance, NodeListDefaultIsSharedAsReadAndNotWritten)
{
    // Three cases: a default whose two entries are one node, an instance that keeps that default,
    // and an instance with a list of its own.
    World w("PROTO Kit [ field MFNode parts [ DEF Y Group { } USE Y ] ] { Group { children IS parts } }\n"
            "Kit { }\n"
            "Kit { parts [ DEF K Group { } ] }\n");
    ASSERT_NE(w.root, nullptr);
    const SoMFNode *parts =
        static_cast<const SoMFNode *>(MwRuntime::getDataLink(w.child(1))->findLinkByName("parts")->field);
    ASSERT_EQ(parts->getNum(), 2);
    EXPECT_EQ((*parts)[0], (*parts)[1]);   // one Group, used twice
    // The instance has a filled list, but it is the declared default, so the text stays empty.
    EXPECT_EQ(flat(qbtest::write(w.child(1))), "Kit { }");
    EXPECT_EQ(flat(qbtest::write(w.child(2))), "Kit { parts DEF K Group { children [] } }");
}

// --- many and deep PROTOs -------------------------------------------------------------

namespace {
// Builds names such as Many7 or C7 from a prefix and a number.
std::string numbered(const char *prefix, int i) { return prefix + std::to_string(i); }
}  // namespace

// A PROTO name is one node type however often worlds defining it are read:
// the library's type table is small and gives nothing back.
TEST(ProtoTypes, ReadingAgainTakesTheSameType)
{
    const std::string text = "PROTO Again [ field SFFloat f 1 ] { Group { } }\nAgain { f 2 }\n";
    SoType first;
    int types = 0;
    for (int i = 0; i < 300; i++) {
        World w(text);
        ASSERT_NE(w.root, nullptr);
        // Only the first pass records the type and the size of the library's type table, at a
        // point where a single world has been read; the inner world and the later passes must add
        // nothing.
        if (i == 0) {
            first = w.child(1)->getTypeId();
            types = SoType::getNumTypes();
        }
        EXPECT_EQ(w.child(1)->getTypeId(), first);
        // Several definitions of the name alive at once share it too.
        World inner(text);
        ASSERT_NE(inner.root, nullptr);
        EXPECT_EQ(inner.child(1)->getTypeId(), first);
        EXPECT_EQ(inner.as<MwProtoInstance>(1)->getProto(), inner.as<MwProto>(0));
    }
    // By now 600 worlds have been read and the table is as large as after the first.
    EXPECT_EQ(SoType::getNumTypes(), types);
    // With every definition gone the name is no node type.
    EXPECT_EQ(MwRuntime::typeFromVrmlName("Again"), SoType::badType());
    // The name alone must no longer read, even though its type is still in the library's table.
    EXPECT_EQ(qbtest::parse("Again { }"), nullptr);
}

// More PROTOs than ever had creation functions of their own, declared one
// after the other (no nesting), and an instance of the last.
TEST(ProtoTypes, ThousandsOfDeclarationsRead)
{
    std::string text;
    for (int i = 0; i < 4200; i++)
        text += "PROTO " + numbered("Many", i) + " [ field SFInt32 n 0 ] { Switch { whichChoice IS n } }\n";
    text += "Many4199 { n 3 }\n";
    World w(text);
    ASSERT_NE(w.root, nullptr);
    // 4200 definitions and one instance: the definitions are children 0 to 4199, so the instance
    // is child 4200.
    ASSERT_EQ(w.root->getNumChildren(), 4201);
    MwProtoInstance *inst = w.as<MwProtoInstance>(4200);
    EXPECT_EQ(inst->getProto(), w.as<MwProto>(4199));
    ASSERT_EQ(inst->getNumChildren(), 1);
    SoNode *body = inst->getChild(0);
    // The default of n is 0, so a 3 in the Switch shows that the value passed through the binding
    // of the last definition.
    EXPECT_EQ(static_cast<SoSFInt32 *>(MwRuntime::getDataLink(body)->findLinkByName("whichChoice")->field)->getValue(),
              3);
}

// Each PROTO's body an instance of the one before: a value passes down the
// whole chain, and an IS name inside a nested instance's body stays bound to
// that instance, not to an outer one with a field of the same name.
TEST(ProtoChain, ValuesPassDownAndNestedBindingsStayInside)
{
    // The definitions C0 to C99 are children 0 to 99 and Apart is child 100; the two instances are
    // children 101 and 102.
    std::string text = "PROTO C0 [ exposedField SFInt32 n 0 ] { Switch { whichChoice IS n } }\n";
    for (int i = 1; i < 100; i++)
        text += "PROTO " + numbered("C", i) + " [ exposedField SFInt32 n 0 ] { " + numbered("C", i - 1) +
                " { n IS n } }\n";
    text += "PROTO Apart [ exposedField SFInt32 n 5 ] { C0 { } }\n";
    text += "C99 { n 7 }\nApart { n 9 }\n";
    World w(text);
    ASSERT_NE(w.root, nullptr);
    // Goes down through first children as long as the node is an instance with a body, then reads
    // whichChoice there. On C99 that takes a hundred steps to reach the Switch of C0.
    auto innermost = [](SoNode *node) {
        while (node->isOfType(MwProtoInstance::getClassTypeId()) && static_cast<SoGroup *>(node)->getNumChildren() > 0)
            node = static_cast<SoGroup *>(node)->getChild(0);
        return static_cast<SoSFInt32 *>(MwRuntime::getDataLink(node)->findLinkByName("whichChoice")->field)->getValue();
    };
    EXPECT_EQ(innermost(w.child(101)), 7);
    EXPECT_EQ(innermost(w.child(102)), 0);   // C0's own default: Apart's n is not passed on
    // The inner instances are body copies and must leave no trace in the text of the outer one.
    EXPECT_EQ(flat(qbtest::write(w.child(101))), "C99 { n 7 }");

    // A body shown in the view draws its instances as the world does.
    MwProto *last = w.as<MwProto>(99);
    last->showBody();
    ASSERT_EQ(last->getNumChildren(), 1);
    // Within the definition no instance supplies a value, so the declared default of 0 comes down
    // the chain.
    EXPECT_EQ(innermost(last->getChild(0)), 0);
    EXPECT_GT(static_cast<SoGroup *>(last->getChild(0))->getNumChildren(), 0);
}

// Instances built one after another from one body text: a PROTO declared in
// the body makes a new node name while the first copy is read, and every
// copy is its own, bound to its own instance.
TEST(ProtoInstance, EachInstanceHasItsOwnBodyCopy)
{
    // The instances have on as TRUE, FALSE and TRUE. The first and the third are alike on purpose:
    // if they shared a copy, the change made to the third would show in the first.
    World w("PROTO Outer [ exposedField SFBool on TRUE ] {\n"
            "  PROTO Inner [ exposedField SFBool flag FALSE ] { Collision { collide IS flag } }\n"
            "  Inner { flag IS on }\n"
            "}\n"
            "Outer { }\nOuter { on FALSE }\nOuter { }\n");
    ASSERT_NE(w.root, nullptr);
    // The PROTO Outer and three instances; Inner is declared inside the body and must not turn up
    // at the top level of the world.
    ASSERT_EQ(w.root->getNumChildren(), 4);
    auto collide = [&](int i) {
        SoGroup *outer = w.as<SoGroup>(i);
        // The Inner instance is the last node of the body, so it is taken from the end and the
        // check does not depend on whether the nested PROTO has a child of its own.
        SoNode *inner = outer->getChild(outer->getNumChildren() - 1);
        EXPECT_TRUE(inner->isOfType(MwProtoInstance::getClassTypeId())) << i;
        return boolOf(static_cast<SoGroup *>(inner)->getChild(0), "collide");
    };
    EXPECT_TRUE(collide(1));
    EXPECT_FALSE(collide(2));
    EXPECT_TRUE(collide(3));
    static_cast<SoSFBool *>(w.as<MwProtoInstance>(3)->getField("on"))->setValue(FALSE);
    EXPECT_FALSE(collide(3));
    // The third instance has just been switched to FALSE; the first must keep its own value.
    EXPECT_TRUE(collide(1));
    EXPECT_NE(w.as<SoGroup>(1)->getChild(0), w.as<SoGroup>(3)->getChild(0));
}

// ROUTEs of the body join the nodes of the instance's own copy: an event in
// one instance reaches its own target only, with bodies of one node (the
// route inside it) and of several top-level nodes.
TEST(ProtoInstance, BodyRoutesStayInsideEachInstance)
{
    struct Case {
        const char *body;
        int target;   // top-level body node that holds the target (B)
    };
    // In the first case A and B are top-level nodes of the body, so B is child 1 of the instance.
    // In the second everything is inside one Transform, child 0, and B has to be looked up in its
    // children field.
    const Case cases[] = {
        {"DEF A Switch { whichChoice IS n }\nDEF B Switch { }\nROUTE A.whichChoice TO B.set_whichChoice", 1},
        {"Transform { children [ DEF A Switch { whichChoice IS n } DEF B Switch { } ]\n"
         "  ROUTE A.whichChoice TO B.set_whichChoice }",
         0},
    };
    SoSFBool *testMode = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"));
    ASSERT_NE(testMode, nullptr);
    testMode->setValue(TRUE);   // routes carry events in test mode only
    for (const Case &c : cases) {
        // Child 0 is the PROTO and children 1 and 2 are the instances. n starts at -1, so a target
        // still at -1 has had no event.
        World w(std::string("PROTO Relay [ exposedField SFInt32 n -1 ] {\n") + c.body + "\n}\nRelay { }\nRelay { }\n");
        ASSERT_NE(w.root, nullptr) << c.body;
        auto target = [&](int i) {
            SoNode *node = w.as<SoGroup>(i)->getChild(c.target);
            if (c.target == 0) {   // B inside the Transform
                const SoMFNode *kids =
                    static_cast<const SoMFNode *>(MwRuntime::getDataLink(node)->findLinkByName("children")->field);
                // B is the second entry of the Transform's children, after A.
                node = (*kids)[1];
            }
            return static_cast<SoSFInt32 *>(MwRuntime::getDataLink(node)->findLinkByName("whichChoice")->field)
                ->getValue();
        };
        // The value goes by IS from n to A and from there by the route to B, so the 4 expected
        // below has travelled both ways.
        static_cast<SoSFInt32 *>(w.as<MwProtoInstance>(2)->getField("n"))->setValue(4);
        // Routes deliver through sensors, so the event has not arrived until these have run.
        qbtest::drainSensors();
        EXPECT_EQ(target(2), 4) << c.body;
        EXPECT_EQ(target(1), -1) << c.body;
        // Now the other way round: the 2 must reach the first instance's target while the second
        // keeps its 4.
        static_cast<SoSFInt32 *>(w.as<MwProtoInstance>(1)->getField("n"))->setValue(2);
        qbtest::drainSensors();
        EXPECT_EQ(target(1), 2) << c.body;
        EXPECT_EQ(target(2), 4) << c.body;
    }
    // The field is global to the process, so it is switched back for the tests that follow;
    // sensors still waiting are then run.
    testMode->setValue(FALSE);
    qbtest::drainSensors();
}

// An IS inside a node given as a nested instance's field value names the
// interface of the PROTO whose body holds it, in every instance.
TEST(ProtoInstance, BindingsInsideNestedInstanceValues)
{
    // on belongs to Outer and is named inside a value handed to Inner, whose own interface has no
    // field of that name. The instances are children 2 and 3.
    World w("PROTO Inner [ exposedField MFNode parts [ ] ] { Group { children IS parts } }\n"
            "PROTO Outer [ exposedField SFBool on TRUE ] { Inner { parts [ Collision { collide IS on } ] } }\n"
            "Outer { on FALSE }\nOuter { }\n");
    ASSERT_NE(w.root, nullptr);
    auto collision = [&](int i) {
        // The Inner instance is the sole body node of Outer; its parts field is expected to hold
        // exactly the Collision.
        SoNode *inner = w.as<SoGroup>(i)->getChild(0);
        const SoMFNode *parts =
            static_cast<const SoMFNode *>(MwRuntime::getDataLink(inner)->findLinkByName("parts")->field);
        EXPECT_EQ(parts->getNum(), 1) << i;
        // Gives null instead of reading past the list; the assertions below stop the test then,
        // because boolOf would follow the pointer.
        return parts->getNum() == 1 ? (*parts)[0] : nullptr;
    };
    ASSERT_NE(collision(2), nullptr);
    ASSERT_NE(collision(3), nullptr);
    // A common Collision could not follow two different values of on.
    EXPECT_NE(collision(2), collision(3));
    EXPECT_FALSE(boolOf(collision(2), "collide"));
    EXPECT_TRUE(boolOf(collision(3), "collide"));
    static_cast<SoSFBool *>(w.as<MwProtoInstance>(3)->getField("on"))->setValue(FALSE);
    EXPECT_FALSE(boolOf(collision(3), "collide"));
    // Both instances have now been switched, in opposite directions, and each must have moved only
    // its own Collision.
    static_cast<SoSFBool *>(w.as<MwProtoInstance>(2)->getField("on"))->setValue(TRUE);
    EXPECT_TRUE(boolOf(collision(2), "collide"));
    EXPECT_FALSE(boolOf(collision(3), "collide"));
}

// A body copy keeps the body's order (a light after other nodes stays
// there) and its IS bindings.
TEST(ProtoInstance, BodyCopyKeepsOrderAndBindings)
{
    World w("PROTO Lamp [ exposedField SFBool lit TRUE ] { Group { } DirectionalLight { on IS lit } }\n"
            "Lamp { lit FALSE }\n");
    ASSERT_NE(w.root, nullptr);
    MwProtoInstance *lamp = w.as<MwProtoInstance>(1);
    ASSERT_EQ(lamp->getNumChildren(), 2);
    // The first copy has the type of the first body node, the Group, so the light was not moved to
    // the front.
    EXPECT_EQ(lamp->getChild(0)->getTypeId(), lamp->getProto()->body[0]->getTypeId());
    SoNode *light = lamp->getChild(1);
    // lit was given as FALSE in the text against a default of TRUE, so the copy was bound when it
    // was read.
    EXPECT_FALSE(boolOf(light, "on"));
    static_cast<SoSFBool *>(lamp->getField("lit"))->setValue(TRUE);
    EXPECT_TRUE(boolOf(light, "on"));
}

// Text in the body's strings reaches every copy as it is: line breaks,
// blanks after them, escaped quotes and backslashes.
TEST(ProtoInstance, BodyStringsReachTheCopiesUnchanged)
{
    // After C++ has taken its own escapes, the title has two line breaks, four blanks, a tab, an
    // escaped quote and an escaped backslash.
    World w("PROTO Note [ ] { WorldInfo { title \"one\n    two \\\" \\\\\n\tthree\" info [ \"  a\", \"b\n  c\" ] } }\n"
            "Note { }\n");
    ASSERT_NE(w.root, nullptr);
    MwProtoInstance *note = w.as<MwProtoInstance>(1);
    ASSERT_EQ(note->getNumChildren(), 1);
    MwDataLink *copy = MwRuntime::getDataLink(note->getChild(0));
    MwDataLink *body = MwRuntime::getDataLink(note->getProto()->body[0]);
    // get gives the value of any field as text, so the same comparison serves the single title and
    // the list in info.
    for (const char *name : {"title", "info"}) {
        SbString got, want;
        copy->findLinkByName(name)->field->get(got);
        body->findLinkByName(name)->field->get(want);
        EXPECT_EQ(std::string(got.getString()), std::string(want.getString())) << name;
    }
    SbString title;
    body->findLinkByName("title")->field->get(title);
    // Two strings altered in the same way would still be equal; this checks the body's title
    // against the blanks of the source text.
    EXPECT_NE(std::string(title.getString()).find("\n    two"), std::string::npos) << title.getString();
}

// A PROTO named like one of the program's own node types (or ROUTE) stands
// for it in its world only: once that world is gone the name reads as the
// program's type again.
TEST(ProtoTypes, ANameTakenFromTheProgramIsGivenBack)
{
    for (const char *name : {"ROUTE", "Transform", "Box"}) {
        {
            // The inner block ends this world, and with it the definition, before the next text is
            // read.
            World taken(std::string("PROTO ") + name + " [ ] { Group { } }\n");
            ASSERT_NE(taken.root, nullptr) << name;
        }
        // The text uses all three words, ROUTE, Transform and Box, in their ordinary sense, so it
        // serves whichever name had been taken.
        World w("DEF T TimeSensor { }\nDEF S Transform { children Shape { geometry Box { } } }\n"
                "ROUTE T.isActive TO S.set_children\n");
        ASSERT_NE(w.root, nullptr) << name;
        ASSERT_EQ(w.root->getNumChildren(), 3) << name;
        EXPECT_EQ(w.child(1)->getTypeId(), MwRuntime::typeFromVrmlName("Transform")) << name;
        // The type found by name could itself still be the one of the PROTO, so it is also checked
        // that this is no instance.
        EXPECT_FALSE(w.child(1)->isOfType(MwProtoInstance::getClassTypeId())) << name;
        ASSERT_TRUE(MwRuntime::isRoute(w.child(2))) << name;
        const std::string all = flat(mwWriteVrml(reinterpret_cast<SoNode *const *>(&w.root), 1));
        EXPECT_NE(all.find("geometry Box"), std::string::npos) << name << ": " << all;
    }
}

// A body field bound by IS follows its instance field wherever the value
// comes from: the instance's text, a copy of the instance, a later change,
// through a nested instance and into a Material's list from a single colour.
TEST(ProtoInstance, BodyFieldsFollowTheInstanceFromReadCopyAndChange)
{
    // The colour goes from col of Out to c of In and on to the Material, where a single colour
    // becomes a list of one. The two instances change one value each and leave the other at its
    // default.
    World w("PROTO In [ exposedField SFColor c 0 0 0 exposedField SFBool on TRUE ] {\n"
            "  Shape { appearance Appearance { material Material { diffuseColor IS c } } }\n"
            "  Collision { collide IS on }\n"
            "}\n"
            "PROTO Out [ exposedField SFColor col 1 0 0 exposedField SFBool on TRUE ] { In { c IS col on IS on } }\n"
            "Out { col 0 1 0 }\nOut { on FALSE }\n");
    ASSERT_NE(w.root, nullptr);
    auto field = [](SoNode *node, const char *name) { return MwRuntime::getDataLink(node)->findLinkByName(name)->field; };
    // The Material's first colour and the Collision's collide under an Out.
    auto body = [&](SoNode *out) {
        // The first child of an Out is its In instance, whose body has the Shape at 0 and the
        // Collision at 1.
        SoGroup *in = static_cast<SoGroup *>(static_cast<SoGroup *>(out)->getChild(0));
        SoNode *appearance = static_cast<SoSFNode *>(field(in->getChild(0), "appearance"))->getValue();
        SoNode *material = static_cast<SoSFNode *>(field(appearance, "material"))->getValue();
        const SoMFColor *colours = static_cast<SoMFColor *>(field(material, "diffuseColor"));
        EXPECT_EQ(colours->getNum(), 1);
        // With an empty list the result is a colour that none of the checks expects, so the
        // comparison fails without reading past the end.
        return std::make_pair(colours->getNum() > 0 ? (*colours)[0] : SbColor(-1, -1, -1),
                              boolOf(in->getChild(1), "collide"));
    };
    using Seen = std::pair<SbColor, SbBool>;
    // Green was given in the text and TRUE is the default; in the second instance it is the colour
    // that comes from the default, red.
    EXPECT_EQ(body(w.child(2)), Seen(SbColor(0, 1, 0), TRUE));
    EXPECT_EQ(body(w.child(3)), Seen(SbColor(1, 0, 0), FALSE));

    // Only the colour is changed here and only the switch next, to show that one binding does not
    // disturb the other.
    static_cast<SoSFColor *>(field(w.child(2), "col"))->setValue(0, 0, 1);
    EXPECT_EQ(body(w.child(2)), Seen(SbColor(0, 0, 1), TRUE));
    static_cast<SoSFBool *>(field(w.child(2), "on"))->setValue(FALSE);
    EXPECT_EQ(body(w.child(2)), Seen(SbColor(0, 0, 1), FALSE));
    // The second instance was not touched, so it must still show what it was read with.
    EXPECT_EQ(body(w.child(3)), Seen(SbColor(1, 0, 0), FALSE));

    SoNode *copy = MwRuntime::copyNode(w.child(3));
    ASSERT_NE(copy, nullptr);
    copy->ref();
    // The copied instance must pass its values down to its own body, not just hold them in its
    // fields.
    EXPECT_EQ(body(copy), Seen(SbColor(1, 0, 0), FALSE));
    static_cast<SoSFBool *>(field(copy, "on"))->setValue(TRUE);
    static_cast<SoSFColor *>(field(copy, "col"))->setValue(1, 1, 0);
    EXPECT_EQ(body(copy), Seen(SbColor(1, 1, 0), TRUE));
    // The copy was changed in both values; the instance it was made from must show neither change.
    EXPECT_EQ(body(w.child(3)), Seen(SbColor(1, 0, 0), FALSE));
    copy->unref();
}
