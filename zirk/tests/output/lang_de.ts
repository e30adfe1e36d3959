<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ZirkWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei (Test)</translation>
    </message>
</context>
</TS>
