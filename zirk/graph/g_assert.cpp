/*
 * Reports a failed G_ASSERT as a warning only; nothing stops execution.
 */
#include "graph/g_assert.h"

#include <QtGlobal>

void G_assertFailed(const char* expression, const char* source, int line)
{
    qWarning("ASSERT: \"%s\" in %s (%d)", expression, source, line);
}
