#pragma once

#include "document/zirkselection.h"
#include "graph/g_assert.h"

// Which commands of the Edit, New, Measure and Transform menus make sense for
// what is selected and chosen. They only look. The ones that also depend on
// the rest of the document (undo, redo, show hidden, play) are the
// document's own.
bool canEditDelete(const ZirkSelection& selection);
bool canEditToggleLabels(const ZirkSelection& selection);
bool canEditChangeLabel(const ZirkSelection& selection);
bool canEditHide(const ZirkSelection& selection);
bool canEditChangeColor(const ZirkSelection& selection);
bool canEditChangeLinestyle(const ZirkSelection& selection);
bool canEditChangePointstyle(const ZirkSelection& selection);
bool canEditChangeFont(const ZirkSelection& selection);
bool canEditChangeNumberOfSamples(const ZirkSelection& selection);
bool canNewSegment(const ZirkSelection& selection);
bool canNewRay(const ZirkSelection& selection);
bool canNewMidpoint(const ZirkSelection& selection);
bool canNewLine(const ZirkSelection& selection);
bool canNewPerpendicular(const ZirkSelection& selection);
bool canNewCircle(const ZirkSelection& selection);
bool canNewArc(const ZirkSelection& selection);
bool canNewBisector(const ZirkSelection& selection);
bool canNewLocus(const ZirkSelection& selection);
bool canNewEndpoints(const ZirkSelection& selection);
bool canNewCenterpoint(const ZirkSelection& selection);
bool canNewIntersection(const ZirkSelection& selection);
bool canNewPolygon(const ZirkSelection& selection);
bool canNewArcSector(const ZirkSelection& selection);
bool canNewArcSegment(const ZirkSelection& selection);
bool canNewCircleInterior(const ZirkSelection& selection);
bool canMeasureDistance(const ZirkSelection& selection);
bool canMeasureLength(const ZirkSelection& selection);
bool canMeasureRadius(const ZirkSelection& selection);
bool canMeasureAngle(const ZirkSelection& selection);
bool canMeasureRatio(const ZirkSelection& selection);
bool canMeasureSlope(const ZirkSelection& selection);
bool canMeasureArea(const ZirkSelection& selection);
bool canMeasureCalculate(const ZirkSelection& selection);
bool canTransformChooseVector(const ZirkSelection& selection);
bool canTransformChooseMirror(const ZirkSelection& selection);
bool canTransformChooseCenter(const ZirkSelection& selection);
bool canTransformChooseAngle(const ZirkSelection& selection);
bool canTransformChooseRatio(const ZirkSelection& selection);
bool canTransformClearChosen(const ZirkSelection& selection);
bool canTransformTranslate(const ZirkSelection& selection);
bool canTransformReflect(const ZirkSelection& selection);
bool canTransformScale(const ZirkSelection& selection);
bool canTransformRotate(const ZirkSelection& selection);

// Reports a command called while its predicate is false, in the form of the
// internal consistency warnings, and leaves the command. ZIRK_REQUIRE asks a
// predicate above of the document's selection; ZIRK_REQUIRE_MEMBER asks one
// of the object's own.
#define ZIRK_REQUIRE_THAT(name, holds)                                                                       \
    do {                                                                                                     \
        if (!(holds)) {                                                                                      \
            G_assertFailed(#name "()", "menu", __LINE__);                                                    \
            return;                                                                                          \
        }                                                                                                    \
    } while (0)
#define ZIRK_REQUIRE(predicate) ZIRK_REQUIRE_THAT(predicate, predicate(selection()))
#define ZIRK_REQUIRE_MEMBER(predicate) ZIRK_REQUIRE_THAT(predicate, predicate())
