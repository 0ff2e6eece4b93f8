#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <gtest/gtest.h>

#include "res/Art.h"
#include "res/CommandIds.h"
#include "res/Strings.h"

namespace {

const char *kindName(ArtKind k)
{
    static const char *names[] = {"command", "tree", "cursor", "bitmap", "icon"};
    return names[int(k)];
}

// Pixels that differ by more than a faint amount in any channel.
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24 ||
                std::abs(qBlue(p) - qBlue(q)) > 24 || std::abs(qAlpha(p) - qAlpha(q)) > 24)
                ++n;
        }
    return n;
}

} // namespace

TEST(Art, TheTableNamesEveryToolBarButtonAndAllTreeImages)
{
    for (const ToolBarDef &bar : qbToolBars())
        for (int id : bar.buttons) {
            if (id) {
                EXPECT_TRUE(qbArtEntry(ArtKind::Command, id)) << bar.title << " " << id;
            }
        }
    for (int code = 0; code <= 80; ++code)
        EXPECT_TRUE(qbArtEntry(ArtKind::Tree, code)) << code;
    EXPECT_FALSE(qbArtEntry(ArtKind::Tree, 81));
    // The Time Bar's eleven buttons and the face-set editor's fourteen.
    for (int id = 35002; id <= 35012; ++id)
        EXPECT_TRUE(qbArtEntry(ArtKind::Command, id)) << id;
    for (int id = 33761; id <= 33774; ++id)
        ASSERT_TRUE(qbArtEntry(ArtKind::Command, id)) << id;
    EXPECT_EQ(qbArtEntry(ArtKind::Command, 33762)->window, 391);
    EXPECT_TRUE(qbRenderArt(ArtKind::Command, CmdFileClose).isNull());   // a menu-only command
}

// Every picture renders at 1x and 2x to something that is drawn (not blank,
// not one flat colour), and no two pictures of a kind are the same: no
// placeholder serves two commands, two node types or two cursors. Only the
// buttons of different windows may share a picture (an editor's Model button
// and the main window's).
TEST(Art, EveryPictureIsDrawnAndDiffersFromEveryOther)
{
    QVector<QPair<const ArtEntry *, QImage>> done;
    for (const ArtEntry &e : qbArtTable()) {
        const QString what = QStringLiteral("%1 %2").arg(QLatin1String(kindName(e.kind))).arg(e.id);
        for (double scale : {1.0, 2.0}) {
            const QImage img = qbRenderArt(e.kind, e.id, scale).convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(img.isNull()) << what.toStdString();
            EXPECT_EQ(img.size(), e.size * scale) << what.toStdString();
            QSet<QRgb> colours;
            int drawn = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qAlpha(img.pixel(x, y)) > 128) {
                        ++drawn;
                        colours.insert(img.pixel(x, y));
                    }
            EXPECT_GT(drawn, img.width() * img.height() / 20) << what.toStdString() << " at " << scale;
            EXPECT_GE(colours.size(), 2) << what.toStdString() << " at " << scale;
        }
        const QImage img = qbRenderArt(e.kind, e.id, 1.0);
        for (const auto &other : done) {
            if (other.first->kind == e.kind && other.first->size == e.size && other.first->window == e.window) {
                EXPECT_GT(differingPixels(img, other.second), 4)
                    << what.toStdString() << " looks like " << other.first->id;
            }
        }
        done.push_back({&e, img});
    }
}

TEST(Art, CommandIconsAreSharpAtBothScalesAndShowTheCheckedState)
{
    for (int id : {CmdModePick, CmdTestMode, CmdInsertBox, CmdMainView}) {
        const QIcon icon = qbCommandIcon(id);
        ASSERT_FALSE(icon.isNull()) << id;
        // Drawn for 2x, not scaled up from 16 pixels.
        EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32))) << id;
        const QImage off = icon.pixmap(QSize(16, 16), 1.0, QIcon::Normal, QIcon::Off).toImage();
        const QImage on = icon.pixmap(QSize(16, 16), 1.0, QIcon::Normal, QIcon::On).toImage();
        // The checked state stands out: at least its whole border differs.
        EXPECT_GT(differingPixels(off.convertToFormat(QImage::Format_ARGB32), on.convertToFormat(QImage::Format_ARGB32)),
                  40) << id;
    }
    EXPECT_TRUE(qbCommandIcon(CmdFileClose).isNull());
}

TEST(Art, CursorsBitmapsAndTheTreeStrip)
{
    const QCursor spin = qbCursor(231);
    EXPECT_EQ(spin.shape(), Qt::BitmapCursor);
    EXPECT_EQ(spin.pixmap().size(), QSize(32, 32));
    EXPECT_TRUE(QRect(0, 0, 32, 32).contains(spin.hotSpot()));
    EXPECT_EQ(qbCursor(9999).shape(), Qt::ArrowCursor);

    EXPECT_EQ(qbBitmap(105).size(), QSize(460, 260));
    EXPECT_EQ(qbBitmap(245).size(), QSize(24, 21));
    EXPECT_TRUE(qbBitmap(9999).isNull());
    // Bitmap 304: the 81 tree images side by side, image index = type code.
    const QImage strip = qbBitmap(304).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(strip.size(), QSize(16 * 81, 16));
    for (int code : {0, 7, 56, 77, 80})
        EXPECT_EQ(differingPixels(strip.copy(16 * code, 0, 16, 16),
                                  qbRenderArt(ArtKind::Tree, code).convertToFormat(QImage::Format_ARGB32)),
                  0)
            << code;
    EXPECT_FALSE(qbTreeIcon(77).isNull());
}
