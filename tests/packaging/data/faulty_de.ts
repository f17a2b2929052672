<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Sample</name>
    <message>
        <source>Row %1: another attribute is already named &quot;%2&quot;.</source>
        <translation>Zeile %1: Ein anderes Attribut hat diesen Namen.</translation>
    </message>
    <message>
        <source>Untranslated text</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n activities</source>
        <translation>
            <numerusform>eine Tätigkeit</numerusform>
            <numerusform>%n Tätigkeiten</numerusform>
        </translation>
    </message>
    <message>
        <source>Total: %1</source>
        <translation>Summe: %1</translation>
    </message>
    <message>
        <source>Gone</source>
        <translation type="vanished">Weg</translation>
    </message>
</context>
</TS>
