// The main window's pictures come from the built-in resources; each must load and keep the size
// that the window's layout and the tapping-point dots were placed for (15 twips to a pixel), and
// the body and the hands lie whole inside theirs.
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Warnings of the SVG reader: an element it does not support is dropped silently otherwise.
QStringList svgWarnings;
void RecordSvgWarning(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QByteArray(context.category).startsWith("qt.svg"))
        svgWarnings << message;
}

struct PictureCase {
    const char* path;
    int width;
    int height;
};

class Pictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(Pictures, LoadsWithItsLayoutSize)
{
    const PictureCase& c = GetParam();
    svgWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(RecordSvgWarning);
    QSvgRenderer svg(QString::fromLatin1(c.path));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(svgWarnings.isEmpty()) << c.path << ": " << svgWarnings.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(svg.isValid()) << c.path;
    EXPECT_EQ(svg.defaultSize(), QSize(c.width, c.height)) << c.path;
    EXPECT_EQ(svg.viewBoxF(), QRectF(0, 0, c.width, c.height)) << c.path;
}

INSTANTIATE_TEST_SUITE_P(MainWindow, Pictures,
                         ::testing::Values(PictureCase{":/body.svg", 7140 / 15, 8535 / 15},
                                           PictureCase{":/hand_left.svg", 3825 / 15, 2415 / 15},
                                           PictureCase{":/hand_right.svg", 3825 / 15, 2415 / 15},
                                           PictureCase{":/icon.svg", 256, 256},
                                           PictureCase{":/web.svg", 24, 24},
                                           PictureCase{":/menu.svg", 24, 24}),
                         [](const ::testing::TestParamInfo<PictureCase>& param) {
                             QString name = QString::fromLatin1(param.param.path).mid(2);
                             name.chop(4);
                             return name.toStdString();
                         });

// The body (head to a waist that fades out) and each hand (fingertips to a wrist that fades out)
// are drawn whole inside their frames: nothing reaches a frame's edge, and on the side where the
// figure goes on beyond the picture it fades out instead of ending in a straight cut.
TEST(FigurePictures, LieWholeInsideTheirFrames)
{
    const struct {
        const char* path;
        Qt::Edge fadesTowards;
    } figures[] = {{":/body.svg", Qt::BottomEdge}, {":/hand_left.svg", Qt::RightEdge}, {":/hand_right.svg", Qt::LeftEdge}};
    for (const auto& figure : figures) {
        SCOPED_TRACE(figure.path);
        QSvgRenderer svg(QString::fromLatin1(figure.path));
        QImage image(svg.defaultSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        const int border = 2;
        int touching = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const bool edge =
                    x < border || y < border || x >= image.width() - border || y >= image.height() - border;
                touching += edge && qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
            }
        EXPECT_EQ(touching, 0) << "pixels drawn along the frame's edge";

        // The most opaque pixel of the line `depth` pixels in from the fading side.
        const bool rows = figure.fadesTowards == Qt::BottomEdge;
        const int lines = rows ? image.height() : image.width();
        const auto lineAlpha = [&](int depth) {
            const int at = figure.fadesTowards == Qt::LeftEdge ? depth : lines - 1 - depth;
            int most = 0;
            for (int i = 0; i < (rows ? image.width() : image.height()); ++i)
                most = std::max(most, qAlpha(rows ? image.pixel(i, at) : image.pixel(at, i)));
            return most;
        };
        int outermost = 0;
        while (outermost < lines && lineAlpha(outermost) == 0)
            ++outermost;
        ASSERT_LT(outermost, lines) << "nothing drawn";
        EXPECT_LT(lineAlpha(outermost + 3), 128) << "the figure ends in a cut, not a fade, " << outermost
                                                 << " pixels in from its fading side";
    }
}

} // namespace
