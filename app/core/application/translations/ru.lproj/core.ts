<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>VLApplication</name>
    <message>
        <source>English</source>
        <translation>Английский</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Немецкий</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>Swedish</source>
        <translation>Шведский</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Французский</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>Португальский</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Default Gradients</source>
        <translation>Стандартные градиенты</translation>
    </message>
    <message>
        <source>Custom Gradients</source>
        <translation>Пользовательские градиенты</translation>
    </message>
</context>
</TS>
