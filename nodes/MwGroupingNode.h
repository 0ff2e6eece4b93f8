// What Group, Collision and Anchor share: the child-list operations that keep
// the VRML children field and the library child list in step, reading and
// writing. Derived classes have a `children` field and say whether they move
// lights to the front when read and hand themselves to drag sensors.
#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwChildList.h"

#include <Inventor/misc/SoNotification.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/sensors/SoFieldSensor.h>

template <class Derived>
class MwGroupingNode : public MwNode<Derived, SoSeparator> {
    using Node = MwNode<Derived, SoSeparator>;

public:
    void addChild(SoNode *node) override
    {
        const int at = list().getNum();
        list().set1Value(at, node);
        SoGroup::insertChild(node, clampToGroup(at));
        attachDragSensors();
    }

    void insertChild(SoNode *node, int index) override
    {
        list().insertSpace(index, 1);
        list().set1Value(index, node);
        SoGroup::insertChild(node, clampToGroup(index));
        attachDragSensors();
    }

    void removeChild(int index) override
    {
        if (index < 0 || index >= list().getNum())
            return;
        list().deleteValues(index, 1);
        if (index < SoGroup::getNumChildren())
            SoGroup::removeChild(index);
        attachDragSensors();
    }
    using SoSeparator::removeChild;

    void removeAllChildren() override
    {
        list().deleteValues(0);
        SoGroup::removeAllChildren();
    }

    void syncChildren()
    {
        MwRuntime::enableNotify(this, FALSE);
        MwChildList::takeRouteStatements(this, list());
        MwChildList::rebuild(this, list());
        MwRuntime::enableNotify(this, TRUE);
    }

    void attachDragSensors()
    {
        if (Derived::kHandsItselfToDragSensors)
            MwRuntime::attachDragSensors(this, list());
    }

    SbBool readInstance(SoInput *in, unsigned short) override
    {
        readingBody = true;
        if (childrenSensor)
            childrenSensor->detach();
        const SbBool ok = MwDataLink::readInstance(in);
        if (ok) {
            if (Derived::kMovesLightsFirst)
                MwRuntime::moveLightsFirst(&list());
            syncChildren();
            attachDragSensors();
        }
        if (childrenSensor)
            childrenSensor->attach(&list());
        readingBody = false;
        return ok;
    }

    // Children bound to a PROTO field are followed by the list sensor, made
    // at the first change that arrives that way (a sensor per group would
    // cost a fifth of the group).
    void notify(SoNotList *nl) override
    {
        if (listWatched && !childrenSensor && !readingBody && nl && nl->getLastField() == &list()) {
            MwFieldLink *e = this->findLinkByField(&list());
            if (e && e->isTarget()) {
                MwChildList::attachListSensor(childrenSensor, this, list());
                childrenSensor->schedule();
            }
        }
        Node::notify(nl);
    }

    void write(SoWriteAction *action) override
    {
        MwChildList::write(this, list(), action);
    }

    // Registers the family operations of the class with the dispatch.
    static void registerFamily()
    {
        const SoType t = Node::getClassTypeId();
        MwRuntime::registerCopy(t, [](SoNode *n) -> SoNode * { return static_cast<Derived *>(n)->duplicate(); });
        MwRuntime::registerAddChild(t, [](SoNode *p, SoNode *c) { static_cast<Derived *>(p)->addChild(c); });
        MwRuntime::registerSyncChildren(t, [](SoNode *n) { static_cast<Derived *>(n)->syncChildren(); });
        MwRuntime::registerClearReferences(t, [](SoNode *n) { static_cast<Derived *>(n)->removeAllChildren(); });
    }

protected:
    ~MwGroupingNode() override
    {
        // The derived part is gone: notify must not look at its list.
        listWatched = false;
        delete childrenSensor;
        SoGroup::removeAllChildren();
    }

    // Called by the derived constructor once `children` is registered: from
    // then on children changed through an IS binding rebuild the library list.
    void startListSensor() { listWatched = true; }

    // A new node of the class with `children` copied deeply (each child by its
    // own class's copy); the derived class copies its other fields.
    Derived *duplicateChildren() const
    {
        Derived *copy = new Derived;
        MwRuntime::enableNotify(copy, FALSE);
        const MwChildren &src = static_cast<const Derived *>(this)->children;
        for (int i = 0; i < src.getNum(); i++)
            copy->children.set1Value(i, MwRuntime::copyNode(src[i]));
        return copy;
    }
    static void finishDuplicate(Derived *copy)
    {
        copy->syncChildren();
        MwRuntime::enableNotify(copy, TRUE);
    }

    SoFieldSensor *childrenSensor = nullptr;
    bool listWatched = false;
    bool readingBody = false;

private:
    MwChildren &list() { return static_cast<Derived *>(this)->children; }
    int clampToGroup(int index) const
    {
        const int n = SoGroup::getNumChildren();
        return index < n ? index : n;
    }
};
