<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>G_measureObject</name>
    <message>
        <location filename="../../graph/g_valueobject.cpp" line="+186"/>
        <source>Distance {%1} {%2}</source>
        <translation>Abstand {%1} {%2}</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Circumference {%1}</source>
        <translation>Umfang {%1}</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Length {%1}</source>
        <translation>Länge {%1}</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Radius {%1}</source>
        <translation>Radius {%1}</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Arc Angle {%1}</source>
        <translation>Bogenwinkel {%1}</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Angle {%1}{%2}{%3}</source>
        <translation>Winkel {%1}{%2}{%3}</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ratio {%1}/{%2}</source>
        <translation>Verhältnis {%1}/{%2}</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Slope {%1}</source>
        <translation>Steigung {%1}</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Area {%1}</source>
        <translation>Fläche {%1}</translation>
    </message>
</context>
<context>
    <name>G_ref</name>
    <message>
        <location filename="../../graph/g_ref.cpp" line="+381"/>
        <source>Point</source>
        <translation>Punkt</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Segment</source>
        <translation>Strecke</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ray</source>
        <translation>Strahl</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Line</source>
        <translation>Gerade</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Circle</source>
        <translation>Kreis</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Arc</source>
        <translation>Bogen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Polygon</source>
        <translation>Vieleck</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Circle Interior</source>
        <translation>Kreisinneres</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Arc Sector</source>
        <translation>Kreisausschnitt</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Arc Segment</source>
        <translation>Kreisabschnitt</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Locus</source>
        <translation>Ortslinie</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Measurement</source>
        <translation>Messwert</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Calculation</source>
        <translation>Berechnung</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Annotation</source>
        <translation>Anmerkung</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
</context>
<context>
    <name>G_valueObject</name>
    <message>
        <location filename="../../graph/g_valueobject.cpp" line="-115"/>
        <source>C</source>
        <comment>The locale whose number format values are shown in, such as de_DE</comment>
        <translation>de_DE</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>undefined</source>
        <translation>undefiniert</translation>
    </message>
</context>
<context>
    <name>MatrixDialog</name>
    <message>
        <location filename="../../formula/edit/matrixdialog.cpp" line="+13"/>
        <source>Matrix Dialog</source>
        <translation>Matrix</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Rows:</source>
        <translation>Zeilen:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Columns:</source>
        <translation>Spalten:</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Zero-Fill</source>
        <translation>Mit Nullen füllen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ZirkCalculateEditor</name>
    <message>
        <location filename="../../formula/edit/editortoolbar.cpp" line="+130"/>
        <location line="+12"/>
        <source>Cut (Ctrl + X)</source>
        <translation>Ausschneiden (Strg + X)</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Copy (Ctrl + C)</source>
        <translation>Kopieren (Strg + C)</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Paste (Ctrl + V)</source>
        <translation>Einfügen (Strg + V)</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Undo (Ctrl + Z)</source>
        <translation>Rückgängig (Strg + Z)</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Redo (Ctrl + R)</source>
        <translation>Wiederherstellen (Strg + R)</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>Power (Ctrl + 6)</source>
        <translation>Potenz (Strg + 6)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Parentheses (()</source>
        <translation>Klammern (()</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Absolute value (|)</source>
        <translation>Betrag (|)</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+13"/>
        <source>Fraction (Ctrl + /)</source>
        <translation>Bruch (Strg + /)</translation>
    </message>
    <message>
        <location line="-12"/>
        <location line="+13"/>
        <source>Root (Ctrl + 2)</source>
        <translation>Wurzel (Strg + 2)</translation>
    </message>
    <message>
        <location filename="../../dialogs/zirkcalculateeditor.cpp" line="+91"/>
        <source>Calculate</source>
        <translation>Berechnen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Edit Calculation</source>
        <translation>Berechnung bearbeiten</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+90"/>
        <source>Value is undefined</source>
        <translation>Wert ist undefiniert</translation>
    </message>
    <message>
        <location line="-85"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+83"/>
        <source>Value is %1</source>
        <translation>Wert ist %1</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Insert %1 %2</source>
        <comment>For example, &quot;Insert Measurement M1&quot;</comment>
        <translation>%1 %2 einfügen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
</context>
<context>
    <name>ZirkConstructionList</name>
    <message>
        <location filename="../../../../../../tmp/tmp.dinDAWMaO8/helper_texts.cpp" line="+173"/>
        <source>%1 is the translation of %2 by the vector from %3 to %4</source>
        <translation>%1 ist die Verschiebung von %2 um den Vektor von %3 nach %4</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 is free</source>
        <translation>%1 ist frei</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is the intersection of %2 and %3</source>
        <translation>%1 ist der Schnittpunkt von %2 und %3</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is the midpoint of %2</source>
        <translation>%1 ist der Mittelpunkt von %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 is the center of %2</source>
        <translation>%1 ist der Mittelpunkt von %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 has endpoints %2 and %3</source>
        <translation>%1 hat die Endpunkte %2 und %3</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 is parallel to %2 through %3</source>
        <translation>%1 ist parallel zu %2 durch %3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is perpendicular to %2 through %3</source>
        <translation>%1 ist senkrecht zu %2 durch %3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is centered at %2 and passes through %3</source>
        <translation>%1 hat den Mittelpunkt %2 und geht durch %3</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>%1 is the length of %2</source>
        <translation>%1 ist die Länge von %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the radius of %2</source>
        <translation>%1 ist der Radius von %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the angle of %2</source>
        <translation>%1 ist der Winkel von %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is the ratio of %2 to %3</source>
        <translation>%1 ist das Verhältnis von %2 zu %3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the slope of %2</source>
        <translation>%1 ist die Steigung von %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the area of %2</source>
        <translation>%1 ist die Fläche von %2</translation>
    </message>
    <message>
        <location line="-36"/>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is the rotation of %2 about %3 by the angle at %4 from %5 to %6</source>
        <translation>%1 ist die Drehung von %2 um %3 um den Winkel bei %4 von %5 nach %6</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the rotation of %2 about %3 by %4</source>
        <translation>%1 ist die Drehung von %2 um %3 um %4</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the image of %2 scaled about %3 by the ratio of %4 to %5</source>
        <translation>%1 ist das Bild von %2, gestreckt von %3 aus im Verhältnis von %4 zu %5</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the image of %2 scaled about %3 by %4</source>
        <translation>%1 ist das Bild von %2, gestreckt von %3 aus mit dem Faktor %4</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the reflection of %2 in %3</source>
        <translation>%1 ist das Spiegelbild von %2 an %3</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 lies on %2</source>
        <translation>%1 liegt auf %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is the second intersection of %2 and %3</source>
        <translation>%1 ist der zweite Schnittpunkt von %2 und %3</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is the start point of %2</source>
        <translation>%1 ist der Anfangspunkt von %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the end point of %2</source>
        <translation>%1 ist der Endpunkt von %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 starts at %2 and passes through %3</source>
        <translation>%1 beginnt in %2 und geht durch %3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 bisects the angle at %3 between %2 and %4</source>
        <translation>%1 halbiert den Winkel bei %3 zwischen %2 und %4</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 passes through %2 and %3</source>
        <translation>%1 geht durch %2 und %3</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 is centered at %2 with the length of %3 as its radius</source>
        <translation>%1 hat den Mittelpunkt %2 und die Länge von %3 als Radius</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 passes through %2, %3 and %4</source>
        <translation>%1 geht durch %2, %3 und %4</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 has the vertices %2</source>
        <translation>%1 hat die Ecken %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the inside of %2</source>
        <translation>%1 ist das Innere von %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the sector of %2</source>
        <translation>%1 ist der Kreisausschnitt von %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the region between %2 and its chord</source>
        <translation>%1 ist die Fläche zwischen %2 und seiner Sehne</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the path of %2 as %3 moves</source>
        <translation>%1 ist die Bahn von %2, wenn sich %3 bewegt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is the distance from %2 to %3</source>
        <translation>%1 ist der Abstand von %2 zu %3</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 is the angle at %3 from %2 to %4</source>
        <translation>%1 ist der Winkel bei %3 von %2 nach %4</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 is calculated from %2</source>
        <translation>%1 wird berechnet aus %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Loop on %1</source>
        <translation>Rekursion auf %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Given</source>
        <translation>Gegeben</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Final</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Initial</source>
        <translation>Anfang</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>or</source>
        <translation>oder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>final</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>initial</source>
        <translation>Anfang</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>not constructed</source>
        <translation>nicht konstruiert</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>doesn&apos;t exist</source>
        <translation>existiert nicht</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>hidden</source>
        <translation>verborgen</translation>
    </message>
</context>
<context>
    <name>ZirkDocument</name>
    <message>
        <location line="+1"/>
        <source>Sorry, I am afraid that file %1 does not exist.</source>
        <translation>Die Datei %1 existiert leider nicht.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The file %1 could not be opened for reading.</source>
        <translation>Die Datei %1 konnte nicht zum Lesen geöffnet werden.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The file %1 does not look like a valid ZIRK file.</source>
        <translation>Die Datei %1 sieht nicht wie eine gültige ZIRK-Datei aus.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The file %1 is damaged or incomplete and was not opened.</source>
        <translation>Die Datei %1 ist beschädigt oder unvollständig und wurde nicht geöffnet.</translation>
    </message>
    <message>
        <location filename="../../dialogs/zirklabeldialog.cpp" line="+28"/>
        <location filename="../../dialogs/zirkselectiongroupdialog.cpp" line="+64"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../../dialogs/zirkselectiongroupdialog.cpp" line="+1"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ZirkLabelDialog</name>
    <message>
        <location filename="../../formula/edit/editortoolbar.cpp" line="-5"/>
        <source>Subscript (Ctrl + -)</source>
        <translation>Tiefgestellt (Strg + -)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Superscript (Ctrl + 6)</source>
        <translation>Hochgestellt (Strg + 6)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Greek letters on or off (Ctrl + G)</source>
        <translation>Griechische Buchstaben ein oder aus (Strg + G)</translation>
    </message>
    <message>
        <location filename="../../dialogs/zirklabeldialog.cpp" line="-11"/>
        <source>Change Label</source>
        <translation>Beschriftung ändern</translation>
    </message>
</context>
<context>
    <name>ZirkPreferencesDialog</name>
    <message>
        <location filename="../zirkpreferencesdialog.cpp" line="+23"/>
        <source>ZIRK Preferences</source>
        <translation>ZIRK-Einstellungen</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Background Color</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Default Foreground Color</source>
        <translation>Vordergrundfarbe neuer Objekte</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Selection Display</source>
        <translation>Darstellung der Auswahl</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Border Selection</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Blinking Selection</source>
        <translation>Blinken</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ZirkRecovery</name>
    <message>
        <location filename="../zirkrecovery.cpp" line="+197"/>
        <source>No recovery copy could be written to %1. Save your work.</source>
        <translation>Es konnte keine Wiederherstellungskopie in %1 geschrieben werden. Speichern Sie Ihre Arbeit.</translation>
    </message>
    <message>
        <location line="+104"/>
        <source>an untitled document</source>
        <translation>ein unbenanntes Dokument</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>zirk ended before %1 was saved. A copy from %2 was kept.

Would you like to open it? If not, the copy is deleted.</source>
        <translation>zirk wurde beendet, bevor %1 gespeichert war. Eine Kopie von %2 wurde aufbewahrt.

Möchten Sie sie öffnen? Wenn nicht, wird die Kopie gelöscht.</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+6"/>
        <source>Recover Work</source>
        <translation>Arbeit wiederherstellen</translation>
    </message>
</context>
<context>
    <name>ZirkRecursionDialog</name>
    <message>
        <location filename="../../document/zirkplay.cpp" line="+502"/>
        <source>Will produce too many objects.</source>
        <translation>Würde zu viele Objekte erzeugen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Will produce %1 objects.</source>
        <translation>Erzeugt %1 Objekte.</translation>
    </message>
    <message>
        <location filename="../../dialogs/zirkrecursiondialog.cpp" line="+20"/>
        <source>Recursion</source>
        <translation>Rekursion</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Enter recursion depth:</source>
        <translation>Rekursionstiefe eingeben:</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ZirkSampleChangeDialog</name>
    <message>
        <location filename="../../dialogs/zirksamplechangedialog.cpp" line="+23"/>
        <source>Number of Samples</source>
        <translation>Anzahl der Stützpunkte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Samples in locus:</source>
        <translation>Stützpunkte der Ortslinie:</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ZirkSelectionGroupDialog</name>
    <message>
        <location filename="../../dialogs/zirkselectiongroupdialog.cpp" line="-35"/>
        <source>All Points</source>
        <translation>Alle Punkte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All Segments</source>
        <translation>Alle Strecken</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All Rays</source>
        <translation>Alle Strahlen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All Lines</source>
        <translation>Alle Geraden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All Circles</source>
        <translation>Alle Kreise</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All Arcs</source>
        <translation>Alle Bögen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All Polygons</source>
        <translation>Alle Vielecke</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All Circle Interiors</source>
        <translation>Alle Kreisinneren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All Arc Sectors</source>
        <translation>Alle Kreisausschnitte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All Arc Segments</source>
        <translation>Alle Kreisabschnitte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All Loci</source>
        <translation>Alle Ortslinien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All Measurements</source>
        <translation>Alle Messwerte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All Calculations</source>
        <translation>Alle Berechnungen</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Enter new group name:</source>
        <translation>Name der neuen Gruppe:</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Selection Groups</source>
        <translation>Auswahlgruppen</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Deselect</source>
        <translation>Abwählen</translation>
    </message>
    <message>
        <location line="-47"/>
        <location line="+48"/>
        <source>New Group</source>
        <translation>Neue Gruppe</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+174"/>
        <source>Delete Group</source>
        <translation>Gruppe löschen</translation>
    </message>
    <message>
        <location line="-173"/>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Affect
Invisible
Items</source>
        <translation>Auch
verborgene
Objekte</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Hold SHIFT and click to add to current selection</source>
        <translation>UMSCHALT halten und klicken, um zur Auswahl hinzuzufügen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Whether the &quot;All &lt;Type&gt;&quot; groups also (de)select invisible objects</source>
        <translation>Ob die Gruppen „Alle &lt;Art&gt;“ auch verborgene Objekte (ab)wählen</translation>
    </message>
    <message>
        <location line="+161"/>
        <source>Are you sure you want to delete the selected group(s)?</source>
        <translation>Wollen Sie die ausgewählte(n) Gruppe(n) wirklich löschen?</translation>
    </message>
</context>
<context>
    <name>ZirkView</name>
    <message>
        <location filename="../../view/zirkview.cpp" line="+709"/>
        <source>Animation speed ×%1</source>
        <extracomment>The speed factor of animated points, e.g. &quot;Animation speed ×2&quot; or &quot;×1/4&quot;</extracomment>
        <translation>Animationsgeschwindigkeit ×%1</translation>
    </message>
    <message>
        <location filename="../../document/zirkreconstrain.cpp" line="+123"/>
        <source>Reconstrain %1 %2 to %3 %4</source>
        <extracomment>The point being dragged, then what it will be attached to, e.g. &quot;Reconstrain Point A to Circle c_1&quot;</extracomment>
        <translation>%1 %2 an %3 %4 binden</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Reconstrain %1 %2 to the intersection of %3 %4 and %5 %6</source>
        <translation>%1 %2 an den Schnittpunkt von %3 %4 und %5 %6 binden</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Reconstrain %1 %2 to be free</source>
        <translation>%1 %2 frei machen</translation>
    </message>
    <message>
        <location filename="../../document/zirkdocument.cpp" line="+149"/>
        <location filename="../../view/zirkview.cpp" line="-214"/>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <location filename="../../view/zirkview.cpp" line="+279"/>
        <source>Pan</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Zoom</source>
        <translation>Zoomen</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Move Selected Objects</source>
        <translation>Ausgewählte Objekte bewegen</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+4"/>
        <source>Select %1 %2</source>
        <translation>%1 %2 auswählen</translation>
    </message>
    <message>
        <location line="-2"/>
        <source>Deselect %1 %2</source>
        <translation>%1 %2 abwählen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Also select %1 %2</source>
        <translation>Auch %1 %2 auswählen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Move label of %1 %2</source>
        <extracomment>Pointing at a label, e.g. &quot;Move label of Point A&quot;</extracomment>
        <translation>Beschriftung von %1 %2 bewegen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Right-click to place a point; drag to select</source>
        <translation>Rechtsklick setzt einen Punkt; Ziehen wählt aus</translation>
    </message>
</context>
<context>
    <name>ZirkWindow</name>
    <message>
        <location filename="../../output/zirkanimatedsvg.cpp" line="+527"/>
        <location filename="../../output/zirkgif.cpp" line="+318"/>
        <location filename="../../output/zirkoutput.cpp" line="+26"/>
        <location filename="../../output/zirktikz.cpp" line="+764"/>
        <source>Could not write %1: %2</source>
        <translation>%1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <location filename="../../output/zirkoutput.cpp" line="+304"/>
        <source>unknown picture format</source>
        <translation>unbekanntes Bildformat</translation>
    </message>
    <message>
        <location filename="../../output/zirkgif.cpp" line="-162"/>
        <location line="+167"/>
        <source>there is nothing to draw</source>
        <translation>es gibt nichts zu zeichnen</translation>
    </message>
    <message>
        <location line="-164"/>
        <location line="+172"/>
        <location filename="../../output/zirkoutput.cpp" line="+6"/>
        <source>the picture is too large</source>
        <translation>das Bild ist zu groß</translation>
    </message>
    <message>
        <location filename="../../output/zirkanimatedsvg.cpp" line="-6"/>
        <location filename="../../output/zirkgif.cpp" line="-167"/>
        <location line="+42"/>
        <location filename="../../output/zirkoutput.cpp" line="-277"/>
        <source>the drawing could not be converted</source>
        <translation>die Zeichnung ließ sich nicht umwandeln</translation>
    </message>
    <message>
        <location filename="../zirkwindow.cpp" line="+61"/>
        <source>it is a folder, not a file</source>
        <translation>sie ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>you are not allowed to read it</source>
        <translation>Sie haben keine Berechtigung, sie zu lesen</translation>
    </message>
    <message>
        <location line="+172"/>
        <source>zirk: Untitled</source>
        <translation>zirk: Unbenannt</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Zoom:</source>
        <translation>Zoom:</translation>
    </message>
    <message>
        <location line="+39"/>
        <location filename="../zirkwindowoutput.cpp" line="+306"/>
        <source>File Not Found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../zirkwindowoutput.cpp" line="+0"/>
        <source>Sorry, I am afraid that file %1 does not exist.</source>
        <translation>Die Datei %1 existiert leider nicht.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Cannot Read File</source>
        <translation>Datei nicht lesbar</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sorry, the file %1 cannot be read: %2.</source>
        <translation>Die Datei %1 kann leider nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+8"/>
        <source>Invalid file</source>
        <translation>Ungültige Datei</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>The file %1 does not look like a valid ZIRK file.</source>
        <translation>Die Datei %1 sieht nicht wie eine gültige ZIRK-Datei aus.</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>Save?</source>
        <translation>Speichern?</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Would you like to save your changes?</source>
        <translation>Möchten Sie Ihre Änderungen speichern?</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Save Failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The file %1 could not be written. Your changes are still here: save them under another name or in another folder.</source>
        <translation>Die Datei %1 konnte nicht geschrieben werden. Ihre Änderungen sind noch da: speichern Sie sie unter einem anderen Namen oder in einem anderen Ordner.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>File In Use</source>
        <translation>Datei in Gebrauch</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The file %1 is open in another window. Close that window first, or choose another name.</source>
        <translation>Die Datei %1 ist in einem anderen Fenster geöffnet. Schließen Sie zuerst dieses Fenster oder wählen Sie einen anderen Namen.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Replace File?</source>
        <translation>Datei ersetzen?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The file %1 already exists. Do you want to replace it?</source>
        <translation>Die Datei %1 existiert bereits. Möchten Sie sie ersetzen?</translation>
    </message>
    <message>
        <location line="+15"/>
        <location filename="../../../../../../tmp/tmp.dinDAWMaO8/helper_texts.cpp" line="-181"/>
        <source>Copy As Construction</source>
        <translation>Als Konstruktion kopieren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The sketch could not be copied into a construction.</source>
        <translation>Die Skizze konnte nicht in eine Konstruktion kopiert werden.</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Quick Play Directory</source>
        <translation>Ordner für Schnell abspielen</translation>
    </message>
    <message>
        <location filename="../zirkwindowoutput.cpp" line="-167"/>
        <source>Print Failed</source>
        <translation>Drucken fehlgeschlagen</translation>
    </message>
    <message>
        <location line="-33"/>
        <source>The printer could not be started.</source>
        <translation>Der Drucker konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>The page could not be printed.</source>
        <translation>Die Seite konnte nicht gedruckt werden.</translation>
    </message>
    <message>
        <location line="+29"/>
        <location filename="../../../../../../tmp/tmp.dinDAWMaO8/helper_texts.cpp" line="+2"/>
        <source>Print Pre&amp;view...</source>
        <translation>Druck&amp;vorschau...</translation>
    </message>
    <message>
        <location line="+17"/>
        <location filename="../../../../../../tmp/tmp.dinDAWMaO8/helper_texts.cpp" line="+1"/>
        <source>E&amp;xport To Image...</source>
        <translation>Als B&amp;ild exportieren...</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Choose the File Format:</source>
        <translation>Wählen Sie das Dateiformat:</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>High Quality Image</source>
        <translation>Bild hoher Qualität</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Exporting, Please wait...</source>
        <translation>Exportiere, bitte warten...</translation>
    </message>
    <message>
        <location line="+15"/>
        <location filename="../../../../../../tmp/tmp.dinDAWMaO8/helper_texts.cpp" line="+1"/>
        <source>Export To SV&amp;G...</source>
        <translation>Als SV&amp;G exportieren...</translation>
    </message>
    <message>
        <location line="+118"/>
        <source>Select the points on curves that should move.</source>
        <translation>Wählen Sie die Punkte auf Kurven aus, die sich bewegen sollen.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>%1: %2 bytes</source>
        <translation>%1: %2 Bytes</translation>
    </message>
    <message>
        <location line="+7"/>
        <location filename="../../../../../../tmp/tmp.dinDAWMaO8/helper_texts.cpp" line="+2"/>
        <source>Export To &amp;TikZ...</source>
        <translation>Als &amp;TikZ exportieren...</translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="../../../../../../tmp/tmp.dinDAWMaO8/helper_texts.cpp" line="+1"/>
        <source>Export Animated G&amp;IF...</source>
        <translation>Als animiertes G&amp;IF exportieren...</translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="../../../../../../tmp/tmp.dinDAWMaO8/helper_texts.cpp" line="+1"/>
        <source>Export Animate&amp;d SVG...</source>
        <translation>Als animierte&amp;s SVG exportieren...</translation>
    </message>
    <message>
        <location line="-309"/>
        <location line="+151"/>
        <location line="+138"/>
        <source>Export Failed</source>
        <translation>Export fehlgeschlagen</translation>
    </message>
    <message>
        <location line="-128"/>
        <location filename="../../../../../../tmp/tmp.dinDAWMaO8/helper_texts.cpp" line="-3"/>
        <source>Export To PD&amp;F...</source>
        <translation>Als PD&amp;F exportieren...</translation>
    </message>
    <message>
        <location line="+24"/>
        <location filename="../../../../../../tmp/tmp.dinDAWMaO8/helper_texts.cpp" line="+5"/>
        <source>Choose &amp;Language...</source>
        <translation>Sp&amp;rache wählen...</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Language Change</source>
        <translation>Sprachwechsel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>You will need to restart ZIRK for the language change to fully take effect.</source>
        <translation>Starten Sie ZIRK neu, damit der Sprachwechsel vollständig wirksam wird.</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>About ZIRK</source>
        <translation>Über ZIRK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ZIRK v%1

Plane geometry: constructions that move, measurements, calculations, and recorded constructions that play on new figures.

Made by the ZIRK developers. The user guide (Help, F1) is in %2.</source>
        <translation>ZIRK v%1

Ebene Geometrie: bewegliche Konstruktionen, Messungen, Berechnungen und aufgezeichnete Konstruktionen, die sich auf neue Figuren anwenden lassen.

Von den ZIRK-Entwicklern. Das Benutzerhandbuch (Hilfe, F1) liegt in %2.</translation>
    </message>
    <message>
        <location filename="../../../../../../tmp/tmp.dinDAWMaO8/helper_texts.cpp" line="-51"/>
        <source>Intersection Point: select two curves (segments, rays, lines, circles or arcs)</source>
        <translation>Schnittpunkt: zwei Kurven auswählen (Strecken, Strahlen, Geraden, Kreise oder Bögen)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Segment: select two or more points (three or more make a closed chain)</source>
        <translation>Strecke: zwei oder mehr Punkte auswählen (drei oder mehr ergeben einen geschlossenen Streckenzug)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Midpoint: select one or more segments</source>
        <translation>Mittelpunkt: eine oder mehr Strecken auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ray: select two or more points; each ray starts at a point and runs through the next</source>
        <translation>Strahl: zwei oder mehr Punkte auswählen; jeder Strahl beginnt in einem Punkt und geht durch den nächsten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Line: select two or more points. Parallel Line: select a point and straight objects, or a straight object and points</source>
        <translation>Gerade: zwei oder mehr Punkte auswählen. Parallele: einen Punkt und gerade Objekte auswählen, oder ein gerades Objekt und Punkte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Perpendicular Line: select a straight object and one or more points, or a point and straight objects</source>
        <translation>Senkrechte: ein gerades Objekt und einen oder mehr Punkte auswählen, oder einen Punkt und gerade Objekte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Circle: select the center first, then a point on the circle or a segment as the radius</source>
        <translation>Kreis: zuerst den Mittelpunkt auswählen, dann einen Punkt auf dem Kreis oder eine Strecke als Radius</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Arc: select three points: start, a point on the arc, end</source>
        <translation>Bogen: drei Punkte auswählen: Anfang, einen Punkt auf dem Bogen, Ende</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Angle Bisector: select three points, the vertex second</source>
        <translation>Winkelhalbierende: drei Punkte auswählen, den Scheitel als zweiten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Locus: select a point on a curve and an object built from that point</source>
        <translation>Ortslinie: einen Punkt auf einer Kurve und ein aus diesem Punkt gebautes Objekt auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Endpoints: select one segment, ray or arc</source>
        <translation>Endpunkte: eine Strecke, einen Strahl oder einen Bogen auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Center Point: select one circle or arc</source>
        <translation>Mittelpunkt: einen Kreis oder einen Bogen auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Polygon: select three or more points, the corners in order</source>
        <translation>Vieleck: drei oder mehr Punkte auswählen, die Ecken der Reihe nach</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Arc Sector: select one arc</source>
        <translation>Kreisausschnitt: einen Bogen auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Arc Segment: select one arc</source>
        <translation>Kreisabschnitt: einen Bogen auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Circle Interior: select one circle</source>
        <translation>Kreisinneres: einen Kreis auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Distance: select two points, or a point and a curve</source>
        <translation>Abstand: zwei Punkte auswählen, oder einen Punkt und eine Kurve</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Length: select one segment, circle or arc</source>
        <translation>Länge: eine Strecke, einen Kreis oder einen Bogen auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Radius: select one circle or arc</source>
        <translation>Radius: einen Kreis oder einen Bogen auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Angle: select three points (the vertex second) or one arc</source>
        <translation>Winkel: drei Punkte (den Scheitel als zweiten) oder einen Bogen auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ratio: select two segments</source>
        <translation>Verhältnis: zwei Strecken auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Slope: select one segment, ray or line</source>
        <translation>Steigung: eine Strecke, einen Strahl oder eine Gerade auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Area: select one polygon, circle interior, arc sector or arc segment</source>
        <translation>Fläche: ein Vieleck, ein Kreisinneres, einen Kreisausschnitt oder einen Kreisabschnitt auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calculate: select nothing for a new formula, or one measurement or calculation to start from</source>
        <translation>Berechnen: nichts auswählen für eine neue Formel, oder einen Messwert oder eine Berechnung, um damit zu beginnen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose Vector: select two points, from where the vector starts to where it ends</source>
        <translation>Vektor wählen: zwei Punkte auswählen, vom Anfang des Vektors zu seinem Ende</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose Mirror: select one segment, ray or line</source>
        <translation>Spiegelachse wählen: eine Strecke, einen Strahl oder eine Gerade auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose Center: select one point</source>
        <translation>Zentrum wählen: einen Punkt auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose Angle: select one measurement or calculation (degrees), or three points (the vertex second)</source>
        <translation>Winkel wählen: einen Messwert oder eine Berechnung (in Grad) auswählen, oder drei Punkte (den Scheitel als zweiten)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose Ratio: select one measurement or calculation, or two segments</source>
        <translation>Verhältnis wählen: einen Messwert oder eine Berechnung auswählen, oder zwei Strecken</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clear Chosen: needs no selection; forgets the chosen vector, mirror, center, angle and ratio</source>
        <translation>Gewähltes aufheben: braucht keine Auswahl; vergisst gewählten Vektor, Spiegelachse, Zentrum, Winkel und Verhältnis</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Translate: choose a vector first, then select the objects to move</source>
        <translation>Verschieben: zuerst einen Vektor wählen, dann die zu verschiebenden Objekte auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reflect: choose a mirror first, then select the objects to reflect</source>
        <translation>Spiegeln: zuerst eine Spiegelachse wählen, dann die zu spiegelnden Objekte auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale: choose a center and a ratio first, then select the objects to scale</source>
        <translation>Strecken: zuerst ein Zentrum und ein Verhältnis wählen, dann die zu streckenden Objekte auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotate: choose a center and an angle first, then select the objects to rotate</source>
        <translation>Drehen: zuerst ein Zentrum und einen Winkel wählen, dann die zu drehenden Objekte auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;New Sketch</source>
        <translation>&amp;Neue Skizze</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ne&amp;w Construction</source>
        <translation>Neue &amp;Konstruktion</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Open...</source>
        <translation>&amp;Öffnen...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open In Current Window...</source>
        <translation>Im aktuellen Fenster öffnen...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Cop&amp;y To Clipboard</source>
        <translation>In die &amp;Zwischenablage kopieren</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Delete Object</source>
        <translation>Objekt l&amp;öschen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Delete Objects</source>
        <translation>Objekte l&amp;öschen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toggle &amp;Label</source>
        <translation>&amp;Beschriftung umschalten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toggle &amp;Labels</source>
        <translation>&amp;Beschriftungen umschalten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide Label</source>
        <translation>Beschriftung verbergen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide Labels</source>
        <translation>Beschriftungen verbergen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show Label</source>
        <translation>Beschriftung zeigen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show Labels</source>
        <translation>Beschriftungen zeigen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Change La&amp;bel...</source>
        <translation>Beschriftung ä&amp;ndern...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Hide Object</source>
        <translation>Objekt &amp;verbergen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Hide Objects</source>
        <translation>Objekte &amp;verbergen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unh&amp;ide All</source>
        <translation>Alle &amp;zeigen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Color</source>
        <translation>&amp;Farbe</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Magenta</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cyan</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Other...</source>
        <translation>&amp;Andere...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Line &amp;Style</source>
        <translation>&amp;Linienart</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Solid</source>
        <translation>Durchgezogen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dashed</source>
        <translation>Gestrichelt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dotted</source>
        <translation>Gepunktet</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thin</source>
        <translation>Dünn</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thick</source>
        <translation>Dick</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Point Style</source>
        <translation>&amp;Punktart</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Large Circle</source>
        <translation>Großer Kreis</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Medium Circle</source>
        <translation>Mittlerer Kreis</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Small Circle</source>
        <translation>Kleiner Kreis</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Font</source>
        <translation>&amp;Schrift</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Font...</source>
        <translation>&amp;Schrift...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Change &amp;Number of Samples...</source>
        <translation>Anzahl der Stützpunkte &amp;ändern...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pr&amp;eferences...</source>
        <translation>&amp;Einstellungen...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Selection &amp;Groups...</source>
        <translation>Auswahl&amp;gruppen...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New &amp;View</source>
        <translation>Neue &amp;Ansicht</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Pan</source>
        <translation>&amp;Verschieben</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Zoom</source>
        <translation>&amp;Zoomen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zoom To &amp;Fit</source>
        <translation>&amp;Einpassen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Original Zoom (100%)</source>
        <translation>&amp;Originalgröße (100%)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>&amp;Animate Point</source>
        <translation>Punkt a&amp;nimieren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Faster</source>
        <translation>Schneller</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Slower</source>
        <translation>Langsamer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>T&amp;race</source>
        <translation>Spu&amp;r</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>C&amp;lear Traces</source>
        <translation>Spuren &amp;löschen</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>Show A&amp;xes</source>
        <translation>&amp;Koordinatenachsen anzeigen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show &amp;Grid</source>
        <translation>&amp;Gitter anzeigen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>S&amp;nap To Grid</source>
        <translation>Am Gitter ein&amp;rasten</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Intersection Point</source>
        <translation>&amp;Schnittpunkt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Intersection Points</source>
        <translation>&amp;Schnittpunkte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Segment</source>
        <translation>S&amp;trecke</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Segments</source>
        <translation>S&amp;trecken</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Midpoint</source>
        <translation>&amp;Mittelpunkt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Midpoints</source>
        <translation>&amp;Mittelpunkte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Ray</source>
        <translation>St&amp;rahl</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Rays</source>
        <translation>St&amp;rahlen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Line</source>
        <translation>&amp;Gerade</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Parallel &amp;Lines</source>
        <translation>&amp;Parallelen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Parallel &amp;Line</source>
        <translation>&amp;Parallele</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Lines</source>
        <translation>&amp;Geraden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Perpendicular Line</source>
        <translation>S&amp;enkrechte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Perpendicular Lines</source>
        <translation>S&amp;enkrechten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Circle By Center And Point</source>
        <translation>&amp;Kreis durch Mittelpunkt und Punkt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Circle By Center And Radius</source>
        <translation>&amp;Kreis durch Mittelpunkt und Radius</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Arc By Three Points</source>
        <translation>&amp;Bogen durch drei Punkte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Angle &amp;Bisector</source>
        <translation>&amp;Winkelhalbierende</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>L&amp;ocus</source>
        <translation>&amp;Ortslinie</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Endpoints</source>
        <translation>Endpunkte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Endpoint</source>
        <translation>Endpunkt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Center Point</source>
        <translation>Mittelpunkt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Poly&amp;gon</source>
        <translation>&amp;Vieleck</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Arc S&amp;ector</source>
        <translation>Kreis&amp;ausschnitt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Arc Segmen&amp;t</source>
        <translation>Kreisabschnitt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Circle I&amp;nterior</source>
        <translation>Kreis&amp;inneres</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Meas&amp;ure</source>
        <translation>&amp;Messen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Distance</source>
        <translation>&amp;Abstand</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Length</source>
        <translation>&amp;Länge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>C&amp;ircumference</source>
        <translation>U&amp;mfang</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Arc &amp;Length</source>
        <translation>Bogen&amp;länge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Radius</source>
        <translation>&amp;Radius</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Angle</source>
        <translation>&amp;Winkel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ra&amp;tio</source>
        <translation>&amp;Verhältnis</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Slope</source>
        <translation>&amp;Steigung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ar&amp;ea</source>
        <translation>&amp;Fläche</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Calculate...</source>
        <translation>&amp;Berechnen...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Transform</source>
        <translation>Abbi&amp;lden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose &amp;Vector</source>
        <translation>&amp;Vektor wählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose &amp;Mirror</source>
        <translation>&amp;Spiegelachse wählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose &amp;Center</source>
        <translation>&amp;Zentrum wählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose &amp;Angle</source>
        <translation>&amp;Winkel wählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose Rati&amp;o</source>
        <translation>Verhä&amp;ltnis wählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>C&amp;lear Chosen</source>
        <translation>Gewähltes &amp;aufheben</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Translate</source>
        <translation>Versc&amp;hieben</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>R&amp;eflect</source>
        <translation>S&amp;piegeln</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Scale</source>
        <translation>S&amp;trecken</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Rotate</source>
        <translation>&amp;Drehen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pla&amp;y</source>
        <translation>Ab&amp;spielen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Quick Play</source>
        <translation>&amp;Schnell abspielen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Construction</source>
        <translation>Konstruktion</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Make &amp;Normal</source>
        <translation>&amp;Normal machen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Make &amp;Given</source>
        <translation>Zu &amp;Gegebenem machen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Make &amp;Final</source>
        <translation>Zu &amp;Ergebnis machen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Make &amp;Initial</source>
        <translation>Zu &amp;Anfang machen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Recurse</source>
        <translation>&amp;Rekursion</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;About...</source>
        <translation>Ü&amp;ber...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Change Directory...</source>
        <translation>&amp;Ordner wechseln...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No Constructions</source>
        <translation>Keine Konstruktionen</translation>
    </message>
</context>
</TS>
