// Tests of the help file reader: formatting, paragraphs, code page escapes and refusal of broken files.
#include "rtf_reader.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// The format of the character at a position of the plain text.
QTextCharFormat formatAt(const QTextDocument& doc, int position)
{
    // The cursor needs a non-const document, but only reads here, so the caller's document is not
    // changed.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // charFormat() describes the character before the cursor, so the cursor goes one place past
    // the wanted one. For position 0 that means asking at position 1.
    c.setPosition(position + 1);
    return c.charFormat();
}

} // namespace

// Runs one document through tables, character and paragraph formats, escapes and skipped words,
// then checks text and formats block by block.
TEST(RtfReader, ReadsTheSubsetOurHelpFileUses)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
        "{\\*\\generator ignored text}\\viewkind4\\uc1"
        "\\pard\\qc\\sb120\\sa60\\f1\\fs32\\b Rules\\b0\\par\r\n"
        "\\pard\\li360\\f0\\fs24 Caf\\'e9 \\i and\\i0  \\ul tiles\\ulnone , \\cf1 red\\cf0 \\line next\\tab x\\par\r\n"
        "Brace \\{ back\\\\slash \\} \\unknownword42 done.}";
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(plat::readRtf(rtf, doc, &error)) << error.toStdString();
    // Two \par marks end the first two blocks, and the text after the last mark makes the third.
    ASSERT_EQ(doc.blockCount(), 3);

    const QTextBlock title = doc.firstBlock();
    EXPECT_EQ(title.text(), QStringLiteral("Rules"));
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Twips become pixels at 96 to the inch: 120 / 1440 * 96 = 8. In the same way \li360 gives the
    // 24 checked below.
    EXPECT_DOUBLE_EQ(title.blockFormat().topMargin(), 8.0);
    const QTextCharFormat titleFormat = formatAt(doc, title.position());
    EXPECT_EQ(titleFormat.fontWeight(), QFont::Bold);
    // \fs counts half-points, so 32 is 16 points.
    EXPECT_DOUBLE_EQ(titleFormat.fontPointSize(), 16.0);
    EXPECT_EQ(titleFormat.fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});

    const QTextBlock body = title.next();
    // \line stays inside the block as the separator U+2028; only \par starts a new one.
    EXPECT_EQ(body.text(), QStringLiteral("Caf\u00e9 and tiles, red\u2028next\tx"));
    EXPECT_DOUBLE_EQ(body.blockFormat().leftMargin(), 24.0);
    // The offsets below count from here: "and" starts at 5, "tiles" at 9, "red" at 16.
    const int p = body.position();
    EXPECT_EQ(formatAt(doc, p).fontWeight(), QFont::Normal);
    EXPECT_TRUE(formatAt(doc, p + 5).fontItalic());                           // "and"
    EXPECT_TRUE(formatAt(doc, p + 9).fontUnderline());                        // "tiles"
    // The colour table starts with an empty entry, numbered 0, so \cf1 is the first colour written
    // out.
    EXPECT_EQ(formatAt(doc, p + 16).foreground().color(), QColor(255, 0, 0)); // "red"
    EXPECT_EQ(formatAt(doc, p + 16).fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});

    // The unknown word goes together with its number and the space that ends it, which leaves a
    // single space before "done".
    EXPECT_EQ(title.next().next().text(), QStringLiteral("Brace { back\\slash } done."));
    EXPECT_FALSE(doc.toPlainText().contains(QStringLiteral("ignored")));
}

TEST(RtfReader, BrokenFilesAreRefusedWithAReason)
{
    // In order: no rich text header, a group left open, one brace too many, an escape without hex
    // digits, an escape cut after one digit, and a lone backslash at the end.
    const char* cases[] = {
        "plain text",       "{\\rtf1 never closed",           "{\\rtf1 one}}", "{\\rtf1 bad \\'zz escape}",
        "{\\rtf1 cut \\'e", "{\\rtf1 ends in a backslash \\",
    };
    for (const char* c : cases) {
        // A fresh document and error for each case, so nothing carries over. Text read before the
        // fault, such as "one" in the third case, must not remain either.
        QTextDocument doc;
        QString error;
        EXPECT_FALSE(plat::readRtf(QByteArray(c), doc, &error)) << c;
        EXPECT_FALSE(error.isEmpty()) << c;
        EXPECT_TRUE(doc.isEmpty()) << c;
    }
    QTextDocument doc;
    QString error;
    EXPECT_FALSE(plat::loadRtfFile(QStringLiteral("/nonexistent/tlx.rtf"), doc, &error));
    // The reason has to name the file that could not be read.
    EXPECT_TRUE(error.contains(QStringLiteral("tlx.rtf")));
}
