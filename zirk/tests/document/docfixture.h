#pragma once

#include "document/selectiongroup.h"
#include "document/zirkdocument.h"
#include "document/zirkfile.h"

#include "formula/kformula.h"
#include "geometry/drawstyle.h"
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

#include "tests/support/documentbytes.h"
#include "tests/support/refs.h"
#include "tests/support/warningcatcher.h"

#include <algorithm>

// Same nodes in the same order (also for two empty lists, which the list's
// own comparison hands to memcmp as null pointers).
inline bool sameRefs(const G_refs& a, const G_refs& b)
{
    return a.count() == b.count() && std::equal(a.begin(), a.end(), b.begin());
}

// A label's text in the notation the user types.
inline QString plainLabel(const G_ref* ref)
{
    return KFormula::formulaToPlain(ref->label.text());
}
