<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CliText</name>
    <message numerus="yes">
        <source>%1  ← %2 &quot;%3&quot;: %n programme(s)</source>
        <translation>
            <numerusform>%1  ← %2 &quot;%3&quot;: %n programme</numerusform>
            <numerusform>%1  ← %2 &quot;%3&quot;: %n programmes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 &quot;%2&quot;: %3 (%n programme(s))</source>
        <translation>
            <numerusform>%1 &quot;%2&quot;: %3 (%n programme)</numerusform>
            <numerusform>%1 &quot;%2&quot;: %3 (%n programmes)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n repeated programme(s) (same channel and start) dropped</source>
        <translation>
            <numerusform>%n repeated programme (same channel and start) dropped</numerusform>
            <numerusform>%n repeated programmes (same channel and start) dropped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>installed the week(s) %1</source>
        <translation>
            <numerusform>installed the week %1</numerusform>
            <numerusform>installed the weeks %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the rule &quot;%1&quot; books %n programme(s) now.</source>
        <translation>
            <numerusform>the rule &quot;%1&quot; books %n programme now.</numerusform>
            <numerusform>the rule &quot;%1&quot; books %n programmes now.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>listings of the week %1 loaded (next week), %n programmes booked</source>
        <translation>
            <numerusform>listings of the week %1 loaded (next week), %n programme booked</numerusform>
            <numerusform>listings of the week %1 loaded (next week), %n programmes booked</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>listings of the week %1 loaded (this week), %n programmes booked</source>
        <translation>
            <numerusform>listings of the week %1 loaded (this week), %n programme booked</numerusform>
            <numerusform>listings of the week %1 loaded (this week), %n programmes booked</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>qarlin-cli: warning: %1 overlaps %n other booked programme(s): %2.</source>
        <translation>
            <numerusform>qarlin-cli: warning: %1 overlaps %n other booked programme: %2.</numerusform>
            <numerusform>qarlin-cli: warning: %1 overlaps %n other booked programmes: %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n booking(s) whose programme the new listings no longer hold, kept as they were:</source>
        <translation>
            <numerusform>%n booking whose programme the new listings no longer hold, kept as it was:</numerusform>
            <numerusform>%n bookings whose programmes the new listings no longer hold, kept as they were:</numerusform>
        </translation>
    </message>
</context>
</TS>
