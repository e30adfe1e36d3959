#pragma once

#include "graph/g_refs.h"

#include <QList>
#include <QString>

class ZirkConstruction;

// The sentence the construction list shows for one object: its number, role,
// type and label, status and definition, as formula text in which the
// reference characters 19000 + k stand for the label formula of refs[k].
struct ZirkSentence
{
    QString text;
    G_refs refs; // whose label formula each reference shows, in order
};

// The sentence of the object at index of the construction's allRefs. The
// role classes (needed, per level, after final) are read from the
// construction, which remembers them until it changes.
ZirkSentence zirkConstructionSentence(ZirkConstruction* construction, int index);

// Fills the lowest-numbered placeholder (%1, %2, ...) left in text with arg:
// only its first occurrence, so that a later occurrence of the same number
// waits for the next argument.
QString zirkFillPlaceholder(const QString& text, const QString& arg);

// The first reference character of sentences (19000); at most 1000 refs.
inline constexpr int zirkSentenceRefBase = 19000;
inline constexpr int zirkSentenceMaxRefs = 1000;
