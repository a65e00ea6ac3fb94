#include "vcard/vcard_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orvo {
namespace {

struct DateCase {
  const char* value;
  bool ok;
  std::int32_t year, month, day;
  const char* reason;
};

TEST(VcardDateTest, FormsOfEachVersion) {
  const DateCase cases[] = {
      {"1990-07-20", true, 1990, 7, 20, ""},
      {"19900720", true, 1990, 7, 20, ""},
      {"--07-20", true, 0, 7, 20, ""},
      {"--0720", true, 0, 7, 20, ""},
      {"1990-07-20T00:00:00Z", true, 1990, 7, 20, ""},
      {"19900720T102200", true, 1990, 7, 20, ""},
      {"0000-07-20", true, 0, 7, 20, ""},
      {"1604-07-20", true, 1604, 7, 20, ""},
      {"--02-29", true, 0, 2, 29, ""},
      {"2000-02-29", true, 2000, 2, 29, ""},
      {"1900-02-29", false, 0, 0, 0, "invalid date"},
      {"1990-02-31", false, 0, 0, 0, "invalid date"},
      {"--0231", false, 0, 0, 0, "invalid date"},
      {"1990-13-01", false, 0, 0, 0, "invalid date"},
      {"1990-00-10", false, 0, 0, 0, "invalid date"},
      {"1990-07-00", false, 0, 0, 0, "invalid date"},
      {"1990-07", false, 0, 0, 0, "date without a day"},
      {"1990", false, 0, 0, 0, "date without a day"},
      {"--07", false, 0, 0, 0, "date without a day"},
      {"---20", false, 0, 0, 0, "date without a month"},
      {"1990-7-20", false, 0, 0, 0, "unreadable date"},
      {"20.07.1990", false, 0, 0, 0, "unreadable date"},
      {"1990-0a-20", false, 0, 0, 0, "unreadable date"},
      {"circa 1800", false, 0, 0, 0, "unreadable date"},
      {"", false, 0, 0, 0, "unreadable date"},
      {"T102200", false, 0, 0, 0, "unreadable date"},
      {"199007201", false, 0, 0, 0, "unreadable date"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.value);
    vcard::CardDate date;
    std::string reason;
    ASSERT_EQ(vcard::ParseCardDate(c.value, date, reason), c.ok);
    if (c.ok) {
      EXPECT_EQ(date.year, c.year);
      EXPECT_EQ(date.month, c.month);
      EXPECT_EQ(date.day, c.day);
    } else {
      EXPECT_EQ(reason, c.reason);
    }
  }
}

TEST(VcardTextTest, QuotedPrintable) {
  const std::pair<const char*, const char*> cases[] = {
      {"J=C3=BCrgen", "J\xC3\xBCrgen"},
      {"j=c3=bcrgen", "j\xC3\xBCrgen"},
      {"a=3Db", "a=b"},
      {"soft=\r\nbreak", "softbreak"},
      {"soft=\nbreak", "softbreak"},
      {"end=", "end"},
      {"stray=zz", "stray=zz"},
      {"cut=4", "cut=4"},
      {"=", ""},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(vcard::DecodeQuotedPrintable(in), out) << in;
  }
}

TEST(VcardTextTest, Charsets) {
  struct Case {
    const char* charset;
    const char* in;
    bool ok;
    const char* out;
  };
  const Case cases[] = {
      {"UTF-8", "J\xC3\xBCrgen", true, "J\xC3\xBCrgen"},
      {"us-ascii", "Ada", true, "Ada"},
      {"ISO-8859-1", "J\xFCrgen", true, "J\xC3\xBCrgen"},
      {"iso8859-1", "\xC9mile", true, "\xC3\x89mile"},
      {"latin1", "\xDF", true, "\xC3\x9F"},
      {"Windows-1252",
       "\x93"
       "Bo\x94 \x80",
       true,
       "\xE2\x80\x9C"
       "Bo\xE2\x80\x9D \xE2\x82\xAC"},
      {"cp1252", "Fran\xE7ois", true, "Fran\xC3\xA7ois"},
      {"windows-1252", "\x81", true, "\xC2\x81"},
      {"ISO-8859-15", "\xA4", true, "\xE2\x82\xAC"},
      {"KOI8-R", "\xE1\xE4\xE1", false, "\xE1\xE4\xE1"},
      {"Shift_JIS", "\x82\xA0", false, "\x82\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    std::string text = c.in;
    EXPECT_EQ(vcard::ToUtf8(c.charset, text), c.ok);
    EXPECT_EQ(text, c.out);
  }
}

TEST(VcardTextTest, AppleLabels) {
  EXPECT_EQ(vcard::ShownLabel("_$!<Anniversary>!$_"), "Anniversary");
  EXPECT_EQ(vcard::ShownLabel("_$!<Other>!$_"), "Other");
  EXPECT_EQ(vcard::ShownLabel("Name day"), "Name day");
  EXPECT_EQ(vcard::ShownLabel("_$!<>!$_"), "_$!<>!$_");
}

// What a file gave, one line per entry, skip and note, for comparing.
std::string Shown(const VcardResult& result) {
  std::string out;
  char buffer[64];
  for (const ImportEntry& e : result.entries) {
    EXPECT_EQ(e.rule, DateRule::kFixedDay);
    EXPECT_EQ(e.source.file, "cards.vcf");
    std::snprintf(buffer, sizeof buffer, "%c %02d-%02d %04d @%d ", e.kind,
                  e.month, e.day, e.year, e.source.line);
    out += buffer + e.text + "\n";
  }
  for (const VcardSkip& s : result.skips) {
    out += "skip @" + std::to_string(s.source.line) + " " + s.reason + " [" +
           s.card + "] " + s.value + "\n";
  }
  for (const VcardNote& n : result.notes) {
    out += "note @" + std::to_string(n.source.line) + " " + n.message + " [" +
           n.card + "]\n";
  }
  return out;
}

struct CardCase {
  const char* name;
  const char* file;
  const char* expected;
};

TEST(VcardReaderTest, ExportersAndFaults) {
  const CardCase cases[] = {
      {"Google 3.0, with and without a year",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada Example\r\n"
       "N:Example;Ada;;;\r\nBDAY:1990-07-20\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo Example\r\nBDAY:--07-20\r\n"
       "END:VCARD\r\n",
       "B 07-20 1990 @5 Ada Example\nB 07-20 0000 @10 Bo Example\n"},
      {"Apple 3.0: VALUE=date, omitted year, labelled dates",
       "BEGIN:VCARD\nVERSION:3.0\nN:Muster;Carla;;;\nFN:Carla Muster\n"
       "BDAY;X-APPLE-OMIT-YEAR=1604;VALUE=date:1604-03-14\n"
       "item1.X-ABDATE;type=pref:2010-06-05\n"
       "item1.X-ABLabel:_$!<Anniversary>!$_\n"
       "item2.X-ABDATE:2015-09-01\nitem2.X-ABLabel:Name day\n"
       "item3.X-ABDATE:2016-10-02\nitem3.X-ABLabel:_$!<Other>!$_\n"
       "END:VCARD\n",
       "B 03-14 0000 @5 Carla Muster\n"
       "S 06-05 2010 @6 Anniversary of Carla Muster\n"
       "S 09-01 2015 @8 Name day of Carla Muster\n"
       "S 10-02 2016 @10 Other date of Carla Muster\n"},
      {"Apple: the omitted year is the one the parameter names",
       "BEGIN:VCARD\nVERSION:3.0\nFN:Dan\n"
       "BDAY;X-APPLE-OMIT-YEAR=1604:1985-03-14\nEND:VCARD\n",
       "B 03-14 1985 @4 Dan\n"},
      {"Thunderbird 4.0: basic forms, ANNIVERSARY, a text date",
       "BEGIN:VCARD\nVERSION:4.0\nFN:Eve Sample\nBDAY:19900720\n"
       "ANNIVERSARY:20120512\nEND:VCARD\n"
       "BEGIN:VCARD\nVERSION:4.0\nFN:Fay\nBDAY:--0720\nEND:VCARD\n"
       "BEGIN:VCARD\nVERSION:4.0\nFN:Old Gus\nBDAY;VALUE=text:circa 1800\n"
       "END:VCARD\n",
       "B 07-20 1990 @4 Eve Sample\nS 05-12 2012 @5 Anniversary of Eve Sample\n"
       "B 07-20 0000 @10 Fay\n"
       "skip @15 date given as text [Old Gus] circa 1800\n"},
      {"Android 2.1: quoted-printable UTF-8 with a soft break",
       "BEGIN:VCARD\r\nVERSION:2.1\r\n"
       "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BC=\r\n"
       "rgen;;;\r\n"
       "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BC=\r\n"
       "ller\r\nBDAY:19900720\r\nEND:VCARD\r\n",
       "B 07-20 1990 @7 J\xC3\xBCrgen M\xC3\xBCller\n"},
      {"Android's own event rows: anniversary, other, a label, a birthday",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ann\r\n"
       "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;2010-06-05;1;;"
       ";;;;;;;;;;;\r\n"
       "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;--09-01;2;;;;"
       ";;;;;;;;;\r\n"
       "X-ANDROID-CUSTOM;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:vnd.android."
       "cursor.item/contact_event;2015-04-03;0;Gr=C3=\r\n"
       "=BCndung;;;;;;;;;;;;\r\n"
       "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;19900720;3;;;;"
       ";;;;;;;;;\r\n"
       "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Annie;1;;;;;;;;;;;;;"
       "\r\n"
       "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;2010-13-05;1;;"
       ";;;;;;;;;;;\r\nEND:VCARD\r\n",
       "S 06-05 2010 @4 Anniversary of Ann\nS 09-01 0000 @5 Other date of Ann\n"
       "S 04-03 2015 @6 Gr\xC3\xBCndung of Ann\nB 07-20 1990 @8 Ann\n"
       "skip @10 invalid date [Ann] vnd.android.cursor.item/contact_event;"
       "2010-13-05;1;;;;;;;;;;;;;\n"},
      {"Outlook 2.1: bare QUOTED-PRINTABLE, Windows-1252, N alone",
       "BEGIN:VCARD\r\nVERSION:2.1\r\n"
       "N;CHARSET=Windows-1252;QUOTED-PRINTABLE:Fran=E7ois;Ren=E9e\r\n"
       "BDAY:19770228\r\nEND:VCARD\r\n",
       "B 02-28 1977 @4 Ren\xC3\xA9"
       "e Fran\xC3\xA7ois\n"},
      {"ISO-8859-1 without quoted-printable",
       "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=ISO-8859-1:J\xF6rg\n"
       "BDAY:1970-01-02\nEND:VCARD\n",
       "B 01-02 1970 @4 J\xC3\xB6rg\n"},
      {"another charset is reported and kept as bytes",
       "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=KOI8-R:\xE1\xE4\xE1\n"
       "BDAY:1970-01-02\nEND:VCARD\n",
       "B 01-02 1970 @4 \xE1\xE4\xE1\nnote @3 charset \"KOI8-R\" not "
       "converted; the text is kept as it is [\xE1\xE4\xE1]\n"},
      {"folded lines and escapes",
       "BEGIN:VCARD\nVERSION:3.0\nFN:Hal\\, Jr.\\; the\n  second\n"
       "BDAY:1950-\n 11-30\nEND:VCARD\n",
       "B 11-30 1950 @5 Hal, Jr.; the second\n"},
      {"2.1 folding keeps the blank",
       "BEGIN:VCARD\nVERSION:2.1\nFN:Ida\n Quill\nBDAY:19500101\nEND:VCARD\n",
       "B 01-01 1950 @5 Ida Quill\n"},
      {"N as Given Family, lists joined, prefixes left out",
       "BEGIN:VCARD\nVERSION:3.0\nN:Doe;Jon,Paul;Q.;Dr.;Jr.\n"
       "BDAY:1960-05-06\nEND:VCARD\n",
       "B 05-06 1960 @4 Jon Paul Doe\n"},
      {"an empty FN gives way to N; a card without a name is skipped",
       "BEGIN:VCARD\nVERSION:3.0\nFN:\nN:Roe;Kim;;;\nBDAY:1961-05-06\n"
       "END:VCARD\nBEGIN:VCARD\nVERSION:3.0\nBDAY:1962-05-06\nEND:VCARD\n",
       "B 05-06 1961 @5 Kim Roe\n"
       "skip @9 card without a name [] 1962-05-06\n"},
      {"31 February and unreadable dates, the rest kept",
       "BEGIN:VCARD\nVERSION:3.0\nFN:Lea\nBDAY:1990-02-31\n"
       "ANNIVERSARY:2001-06\nEND:VCARD\n"
       "BEGIN:VCARD\nVERSION:3.0\nFN:Max\nBDAY:20/07/1990\nEND:VCARD\n"
       "BEGIN:VCARD\nVERSION:3.0\nFN:Ned\nBDAY:1991-08-09\nEND:VCARD\n",
       "B 08-09 1991 @15 Ned\n"
       "skip @4 invalid date [Lea] 1990-02-31\n"
       "skip @5 date without a day [Lea] 2001-06\n"
       "skip @10 unreadable date [Max] 20/07/1990\n"},
      {"unknown version: reported, read",
       "BEGIN:VCARD\nVERSION:5.0\nFN:Oda\nBDAY:1990-07-20\nEND:VCARD\n",
       "B 07-20 1990 @4 Oda\nnote @2 unknown vCard version \"5.0\"; read as "
       "the versions it knows [Oda]\n"},
      {"a truncated file: the cut card's dates skipped",
       "BEGIN:VCARD\nVERSION:3.0\nFN:Pia\nBDAY:1990-07-20\nEND:VCARD\n"
       "BEGIN:VCARD\nVERSION:3.0\nFN:Quin\nBDAY:1990-07-2",
       "B 07-20 1990 @4 Pia\nskip @9 card not ended [Quin] 1990-07-2\n"},
      {"a card cut short by the next one",
       "BEGIN:VCARD\nVERSION:3.0\nFN:Rae\nBDAY:1990-07-20\n"
       "BEGIN:VCARD\nVERSION:3.0\nFN:Sam\nBDAY:1990-07-21\nEND:VCARD\n",
       "B 07-21 1990 @8 Sam\nskip @4 card not ended [Rae] 1990-07-20\n"},
      {"2.1 AGENT with a card of its own inside",
       "BEGIN:VCARD\nVERSION:2.1\nFN:Tom\nAGENT:\nBEGIN:VCARD\nVERSION:2.1\n"
       "FN:Agent\nBDAY:19000101\nEND:VCARD\nBDAY:19800101\nEND:VCARD\n",
       "B 01-01 1980 @10 Tom\n"},
      {"lower-case names, groups on BDAY, a byte order mark, CR alone",
       "\xEF\xBB\xBF"
       "begin:vcard\rversion:3.0\rfn:Uma\r"
       "a.bday:1999-12-31\rend:vcard\r",
       "B 12-31 1999 @4 Uma\n"},
      {"the same date twice in a card (4.0 ALTID) once",
       "BEGIN:VCARD\nVERSION:4.0\nFN:Vic\nBDAY;ALTID=1:19900720\n"
       "BDAY;ALTID=1;LANGUAGE=de:19900720\nEND:VCARD\n",
       "B 07-20 1990 @4 Vic\n"},
      {"a quoted parameter holding a colon",
       "BEGIN:VCARD\nVERSION:4.0\nFN;X-X=\"a:b;c\":Wim\nBDAY:19900720\n"
       "END:VCARD\n",
       "B 07-20 1990 @4 Wim\n"},
      {"a non-Gregorian calendar scale",
       "BEGIN:VCARD\nVERSION:4.0\nFN:Xia\nBDAY;CALSCALE=chinese:19900720\n"
       "END:VCARD\n",
       "skip @4 calendar other than the Gregorian [Xia] 19900720\n"},
      {"text that is not UTF-8 and names no charset",
       "BEGIN:VCARD\nVERSION:3.0\nFN:Y\xE9o\nBDAY:19900720\nEND:VCARD\n",
       "B 07-20 1990 @4 Y\xE9o\nnote @3 text is not UTF-8 and names no "
       "charset; kept as it is [Y\xE9o]\n"},
      {"a stray = at a quoted-printable line's end before END:VCARD",
       "BEGIN:VCARD\nVERSION:2.1\nBDAY:19900720\n"
       "FN;ENCODING=QUOTED-PRINTABLE:Zed=\nEND:VCARD\n",
       "B 07-20 1990 @3 Zed\n"},
      {"two exports joined, each with a byte order mark",
       "\xEF\xBB\xBF"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:First File\r\n"
       "BDAY:1990-01-01\r\nEND:VCARD\r\n"
       "\xEF\xBB\xBF"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Second File\r\n"
       "BDAY:1990-01-02\r\nEND:VCARD\r\n",
       "B 01-01 1990 @4 First File\nB 01-02 1990 @9 Second File\n"},
      {"lines outside a card, with and without a colon; blank ones not",
       "NOTE:before\nBEGIN:VCARD\nFN:A\nBDAY:1990-01-01\nEND:VCARD\n\n"
       "FN:Stray\nBDAY:1990-01-05\n\nno colon\n",
       "B 01-01 1990 @4 A\nskip @1 line outside a card [] NOTE:before\n"
       "skip @7 line outside a card [] FN:Stray\n"
       "skip @8 line outside a card [] BDAY:1990-01-05\n"
       "skip @10 line outside a card [] no colon\n"},
  };
  for (const CardCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Shown(ReadVcards(c.file, "cards.vcf")), c.expected);
  }
}

// Controls, escapes, charsets and agents: each case fails on a change of
// the rule it names.
TEST(VcardReaderTest, ControlsEscapesCharsetsAndAgents) {
  const CardCase cases[] = {
      {"C1 controls in UTF-8 are blanks, as ESC is",
       "BEGIN:VCARD\nVERSION:3.0\nFN:\xC2\x80"
       "Ada\xC2\x85Love\x1Blace\xC2\x9F\nBDAY:1990-07-20\nEND:VCARD\n",
       "B 07-20 1990 @4 Ada Love lace\n"},
      {"the bytes Windows-1252 leaves undefined are blanks",
       "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=Windows-1252:A\x81"
       "B\x8D"
       "C\x8F"
       "D\x90"
       "E\x9D"
       "F \x80\nBDAY:19900720\nEND:VCARD\n",
       "B 07-20 1990 @4 A B C D E F \xE2\x82\xAC\n"},
      {"ISO-8859-1's C1 controls are blanks, its letters not",
       "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=ISO-8859-1:J\x85\xF6rg\n"
       "BDAY:19900720\nEND:VCARD\n",
       "B 07-20 1990 @4 J \xC3\xB6rg\n"},
      {"\\N is a line break, shown as a blank",
       "BEGIN:VCARD\nVERSION:3.0\nFN:Ada\\NLovelace\nBDAY:1990-07-20\n"
       "END:VCARD\n",
       "B 07-20 1990 @4 Ada Lovelace\n"},
      {"ISO-8859-15's 0xBD is oe",
       "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=ISO-8859-15:C\xBDur\n"
       "BDAY:19900720\nEND:VCARD\n",
       "B 07-20 1990 @4 C\xC5\x93ur\n"},
      {"an empty quoted charset is named as it is",
       "BEGIN:VCARD\nVERSION:3.0\nFN;CHARSET=\"\":Ada\nBDAY:1990-07-20\n"
       "END:VCARD\n",
       "B 07-20 1990 @4 Ada\nnote @3 charset \"\" not converted; the text is "
       "kept as it is [Ada]\n"},
      {"an empty AGENT before END:VCARD leaves the next card alone",
       "BEGIN:VCARD\nVERSION:2.1\nFN:Tom\nBDAY:19800101\nAGENT:\nEND:VCARD\n"
       "BEGIN:VCARD\nVERSION:2.1\nFN:Una\nBDAY:19810101\nEND:VCARD\n",
       "B 01-01 1980 @4 Tom\nB 01-01 1981 @10 Una\n"},
      {"a 3.0 AGENT whole on its line ends nothing but itself",
       "BEGIN:VCARD\nVERSION:3.0\nFN:Tom\nBDAY:1980-01-01\n"
       "AGENT:BEGIN:VCARD\\nFN:Joe\\nBDAY:1970-01-01\\nEND:VCARD\n"
       "END:VCARD\nBEGIN:VCARD\nVERSION:3.0\nFN:Una\nBDAY:1981-01-01\n"
       "END:VCARD\n",
       "B 01-01 1980 @4 Tom\nB 01-01 1981 @10 Una\n"},
  };
  for (const CardCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Shown(ReadVcards(c.file, "cards.vcf")), c.expected);
  }
}

TEST(VcardReaderTest, TellsAVcardByItsFirstLine) {
  EXPECT_TRUE(LooksLikeVcard("BEGIN:VCARD\r\n"));
  EXPECT_TRUE(LooksLikeVcard("\xEF\xBB\xBF\n\n  begin:vcard\n"));
  EXPECT_FALSE(LooksLikeVcard("BEGIN:VCALENDAR\n"));
  EXPECT_FALSE(LooksLikeVcard("07/20\tMoon landing\nBEGIN:VCARD\n"));
  EXPECT_FALSE(LooksLikeVcard(""));
}

TEST(VcardReaderTest, TenThousandCards) {
  std::string file;
  for (int i = 0; i < 10000; ++i) {
    file += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " + std::to_string(i) +
            "\r\nBDAY:" + std::to_string(1900 + i % 100) + "-" +
            (i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) +
            "-15\r\nEND:VCARD\r\n";
  }
  VcardResult result = ReadVcards(file, "many.vcf");
  EXPECT_EQ(result.cards, 10000);
  ASSERT_EQ(result.entries.size(), 10000U);
  EXPECT_TRUE(result.skips.empty());
  EXPECT_EQ(result.entries[9999].text, "Person 9999");
  EXPECT_EQ(result.entries[9999].source.line, 9999 * 5 + 4);
  EXPECT_EQ(result.entries[9999].month, 9999 % 12 + 1);
}

}  // namespace
}  // namespace orvo
