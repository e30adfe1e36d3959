#pragma once

// Internal consistency checks: a failed check writes a warning naming the
// expression, the source and the line, and the program goes on.
void G_assertFailed(const char* expression, const char* source, int line);

#define G_ASSERT(condition, source)                                                                          \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            G_assertFailed(#condition, source, __LINE__);                                                    \
    } while (0)
