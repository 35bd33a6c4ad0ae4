<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>QFileDialog</name>
    <message>
        <source>The folder of %1 does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pictures</name>
    <message>
        <source>The file does not exist.</source>
        <extracomment>A picture to open: its path names no file (the dialog names the path above).</extracomment>
        <translation>ファイルがありません。</translation>
    </message>
</context>
</TS>
