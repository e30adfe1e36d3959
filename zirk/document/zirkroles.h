#pragma once

#include "graph/g_ref.h"

// The role of a node of a construction, from its two role bits: given
// (given only), final (final only), initial (both) or normal (neither).
inline bool isGiven(const G_ref* x)
{
    return x->given && !x->final;
}
inline bool isFinal(const G_ref* x)
{
    return x->final && !x->given;
}
inline bool isInitial(const G_ref* x)
{
    return x->given && x->final;
}
inline bool isNormal(const G_ref* x)
{
    return !x->given && !x->final;
}
