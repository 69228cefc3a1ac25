// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A German grading worksheet as the learning platform writes it for the class of
// ClassFixture.h (byte order mark, commas, fields with blanks quoted, dates with commas, LF),
// and the copy that the check of that class against the multiplication task must give, worked
// out by hand: Jörg 43 of 51 cases of 10,00 points is 8,43; Dora handed nothing in, so her row
// and her earlier comment stay.
#include <string>

inline const std::string kGermanWorksheet =
    "\xEF\xBB\xBF"
    "ID,\"Vollständiger Name\",E-Mail-Adresse,Status,Bewertung,Bestwertung,\"Bewertung kann "
    "geändert werden\",\"Zuletzt geändert (Abgabe)\",\"Zuletzt geändert (Bewertung)\",\"Feedback "
    "als Kommentar\"\n"
    "Teilnehmer/in1001,\"Jörg Müller\",joerg@example.org,\"Zur Bewertung abgegeben\",,\"10,00\","
    "Ja,\"Montag, 6. Mai 2024, 10:15\",-,\n"
    "Teilnehmer/in1002,\"Anna Schmidt\",anna@example.org,\"Zur Bewertung abgegeben\",,\"10,00\","
    "Ja,\"Montag, 6. Mai 2024, 09:02\",-,\n"
    "Teilnehmer/in1003,\"Ben Ölmez\",ben@example.org,\"Zur Bewertung abgegeben\",,\"10,00\",Ja,"
    "\"Sonntag, 5. Mai 2024, 21:40\",-,\n"
    "Teilnehmer/in1004,\"Chris Bauer\",chris@example.org,\"Zur Bewertung abgegeben\",,\"10,00\","
    "Ja,\"Montag, 6. Mai 2024, 07:55\",-,\n"
    "Teilnehmer/in1005,\"Dora Fischer\",dora@example.org,\"Keine Abgabe\",\"3,00\",\"10,00\",Ja,"
    "-,\"Freitag, 3. Mai 2024, 09:00\",\"<p>Bitte reiche das Programm nach, sonst bleibt es bei 3 "
    "Punkten.</p>\"\n"
    "Teilnehmer/in1006,\"Emil Weber\",emil@example.org,\"Zur Bewertung abgegeben\",,\"10,00\",Ja,"
    "\"Samstag, 4. Mai 2024, 18:30\",-,\n";

inline const std::string kGermanWorksheetFilled =
    "\xEF\xBB\xBF"
    "ID,\"Vollständiger Name\",E-Mail-Adresse,Status,Bewertung,Bestwertung,\"Bewertung kann "
    "geändert werden\",\"Zuletzt geändert (Abgabe)\",\"Zuletzt geändert (Bewertung)\",\"Feedback "
    "als Kommentar\"\n"
    "Teilnehmer/in1001,\"Jörg Müller\",joerg@example.org,\"Zur Bewertung abgegeben\",\"8,43\","
    "\"10,00\",Ja,\"Montag, 6. Mai 2024, 10:15\",-,43 von 51 Fällen bestanden mit loesung.zdl. "
    "Erster Fehler: R1=0 R2=5: hält nicht nach 100000 Schritten.\n"
    "Teilnehmer/in1002,\"Anna Schmidt\",anna@example.org,\"Zur Bewertung abgegeben\",\"10,00\","
    "\"10,00\",Ja,\"Montag, 6. Mai 2024, 09:02\",-,51 von 51 Fällen bestanden mit richtig.zdl.\n"
    "Teilnehmer/in1003,\"Ben Ölmez\",ben@example.org,\"Zur Bewertung abgegeben\",\"0,00\","
    "\"10,00\",Ja,\"Sonntag, 5. Mai 2024, 21:40\",-,\"Kein Programm abgegeben, nur "
    "bildschirm.png.\"\n"
    "Teilnehmer/in1004,\"Chris Bauer\",chris@example.org,\"Zur Bewertung abgegeben\",\"0,00\","
    "\"10,00\",Ja,\"Montag, 6. Mai 2024, 07:55\",-,0 von 51 Fällen bestanden mit "
    "Programm&amp;Text.zdl. Erster Fehler: R1=3 R2=4: &#39;ich habe das Programm leider "
    "vergessen.&#39; is not a valid integer value (Zeile 1).\n"
    "Teilnehmer/in1005,\"Dora Fischer\",dora@example.org,\"Keine Abgabe\",\"3,00\",\"10,00\",Ja,"
    "-,\"Freitag, 3. Mai 2024, 09:00\",\"<p>Bitte reiche das Programm nach, sonst bleibt es bei 3 "
    "Punkten.</p>\"\n"
    "Teilnehmer/in1006,\"Emil Weber\",emil@example.org,\"Zur Bewertung abgegeben\",\"0,00\","
    "\"10,00\",Ja,\"Samstag, 4. Mai 2024, 18:30\",-,\"Kein Programm abgegeben, nur "
    "onlinetext.html.\"\n";
