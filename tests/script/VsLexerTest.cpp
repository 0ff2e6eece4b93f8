/*
 * Feeds short texts to VsLexer::scan and compares the tokens that come back. The tests share
 * scanAll, which loads the text into a fresh VsParseContext and calls scan until the input ends or
 * fails, copying each token into a Tok. Kinds, numbers and string text are then compared, and the
 * line count is read from the same context after the last scan.
 */
#include "script/VsLexer.h"
#include "script/VsParseContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Tok {
    int kind;
    double number;
    std::string text;
};

// The end token is left out of the result, but a failing one (unterminated or too long) is kept as
// the last element. The loop gives up after 100 tokens, so a scanner that never reports the end
// cannot hang the test.
std::vector<Tok> scanAll(const char *text, int *lines = nullptr)
{
    VsParseContext ctx;
    ctx.beginText(text);
    std::vector<Tok> out;
    for (int guard = 0; guard < 100; ++guard) {
        VsTokenValue v;
        int k = VsLexer::scan(ctx, v);
        if (k == VsTokEnd)
            break;
        out.push_back({k, v.number, v.text ? v.text : ""});
        // The caller owns the token's text, so it is freed here, after the copy into the Tok.
        std::free(v.text);
        if (k == VsTokUnterminated || k == VsTokTooLong)
            break;
    }
    if (lines)
        *lines = ctx.lineCount();
    return out;
}

struct NumberCase {
    const char *text;
    double value;
};

// A leading 0 means octal only when the other digits allow it: 012 is 10, but 0128 is read whole
// as decimal 128. Hexadecimal values above 2147483647 are held at that limit.
TEST(VsLexer, NumberLiterals)
{
    const NumberCase cases[] = {
        {"0x1F", 31},      {"010", 8},     {"0128", 128},      {"08", 8},
        {".5", 0.5},       {"5.", 5},      {"1E+5", 100000},   {"0xFFFFFFFF", 2147483647},
        {"0x7FFFFFFF", 2147483647}, {"0xFFFFFFFFFFFFFFFFFFFF", 2147483647},
        {"012", 10},       {"0", 0},       {"1.25e-2", 0.0125}, {"TRUE", 1},
        {"true", 1},       {"false", 0},   {"FALSE", 0},
    };
    for (const NumberCase &c : cases) {
        auto toks = scanAll(c.text);
        ASSERT_EQ(toks.size(), 1u) << c.text;
        EXPECT_EQ(toks[0].kind, VsTokNumber) << c.text;
        EXPECT_DOUBLE_EQ(toks[0].number, c.value) << c.text;
    }
}

struct SplitCase {
    const char *text;
    std::vector<int> kinds;
};

// The scanner takes the longest token it can and goes on from there, so 0x splits into a number
// and the name x. Characters such as $ or \v come back with their own code as the kind.
TEST(VsLexer, LongestMatchSplits)
{
    const SplitCase cases[] = {
        {"a+++b", {VsTokIdentifier, VsTokInc, '+', VsTokIdentifier}},
        {"1.2.3", {VsTokNumber, VsTokNumber}},
        {"0x", {VsTokNumber, VsTokIdentifier}},
        {"1e", {VsTokNumber, VsTokIdentifier}},
        {"123abc", {VsTokNumber, VsTokIdentifier}},
        {"True if_ if", {VsTokIdentifier, VsTokIdentifier, VsTokIf}},
        {"null var new", {VsTokReserved, VsTokReserved, VsTokReserved}},
        {">>>= >>> >>= >> >=", {VsTokUshrEq, VsTokUshr, VsTokShrEq, VsTokShr, VsTokGe}},
        {"$ @ # \v", {'$', '@', '#', '\v'}},
        {"a.b[c]", {VsTokIdentifier, '.', VsTokIdentifier, '[', VsTokIdentifier, ']'}},
    };
    for (const SplitCase &c : cases) {
        auto toks = scanAll(c.text);
        std::vector<int> kinds;
        for (const Tok &t : toks)
            kinds.push_back(t.kind);
        EXPECT_EQ(kinds, c.kinds) << c.text;
    }
    auto toks = scanAll("1.2.3");
    EXPECT_DOUBLE_EQ(toks[0].number, 1.2);
    EXPECT_DOUBLE_EQ(toks[1].number, 0.3);
}

TEST(VsLexer, CommentsAndLines)
{
    int lines = 0;
    auto toks = scanAll("a /* one\n two\n three **/ b", &lines);
    ASSERT_EQ(toks.size(), 2u);
    EXPECT_EQ(lines, 2);
    toks = scanAll("a // note\nb", &lines);
    ASSERT_EQ(toks.size(), 2u);
    EXPECT_EQ(lines, 1);
    // Comments do not nest.
    toks = scanAll("/* /* */ x */");
    ASSERT_EQ(toks.size(), 3u);
    EXPECT_EQ(toks[0].kind, VsTokIdentifier);
}

TEST(VsLexer, StringLiterals)
{
    auto toks = scanAll("'say \"hi\" \\n' \"it's\"");
    ASSERT_EQ(toks.size(), 2u);
    EXPECT_EQ(toks[0].kind, VsTokString);
    // The backslash and the n stay two characters: the quotes are removed, but no escape is
    // decoded.
    EXPECT_EQ(toks[0].text, "say \"hi\" \\n");
    EXPECT_EQ(toks[1].text, "it's");
    // Longer than the starting buffer.
    std::string longText(500, 'x');
    toks = scanAll(("\"" + longText + "\"").c_str());
    ASSERT_EQ(toks.size(), 1u);
    EXPECT_EQ(toks[0].text, longText);
}

TEST(VsLexer, UnterminatedStringAndCommentStopAtTheEnd)
{
    for (const char *text : {"\"abc", "'abc", "/* abc", "/* abc *"}) {
        auto toks = scanAll(text);
        ASSERT_FALSE(toks.empty()) << text;
        EXPECT_EQ(toks.back().kind, VsTokUnterminated) << text;
    }
}

TEST(VsLexer, TokenLengthLimit)
{
    std::string ok(2047, 'a');
    auto toks = scanAll(ok.c_str());
    ASSERT_EQ(toks.size(), 1u);
    EXPECT_EQ(toks[0].kind, VsTokIdentifier);
    std::string tooLong(2048, 'a');
    testing::internal::CaptureStdout();
    toks = scanAll(tooLong.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Input string too long, limit 2048\n");
    ASSERT_EQ(toks.size(), 1u);
    EXPECT_EQ(toks[0].kind, VsTokTooLong);
    // A run of white space counts as one token too.
    std::string blanks = "a" + std::string(3000, ' ') + "b";
    testing::internal::CaptureStdout();
    toks = scanAll(blanks.c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(toks.size(), 2u);
    // Scanning stops at the blanks, so b is never reached.
    EXPECT_EQ(toks[1].kind, VsTokTooLong);
}

} // namespace
