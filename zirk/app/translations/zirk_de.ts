<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
    <context>
        <name>G_measureObject</name>
        <message>
            <location filename="../../graph/g_valueobject.cpp" line="+172" />
            <source>Distance {%1} {%2}</source>
            <translation>Abstand {%1} {%2}</translation>
        </message>
        <message>
            <location line="+3" />
            <source>Circumference {%1}</source>
            <translation>Umfang {%1}</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Length {%1}</source>
            <translation>Länge {%1}</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Radius {%1}</source>
            <translation>Radius {%1}</translation>
        </message>
        <message>
            <location line="+3" />
            <source>Arc Angle {%1}</source>
            <translation>Bogenwinkel {%1}</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Angle {%1}{%2}{%3}</source>
            <translation>Winkel {%1}{%2}{%3}</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Ratio {%1}/{%2}</source>
            <translation>Verhältnis {%1}/{%2}</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Slope {%1}</source>
            <translation>Steigung {%1}</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Area {%1}</source>
            <translation>Fläche {%1}</translation>
        </message>
    </context>
    <context>
        <name>G_ref</name>
        <message>
            <location filename="../../graph/g_ref.cpp" line="+371" />
            <source>Point</source>
            <translation>Punkt</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Segment</source>
            <translation>Strecke</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Ray</source>
            <translation>Strahl</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Line</source>
            <translation>Gerade</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Circle</source>
            <translation>Kreis</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Arc</source>
            <translation>Bogen</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Polygon</source>
            <translation>Vieleck</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Circle Interior</source>
            <translation>Kreisinneres</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Arc Sector</source>
            <translation>Kreisausschnitt</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Arc Segment</source>
            <translation>Kreisabschnitt</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Locus</source>
            <translation>Ortslinie</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Measurement</source>
            <translation>Messwert</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Calculation</source>
            <translation>Berechnung</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Annotation</source>
            <translation>Anmerkung</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Unknown</source>
            <translation>Unbekannt</translation>
        </message>
    </context>
    <context>
        <name>G_valueObject</name>
        <message>
            <location filename="../../graph/g_valueobject.cpp" line="-98" />
            <source>undefined</source>
            <translation>undefiniert</translation>
        </message>
    </context>
    <context>
        <name>ZirkPreferencesDialog</name>
        <message>
            <location filename="../zirkpreferencesdialog.cpp" line="+23" />
            <source>ZIRK Preferences</source>
            <translation>ZIRK-Einstellungen</translation>
        </message>
        <message>
            <location line="+23" />
            <source>Background Color</source>
            <translation>Hintergrundfarbe</translation>
        </message>
        <message>
            <location line="+2" />
            <source>Default Foreground Color</source>
            <translation>Vordergrundfarbe neuer Objekte</translation>
        </message>
        <message>
            <location line="+5" />
            <source>Selection Display</source>
            <translation>Darstellung der Auswahl</translation>
        </message>
        <message>
            <location line="+3" />
            <source>Border Selection</source>
            <translation>Rahmen</translation>
        </message>
        <message>
            <location line="+2" />
            <source>Blinking Selection</source>
            <translation>Blinken</translation>
        </message>
        <message>
            <location line="+15" />
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <location line="+3" />
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
    </context>
    <context>
        <name>ZirkRecovery</name>
        <message>
            <location filename="../zirkrecovery.cpp" line="+283" />
            <source>an untitled document</source>
            <translation>ein unbenanntes Dokument</translation>
        </message>
        <message>
            <location line="+4" />
            <source>zirk ended before %1 was saved. A copy from %2 was kept.

Would you like to open it? If not, the copy is deleted.</source>
            <translation>zirk wurde beendet, bevor %1 gespeichert war. Eine Kopie von %2 wurde aufbewahrt.

Möchten Sie sie öffnen? Wenn nicht, wird die Kopie gelöscht.</translation>
        </message>
        <message>
            <location line="+4" />
            <location line="+6" />
            <source>Recover Work</source>
            <translation>Arbeit wiederherstellen</translation>
        </message>
    </context>
    <context>
        <name>ZirkRecursionDialog</name>
        <message>
            <location filename="../../document/zirkplay.cpp" line="+492" />
            <source>Will produce too many objects.</source>
            <translation>Würde zu viele Objekte erzeugen.</translation>
        </message>
        <message>
            <location line="+1" />
            <source>Will produce %1 objects.</source>
            <translation>Erzeugt %1 Objekte.</translation>
        </message>
        <message>
            <location filename="../zirkrecursiondialog.cpp" line="+22" />
            <source>Recursion</source>
            <translation>Rekursion</translation>
        </message>
        <message>
            <location line="+7" />
            <source>Enter recursion depth:</source>
            <translation>Rekursionstiefe eingeben:</translation>
        </message>
        <message>
            <location line="+15" />
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <location line="+2" />
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
    </context>
    <context>
        <name>ZirkView</name>
        <message>
            <location filename="../../document/zirkreconstrain.cpp" line="+123" />
            <source>Reconstrain %1 %2 to %3 %4</source>
            <extracomment>The point being dragged, then what it will be attached to, e.g. "Reconstrain Point A to Circle c_1"</extracomment>
            <translation>%1 %2 an %3 %4 binden</translation>
        </message>
        <message>
            <location line="+4" />
            <source>Reconstrain %1 %2 to the intersection of %3 %4 and %5 %6</source>
            <translation>%1 %2 an den Schnittpunkt von %3 %4 und %5 %6 binden</translation>
        </message>
        <message>
            <location line="+7" />
            <source>Reconstrain %1 %2 to be free</source>
            <translation>%1 %2 frei machen</translation>
        </message>
        <message>
            <location filename="../../view/zirkview.cpp" line="+405" />
            <source>Untitled</source>
            <translation>Unbenannt</translation>
        </message>
        <message>
            <location line="+143" />
            <source>Pan</source>
            <translation>Verschieben</translation>
        </message>
        <message>
            <location line="+4" />
            <source>Zoom</source>
            <translation>Zoomen</translation>
        </message>
        <message>
            <location line="+19" />
            <source>Move Selected Objects</source>
            <translation>Ausgewählte Objekte bewegen</translation>
        </message>
        <message>
            <location line="+4" />
            <location line="+4" />
            <source>Select %1 %2</source>
            <translation>%1 %2 auswählen</translation>
        </message>
        <message>
            <location line="-2" />
            <source>Deselect %1 %2</source>
            <translation>%1 %2 abwählen</translation>
        </message>
        <message>
            <location line="+4" />
            <source>Also select %1 %2</source>
            <translation>Auch %1 %2 auswählen</translation>
        </message>
        <message>
            <location line="+8" />
            <source>Move label of %1 %2</source>
            <extracomment>Pointing at a label, e.g. "Move label of Point A"</extracomment>
            <translation>Beschriftung von %1 %2 bewegen</translation>
        </message>
        <message>
            <location line="+5" />
            <source>Ready</source>
            <translation>Bereit</translation>
        </message>
    </context>
    <context>
        <name>ZirkWindow</name>
        <message>
            <location filename="../../output/zirkoutput.cpp" line="+26" />
            <source>Could not write %1: %2</source>
            <translation>%1 konnte nicht geschrieben werden: %2</translation>
        </message>
        <message>
            <location line="+233" />
            <source>unknown picture format</source>
            <translation>unbekanntes Bildformat</translation>
        </message>
        <message>
            <location line="+5" />
            <source>the picture is too large</source>
            <translation>das Bild ist zu groß</translation>
        </message>
        <message>
            <location line="+57" />
            <location line="+34" />
            <source>the drawing could not be converted</source>
            <translation>die Zeichnung ließ sich nicht umwandeln</translation>
        </message>
    </context>
</TS>
