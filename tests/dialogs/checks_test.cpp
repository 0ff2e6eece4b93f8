// Number texts, relative paths and the file-filter pairs.
#include <gtest/gtest.h>

#include <QString>

#include "platform/DialogChecks.h"
#include "tests/support/ui/RecordingUi.h"

// Checks the free helper functions that turn numbers, paths and filter strings into text and back,
// mostly through tables of input and expected result. No state passes from one test to the next,
// so a row or a test can be added on its own. The message test differs: it needs a RecordingUi
// alive before the calls, then reads the recorded messages in the order they were shown.
TEST(FloatToText, FixedPointTexts)
{
    struct Case { float value; int decimals; const char *text; };
    // An exact zero keeps all its decimals ("0.0000"), but a non-zero value that rounds away gives
    // the short "0.0": with four decimals 0.00006 rounds up to "0.0001", while 0.00004 is lost.
    const Case cases[] = {
        {12.5f, 4, "12.5000"},   {0.5f, 1, "0.5"},          {-0.00123f, 4, "-0.0012"},
        {1e8f, 1, "100000000.0"}, {-1e8f, 1, "-100000000.0"}, {0.0f, 4, "0.0000"},
        {0.00006f, 4, "0.0001"}, {0.00004f, 4, "0.0"},      {9.96f, 1, "10.0"},
        {180.0f, 1, "180.0"},    {0.0f, 3, "0.000"},        {2.0f, 0, "2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToText(c.value, c.decimals), QLatin1String(c.text))
            << c.value << " with " << c.decimals;
}

TEST(MakeRelativePath, RelativeToAFolder)
{
    struct Case { const char *from, *to, *result; };
    // Folders are compared as whole names: "/a/textures" and "/a/tex" share only "/a", so the
    // result climbs one level. Backslashes come out as forward slashes.
    const Case cases[] = {
        {"/worlds/park", "/worlds/textures/grass.gif", "../textures/grass.gif"},
        {"/a", "/a/b/c.wrl", "b/c.wrl"},
        {"/a/textures", "/a/tex/x.gif", "../tex/x.gif"},
        {"/a/b", "/a/b", ""},
        {"/", "/x/y.gif", "x/y.gif"},
        {"/a/b/", "/a/c.gif", "../c.gif"},
        {"C:\\worlds\\park", "C:\\worlds\\textures\\grass.gif", "../textures/grass.gif"},
        {"/a", "x/y.gif", "x/y.gif"},   // a different first character: unchanged
    };
    for (const Case &c : cases)
        EXPECT_EQ(MakeRelativePath(QLatin1String(c.from), QLatin1String(c.to)),
                  QLatin1String(c.result))
            << c.from << " + " << c.to;
}

TEST(MakeRelativePath, LongPathsAreNotCut)
{
    const QString deep = QStringLiteral("/w/") + QString(300, QLatin1Char('d')) +
                         QStringLiteral("/file.gif");
    const QString rel = MakeRelativePath(QStringLiteral("/w/other"), deep);
    // mid(3) drops the shared "/w/", and "../" takes its place, so the result is 312 characters
    // long, as the input was.
    EXPECT_EQ(rel, QStringLiteral("../") + deep.mid(3));
    EXPECT_GT(rel.size(), 255);
}

TEST(FileFilters, PairsBecomeFilters)
{
    const QVector<FileFilter> f = filtersFromPairs(QStringLiteral(
        "WRL Files (*.wrl)|*.wrl|HTML Files (*.htm;*.html)|*.htm;*.html||"));
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[1].name, QStringLiteral("HTML Files (*.htm;*.html)"));
    EXPECT_EQ(f[1].pattern, QStringLiteral("*.htm;*.html"));
    EXPECT_TRUE(filtersFromPairs(QString()).isEmpty());
    // A name without a pattern is left out; the pattern's blank is dropped.
    const QVector<FileFilter> s = filtersFromPairs(QStringLiteral(
        "VRML Script Files (*.vs)|*.vs |JAVA Script Files (*.js;) *.js||"));
    // The second name is followed directly by the closing bars, so its pattern is empty and only
    // the first pair remains.
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s[0].pattern, QStringLiteral("*.vs"));
}

TEST(NumberPrefix, ReadsLikeTheCLibrary)
{
    EXPECT_DOUBLE_EQ(textToDouble(QStringLiteral("  2.5abc")), 2.5);
    EXPECT_DOUBLE_EQ(textToDouble(QStringLiteral("abc")), 0.0);
    EXPECT_DOUBLE_EQ(textToDouble(QStringLiteral("1e5")), 100000.0);
    // The second argument limits how many characters are read: three of "123456" give 123.
    EXPECT_DOUBLE_EQ(textToDouble(QStringLiteral("123456"), 3), 123.0);
    EXPECT_EQ(textToLong(QStringLiteral("2.9")), 2);
    EXPECT_EQ(textToLong(QStringLiteral("-7x")), -7);
    // Starting from 5 shows that a failed read leaves the caller's variable alone.
    double v = 5;
    EXPECT_FALSE(readDouble(QStringLiteral("-"), v));
    EXPECT_EQ(v, 5);
}

TEST(Messages, RangeAndInvalidFile)
{
    RecordingUi ui;
    ShowRangeMessage(FloatToText(-180.0f, 1), FloatToText(180.0f, 1));
    ShowInvalidFileMessage();
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Please enter a number between -180.0 and 180.0"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("You must select a valid file"));
    for (const RecordingUi::Message &m : ui.messages)
        EXPECT_EQ(m.buttons, MsgOk);
}
