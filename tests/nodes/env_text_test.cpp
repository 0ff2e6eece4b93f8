// Text and FontStyle: the family, style and size mappings, justification and
// spacing taken from the FontStyle during traversal, and what is ignored.
#include "nodes/MwFontStyle.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwShape.h"
#include "nodes/MwText.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbBox3f.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Applies a bounding box action. Besides the box, this gives the traversal in which a Text takes
// over the settings of its FontStyle, so some tests call it for that effect alone.
SbBox3f boundsOf(SoNode *node)
{
    SoGetBoundingBoxAction action(SbViewportRegion(100, 100));
    action.apply(node);
    return action.getBoundingBox();
}

// The text owns the style through its fontStyle field, so releasing the text releases both, and
// the style pointer is good only as long as the text holds it.
struct EnvTextWithStyle : ::testing::Test {
    void SetUp() override
    {
        text = new MwText;
        text->ref();
        text->string.setValue("Hg");
        style = new MwFontStyle;
        text->fontStyle.setValue(style);
    }
    void TearDown() override { text->unref(); }
    void traverse() { boundsOf(text); }
    MwText *text = nullptr;
    MwFontStyle *style = nullptr;
};

TEST(EnvText, WithoutFontStyleTheVrmlDefaultsHold)
{
    MwText *text = new MwText;
    text->ref();
    text->string.setValue("Hg");
    const SbBox3f box = boundsOf(text);
    EXPECT_FALSE(box.isEmpty());
    // As tall as with a FontStyle of the default size 1 (not the library's 10).
    MwText *styled = new MwText;
    styled->ref();
    styled->string.setValue("Hg");
    styled->fontStyle.setValue(new MwFontStyle);
    const SbBox3f styledBox = boundsOf(styled);
    EXPECT_NEAR(box.getMax()[1] - box.getMin()[1], styledBox.getMax()[1] - styledBox.getMin()[1], 0.05f);
    // Rules out the library's size of 10, which would make the letters far taller than 2.
    EXPECT_LT(box.getMax()[1] - box.getMin()[1], 2.0f);
    styled->unref();
    EXPECT_EQ(text->spacing.getValue(), 1.0f);
    EXPECT_EQ(text->justification.getValue(), SoAsciiText::LEFT);
    EXPECT_TRUE(MwShape::isGeometry(text));

    // A node of another type in fontStyle is ignored.
    MwMaterial *other = new MwMaterial;
    text->fontStyle.setValue(other);
    const SbBox3f again = boundsOf(text);
    // Compared exactly, without a tolerance: the foreign node must not alter the layout at all.
    EXPECT_EQ(again.getMin(), box.getMin());
    EXPECT_EQ(again.getMax(), box.getMax());
    text->unref();
}

TEST_F(EnvTextWithStyle, JustificationFollowsJustifyAndDirection)
{
    struct Case {
        const char *justify;
        bool leftToRight;
        int expected;
    };
    // Running right to left swaps BEGIN and END and leaves MIDDLE alone. The words are
    // case-sensitive, and neither "end" nor "FIRST" is taken, so their CENTER is just the value
    // set beforehand.
    const Case cases[] = {
        {"BEGIN", true, SoAsciiText::LEFT},   {"BEGIN", false, SoAsciiText::RIGHT},
        {"END", true, SoAsciiText::RIGHT},    {"END", false, SoAsciiText::LEFT},
        {"MIDDLE", true, SoAsciiText::CENTER}, {"MIDDLE", false, SoAsciiText::CENTER},
        {"end", true, SoAsciiText::CENTER},   {"FIRST", false, SoAsciiText::CENTER},
    };
    for (const Case &c : cases) {
        // Start from a value the case must change (or, for words outside
        // the table, must keep).
        const bool known = c.expected != SoAsciiText::CENTER || std::string(c.justify) == "MIDDLE";
        text->justification.setValue(known ? (c.expected == SoAsciiText::LEFT ? SoAsciiText::RIGHT : SoAsciiText::LEFT)
                                           : SoAsciiText::CENTER);
        style->justify.setValue(c.justify);
        style->leftToRight.setValue(c.leftToRight);
        traverse();
        EXPECT_EQ(text->justification.getValue(), c.expected) << c.justify << " " << c.leftToRight;
    }
    // An empty justify leaves the justification; spacing is taken over.
    text->justification.setValue(SoAsciiText::RIGHT);
    // Removes the value altogether, which is different from giving a word that is not known.
    style->justify.setNum(0);
    style->spacing.setValue(2.5f);
    traverse();
    EXPECT_EQ(text->justification.getValue(), SoAsciiText::RIGHT);
    EXPECT_EQ(text->spacing.getValue(), 2.5f);
}

TEST_F(EnvTextWithStyle, StyleFamilyAndSizeMapOntoTheLibraryFont)
{
    traverse();   // the first traversal applies all three
    // MwFontStyle has VRML fields with the same names as the library's, and they hide them.
    // Through the base class pointer, family, style and size mean the library's fields, which the
    // mapping fills in.
    SoFontStyle *lib = style;
    EXPECT_EQ(lib->family.getValue(), SoFontStyle::SERIF);
    EXPECT_EQ(lib->style.getValue(), SoFontStyle::NONE);
    EXPECT_EQ(lib->size.getValue(), 1.0f);

    struct Step {
        const char *style;
        int expected;
    };
    // The order matters, because a word that is not known keeps the last result: "bold" still
    // gives bold italic after BOLDITALIC, and "plain" still gives italic after ITALIC.
    const Step styles[] = {{"BOLD", SoFontStyle::BOLD},
                           {"PLAIN", SoFontStyle::NONE},
                           {"BOLDITALIC", SoFontStyle::BOLD | SoFontStyle::ITALIC},
                           {"bold", SoFontStyle::BOLD | SoFontStyle::ITALIC},
                           {"", SoFontStyle::NONE},
                           {"ITALIC", SoFontStyle::ITALIC},
                           {"plain", SoFontStyle::ITALIC}};
    for (const Step &s : styles) {
        style->style.setValue(s.style);
        // No traversal is needed for these changes; running the queued sensors is enough to update
        // the library's fields.
        qbtest::drainSensors();
        EXPECT_EQ(lib->style.getValue(), s.expected) << "\"" << s.style << "\"";
    }

    const char *families[] = {"SANS", "Arial", "TYPEWRITER", "sans", "SERIF"};
    // "Arial" keeps the SANS before it and "sans" keeps TYPEWRITER, since names outside the table
    // change nothing.
    const int expected[] = {SoFontStyle::SANS, SoFontStyle::SANS, SoFontStyle::TYPEWRITER, SoFontStyle::TYPEWRITER,
                            SoFontStyle::SERIF};
    for (int i = 0; i < 5; i++) {
        style->family.setValue(families[i]);
        qbtest::drainSensors();
        EXPECT_EQ(lib->family.getValue(), expected[i]) << families[i];
    }

    // The loop above ends in italic. The style is set back before the first height is taken, so
    // that size is the one thing that differs between the two measurements.
    style->style.setValue("PLAIN");
    qbtest::drainSensors();
    const float h1 = boundsOf(text).getMax()[1] - boundsOf(text).getMin()[1];
    style->size.setValue(2.0f);
    qbtest::drainSensors();
    EXPECT_EQ(lib->size.getValue(), 2.0f);
    const float h2 = boundsOf(text).getMax()[1] - boundsOf(text).getMin()[1];
    EXPECT_NEAR(h2 / h1, 2.0f, 0.05f);
}

TEST(EnvText, ReadAndWrittenThroughTheVrmlFieldsOnly)
{
    SoNode *n = qbtest::parseOne(
        "#VRML V2.0 utf8\n"
        "Text { string [ \"one\" \"two\" ] length [ 2 3 ] fontStyle FontStyle { family \"SANS\" justify \"MIDDLE\" } }");
    ASSERT_TRUE(n && n->getTypeId() == MwText::getClassTypeId());
    MwText *text = static_cast<MwText *>(n);
    ASSERT_EQ(text->string.getNum(), 2);
    // The file's length values land in the field that the class calls width.
    ASSERT_EQ(text->width.getNum(), 2);
    EXPECT_EQ(text->width[1], 3.0f);
    ASSERT_TRUE(text->fontStyle.getValue());
    ASSERT_EQ(text->fontStyle.getValue()->getTypeId(), MwFontStyle::getClassTypeId());
    MwFontStyle *style = static_cast<MwFontStyle *>(text->fontStyle.getValue());
    // The traversal carries the style's settings over; the library family and the justification
    // are checked after it.
    boundsOf(text);
    EXPECT_EQ(style->SoFontStyle::family.getValue(), SoFontStyle::SANS);
    EXPECT_EQ(text->justification.getValue(), SoAsciiText::CENTER);

    // Counts the fields the nodes make known for reading and writing. The inherited library fields
    // stay usable in code but must not add to these numbers, or they would appear in files.
    EXPECT_EQ(text->getFieldData()->getNumFields(), 4);
    EXPECT_EQ(style->getFieldData()->getNumFields(), 9);
    const std::string out = qbtest::write(text);
    EXPECT_NE(out.find("family \"SANS\""), std::string::npos) << out;
    EXPECT_NE(out.find("length"), std::string::npos) << out;
    // The text has a spacing of its own, inherited from the library, but it must not be written.
    // Likewise width must appear under the name length, and maxExtent, which the file did not
    // give, must stay out.
    EXPECT_EQ(out.find("spacing"), std::string::npos) << out;
    EXPECT_EQ(out.find("width"), std::string::npos) << out;
    EXPECT_EQ(out.find("maxExtent"), std::string::npos) << out;
    n->unref();
}

}  // namespace
