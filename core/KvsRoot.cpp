/*
 * Registers a selection node type under the name KvsKill; initClass must run before the first
 * instance.
 */
#include "core/KvsRoot.h"

#include <cstring>

SO_NODE_SOURCE(KvsRoot)

void KvsRoot::initClass()
{
    // A repeated call must not register the type twice.
    if (classTypeId != SoType::badType())
        return;
    PRIVATE_COMMON_INIT_CODE(KvsRoot, "KvsKill", &KvsRoot::createInstance, SoSelection);
}

KvsRoot::KvsRoot()
{
    SO_NODE_CONSTRUCTOR(KvsRoot);
}

KvsRoot::~KvsRoot() {}
