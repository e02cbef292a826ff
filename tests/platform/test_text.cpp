#include <gtest/gtest.h>

#include <string>

#include "platform/pf_text.h"
#include "platform/pf_text_qt.h"

namespace {

// Each test installs what it needs and leaves Latin-1 behind.
class Text : public ::testing::Test {
protected:
    uint16_t table[256];
    void SetUp() override { resetTable(); }
    void TearDown() override {
        resetTable();
        pfSetCharset(table);
    }
    void resetTable() {
        for (int b = 0; b < 256; ++b) table[b] = static_cast<uint16_t>(b);
    }
    // A small set in the manner of the layer's: some bytes moved, two bytes
    // showing the same character, one byte outside Latin-1.
    void installSample() {
        table[0x81] = 0x00FC;  // u umlaut
        table[0x9E] = 0x00DF;  // sharp s, legacy place
        table[0xE1] = 0x00DF;  // sharp s
        table[0xA6] = 0x2013;  // en dash
        table[0xFC] = 0x00B3;
        pfSetCharset(table);
    }
};

TEST_F(Text, Latin1Identity) {
    const std::string all = [] {
        std::string s;
        for (int b = 1; b < 256; ++b) s += static_cast<char>(b);
        return s;
    }();
    pfSetCharset(table);
    const std::string utf8 = pfCharsetToUtf8(all.data(), all.size());
    EXPECT_EQ(pfCharsetToUtf8("\xE9t\xE9", 3), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(pfUtf8ToCharset(utf8), all);
    EXPECT_EQ(pfUtf8ToCharset("\xE2\x82\xAC"), "?");  // the euro sign is not Latin-1
}

TEST_F(Text, ThroughAnInstalledTable) {
    installSample();
    EXPECT_EQ(pfCharsetToUtf8("\x81\x9E\xE1\xA6\xFC", 5), "\xC3\xBC\xC3\x9F\xC3\x9F\xE2\x80\x93\xC2\xB3");
    // Back: the higher of two bytes for the same character wins.
    EXPECT_EQ(pfUtf8ToCharset("\xC3\xBC\xC3\x9F\xE2\x80\x93\xC2\xB3"), "\x81\xE1\xA6\xFC");
    // U+00FC left the set when byte 0x81 took it over; 0xFC now means U+00B3.
    EXPECT_EQ(pfCharsetToUtf8("\xFC", 1), "\xC2\xB3");
    // A character no byte shows any more.
    EXPECT_EQ(pfUtf8ToCharset("\xC2\x81"), "?");
}

TEST_F(Text, LengthGovernsNotTheTerminator) {
    const char bytes[] = {'a', '\0', 'b'};
    EXPECT_EQ(pfCharsetToUtf8(bytes, 3), std::string(bytes, 3));
    EXPECT_EQ(pfCharsetToUtf8(nullptr, 5), "");
    EXPECT_EQ(pfCharsetToUtf8("abc", 0), "");
}

TEST_F(Text, MalformedUtf8BecomesQuestionMarks) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"\x80", "?"},                      // lone continuation byte
        {"a\xC3", "a?"},                    // cut off at the end
        {"\xE2\x82", "??"},                 // cut off, two bytes left
        {"\xC0\xAF", "??"},                 // overlong slash
        {"\xED\xA0\x80", "???"},            // encoded surrogate
        {"\xF4\x90\x80\x80", "????"},       // beyond U+10FFFF
        {"\xF0\x9F\x98\x80x", "?x"},        // valid, outside the set: one character
        {"\xC3(", "?("},                    // bad continuation does not eat the next byte
        {"\xFF\xFE", "??"},
    };
    for (const auto &k : cases) EXPECT_EQ(pfUtf8ToCharset(k.in), k.out);
}

TEST_F(Text, QStringConversions) {
    installSample();
    EXPECT_EQ(pfToQString("\x81" "ber"), QString::fromUtf8("\xC3\xBC" "ber"));
    EXPECT_EQ(pfToQString("abcdef", 3), QStringLiteral("abc"));
    EXPECT_EQ(pfToQString("abc", -1), QStringLiteral("abc"));
    EXPECT_TRUE(pfToQString(nullptr).isEmpty());
    EXPECT_TRUE(pfToQString(nullptr, 4).isEmpty());
    EXPECT_EQ(pfFromQString(QString::fromUtf8("Gr\xC3\x9F" "e \xE2\x80\x93 \xE2\x82\xAC")), "Gr\xE1" "e \xA6 ?");
    // A surrogate pair is one character: one '?'; a lone surrogate is one too.
    QString s = QString::fromUtf8("\xF0\x9F\x98\x80!");
    EXPECT_EQ(pfFromQString(s), "?!");
    QString lone;
    lone += QChar(0xD800);
    lone += QLatin1Char('x');
    EXPECT_EQ(pfFromQString(lone), "?x");
}

TEST_F(Text, ControlCodesShowAsTheCodePageGlyphsButLineEndsAndTabsStay) {
    installSample();
    struct Case {
        char byte;
        char16_t shown;
    } cases[] = {
        {'\x07', u'\u2022'},  // the folder marker of the file dialog
        {'\x01', u'\u263A'}, {'\x0E', u'\u266B'}, {'\x14', u'\u00B6'}, {'\x1B', u'\u2190'},
        {'\x1F', u'\u25BC'}, {'\t', u'\t'},        {'\n', u'\n'},        {'\r', u'\r'},
    };
    for (const auto &c : cases) {
        const char text[] = {'a', c.byte, 'b'};
        const QString q = pfToQString(text, 3);
        ASSERT_EQ(q.size(), 3);
        EXPECT_EQ(q.at(1).unicode(), static_cast<char16_t>(c.shown)) << int(c.byte);
    }
    // Texts written out keep their bytes: only what Qt shows changes.
    EXPECT_EQ(pfCharsetToUtf8("\x07\t\n\r", 4), "\x07\t\n\r");
    EXPECT_EQ(pfUtf8ToCharset("\x07\t\n\r"), "\x07\t\n\r");
    // Read back from a control: a glyph that no other byte holds is its code
    // again; one that a byte of the set holds is that byte.
    EXPECT_EQ(pfFromQString(pfToQString("\x01\x1B\x1F\t\r\n")), "\x01\x1B\x1F\t\r\n");
    EXPECT_EQ(pfFromQString(QString(QChar(0x2022))), "\x07");
    table[0xF9] = 0x2022;  // the set's own bullet
    pfSetCharset(table);
    EXPECT_EQ(pfToQString("\x07").at(0).unicode(), 0x2022);
    EXPECT_EQ(pfFromQString(QString(QChar(0x2022))), "\xF9");
    // A byte the table itself gives a character keeps it.
    table[0x07] = 0x0041;
    pfSetCharset(table);
    EXPECT_EQ(pfToQString("\x07"), QStringLiteral("A"));
}

}  // namespace
