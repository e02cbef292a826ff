// The help compiler: panels in, the help file out, faults named by line.
#include <gtest/gtest.h>

#include "tools/hlp/hlp_compiler.h"

TEST(HelpCompiler, WritesPanelsInOrder) {
    std::vector<HlpPanel> panels;
    std::vector<HlpError> errors;
    ASSERT_TRUE(hlpParse("a.hlp", "# c\npanel 7 Seven\nline one\n\nline two\npanel 3 Three\nx\n", panels, errors));
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].id, 7);
    EXPECT_EQ(panels[0].title, "Seven");
    // The blank line between the paragraphs survives, while the newline behind the last line is
    // trimmed away.
    EXPECT_EQ(panels[0].text, "line one\n\nline two");
    std::string bytes = hlpWrite(panels);
    EXPECT_EQ(bytes.substr(0, 4), "ZHLP");
    // Version 1 in two bytes, then the panel count 2 in four, low byte first. The explicit length
    // keeps the string from ending at the first zero byte.
    EXPECT_EQ(bytes.substr(4, 6), std::string("\x01\x00\x02\x00\x00\x00", 6));
    EXPECT_EQ(bytes.substr(10, 2), std::string("\x07\x00", 2));
}

TEST(HelpCompiler, FaultsNameTheirLine) {
    struct Case {
        const char *source;
        int line;
    } cases[] = {
        {"panel 1 A\nx\npanel 1 B\n", 3},
        {"panel x A\n", 1},
        {"panel 40000 A\n", 1},
        {"panel 2\n", 1},
        {"text first\npanel 2 A\n", 1},
    };
    for (const auto &c : cases) {
        std::vector<HlpPanel> panels;
        std::vector<HlpError> errors;
        EXPECT_FALSE(hlpParse("f.hlp", c.source, panels, errors)) << c.source;
        ASSERT_FALSE(errors.empty()) << c.source;
        EXPECT_EQ(errors[0].line, c.line) << c.source;
        EXPECT_EQ(errors[0].file, "f.hlp");
    }
}
