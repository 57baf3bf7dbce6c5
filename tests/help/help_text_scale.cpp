// Measures the help pages' text as Qt Assistant draws it at the desktop's scale factors 1, 1.5
// and 2: at each scale a process of its own on the window system, as the program would be,
// starts the viewer on the collection as the program does (HelpViewer, on its screen's room),
// the screen is taken with ImageMagick's import, and the height of the page's lines of text
// (the rows of dark pixels in the page) is compared. At 2 the lines must be about twice as
// tall as at 1. At every scale the page must have room: some fifty characters wide, and no
// word of the heading or the first paragraph cut at its right edge.
//   help_text_scale COLLECTION [wayland]   on X11 (xcb), or on Wayland
//   help_text_scale --viewer      prints the viewer's path
// Needs an X server of its own in DISPLAY (help_text_scale.sh starts one); with wayland, also
// the compositor in WAYLAND_DISPLAY, whose output is a window on that X server.
#include "HelpViewer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <optional>
#include <vector>

using namespace shelfmark;

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

struct Span {
    int begin = 0;
    int end = 0;
    int size() const { return end - begin; }
};

// The lines of text on the page: their count and their median height in pixels; the page's
// width, and whether ink reaches its right edge in the rows of the first lines (a word cut off).
struct TextLines {
    int count = 0;
    int medianHeight = 0;
    int pageWidth = 0;
    bool cutAtTheEdge = false;
    bool operator==(const TextLines &) const = default;
};

bool isWhite(QRgb pixel) { return (pixel & 0xffffff) == 0xffffff; }

// Black text, smoothed towards the white page; the headings' and links' colours are lighter.
bool isInk(QRgb pixel) { return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 100; }

// Runs of consecutive indexes for which `in` holds.
template <typename In> std::vector<Span> runs(int count, In in)
{
    std::vector<Span> found;
    for (int i = 0; i < count; ++i) {
        if (!in(i))
            continue;
        Span span{i, i};
        while (span.end < count && in(span.end))
            ++span.end;
        found.push_back(span);
        i = span.end;
    }
    return found;
}

// The page is the rightmost white area on the screen (Assistant's contents and open pages are
// white too, but left of it); its left margin is white from the page's top to its bottom, which
// gives its height.
std::optional<TextLines> measure(const QImage &shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    std::vector<int> whiteInColumn(image.width(), 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            whiteInColumn[x] += isWhite(line[x]);
    }
    const int most = *std::max_element(whiteInColumn.begin(), whiteInColumn.end());
    std::vector<Span> columns =
        runs(image.width(), [&](int x) { return most > 0 && whiteInColumn[x] >= most / 2; });
    std::erase_if(columns, [](const Span &span) { return span.size() < 50; });
    if (columns.empty())
        return std::nullopt;
    const Span pageColumns = columns.back();

    const int margin = pageColumns.begin + 1;
    const std::vector<Span> whiteInMargin =
        runs(image.height(), [&](int y) { return isWhite(image.pixel(margin, y)); });
    if (whiteInMargin.empty())
        return std::nullopt;
    const Span pageRows =
        *std::max_element(whiteInMargin.begin(), whiteInMargin.end(),
                          [](const Span &a, const Span &b) { return a.size() < b.size(); });

    const auto row = [&](int y) {
        return reinterpret_cast<const QRgb *>(image.constScanLine(pageRows.begin + y))
               + pageColumns.begin;
    };
    const int width = pageColumns.size();
    std::vector<int> heights;
    bool cut = false;
    for (const Span &band :
         runs(pageRows.size(), [&](int y) { return std::any_of(row(y), row(y) + width, isInk); })) {
        // A line of text is wide for its height; list bullets, rules and whole tables are not.
        Span ink{width, 0};
        for (int y = band.begin; y < band.end; ++y) {
            for (int x = 0; x < width; ++x) {
                if (isInk(row(y)[x])) {
                    ink.begin = std::min(ink.begin, x);
                    ink.end = std::max(ink.end, x + 1);
                }
            }
        }
        if (band.size() >= 3 && ink.size() >= 4 * band.size())
            heights.push_back(band.size());
        // The heading and the first paragraph: the first bands of ink. A word too long for
        // the page runs into its last columns, where text that wraps never comes.
        if (heights.size() <= 6 && ink.end >= width - 2)
            cut = true;
    }
    if (heights.size() < 5)
        return std::nullopt;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return TextLines{int(heights.size()), heights[heights.size() / 2], width, cut};
}

std::optional<QImage> takeScreen(const QString &file)
{
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), file});
    if (!import.waitForFinished(30000) || import.exitStatus() != QProcess::NormalExit
        || import.exitCode() != 0)
        return std::nullopt;
    QImage image(file);
    if (image.isNull())
        return std::nullopt;
    return image;
}

// Shows the introduction as the program would on this screen, and measures it once Assistant
// has drawn it, that is, once two screens in a row show the same lines.
std::optional<TextLines> linesOnScreen(const QString &collection)
{
    HelpViewer viewer(collection, HelpViewer::defaultAssistantProgram());
    viewer.setScreenArea(QGuiApplication::primaryScreen()->availableGeometry());
    QString reason;
    if (!viewer.showKeyword(QStringLiteral("Introduction"), &reason)) {
        out() << "the help viewer did not start: " << reason << Qt::endl;
        return std::nullopt;
    }
    QTemporaryDir shots;
    const QString file = shots.filePath(QStringLiteral("screen.png"));
    std::optional<TextLines> last;
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired(); QThread::msleep(200)) {
        if (!viewer.isRunning()) {
            out() << "the help viewer ended by itself" << Qt::endl;
            return std::nullopt;
        }
        const std::optional<QImage> screen = takeScreen(file);
        if (!screen) {
            out() << "import could not take the screen" << Qt::endl;
            return std::nullopt;
        }
        const std::optional<TextLines> lines = measure(*screen);
        if (lines && lines == last)
            return lines;
        last = lines;
    }
    out() << "no text on the help page that stays put" << Qt::endl;
    return std::nullopt;
}

// The measure at one scale, from a process of its own: "count height width cut".
std::optional<TextLines> linesAtScale(const QString &collection, const QString &scale,
                                      const QString &platform)
{
    // A user of its own each time: Assistant keeps its copy of the collection, with the
    // window's last size and zoom, in the user's data folder.
    QTemporaryDir user;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QLatin1String(variable), user.filePath(QLatin1String(variable)));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess measuring;
    measuring.setProcessEnvironment(environment);
    measuring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    measuring.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--here"), collection});
    if (!measuring.waitForFinished(120000) || measuring.exitStatus() != QProcess::NormalExit) {
        out() << "at scale " << scale << " the measure did not end" << Qt::endl;
        return std::nullopt;
    }
    const QString said = QString::fromUtf8(measuring.readAllStandardOutput()).trimmed();
    const QStringList values = said.split(u' ');
    if (measuring.exitCode() != 0 || values.size() != 4) {
        out() << "at scale " << scale << ": " << said << Qt::endl;
        return std::nullopt;
    }
    return TextLines{values[0].toInt(), values[1].toInt(), values[2].toInt(), values[3] == u'1'};
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && argv[1] == QByteArrayView("--viewer")) {
        out() << HelpViewer::defaultAssistantProgram() << Qt::endl;
        return 0;
    }
    if (argc == 3 && argv[1] == QByteArrayView("--here")) {
        // On the window system at the scale the environment gives, as the program would be.
        QApplication app(argc, argv);
        const std::optional<TextLines> lines = linesOnScreen(QString::fromLocal8Bit(argv[2]));
        if (!lines)
            return 1;
        out() << lines->count << ' ' << lines->medianHeight << ' ' << lines->pageWidth << ' '
              << int(lines->cutAtTheEdge) << Qt::endl;
        return 0;
    }
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 3) {
        QTextStream(stderr) << "usage: help_text_scale COLLECTION [wayland]\n";
        return 2;
    }
    const QString platform = arguments.value(2, QStringLiteral("xcb"));
    const auto at = [&](const char *scale) {
        return linesAtScale(arguments[1], QLatin1String(scale), platform);
    };
    const std::optional<TextLines> single = at("1");
    const std::optional<TextLines> half = at("1.5");
    const std::optional<TextLines> twice = at("2");
    if (!single || !half || !twice)
        return 1;
    bool roomy = true;
    for (const auto &[scale, lines] :
         {std::pair{"1", *single}, std::pair{"1.5", *half}, std::pair{"2", *twice}}) {
        out() << "scale " << scale << ": " << lines.count << " lines of text, "
              << lines.medianHeight << " px high, on a page " << lines.pageWidth << " px wide"
              << Qt::endl;
        // A character is about half as wide as a line is high: some fifty to a line.
        if (lines.pageWidth < 25 * lines.medianHeight || lines.cutAtTheEdge) {
            out() << "FAIL: at scale " << scale << " the page is " << lines.pageWidth << " px wide"
                  << (lines.cutAtTheEdge ? ", with its first lines cut off" : "") << Qt::endl;
            roomy = false;
        }
    }
    if (!roomy)
        return 1;
    const double ratio = double(twice->medianHeight) / single->medianHeight;
    if (ratio < 1.75 || ratio > 2.25) {
        out() << "FAIL: at scale 2 the help's text is " << ratio << " times as high as at 1"
              << Qt::endl;
        return 1;
    }
    return 0;
}
